#include "application/controls/CPicRadioButton.h"

#include <algorithm>

CPicRadioButton::CPicRadioButton(const SPaneInfo& paneInfo, MessageT valueMessage, ResType graphicsType, ResIDT onID,
                                 ResIDT onPushedID, ResIDT offID, ResIDT offPushedID, ResIDT transitionID)
    : LToggleButton(paneInfo, valueMessage, graphicsType, onID, onPushedID, offID, offPushedID, transitionID) {}

CPicRadioButton::CPicRadioButton(LStream* stream) : LToggleButton(stream) {}

void CPicRadioButton::HotSpotResult(SInt16 hotSpot) {
  if (GetValue() == 0) {
    LToggleButton::HotSpotResult(hotSpot);
    return;
  }
  // Already on: only the pressed look needs taking back, and a button without one has none.
  if (mOnPushedID != kNoGraphic || mTransitionID != kNoGraphic) Refresh();
}

void CPicRadioButton::SetValueQuietly(SInt32 value) { mValue = std::clamp(value, mMinValue, mMaxValue); }
