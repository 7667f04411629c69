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

  void DrawSelf() override;

 protected:
  void PrepareMacControl(ControlRef control) override;
  // A determinate bar is drawn again only when its filled part grows or shrinks by a pixel: a run
  // that reports each of thousands of steps draws it no more often than it changes.
  void ValueChanged() override;

 private:
  // Pixels of the bar's inside filled at the value.
  SInt32 FilledWidth(SInt32 value) const;

  Boolean mIndeterminate = false;
  UInt32 mLastStep = 0;
  SInt32 mDrawnFilled = -1;  // as last drawn; -1 before the first drawing
};
