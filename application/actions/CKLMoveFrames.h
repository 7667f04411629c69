#pragma once
// Moves the selected frames to an insertion index, a place in the frame order before the move (0 to
// the frame count). The save list holds one record per moved frame with the index it had before the
// move and no object; the frames never leave the animation's ownership.
//
// Every step changes the animation through a journal, so that a step that fails takes back the
// insertions and cuts made before it, in reverse order, and the frames stand as they stood.

#include "application/actions/CQvKLAction.h"

class CKLMoveFrames : public CQvKLAction {
 public:
  static constexpr short kDragItem = 40;

  CKLMoveFrames(u32 insertionIndex, short stringListID, short item, u8 alreadyDone, CGIFDoc* doc);

  u32 GetInsertionIndex() const { return mInsertionIndex; }

 protected:
  void RedoSelf() override;
  void UndoSelf() override;

 private:
  u32 mInsertionIndex;
};
