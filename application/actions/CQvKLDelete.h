#pragma once
// Removes the selected frames (Clear and Cut). The frames themselves go into the save list while they
// are out of the animation, so undo and redo move frame objects without copying pixels.

#include "application/actions/CQvKLAction.h"

class CQvKLDelete : public CQvKLAction {
 public:
  static constexpr short kClearItem = 1;
  static constexpr short kCutItem = 19;

  CQvKLDelete(short stringListID, short item, u8 alreadyDone, CGIFDoc* doc);

 protected:
  void RedoSelf() override;
  void UndoSelf() override;
};
