#pragma once
// An idler that notes whether it was called: the event loops call idlers only on a pass that found
// no event, so its call says that every waiting event has been handled.

#include "platform/framework/LPeriodical.h"
#include "qvcode2/base/QvTypes.h"

class CheckForIdle : public LPeriodical {
 public:
  CheckForIdle() = default;
  ~CheckForIdle() override;

  void SpendTime(const EventRecord& event) override;
  bool Called() const { return mCalled != 0; }

 private:
  u8 mCalled = 0;
};
