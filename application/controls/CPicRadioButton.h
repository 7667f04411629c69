#pragma once
// A picture toggle button that acts as a radio button: a click turns it on (broadcasting its
// value message); clicking it again while on leaves it on and broadcasts nothing.

#include "platform/framework/LToggleButton.h"

class CPicRadioButton : public LToggleButton {
 public:
  enum : ClassIDT { class_ID = FourCC("PRdB") };

  CPicRadioButton(const SPaneInfo& paneInfo, MessageT valueMessage, ResType graphicsType, ResIDT onID,
                  ResIDT onPushedID, ResIDT offID, ResIDT offPushedID, ResIDT transitionID);
  explicit CPicRadioButton(LStream* stream);

  void HotSpotResult(SInt16 hotSpot) override;
  // Sets the value (kept within the range) without a broadcast or a redraw; the caller redraws.
  void SetValueQuietly(SInt32 value);
};
