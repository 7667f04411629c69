// Menus and their items: making them in code or from 'MENU' resources, and editing items.

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_set>

#include "platform/toolbox/MacResources.h"
#include "platform/toolbox/MacTextUtils.h"
#include "platform/toolbox/MenusInternal.h"
#include "platform/toolbox/ResourceFormat.h"

namespace mnu {

namespace {

// Every MenuInfo made by Make and not yet disposed; InfoOf answers null for any address not in it.
std::unordered_set<MenuInfo*>& LiveMenus() {
  static std::unordered_set<MenuInfo*> menus;
  return menus;
}

// The letter after '<'; unknown letters add no style.
Style StyleOf(char c) {
  switch (c) {
    case 'B': return bold;
    case 'I': return italic;
    case 'U': return underline;
    case 'O': return outline;
    case 'S': return shadow;
    case 'C': return condense;
    case 'E': return extend;
    default: return normal;
  }
}

// One item of AppendMenu's or InsertMenuItem's text, metacharacters read.
MenuItemRecord ParseItem(const std::string& piece) {
  MenuItemRecord item;
  size_t i = 0;
  if (!piece.empty() && piece[0] == '(') {
    item.enabled = false;
    i = 1;
  }
  for (; i < piece.size(); ++i) {
    const char c = piece[i];
    const bool takesNext = c == '^' || c == '!' || c == '<' || c == '/';
    if (!takesNext) {
      item.text.push_back(c);
      continue;
    }
    if (i + 1 >= piece.size()) break;
    const char arg = piece[++i];
    switch (c) {
      case '^': item.icon = UInt8(arg); break;
      case '!': item.mark = UInt8(arg); break;
      case '<': item.style = Style(item.style | StyleOf(arg)); break;
      case '/': item.key = UInt8(arg); break;
    }
  }
  // Whatever makes IsSeparator true, the item is stored as "-" and disabled.
  if (item.IsSeparator()) {
    item.text = "-";
    item.enabled = false;
  }
  return item;
}

// Each piece between ';' or CR is one item. An empty text gives none, but empty pieces still give
// items: "A;;B" gives three, the middle one without text.
std::vector<MenuItemRecord> ParseItems(ConstStr255Param data) {
  std::vector<MenuItemRecord> items;
  const std::string text = PStringToString(data);
  if (text.empty()) return items;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find_first_of(";\r", start);
    items.push_back(ParseItem(text.substr(start, end == std::string::npos ? std::string::npos : end - start)));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return items;
}

// Allocates without throwing, so a lack of memory answers null; the record joins LiveMenus and its
// master member's address is the handle.
MenuHandle Make(MenuID id, std::string title) {
  auto* info = new (std::nothrow) MenuInfo;
  if (!info) return nullptr;
  info->id = id;
  info->title = std::move(title);
  LiveMenus().insert(info);
  return &info->master;
}

// The resource's modifier byte is masked with kMenuShiftModifier, so both must be the same bit.
static_assert(kMenuItemShift == kMenuShiftModifier, "the resource's modifier bits are the Menu Manager's");

// Reads a 'MENU' resource's bytes (ResourceFormat.h); false when they are cut short or run on.
bool ParseMenuResource(const UInt8* p, size_t size, MenuInfo& menu) {
  size_t at = 0;
  // Compares against the bytes left, so at never passes size and the subtraction cannot wrap.
  const auto need = [&](size_t n) { return size - at >= n; };
  const auto pstring = [&](std::string& out) {
    // A length byte, then that many bytes of text.
    if (!need(1) || !need(size_t(1) + p[at])) return false;
    out.assign(reinterpret_cast<const char*>(p + at + 1), p[at]);
    at += size_t(1) + p[at];
    return true;
  };
  if (!pstring(menu.title) || !need(2)) return false;
  // A big-endian item count follows the title.
  const size_t count = (size_t(p[at]) << 8) | p[at + 1];
  at += 2;
  for (size_t i = 0; i < count; ++i) {
    MenuItemRecord item;
    // Each item is its text, then eight bytes: enabled, key, mark, style and a big-endian 32-bit
    // command.
    if (!pstring(item.text) || !need(8)) return false;
    item.enabled = p[at] != 0;
    item.key = p[at + 1];
    item.mark = p[at + 2];
    item.style = p[at + 3];
    item.command = SInt32((UInt32(p[at + 4]) << 24) | (UInt32(p[at + 5]) << 16) | (UInt32(p[at + 6]) << 8) | p[at + 7]);
    at += 8;
    if (item.IsSeparator()) item.enabled = false;
    menu.items.push_back(std::move(item));
  }
  // No trailer: every item keeps its default modifiers.
  if (at == size) return true;
  // The items' modifiers, one byte each, when some item has one.
  if (size - at != count) return false;
  // Only the Shift bit of each byte is kept.
  for (MenuItemRecord& item : menu.items) item.modifiers = UInt8(p[at++] & kMenuShiftModifier);
  return true;
}

}  // namespace

MenuInfo* InfoOf(MenuHandle menu) {
  if (!menu) return nullptr;
  // A handle is the address of the record's first member.
  auto* info = reinterpret_cast<MenuInfo*>(menu);
  // Only live addresses are answered, so callers may pass any handle, null included.
  return LiveMenus().count(info) ? info : nullptr;
}

// Items are 1-based; 0, negative numbers and numbers past the end give null.
MenuItemRecord* ItemOf(MenuHandle menu, SInt16 item) {
  MenuInfo* info = InfoOf(menu);
  if (!info || item < 1 || size_t(item) > info->items.size()) return nullptr;
  return &info->items[size_t(item - 1)];
}

// A disabled menu makes every item unselectable whatever its own flag; separators never are.
bool Selectable(const MenuInfo& menu, SInt16 item) {
  if (!menu.enabled || item < 1 || size_t(item) > menu.items.size()) return false;
  const MenuItemRecord& r = menu.items[size_t(item - 1)];
  return r.enabled && !r.IsSeparator();
}

}  // namespace mnu

