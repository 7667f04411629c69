#pragma once
// A pane with a 32-bit value within a range that tells its listeners when the value changes.
//
// SetValue clamps into minimum … maximum and, only when the stored value changes, redraws the
// control and broadcasts its value message with a pointer to the new value (SInt32*). Changing the
// range clamps the value through SetValue, so a value pushed inside the new range is broadcast too.
//
// Clicks go through the hot-spot protocol: FindHotSpot names the spot under the press (0: none);
// TrackHotSpot follows the mouse until release, calling HotSpotAction as the mouse enters and
// leaves the spot, and answers whether the release was inside; HotSpotResult then acts on the
// click (a button broadcasts, a check box toggles).

#include "platform/framework/LBroadcaster.h"
#include "platform/framework/LPane.h"

class LControl : public LPane, public LBroadcaster {
 public:
  enum : ClassIDT { class_ID = FourCC("ctrl") };

  LControl();
  LControl(const SPaneInfo& paneInfo, MessageT valueMessage, SInt32 value, SInt32 minValue, SInt32 maxValue);
  explicit LControl(LStream* stream);
  ~LControl() override;

  virtual SInt32 GetValue() const { return mValue; }
  virtual void SetValue(SInt32 value);
  SInt32 GetMinValue() const { return mMinValue; }
  virtual void SetMinValue(SInt32 minValue);
  SInt32 GetMaxValue() const { return mMaxValue; }
  virtual void SetMaxValue(SInt32 maxValue);
  MessageT GetValueMessage() const { return mValueMessage; }
  void SetValueMessage(MessageT message) { mValueMessage = message; }
  // A radio group hears every change of its members' values, also of members without a value
  // message (which broadcast nothing to anyone else).
  void SetRadioGroup(LListener* group) { mRadioGroup = group; }
  // Broadcasts the value message with a pointer to the value, whether or not anything changed
  // (nothing for message 0).
  virtual void BroadcastValueMessage();

  // The hot spot under a local point; the default has one spot, the whole frame.
  virtual SInt16 FindHotSpot(Point localPt) const;
  virtual Boolean PointInHotSpot(Point localPt, SInt16 hotSpot) const;
  virtual Boolean TrackHotSpot(SInt16 hotSpot, Point localPt, SInt16 modifiers);
  virtual void HotSpotAction(SInt16 hotSpot, Boolean currInside, Boolean prevInside);
  virtual void HotSpotResult(SInt16 hotSpot);
  // Acts as a click on the spot released inside: shows it pressed for a moment, then its result
  // (what Return and Escape do to a dialog's buttons).
  virtual void SimulateHotSpotClick(SInt16 hotSpot);

 protected:
  void ClickSelf(const SMouseDownEvent& mouseDown) override;
  // After the stored value changed, before the broadcast: the default draws the control at once.
  virtual void ValueChanged();

  MessageT mValueMessage = msg_Nothing;
  LListener* mRadioGroup = nullptr;
  SInt32 mValue = 0;
  SInt32 mMinValue = 0;
  SInt32 mMaxValue = 0;
};
