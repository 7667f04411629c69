#pragma once
// Sets how the animation loops: not at all, forever, or a number of times.

#include "application/actions/CQvKLAction.h"

enum QvLoopSetting : u8 {
  kQvLoopOnce = 0,     // the looping flag cleared, the count kept
  kQvLoopForever = 1,  // count 0
  kQvLoopCount = 2,    // the action's count
};

class CKLLoopingAction : public CQvKLAction {
 public:
  static constexpr short kItem = 7;

  CKLLoopingAction(QvLoopSetting setting, u16 count, short stringListID, short item, u8 alreadyDone, CGIFDoc* doc);

 protected:
  void RedoSelf() override;
  void UndoSelf() override;

 private:
  u8 mSetting;
  u16 mCount;
};
