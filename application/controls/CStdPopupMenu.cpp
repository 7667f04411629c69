#include "application/controls/CStdPopupMenu.h"

#include <algorithm>

CStdPopupMenu::CStdPopupMenu(const SPaneInfo& paneInfo, MessageT valueMessage, SInt16 titleWidth, ResIDT menuID,
                             ConstStr255Param title)
    : LStdPopupMenu(paneInfo, valueMessage, titleWidth, menuID, title) {}

CStdPopupMenu::CStdPopupMenu(LStream* stream) : LStdPopupMenu(stream) {}

void CStdPopupMenu::SetValue(SInt32 value) {
  value = std::clamp(value, mMinValue, mMaxValue);
  if (value == mValue) return;
  mValue = value;
  if (IsValidControlHandle(mMacControl)) SetControl32BitValue(mMacControl, value);
  ValueChanged();
}

Boolean CStdPopupMenu::TrackHotSpot(SInt16 hotSpot, Point localPt, SInt16) {
  AdjustRangeToMenu();
  FocusDraw();
  ControlRef c = Prepare(true);
  if (!c) return false;
  SetControlVisibility(c, true, false);
  const SInt32 before = mValue;
  // Parts from 129 on are the framework's to act on; below that the menu button's own tracking.
  const ControlPartCode part = TrackControl(c, localPt, hotSpot >= 129 ? &ActionProc : kControlUseOwnAction);
  if (!IsValidControlHandle(c)) return false;
  SetControlVisibility(c, false, false);
  if (part != kControlNoPart && GetControl32BitValue(c) != before) SetValue(GetControl32BitValue(c));
  Draw(nullptr);
  // Every choice is told, also of the item already shown; letting go with no item chosen is none.
  if (part == kControlNoPart) return false;
  BroadcastValueMessage();
  return true;
}

void CStdPopupMenu::SetShownText(const std::string& text) {
  if (text == mShownText) return;
  mShownText = text.substr(0, 255);
  Draw(nullptr);
}

void CStdPopupMenu::PrepareMacControl(ControlRef control) {
  LStdPopupMenu::PrepareMacControl(control);
  SetControlData(control, kControlMenuPart, kControlPopupButtonShownTextTag, Size(mShownText.size()),
                 mShownText.data());
}
