#pragma once
// A progress bar: determinate, filled from its minimum to its value out of its maximum, or
// indeterminate, with stripes that move while the program runs (also behind modal dialogs).

#include "platform/framework/LPeriodical.h"
#include "platform/framework/LStdControl.h"

class LProgressBar : public LStdControl, public LPeriodical {
 public:
  enum : ClassIDT { class_ID = FourCC("pbar") };

  LProgressBar(const SPaneInfo& paneInfo, SInt32 value, SInt32 minValue, SInt32 maxValue, Boolean indeterminate);
  explicit LProgressBar(LStream* stream);

  void SetIndeterminateFlag(Boolean indeterminate);
  Boolean IsIndeterminate() const { return mIndeterminate; }

  // Moves the stripes of an indeterminate bar on.
  void SpendTime(const EventRecord& event) override;
  // The stripes' next step.
  UInt32 TicksUntilDue() const override;

  // A progress bar is not clicked.
  SInt16 FindHotSpot(Point) const override { return 0; }

 protected:
  void PrepareMacControl(ControlRef control) override;

 private:
  Boolean mIndeterminate = false;
  UInt32 mLastStep = 0;
};
