/*
 * Holds the installed LMenus in bar order and keeps mMenus and the toolbox bar in step:
 * InstallMenu inserts into both at the same place and Forget removes from both. The constructor
 * loads an 'MBAR' list, wraps each toolbox menu in an LMenu and becomes the current bar through
 * the static sMenuBar, which LMenu's destructor consults. Menu choices from MenuSelect and
 * MenuEvent are split into menu id and item and turned into commands through the LMenu that owns
 * the id.
 */
#include "platform/framework/LMenuBar.h"

#include <algorithm>

#include "platform/toolbox/MacErrors.h"

LMenuBar* LMenuBar::sMenuBar = nullptr;

LMenuBar::LMenuBar(ResIDT menuBarID) {
  Handle list = GetNewMBar(menuBarID);
  if (!list) throw MakeExceptionCode(resNotFound);
  // The handle holds an array of MenuHandles; its byte size divided by a pointer's size gives
  // their count.
  const Size count = GetHandleSize(list) / Size(sizeof(MenuHandle));
  // The menus are copied out so the list handle can be disposed before any LMenu is made.
  std::vector<MenuHandle> menus(reinterpret_cast<MenuHandle*>(*list), reinterpret_cast<MenuHandle*>(*list) + count);
  DisposeHandle(list);

  // The toolbox bar is emptied so it holds exactly the menus installed below.
  ClearMenuBar();
  sMenuBar = this;
  // beforeID 0 appends, so the menus keep the resource's order.
  for (MenuHandle menu : menus) InstallMenu(new LMenu(menu), 0);
  DrawMenuBar();
}

LMenuBar::~LMenuBar() {
  while (!mMenus.empty()) delete mMenus.back();
  if (sMenuBar == this) sMenuBar = nullptr;
}

void LMenuBar::InstallMenu(LMenu* menu, ResIDT beforeID) {
  // A null menu or one already in the bar is ignored, so a menu is never listed twice.
  if (!menu || std::find(mMenus.begin(), mMenus.end(), menu) != mMenus.end()) return;
  auto at = std::find_if(mMenus.begin(), mMenus.end(), [beforeID](LMenu* m) { return m->GetMenuID() == beforeID; });
  ::InsertMenu(menu->GetMacMenuH(), at == mMenus.end() ? 0 : beforeID);
  mMenus.insert(at, menu);
  menu->mIsInstalled = true;
  InvalMenuBar();
}

void LMenuBar::Forget(LMenu* menu) {
  const auto it = std::find(mMenus.begin(), mMenus.end(), menu);
  if (it == mMenus.end()) return;
  mMenus.erase(it);
  ::DeleteMenu(menu->GetMenuID());
  menu->mIsInstalled = false;
  InvalMenuBar();
}

void LMenuBar::RemoveMenu(LMenu* menu) { Forget(menu); }

LMenu* LMenuBar::FetchMenu(ResIDT menuID) const {
  for (LMenu* menu : mMenus) {
    if (menu->GetMenuID() == menuID) return menu;
  }
  return nullptr;
}

Boolean LMenuBar::FindNextMenu(LMenu*& ioMenu) const {
  // A null ioMenu starts at the first menu; a menu not in the bar leaves the iterator at the end
  // and the walk ends.
  auto it = ioMenu ? std::find(mMenus.begin(), mMenus.end(), ioMenu) : mMenus.begin();
  if (ioMenu && it != mMenus.end()) ++it;
  if (it == mMenus.end()) return false;
  ioMenu = *it;
  return true;
}

CommandT LMenuBar::CommandFromChoice(SInt32 choice) const {
  // The high 16 bits are the menu id and the low 16 bits the item: choice (128 << 16) | 3 =
  // 8388611 gives menu 128, item 3.
  const ResIDT menuID = ResIDT(UInt32(choice) >> 16);
  const SInt16 item = SInt16(choice & 0xFFFF);
  // A choice of 0, as returned when nothing was chosen, has menu id 0 and gives cmd_Nothing.
  if (menuID == 0 || item <= 0) return cmd_Nothing;
  const LMenu* menu = FetchMenu(menuID);
  // A menu id that is not in this bar still yields its synthetic command.
  return menu ? menu->CommandFromIndex(item) : SyntheticCommandFor(menuID, item);
}

CommandT LMenuBar::MenuCommandSelection(const EventRecord& mouseDown, SInt32& outMenuChoice) const {
  outMenuChoice = MenuSelect(mouseDown.where);
  return CommandFromChoice(outMenuChoice);
}

CommandT LMenuBar::FindKeyCommand(const EventRecord& keyEvent, SInt32& outMenuChoice) const {
  outMenuChoice = MenuEvent(&keyEvent);
  return CommandFromChoice(outMenuChoice);
}
