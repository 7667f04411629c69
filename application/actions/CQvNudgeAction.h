#pragma once
// Moves the current frame one pixel per arrow key. Each key that moves the frame posts an action of
// its own, and the undoer's held action of the run takes it in (MergeWith), so a run of arrow keys on
// one frame is one undo step that puts that frame back where the run started. The run ends when it
// is undone, when the undoer lets go of it (another action is posted), when another frame has been
// current since it started (the document's frame visit) or when a key arrives while another frame
// is current: undo never moves a frame other than the one the run moved.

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

  // An arrow key pressed in the document's window: when the key moves the frame, posts the move,
  // which extends the open run or starts a new one. Whether the key moved the frame.
  static bool HandleArrowKey(CGIFDoc* doc, i8 key);

  // Moves the run's frame by one pixel; false, changing nothing, when the frame would leave the
  // screen, for another key, when the document's window is not in front or another frame is current.
  virtual bool Do(i8 key);
  void Finalize() override;
  // Takes in a move of the same frame on the same document while the run is open and its frame has
  // stayed current: the frame is already there, and this action keeps the position from before the
  // run.
  bool MergeWith(LAction& next) override;

  u32 GetFrameIndex() const { return mFrame; }
  // Ends the run: the action stays the undo step it is, and the next key starts a new one.
  void Release();

 protected:
  void RedoSelf() override;
  void UndoSelf() override;

 private:
  void SwapPosition();

  u32 mFrame;
  // The document's frame visit when the run started.
  u32 mVisit;
  u32 mSavedPosition;  // left in the low half, top in the high half
  bool mLive = true;   // the run is open: the next move of its frame extends it
};
