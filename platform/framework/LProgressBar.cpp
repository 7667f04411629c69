/*
 * Wraps the toolbox progress-bar control. PrepareMacControl hands the control the indeterminate
 * flag, and the flag also puts the bar in or out of the repeater list, where SpendTime and
 * TicksUntilDue pace the stripes in two-tick steps. A determinate bar records its filled width
 * each time it draws and skips value changes that would leave that width the same.
 */
#include "platform/framework/LProgressBar.h"

#include <algorithm>

#include "platform/framework/SViewFields.h"
#include "platform/toolbox/MacTicks.h"

LProgressBar::LProgressBar(const SPaneInfo& paneInfo, SInt32 value, SInt32 minValue, SInt32 maxValue,
                           Boolean indeterminate)
    : LStdControl(paneInfo, msg_Nothing, value, minValue, maxValue, kControlProgressBarProc, nullptr) {
  SetIndeterminateFlag(indeterminate);
}

LProgressBar::LProgressBar(LStream* stream) : LStdControl(stream, kControlProgressBarProc) {
  const SViewFields f(*stream, class_ID);
  SetIndeterminateFlag(f.Bool("indeterminate"));
}

void LProgressBar::SetIndeterminateFlag(Boolean indeterminate) {
  // Returns early only when the flag and the repeating state both already match, so a new bar
  // given false is neither drawn nor registered here.
  if (indeterminate == mIndeterminate && (indeterminate == IsRepeating())) return;
  mIndeterminate = indeterminate;
  if (indeterminate) {
    StartRepeating();
  } else {
    StopRepeating();
  }
  Draw(nullptr);
}

SInt32 LProgressBar::FilledWidth(SInt32 value) const {
  // As the toolbox draws it: the inside of the frame, in proportion to the value's place in the range.
  SDimension16 size;
  GetFrameSize(size);
  const SInt64 width = std::max<SInt64>(SInt64(size.width) - 2, 0);
  const SInt64 range = SInt64(GetMaxValue()) - GetMinValue();
  // Example: frame width 102, range 0 to 200, value 50 gives an inside of 100 and a fill of
  // 50*100/200 = 25. An empty or reversed range fills nothing.
  return range > 0 ? SInt32((SInt64(value) - GetMinValue()) * width / range) : 0;
}

void LProgressBar::DrawSelf() {
  mDrawnFilled = FilledWidth(GetValue());
  LStdControl::DrawSelf();
}

void LProgressBar::ValueChanged() {
  // mDrawnFilled is -1 until the first drawing and never equals a width, so the first change
  // always draws.
  if (!mIndeterminate && mDrawnFilled >= 0 && FilledWidth(GetValue()) == mDrawnFilled) return;
  LStdControl::ValueChanged();
}

void LProgressBar::PrepareMacControl(ControlRef control) {
  const Boolean indeterminate = mIndeterminate;
  SetControlData(control, 0, kControlProgressBarIndeterminateTag, sizeof indeterminate, &indeterminate);
}

void LProgressBar::SpendTime(const EventRecord&) {
  // The toolbox moves the stripes one step every two ticks.
  const UInt32 step = TickCount() / 2;
  if (!mIndeterminate || step == mLastStep) return;
  mLastStep = step;
  ControlRef c = GetMacControl();
  if (!c) return;
  IdleControls(GetControlOwner(c));
  Draw(nullptr);
}

UInt32 LProgressBar::TicksUntilDue() const {
  if (!mIndeterminate) return kNoDeadline;
  const UInt32 now = TickCount();
  // Example: with mLastStep 50 and now 101, the step is the same and the bar is due in 2-1 = 1
  // tick. At now 102 the step is new, so it is due at once.
  return now / 2 != mLastStep ? 0 : 2 - now % 2;
}
