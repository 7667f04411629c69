#pragma once
// A scripted mouse for the interactive actions: the button stays down while samples are left, each
// read of the mouse takes the next sample, and the modifier keys are those of the sample read last.
// Installed for the life of the object.

#include <vector>

#include "application/actions/CKLCanvasInput.h"
#include "application/controls/CQvFrameView.h"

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

  bool StillDown() override { return mNext < mSamples.size(); }
  Point GetMouse(LView&) override {
    if (mNext < mSamples.size()) mLast = mSamples[mNext++];
    return Point{SInt16(mLast.v), SInt16(mLast.h)};
  }
  u16 GetModifiers() override { return mLast.modifiers; }

 private:
  std::vector<MouseSample> mSamples;
  size_t mNext = 0;
  MouseSample mLast{0, 0, 0};
};

// The canvas-local point that shows logical point (x, y).
inline MouseSample LocalFor(CQvFrameView& canvas, long x, long y, u16 modifiers = 0) {
  short h = 0, v = 0;
  canvas.LogScrToLocal(x, y, h, v);
  return {h, v, modifiers};
}

}  // namespace actiontest
