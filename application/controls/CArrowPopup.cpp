#include "application/controls/CArrowPopup.h"

#include <algorithm>
#include <memory>

#include "platform/framework/LGWorld.h"
#include "platform/toolbox/MacIcons.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/MacResources.h"

// Shows a small icon and, when clicked, pops up a menu whose chosen item becomes the control's
// value. Each constructor except the default one calls InitArrowPopup, which loads the menu and a
// private copy of the icon list; the destructor disposes of both. The value is kept in the range 1
// to the menu's item count, and MarkValueItem keeps the check mark on that item. A click saves the
// pixels under the icon and plots it darkened. It then pops the menu up, restores the pixels, and
// updates and broadcasts the value only when an item was chosen.
CArrowPopup::CArrowPopup() = default;

CArrowPopup::CArrowPopup(const SPaneInfo& paneInfo, MessageT valueMessage, SInt32 value)
    : LControl(paneInfo, valueMessage, value, 1, std::max<SInt32>(value, 1)), mMenuID(MenuID(paneInfo.userCon)) {
  InitArrowPopup();
}

CArrowPopup::CArrowPopup(LStream* stream) : LControl(stream), mMenuID(MenuID(mUserCon)) { InitArrowPopup(); }

CArrowPopup::~CArrowPopup() {
  DisposeMenu(mMenu);
  DisposeHandle(mIconList);
}

void CArrowPopup::InitArrowPopup() {
  MenuHandle menu = GetMenu(mMenuID);
  if (!menu) throw err_NilPointer;
  Handle icons = GetResource(kSmallIconType, kArrowIconID);
  if (!icons) {
    DisposeMenu(menu);
    throw err_NilPointer;
  }
  // The resource map shares its handle; the popup keeps a copy of its own.
  Handle copy = icons;
  // HandToHand replaces copy with a new handle holding the same bytes, so the resource can be
  // released at once.
  const OSErr err = HandToHand(&copy);
  ReleaseResource(icons);
  if (err != noErr || !copy) {
    DisposeMenu(menu);
    throw err_NilPointer;
  }
  mMenu = menu;
  mIconList = copy;
  mMinValue = 1;
  // A menu with no items still gets a maximum of 1, so the clamp below always has a valid range.
  mMaxValue = std::max<SInt32>(1, CountMenuItems(mMenu));
  mValue = std::clamp(mValue, mMinValue, mMaxValue);
  MarkValueItem();
}

void CArrowPopup::MarkValueItem() {
  if (!mMenu) return;
  // Each item is checked only when its number equals mValue, so at most one item carries the mark.
  for (SInt16 item = 1, count = SInt16(CountMenuItems(mMenu)); item <= count; ++item) {
    CheckMenuItem(mMenu, item, item == mValue);
  }
}

void CArrowPopup::ValueChanged() {
  MarkValueItem();
  LControl::ValueChanged();
}

void CArrowPopup::DrawSelf() {
  Rect frame;
  if (!mIconList || !CalcLocalFrameRect(frame)) return;
  PlotSICN(&frame, kAlignNone, kTransformNone, mIconList, 0);
}

void CArrowPopup::ClickSelf(const SMouseDownEvent&) {
  Rect frame;
  if (!mMenu || !FocusDraw() || !CalcLocalFrameRect(frame)) return;
  // What lay under the icon comes back when the menu is gone: the darkened icon cannot be
  // lightened by plotting over it.
  std::unique_ptr<LGWorld> under;
  GrafPtr port = GetMacPort();
  try {
    // A 32-bit offscreen world of the icon's own rect holds what was under it; if making it
    // throws, under stays empty and the icon is just drawn again afterwards.
    under = std::make_unique<LGWorld>(frame, 32);
    CopyBits(GetPortBitMapForCopyBits(port), GetPortBitMapForCopyBits(under->GetMacGWorld()), &frame, &frame, srcCopy,
             nullptr);
  } catch (const ExceptionCode&) {
    under.reset();
  }
  if (mIconList) PlotSICN(&frame, kAlignNone, kTransformSelected, mIconList, 0);

  // The menu opens at the icon's top-right corner, converted from local through port to global
  // coordinates as PopUpMenuSelect needs.
  Point where = {SInt16(frame.top + 1), frame.right};
  LocalToPortPoint(where);
  PortToGlobalPoint(where);
  // As hierMenu the menu joins the menu list only for this popup; DeleteMenu at the end takes it
  // out again.
  InsertMenu(mMenu, hierMenu);
  const SInt32 choice = PopUpMenuSelect(mMenu, where.v, where.h, SInt16(mValue - 1));

  if (FocusDraw()) {
    if (under) under->CopyImage(port, frame, srcCopy);
    DrawSelf();
  }
  // The low word of the result is the item number; 0 means no item was chosen, for example when
  // the mouse was released outside the menu.
  const SInt16 item = SInt16(choice & 0xFFFF);
  if (item > 0) {
    // mValue is set directly rather than through SetValue, then marked and broadcast here.
    mValue = std::clamp<SInt32>(item, mMinValue, mMaxValue);
    MarkValueItem();
    BroadcastValueMessage();
  }
  DeleteMenu(mMenuID);
}
