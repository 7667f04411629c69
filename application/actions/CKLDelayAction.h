#pragma once
// Sets the delay of every selected frame (hundredths of a second); each then has a graphic control
// extension.

#include "application/actions/CQvKLAction.h"

class CKLDelayAction : public CQvKLAction {
 public:
  static constexpr short kItem = 5;

  CKLDelayAction(u16 delay, short stringListID, short item, u8 alreadyDone, CGIFDoc* doc);

 protected:
  void RedoSelf() override;
  void UndoSelf() override;

 private:
  u16 mDelay;
};
