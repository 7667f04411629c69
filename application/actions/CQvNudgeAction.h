#pragma once
// Moves the current frame one pixel per arrow key. A run of arrow keys on one frame extends one live
// action, so the whole run is one undo step that puts that frame back where the run started. The
// run ends when it is undone, when the undoer lets go of it, or when a key arrives while another
// frame is current: undo never moves a frame other than the one the run moved.

#include "application/actions/CQvKLAction.h"

class CQvNudgeAction : public CQvKLAction {
 public:
  static constexpr short kItem = 9;
  static constexpr i8 kKeyLeft = 28;
  static constexpr i8 kKeyRight = 29;
  static constexpr i8 kKeyUp = 30;
  static constexpr i8 kKeyDown = 31;

  // Made done; remembers the current frame and its position. key is not used.
  CQvNudgeAction(short stringListID, short item, CGIFDoc* doc, i8 key);

  // An arrow key pressed in the document's window: extends the live run, or starts a new one and
  // posts it when the key moved the frame. Whether the key moved the frame.
  static bool HandleArrowKey(CGIFDoc* doc, i8 key);

  // Moves the run's frame by one pixel; false, changing nothing, when the frame would leave the
  // screen, for another key, when the document's window is not in front or another frame is current.
  virtual bool Do(i8 key);
  void Finalize() override;

  u32 GetFrameIndex() const { return mFrame; }
  // Ends the run as the document's live one; the action stays the undo step it is.
  void Release();

 protected:
  void RedoSelf() override;
  void UndoSelf() override;

 private:
  void SwapPosition();

  u32 mFrame;
  u32 mSavedPosition;  // left in the low half, top in the high half
  bool mLive = false;  // the document's live run
};
