#pragma once
// A scripted mouse and canvas for the interactive actions: the button stays down while samples are
// left, each read of the mouse takes the next sample, and the modifier keys are those of the sample
// read last. The canvas's magnification can be set; drags of the frame out of the window are
// counted. Installed for the life of the object.

#include <vector>

#include "application/actions/CKLCanvasInput.h"
#include "application/controls/CQvFrameView.h"
#include "platform/framework/LPane.h"

namespace actiontest {

struct MouseSample {
  long h;
  long v;
  u16 modifiers = 0;
};

class CanvasInputScript : public CKLCanvasInput {
 public:
  explicit CanvasInputScript(std::vector<MouseSample> samples = {}) : mSamples(std::move(samples)) {
    CKLCanvasInput::Install(this);
  }
  ~CanvasInputScript() override { CKLCanvasInput::Install(nullptr); }
  CanvasInputScript(const CanvasInputScript&) = delete;
  CanvasInputScript& operator=(const CanvasInputScript&) = delete;

  void SetMagnification(u8 mag) { mMagnification = mag; }
  int DragsStarted() const { return mDragsStarted; }

  bool StillDown() override { return mNext < mSamples.size(); }
  Point GetMouse(LView&) override {
    if (mNext < mSamples.size()) mLast = mSamples[mNext++];
    return Point{SInt16(mLast.v), SInt16(mLast.h)};
  }
  u16 GetModifiers() override { return mLast.modifiers; }
  u8 GetMagnification(CQvFrameView& canvas) override {
    return mMagnification >= 0 ? u8(mMagnification) : CKLCanvasInput::GetMagnification(canvas);
  }
  void StartFrameDrag(CQvFrameView&, const SMouseDownEvent&) override { ++mDragsStarted; }

 private:
  std::vector<MouseSample> mSamples;
  size_t mNext = 0;
  MouseSample mLast{0, 0, 0};
  int mMagnification = -1;
  int mDragsStarted = 0;
};

// The canvas-local point that shows logical point (x, y) at 1:1 (the image centred in the canvas).
inline MouseSample LocalFor(CQvFrameView& canvas, QvAnimation& animation, long x, long y, u16 modifiers = 0) {
  SDimension16 frame{0, 0};
  canvas.GetFrameSize(frame);
  const long w = long(animation.GetGlobalWidth()), h = long(animation.GetGlobalHeight());
  const long slackH = w < frame.width ? (frame.width - w) / 2 : 0;
  const long slackV = h < frame.height ? (frame.height - h) / 2 : 0;
  return {x + slackH, y + slackV, modifiers};
}

}  // namespace actiontest
