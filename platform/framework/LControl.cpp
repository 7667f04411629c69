/*
 * Keeps the value inside its range and runs the click protocol: ClickSelf finds the hot spot,
 * TrackHotSpot polls the mouse until the button is released, and HotSpotResult acts on a release
 * inside. SimulateHotSpotClick replays the same HotSpotAction and HotSpotResult sequence without
 * the mouse. The constructors raise the maximum to the minimum before clamping, because std::clamp
 * needs lo ≤ hi.
 */
#include "platform/framework/LControl.h"

#include <algorithm>

#include "platform/framework/LListener.h"
#include "platform/framework/SViewFields.h"
#include "platform/toolbox/MacEvents.h"
#include "platform/toolbox/MacTicks.h"

namespace {

// How long a simulated click shows the spot pressed.
constexpr UInt32 kSimulatedPressTicks = 8;

}  // namespace

LControl::LControl() = default;

LControl::LControl(const SPaneInfo& paneInfo, MessageT valueMessage, SInt32 value, SInt32 minValue, SInt32 maxValue)
    : LPane(paneInfo), mValueMessage(valueMessage), mMinValue(minValue), mMaxValue(std::max(minValue, maxValue)) {
  mValue = std::clamp(value, mMinValue, mMaxValue);
}

LControl::LControl(LStream* stream) : LPane(stream) {
  const SViewFields f(*stream, class_ID);
  mValueMessage = f.Int("message");
  mMinValue = f.Int("minimum");
  mMaxValue = std::max(mMinValue, f.Int("maximum"));
  mValue = std::clamp(f.Int("value"), mMinValue, mMaxValue);
}

LControl::~LControl() = default;

void LControl::SetValue(SInt32 value) {
  value = std::clamp(value, mMinValue, mMaxValue);
  // An unchanged value neither redraws nor broadcasts: SetValue(200) at maximum 100 while the
  // value is already 100 does nothing.
  if (value == mValue) return;
  mValue = value;
  ValueChanged();
  BroadcastValueMessage();
}

void LControl::SetMinValue(SInt32 minValue) {
  mMinValue = minValue;
  // Raising the minimum above the maximum drags the maximum along with it.
  if (mMaxValue < minValue) mMaxValue = minValue;
  SetValue(mValue);
}

void LControl::SetMaxValue(SInt32 maxValue) {
  mMaxValue = std::max(maxValue, mMinValue);
  SetValue(mValue);
}

void LControl::BroadcastValueMessage() {
  SInt32 value = mValue;
  if (mValueMessage == msg_Nothing) {
    // Without a value message only the radio group hears the change, with msg_Nothing and the
    // value.
    if (mRadioGroup != nullptr) mRadioGroup->ListenToMessage(msg_Nothing, &value);
    return;
  }
  BroadcastMessage(mValueMessage, &value);
}

void LControl::ValueChanged() { Draw(nullptr); }

SInt16 LControl::FindHotSpot(Point) const { return 1; }

Boolean LControl::PointInHotSpot(Point localPt, SInt16) const {
  Point portPt = localPt;
  // The local mouse point is converted to port coordinates before the frame test.
  LocalToPortPoint(portPt);
  return PointIsInFrame(portPt.h, portPt.v);
}

Boolean LControl::TrackHotSpot(SInt16 hotSpot, Point, SInt16) {
  // The spot starts pressed, since the mouse went down inside it.
  HotSpotAction(hotSpot, true, false);
  Boolean inside = true;
  for (;;) {
    // The button state is read before the mouse position, so the position taken after the release
    // is the one that decides.
    const Boolean down = StillDown();
    // Focusing on each pass makes GetMouse answer in this pane's local coordinates.
    FocusDraw();
    Point mouse;
    GetMouse(&mouse);
    const Boolean now = PointInHotSpot(mouse, hotSpot);
    if (!down) {
      if (inside) HotSpotAction(hotSpot, false, true);
      return now;
    }
    // Called on every pass, also while nothing changes, so overrides see currInside equal to
    // prevInside while the mouse rests.
    HotSpotAction(hotSpot, now, inside);
    inside = now;
  }
}

void LControl::HotSpotAction(SInt16, Boolean, Boolean) {}

void LControl::HotSpotResult(SInt16) { BroadcastValueMessage(); }

void LControl::SimulateHotSpotClick(SInt16 hotSpot) {
  if (hotSpot <= 0 || !IsEnabled()) return;
  HotSpotAction(hotSpot, true, false);
  UInt32 finalTicks;
  // Eight ticks, at sixty ticks a second, is about 133 milliseconds.
  Delay(kSimulatedPressTicks, &finalTicks);
  HotSpotAction(hotSpot, false, true);
  HotSpotResult(hotSpot);
}

void LControl::ClickSelf(const SMouseDownEvent& mouseDown) {
  const SInt16 hotSpot = FindHotSpot(mouseDown.whereLocal);
  if (hotSpot <= 0) return;
  FocusDraw();
  // The result runs only when the release was inside the spot.
  if (TrackHotSpot(hotSpot, mouseDown.whereLocal, SInt16(mouseDown.macEvent.modifiers))) HotSpotResult(hotSpot);
}
