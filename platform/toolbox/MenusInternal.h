#pragma once
// The Menu Manager's records, shared by its item, bar and tracking sources. Not part of the
// interface.

#include <string>
#include <vector>

#include "platform/toolbox/MacMenus.h"

struct MenuItemRecord {
  std::string text;
  bool enabled = true;
  UInt8 key = 0;
  UInt8 modifiers = kMenuNoModifiers;
  UInt8 mark = 0;
  Style style = 0;
  UInt8 icon = 0;
  MenuCommand command = 0;

  bool IsSeparator() const { return text == "-"; }
};

struct MenuInfo {
  MenuInfo* master = this;  // a MenuHandle points here
  MenuID id = 0;
  std::string title;
  bool enabled = true;
  std::vector<MenuItemRecord> items;
};

namespace mnu {

MenuInfo* InfoOf(MenuHandle menu);  // null for anything that is not a live menu
MenuItemRecord* ItemOf(MenuHandle menu, SInt16 item);

// The menu bar: its menus left to right, the pop-up list, the highlighted title.
struct Bar {
  std::vector<MenuInfo*> menus;
  std::vector<MenuInfo*> popups;
  MenuID hilited = 0;
};
Bar& TheBar();

// A menu shown open, with its place on the screen and the item under the mouse.
struct OpenMenu {
  MenuInfo* menu = nullptr;
  Rect bounds{};  // global, frame included
  SInt16 hot = 0;  // highlighted item, 0 for none
};
// The menus drawn open over everything (at most one here).
std::vector<OpenMenu>& OpenMenus();

// Geometry, measured with the menus' font.
Rect TitleRect(SInt16 index);  // global, on the bar
SInt16 TitleAt(Point global);  // index in the bar, -1 when none
// The menu's size, frame included.
Point MenuSize(const MenuInfo& menu);
// The item's rectangle (global) in an open menu, and the item at a point (0 for none).
Rect ItemRect(const OpenMenu& open, SInt16 item);
SInt16 ItemAt(const OpenMenu& open, Point global);
bool Selectable(const MenuInfo& menu, SInt16 item);
// The item's shortcut as Linux programs show it ("Ctrl+S", "Shift+Ctrl+S"); empty for none.
std::string ShortcutText(const MenuItemRecord& item);

// Installs the drawing of the bar and open menus into the desktop.
void EnsureLayer();

}  // namespace mnu
