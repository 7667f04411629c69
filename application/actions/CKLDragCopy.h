#pragma once
// Inserts copies of the selected frames at an insertion index and selects exactly the copies. The
// copies belong to the action while they are out of the animation (after an undo).

#include "application/actions/CQvKLAction.h"

class CKLDragCopy : public CQvKLAction {
 public:
  CKLDragCopy(u32 insertionIndex, short stringListID, short item, u8 alreadyDone, CGIFDoc* doc);

  u32 GetInsertionIndex() const { return mInsertionIndex; }

 protected:
  void RedoSelf() override;
  void UndoSelf() override;

 private:
  u32 mInsertionIndex;
};