using namespace mnu;

MenuHandle NewMenu(MenuID menuID, ConstStr255Param title) { return Make(menuID, PStringToString(title)); }

// The menu's id is the resource id. The resource is released in every case, and a malformed one
// answers null after the half-built menu is disposed.
MenuHandle GetMenu(SInt16 resourceID) {
  Handle data = GetResource(FourCC("MENU"), resourceID);
  if (!data) return nullptr;
  MenuHandle menu = Make(resourceID, std::string());
  if (menu) {
    const Size size = GetHandleSize(data);
    // A negative handle size reads as 0 bytes, which the parser refuses.
    if (!ParseMenuResource(reinterpret_cast<const UInt8*>(*data), size_t(std::max<Size>(size, 0)), **menu)) {
      DisposeMenu(menu);
      menu = nullptr;
    }
  }
  ReleaseResource(data);
  return menu;
}

// Takes the menu out of the bar, the popups and the open menus before freeing it, so none keeps
// its address; an unknown handle is ignored.
void DisposeMenu(MenuHandle menu) {
  MenuInfo* info = InfoOf(menu);
  if (!info) return;
  Bar& bar = TheBar();
  bar.menus.erase(std::remove(bar.menus.begin(), bar.menus.end(), info), bar.menus.end());
  bar.popups.erase(std::remove(bar.popups.begin(), bar.popups.end(), info), bar.popups.end());
  auto& open = OpenMenus();
  open.erase(std::remove_if(open.begin(), open.end(), [info](const OpenMenu& o) { return o.menu == info; }),
             open.end());
  LiveMenus().erase(info);
  delete info;
}

MenuID GetMenuID(MenuHandle menu) {
  MenuInfo* info = InfoOf(menu);
  return info ? info->id : 0;
}

void GetMenuTitle(MenuHandle menu, StringPtr title) {
  if (!title) return;
  MenuInfo* info = InfoOf(menu);
  StringToPString(info ? info->title : std::string(), title);
}

UInt16 CountMenuItems(MenuHandle menu) {
  MenuInfo* info = InfoOf(menu);
  // Counts above 0xFFFF answer 0xFFFF.
  return info ? UInt16(std::min<size_t>(info->items.size(), 0xFFFF)) : 0;
}

// Each ';' or CR piece of data becomes one item at the end.
void AppendMenu(MenuHandle menu, ConstStr255Param data) {
  MenuInfo* info = InfoOf(menu);
  if (!info) return;
  for (MenuItemRecord& item : ParseItems(data)) info->items.push_back(std::move(item));
}

// afterItem is clamped to 0..count: 0 or less inserts at the front, past the end appends;
// afterItem 2 puts the new items at positions 3 onward.
void InsertMenuItem(MenuHandle menu, ConstStr255Param itemString, SInt16 afterItem) {
  MenuInfo* info = InfoOf(menu);
  if (!info) return;
  const size_t at = size_t(std::clamp<SInt32>(afterItem, 0, SInt32(info->items.size())));
  std::vector<MenuItemRecord> items = ParseItems(itemString);
  info->items.insert(info->items.begin() + ptrdiff_t(at), items.begin(), items.end());
}

