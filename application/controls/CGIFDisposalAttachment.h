#pragma once
// The canvas attachment that composites frames by their disposal method while a document plays.
// It is made off (trigger message 0) and turned on only for a playback run. While on, the canvas
// neither erases its offscreen nor marks corners nor blends onion skin: before each frame is drawn,
// the frame before it is undone (restored or cleared to the background, as its disposal says) and
// the area a restore-to-previous frame will cover is saved, so the offscreen accumulates the
// animation as a viewer shows it.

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

  // Runs inside the canvas's rendering, before it draws the current frame over the offscreen.
  void PrepareForNextFrame(CQvFrameView* canvas);

 protected:
  void ExecuteSelf(MessageT message, void* ioParam) override;

 private:
  static constexpr i64 kNoFrame = -1;

  GWorldPtr mSaveBuffer = nullptr;
  u8 mFirstFrame = 0;
  // The frame the offscreen was last prepared for: a second rendering of the same frame (an update
  // of the window) must neither undo its predecessor again nor save the frame over what lay below.
  i64 mPreparedFrame = kNoFrame;
};
