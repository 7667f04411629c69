#pragma once
// The canvas attachment that composites frames by their disposal method while a document plays.
// It is made off (trigger message 0) and turned on only for a playback run. While on, the canvas
// neither erases its offscreen nor marks corners nor blends onion skin: before each frame is drawn,
// the frame before it is undone (restored or cleared to the background, as its disposal says) and
// the area a restore-to-previous frame will cover is saved, so the offscreen accumulates the
// animation as a viewer shows it. A frame reached in any other way than one step on from the frame
// prepared last (a step back, a jump, the first frame of a run, the first after the last while
// paused), and any frame after the animation or the background changed, is composed afresh from
// the animation's start, so the canvas always shows it as playing up to it would.

#include "platform/framework/LAttachment.h"
#include "platform/toolbox/QDOffscreen.h"
#include "qvcode2/base/QvTypes.h"

class CQvFrameView;
class QvAnimation;

class CGIFDisposalAttachment : public LAttachment {
 public:
  CGIFDisposalAttachment() : LAttachment(msg_Nothing, true) {}
  ~CGIFDisposalAttachment() override;

  // Makes the save buffer at the logical screen's size and turns on. Raises a QvErrorCode (the OS
  // error mapped, 2 when there is no memory) and stays off when the buffer cannot be made.
  void Start(QvAnimation* animation);
  void Stop();
  bool IsStarted() const { return mSaveBuffer != nullptr; }
  // Whether playback runs on (not paused): then a step from the last frame to the first goes on
  // over what the last one left, as a viewer's loop does; paused, the first frame is composed from
  // the start like any other the user goes to.
  void SetLooping(bool looping) { mLooping = looping; }
  // The frames or the background changed: the next drawing composes the current frame afresh.
  void Recompose() { mStale = true; }

  // Runs inside the canvas's rendering, before it draws the current frame over the offscreen.
  void PrepareForNextFrame(CQvFrameView* canvas);

 protected:
  void ExecuteSelf(MessageT message, void* ioParam) override;

 private:
  static constexpr i64 kNoFrame = -1;

  // Whether the offscreen, prepared for mPreparedFrame and holding it drawn, can go on to `current`.
  bool FollowsPrepared(u32 current, u32 count) const;

  GWorldPtr mSaveBuffer = nullptr;
  // The frame the offscreen was last prepared for: a second rendering of the same frame (an update
  // of the window) must neither undo its predecessor again nor save the frame over what lay below.
  i64 mPreparedFrame = kNoFrame;
  bool mLooping = false;
  bool mStale = false;
};