// Open views of this menu lose their hot item, since the numbers of the items after the deleted
// one drop by one.
void DeleteMenuItem(MenuHandle menu, SInt16 item) {
  MenuInfo* info = InfoOf(menu);
  if (!ItemOf(menu, item)) return;
  info->items.erase(info->items.begin() + (item - 1));
  for (OpenMenu& open : OpenMenus()) {
    if (open.menu == info) open.hot = 0;
  }
}

// The text is stored as given; unlike AppendMenu, no metacharacters are read.
void SetMenuItemText(MenuHandle menu, SInt16 item, ConstStr255Param itemString) {
  if (MenuItemRecord* r = ItemOf(menu, item)) r->text = PStringToString(itemString);
}

void GetMenuItemText(MenuHandle menu, SInt16 item, StringPtr itemString) {
  if (!itemString) return;
  MenuItemRecord* r = ItemOf(menu, item);
  StringToPString(r ? r->text : std::string(), itemString);
}

// Item 0 stands for the whole menu, as in DisableMenuItem and IsMenuItemEnabled.
void EnableMenuItem(MenuHandle menu, UInt16 item) {
  if (item == 0) {
    if (MenuInfo* info = InfoOf(menu)) info->enabled = true;
  } else if (MenuItemRecord* r = ItemOf(menu, SInt16(item))) {
    r->enabled = true;
  }
}

void DisableMenuItem(MenuHandle menu, UInt16 item) {
  if (item == 0) {
    if (MenuInfo* info = InfoOf(menu)) info->enabled = false;
  } else if (MenuItemRecord* r = ItemOf(menu, SInt16(item))) {
    r->enabled = false;
  }
}

Boolean IsMenuItemEnabled(MenuHandle menu, UInt16 item) {
  if (item == 0) {
    MenuInfo* info = InfoOf(menu);
    return info && info->enabled;
  }
  MenuItemRecord* r = ItemOf(menu, SInt16(item));
  return r && r->enabled;
}

// Only the low byte of markChar is kept.
void SetItemMark(MenuHandle menu, SInt16 item, SInt16 markChar) {
  if (MenuItemRecord* r = ItemOf(menu, item)) r->mark = UInt8(markChar);
}

void GetItemMark(MenuHandle menu, SInt16 item, SInt16* markChar) {
  MenuItemRecord* r = ItemOf(menu, item);
  if (markChar) *markChar = r ? r->mark : 0;
}

void CheckMenuItem(MenuHandle menu, SInt16 item, Boolean checked) {
  SetItemMark(menu, item, checked ? checkMark : noMark);
}

void SetItemStyle(MenuHandle menu, SInt16 item, Style style) {
  if (MenuItemRecord* r = ItemOf(menu, item)) r->style = style;
}

void GetItemStyle(MenuHandle menu, SInt16 item, Style* style) {
  MenuItemRecord* r = ItemOf(menu, item);
  if (style) *style = r ? r->style : Style(normal);
}

// Only the low byte of cmdChar is kept.
void SetItemCmd(MenuHandle menu, SInt16 item, SInt16 cmdChar) {
  if (MenuItemRecord* r = ItemOf(menu, item)) r->key = UInt8(cmdChar);
}

void GetItemCmd(MenuHandle menu, SInt16 item, SInt16* cmdChar) {
  MenuItemRecord* r = ItemOf(menu, item);
  if (cmdChar) *cmdChar = r ? r->key : 0;
}

// Only the Shift bit is kept; an unknown menu or item gives paramErr.
OSStatus SetMenuItemModifiers(MenuHandle menu, SInt16 item, UInt8 modifiers) {
  MenuItemRecord* r = ItemOf(menu, item);
  if (!r) return paramErr;
  r->modifiers = UInt8(modifiers & kMenuShiftModifier);
  return noErr;
}

OSStatus GetMenuItemModifiers(MenuHandle menu, SInt16 item, UInt8* modifiers) {
  MenuItemRecord* r = ItemOf(menu, item);
  if (!r || !modifiers) return paramErr;
  *modifiers = r->modifiers;
  return noErr;
}

// paramErr for an unknown menu or item; any command value is stored as given.
OSStatus SetMenuItemCommandID(MenuHandle menu, SInt16 item, MenuCommand command) {
  MenuItemRecord* r = ItemOf(menu, item);
  if (!r) return paramErr;
  r->command = command;
  return noErr;
}

OSStatus GetMenuItemCommandID(MenuHandle menu, SInt16 item, MenuCommand* command) {
  MenuItemRecord* r = ItemOf(menu, item);
  if (!r || !command) return paramErr;
  *command = r->command;
  return noErr;
}
