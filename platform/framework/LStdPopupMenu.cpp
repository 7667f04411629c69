/*
 * Runs a pop-up menu pane that owns a menu and keeps its value range at 1 … the item count. The
 * menu is attached to the toolbox control when that control is made, and again in
 * PrepareMacControl if it differs. Tracking first re-reads the item count, then takes the chosen
 * item as the value.
 */
#include "platform/framework/LStdPopupMenu.h"

#include <algorithm>

#include "platform/framework/SViewFields.h"

namespace {

MenuHandle LoadMenu(ResIDT menuID) {
  // Uses the menu resource when one exists and otherwise makes an empty untitled menu under the
  // same ID.
  if (MenuHandle menu = GetMenu(menuID)) return menu;
  const unsigned char noTitle[1] = {0};
  return NewMenu(menuID, noTitle);
}

}  // namespace

LStdPopupMenu::LStdPopupMenu(const SPaneInfo& paneInfo, MessageT valueMessage, SInt16 titleWidth, ResIDT menuID,
                             ConstStr255Param title)
    : LStdControl(paneInfo, valueMessage, 1, 1, 1, popupMenuProc, title),
      mMenu(LoadMenu(menuID)),
      mTitleWidth(titleWidth) {
  // Replaces the placeholder range 1 … 1 with 1 … the item count.
  AdjustRangeToMenu();
}

LStdPopupMenu::LStdPopupMenu(LStream* stream) : LStdControl(stream, popupMenuProc) {
  const SViewFields f(*stream, class_ID);
  mMenu = LoadMenu(ResIDT(f.Int("menuID")));
  mTitleWidth = SInt16(std::max(0, f.Int("titleWidth")));
  // The stream's value is kept when the menu has that item.
  const SInt32 value = mValue;
  mMinValue = 1;
  mMaxValue = std::max<SInt32>(1, CountMenuItems(mMenu));
  // Keeps the stream's value inside 1 … the item count: with five items, 7 becomes 5 and 0 becomes
  // 1.
  mValue = std::clamp(value, mMinValue, mMaxValue);
}

LStdPopupMenu::~LStdPopupMenu() {
  // The toolbox control goes first: it refers to the menu.
  DisposeControl(mMacControl);
  mMacControl = nullptr;
  DisposeMenu(mMenu);
}

void LStdPopupMenu::SetMacMenuH(MenuHandle menu) {
  if (menu == mMenu) return;
  if (IsValidControlHandle(mMacControl)) {
    // The old control refers to the menu that is about to be disposed; the next Prepare makes a
    // new control with the new menu.
    DisposeControl(mMacControl);
    mMacControl = nullptr;
  }
  DisposeMenu(mMenu);
  mMenu = menu;
  AdjustRangeToMenu();
  Refresh();
}

void LStdPopupMenu::AdjustRangeToMenu() {
  const SInt32 count = std::max<SInt32>(1, mMenu ? CountMenuItems(mMenu) : 0);
  if (mMinValue != 1) SetMinValue(1);
  if (mMaxValue != count) SetMaxValue(count);
}

ControlRef LStdPopupMenu::MakeMacControl(WindowPtr window, const Rect& bounds) {
  // The title width goes in the maximum slot, where the pop-up control reads it at creation;
  // Prepare sets the real range afterwards.
  ControlRef control = NewControl(window, &bounds, nullptr, false, 0, 0, mTitleWidth, popupMenuProc, SRefCon(this));
  if (control && mMenu) SetControlPopupMenuHandle(control, mMenu);
  return control;
}

void LStdPopupMenu::PrepareMacControl(ControlRef control) {
  if (GetControlPopupMenuHandle(control) != mMenu && mMenu) SetControlPopupMenuHandle(control, mMenu);
}

Boolean LStdPopupMenu::TrackHotSpot(SInt16, Point localPt, SInt16) {
  // Items may have been added since the last pop-up, so the range is matched to the count before
  // Prepare copies it into the control.
  AdjustRangeToMenu();
  FocusDraw();
  ControlRef c = Prepare(true);
  if (!c) return false;
  SetControlVisibility(c, true, false);
  const ControlPartCode part = TrackControl(c, localPt, nullptr);
  // Stops here if the control was disposed during tracking.
  if (!IsValidControlHandle(c)) return false;
  SetControlVisibility(c, false, false);
  // The value changes only when an item was actually chosen.
  if (part != kControlNoPart) SetValue(GetControl32BitValue(c));
  Draw(nullptr);
  return part != kControlNoPart;
}

// The value was taken when the item was chosen.
void LStdPopupMenu::HotSpotResult(SInt16) {}
