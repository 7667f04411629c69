#pragma once
// Sets the interlace flag of every selected frame.

#include "application/actions/CQvKLAction.h"

class CKLInterlaceAction : public CQvKLAction {
 public:
  static constexpr short kItem = 43;

  CKLInterlaceAction(u8 interlace, short stringListID, short item, u8 alreadyDone, CGIFDoc* doc);

 protected:
  void RedoSelf() override;
  void UndoSelf() override;

 private:
  u8 mInterlace;
};
