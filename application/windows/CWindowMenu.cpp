#include "application/windows/CWindowMenu.h"

#include "platform/framework/LWindow.h"

CWindowMenu* gWindowMenu = nullptr;

namespace {

constexpr unsigned char kSeparator[] = {2, '(', '-'};
constexpr SInt16 kKeyedItems = 9;

}  // namespace

CWindowMenu::CWindowMenu(ResIDT menuID) : LMenu(menuID) {}

CWindowMenu::CWindowMenu(ResIDT menuID, ConstStr255Param title) : LMenu(menuID, title) {}

CWindowMenu::~CWindowMenu() {
  if (gWindowMenu == this) gWindowMenu = nullptr;
}

void CWindowMenu::InsertWindow(const LWindow* window) {
  if (window == nullptr) return;
  Str255 title;
  window->GetDescriptor(title);
  if (const SInt16 item = WindowToMenuItem(window)) {
    // Taken as it is: a title's characters are never read as menu metacharacters.
    SetMenuItemText(GetMacMenuH(), item, title);
    return;
  }
  // The array first: when it cannot grow, the menu is left as it was.
  const bool first = mWindows.GetCount() == 0;
  mWindows.AddItem(&window);
  if (first) {
    mBaseItem = CountItems();
    if (mBaseItem > 0) {
      // InsertMenuItem reads metacharacters, so this is a separator.
      InsertMenuItem(GetMacMenuH(), kSeparator, mBaseItem);
      ++mBaseItem;
    }
  }
  // Without a command of its own the item issues the menu's synthetic command for its place.
  InsertCommand(title, -1, CountItems());
  SetCommandKeys();
}

void CWindowMenu::RemoveWindow(const LWindow* window) {
  const ArrayIndexT position = mWindows.FetchIndexOf(&window);
  if (position == index_Bad) return;
  RemoveItem(SInt16(mBaseItem + position));
  mWindows.RemoveItemsAt(1, position);
  if (mWindows.GetCount() == 0) {
    // The separator goes with the last window.
    if (mBaseItem > 1) RemoveItem(mBaseItem);
    mBaseItem = 0;
  }
  SetCommandKeys();
}

SInt16 CWindowMenu::WindowToMenuItem(const LWindow* window) const {
  const ArrayIndexT position = mWindows.FetchIndexOf(&window);
  return position == index_Bad ? SInt16(0) : SInt16(mBaseItem + position);
}

LWindow* CWindowMenu::MenuItemToWindow(SInt16 item) const {
  LWindow* window = nullptr;
  if (mWindows.GetCount() == 0 || item <= mBaseItem) return nullptr;
  mWindows.FetchItemAt(item - mBaseItem, &window);
  return window;
}

void CWindowMenu::SetCommandKeys() {
  const SInt16 count = SInt16(mWindows.GetCount());
  for (SInt16 i = 1; i <= count; ++i) {
    SetItemCmd(GetMacMenuH(), SInt16(mBaseItem + i), i <= kKeyedItems ? SInt16('0' + i) : SInt16(0));
  }
}
