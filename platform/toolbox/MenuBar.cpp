// The menu bar and the drawing of the bar and open menus: their geometry and their look.

#include <algorithm>
#include <cstring>

#include "platform/host/Host.h"
#include "platform/toolbox/EventsInternal.h"
#include "platform/toolbox/MacResources.h"
#include "platform/toolbox/MenusInternal.h"
#include "platform/toolbox/ToolboxLook.h"

namespace mnu {

namespace {

// Every measurement and drawing of menus uses this font and size, so widths found while measuring
// match the drawn text.
constexpr SInt16 kMenuFont = applFont;
constexpr SInt16 kMenuFontSize = 12;
// A separator row is shorter than an item row (look::kMenuItemHeight); ItemHeight picks between
// them.
constexpr SInt16 kSeparatorHeight = 9;

// The bar's menus, the menus open now and a port used only for measuring text. generation starts
// at the largest value, so a first call under any other host generation resets bar and open.
struct State {
  UInt64 generation = ~UInt64(0);
  Bar bar;
  std::vector<OpenMenu> open;
  // Opened once by Measuring::Port, as measureOpen records; a change of host generation does not
  // reopen it.
  GrafPort measure{};
  bool measureOpen = false;
};

// Answers the one state, first emptying the bar and the open menus when the host generation
// differs from the one seen last; the MenuInfo records are only dropped from these lists, not
// freed.
State& TheState() {
  static State state;
  // The bar belongs to the desktop of one host; the menus themselves live on.
  const UInt64 generation = host::HostGeneration();
  if (state.generation != generation) {
    state.generation = generation;
    state.bar = Bar{};
    state.open.clear();
  }
  return state;
}

// Sets the menus' font on a port of its own and makes it current for the scope, for measuring.
class Measuring {
 public:
  // mState is built from the measuring port before UseMenuFont runs, so the font calls apply to
  // that port and not to the caller's.
  Measuring() : mState(Port()) { UseMenuFont(); }
  // Static, so the drawing code can set the menu font on whatever port is current without opening
  // the measuring port.
  static void UseMenuFont() {
    TextFont(kMenuFont);
    TextSize(kMenuFontSize);
    TextFace(normal);
    TextMode(srcOr);
  }

 private:
  // Saves and restores the current port around OpenCPort, so opening the measuring port leaves the
  // caller's port current.
  static GrafPtr Port() {
    State& s = TheState();
    if (!s.measureOpen) {
      GrafPtr saved = nullptr;
      GetPort(&saved);
      OpenCPort(&s.measure);
      SetPort(saved);
      s.measureOpen = true;
    }
    return &s.measure;
  }
  look::PortState mState;
};

// Measures in the current port's font; the byte count is clamped to 255, so longer texts measure
// short.
SInt16 Width(const std::string& text) {
  return TextWidth(text.data(), 0, SInt16(std::min<size_t>(text.size(), 255)));
}

}  // namespace

// The shortcut label drawn at an item's right, empty when it has no key. Lowercase letters show in
// upper case: key 'q' with the Shift modifier gives "Shift+Ctrl+Q"; other keys stay as they are.
std::string ShortcutText(const MenuItemRecord& item) {
  if (!item.key) return std::string();
  char c = char(item.key);
  if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return std::string((item.modifiers & kMenuShiftModifier) ? "Shift+Ctrl+" : "Ctrl+") + c;
}

namespace {

// checkMark, diamondMark and 0xA5 get glyphs, any other printable ASCII mark draws as itself, and
// every other byte draws nothing.
std::string MarkText(UInt8 mark) {
  switch (mark) {
    case 0: return std::string();
    case checkMark: return "\xE2\x9C\x93";    // check mark
    case diamondMark: return "\xE2\x97\x86";  // black diamond
    case 0xA5: return "\xE2\x80\xA2";         // bullet
    default: return mark >= 0x20 && mark < 0x7F ? std::string(1, char(mark)) : std::string();
  }
}

// MenuSize and ItemRect both sum these heights, so the box and the rows inside it agree.
SInt16 ItemHeight(const MenuItemRecord& item) {
  return item.IsSeparator() ? kSeparatorHeight : look::kMenuItemHeight;
}

// Centres the current font's ascent plus descent in a row and answers the baseline: top 20, height
// 18, ascent 12, descent 4 give 20 + (18 - 16) / 2 + 12 = 33.
SInt16 Baseline(SInt16 top, SInt16 height) {
  FontInfo info;
  GetFontInfo(&info);
  return SInt16(top + (height - (info.ascent + info.descent)) / 2 + info.ascent);
}

// v is the baseline; at most 255 bytes are drawn.
void DrawTextAt(const std::string& text, SInt16 h, SInt16 v) {
  MoveTo(h, v);
  DrawText(text.data(), 0, SInt16(std::min<size_t>(text.size(), 255)));
}

// Paints the bar across the top of the screen in global coordinates: the fill, a line on its last
// row, then each title, the hilited one on the hilite colour and those of disabled menus greyed.
void DrawBar() {
  State& s = TheState();
  const Rect screen = qd.screenBits.bounds;
  // bottom is top + kMenuBarHeight - 1 and exclusive, so the fill stops one row short and the line
  // below takes that last row.
  const Rect bar = {screen.top, screen.left, SInt16(screen.top + look::kMenuBarHeight - 1), screen.right};
  look::FillColor(bar, look::kMenuBarFill);
  RGBForeColor(&look::kFrameActive);
  MoveTo(screen.left, bar.bottom);
  LineTo(SInt16(screen.right - 1), bar.bottom);
  Measuring::UseMenuFont();
  for (size_t i = 0; i < s.bar.menus.size(); ++i) {
    const MenuInfo& menu = *s.bar.menus[i];
    Rect r = TitleRect(SInt16(i));
    r.bottom = bar.bottom;
    // hilited 0 means none, so a menu whose id is 0 never shows hot.
    const bool hot = s.bar.hilited != 0 && s.bar.hilited == menu.id;
    if (hot) look::FillColor(r, look::kHilite);
    RGBForeColor(hot ? &look::kHiliteText : menu.enabled ? &look::kMenuText : &look::kMenuTextDisabled);
    DrawTextAt(menu.title, SInt16(r.left + look::kMenuTitlePadding), Baseline(r.top, SInt16(r.bottom - r.top)));
  }
}

// Draws one open menu in global coordinates: a filled, framed box one pixel short of its bounds at
// right and bottom, the shadow in that last column and row, then each row at ItemRect.
void DrawMenu(const OpenMenu& open) {
  const MenuInfo& menu = *open.menu;
  const Rect b = open.bounds;
  const Rect frame = {b.top, b.left, SInt16(b.bottom - 1), SInt16(b.right - 1)};
  look::FillColor(frame, look::kMenuFill);
  look::FrameColor(frame, look::kFrameActive);
  RGBForeColor(&look::kShadow);
  MoveTo(SInt16(b.left + 1), SInt16(b.bottom - 1));
  LineTo(SInt16(b.right - 1), SInt16(b.bottom - 1));
  LineTo(SInt16(b.right - 1), SInt16(b.top + 1));
  Measuring::UseMenuFont();
  for (size_t i = 0; i < menu.items.size(); ++i) {
    const MenuItemRecord& item = menu.items[i];
    const SInt16 index = SInt16(i + 1);
    const Rect r = ItemRect(open, index);
    if (item.IsSeparator()) {
      RGBForeColor(&look::kMenuSeparator);
      const SInt16 v = SInt16((r.top + r.bottom) / 2);
      MoveTo(r.left, v);
      LineTo(SInt16(r.right - 1), v);
      continue;
    }
    // hot is 1-based like index; 0 matches no row.
    const bool hot = open.hot == index;
    if (hot) look::FillColor(r, look::kHilite);
    // Greyed when the item or its whole menu is disabled.
    const bool enabled = Selectable(menu, index);
    RGBForeColor(hot ? &look::kHiliteText : enabled ? &look::kMenuText : &look::kMenuTextDisabled);
    const SInt16 v = Baseline(r.top, SInt16(r.bottom - r.top));
    // The mark and shortcut always draw plain; only the item text takes item.style, and the face
    // is put back so the next row starts plain.
    TextFace(normal);
    if (item.mark) DrawTextAt(MarkText(item.mark), SInt16(r.left + 4), v);
    const std::string key = ShortcutText(item);
    // The shortcut is right-aligned, its end kMenuRightPadding from the row's right edge.
    if (!key.empty()) DrawTextAt(key, SInt16(r.right - look::kMenuRightPadding - Width(key)), v);
    TextFace(item.style);
    DrawTextAt(item.text, SInt16(r.left + look::kMenuMarkWidth), v);
    TextFace(normal);
  }
}

// The bar first, then the open menus in list order, so later ones cover earlier ones where they
// overlap.
void DrawLayer() {
  DrawBar();
  for (const OpenMenu& open : TheState().open) DrawMenu(open);
}

}  // namespace

// Each access registers the drawing layer with the desktop before answering the bar.
Bar& TheBar() {
  EnsureLayer();
  return TheState().bar;
}

std::vector<OpenMenu>& OpenMenus() { return TheState().open; }

// What the bar shows; an open menu is being tracked and counts as changed on every pass.
static UInt64 LayerSignature() {
  // Returned while a menu is open, each call answering a new value.
  static UInt64 tracking = 0;
  const State& s = TheState();
  if (!s.open.empty()) return ++tracking;
  // Hashes the hilite and each menu's address, enabled flag and title; items are left out, as they
  // show only in open menus. The length follows the bytes so titles split differently across menus
  // differ: "ab","c" versus "a","bc".
  UInt64 hash = desk::Mix(desk::kSignatureStart, s.bar.hilited);
  for (const MenuInfo* menu : s.bar.menus) {
    hash = desk::Mix(hash, menu);
    hash = desk::Mix(hash, menu->enabled);
    hash = desk::Mix(hash, menu->title.data(), menu->title.size());
    hash = desk::Mix(hash, menu->title.size());
  }
  return hash;
}

// Hands the desktop the draw and signature functions; TheBar, DrawMenuBar and InvalMenuBar all
// call it.
void EnsureLayer() { desk::SetMenuLayer({&DrawLayer, &LayerSignature}); }

// Lays the titles out left to right from kMenuTitleStart, each its text's width plus padding on
// both sides, and answers the index-th; out of range gives an empty rect. With start 10, padding 8
// and titles 30 and 40 wide, title 1 spans 56 to 112. Edges are clamped to 32767.
Rect TitleRect(SInt16 index) {
  State& s = TheState();
  if (index < 0 || size_t(index) >= s.bar.menus.size()) return {0, 0, 0, 0};
  // Measures in the menu font whatever port is current.
  Measuring measuring;
  GetMainDevice();
  const Rect screen = qd.screenBits.bounds;
  SInt32 left = screen.left + look::kMenuTitleStart;
  for (SInt16 i = 0;; ++i) {
    const SInt32 width = Width(s.bar.menus[size_t(i)]->title) + 2 * look::kMenuTitlePadding;
    if (i == index) {
      return {screen.top, SInt16(std::min<SInt32>(left, 32767)), SInt16(screen.top + look::kMenuBarHeight - 1),
              SInt16(std::min<SInt32>(left + width, 32767))};
    }
    left += width;
  }
}

// The 0-based title under a global point, or -1; bottom grows by one so the bar's last row (its
// line) also hits the title above it.
SInt16 TitleAt(Point global) {
  const SInt16 count = SInt16(TheState().bar.menus.size());
  for (SInt16 i = 0; i < count; ++i) {
    Rect r = TitleRect(i);
    r.bottom = SInt16(r.bottom + 1);
    if (PtInRect(global, &r)) return i;
  }
  return -1;
}

// Height is the sum of the row heights; width is the widest of the title and the items, each item
// measured in its own style plus the mark column, right padding and, with a key, a gap and the
// shortcut label. A mark column of 20, text 50, padding 10, gap 12 and a 40-pixel shortcut need
// 132. Separators add height only. The answer is a Point, v the height.
Point MenuSize(const MenuInfo& menu) {
  Measuring measuring;
  SInt32 width = Width(menu.title) + 2 * look::kMenuTitlePadding;
  SInt32 height = 0;
  for (const MenuItemRecord& item : menu.items) {
    height += ItemHeight(item);
    if (item.IsSeparator()) continue;
    TextFace(item.style);
    SInt32 w = look::kMenuMarkWidth + Width(item.text) + look::kMenuRightPadding;
    TextFace(normal);
    if (item.key) w += look::kMenuKeyGap + Width(ShortcutText(item));
    width = std::max(width, w);
  }
  // One pixel of frame each side and a shadow on the right and at the bottom.
  return {SInt16(std::min<SInt32>(height + 3, 32000)), SInt16(std::min<SInt32>(width + 3, 32000))};
}

// A 1-based item's global rect: top is one pixel below the menu's top plus the heights of the
// items before it, and the sides stay inside the frame and the right shadow. An item out of range
// gets zero height.
Rect ItemRect(const OpenMenu& open, SInt16 item) {
  SInt32 top = open.bounds.top + 1;
  for (SInt16 i = 1; i < item && size_t(i) <= open.menu->items.size(); ++i) top += ItemHeight(open.menu->items[size_t(i - 1)]);
  const SInt16 height = item >= 1 && size_t(item) <= open.menu->items.size() ? ItemHeight(open.menu->items[size_t(item - 1)]) : 0;
  return {SInt16(top), SInt16(open.bounds.left + 1), SInt16(top + height), SInt16(open.bounds.right - 2)};
}

// The 1-based item under a global point, 0 when none; separators and disabled items count as hits,
// whether they can be chosen being Selectable's question.
SInt16 ItemAt(const OpenMenu& open, Point global) {
  for (SInt16 i = 1; size_t(i) <= open.menu->items.size(); ++i) {
    const Rect r = ItemRect(open, i);
    if (PtInRect(global, &r)) return i;
  }
  return 0;
}

}  // namespace mnu

using namespace mnu;

SInt16 GetMBarHeight() { return look::kMenuBarHeight; }

// hierMenu adds the menu to the popups once. Otherwise a menu whose id is already in the bar is
// ignored, and the menu goes before the one with beforeID, or at the end when beforeID is 0 or
// matches none.
void InsertMenu(MenuHandle menu, MenuID beforeID) {
  MenuInfo* info = InfoOf(menu);
  if (!info) return;
  Bar& bar = TheBar();
  if (beforeID == hierMenu) {
    if (std::find(bar.popups.begin(), bar.popups.end(), info) == bar.popups.end()) bar.popups.push_back(info);
    return;
  }
  for (MenuInfo* m : bar.menus) {
    if (m->id == info->id) return;
  }
  auto at = std::find_if(bar.menus.begin(), bar.menus.end(), [beforeID](MenuInfo* m) { return m->id == beforeID; });
  if (beforeID == 0) at = bar.menus.end();
  bar.menus.insert(at, info);
}

// Removes the first bar menu with that id; only when the bar has none are popups with that id
// removed, all of them. The record itself is not disposed.
void DeleteMenu(MenuID menuID) {
  Bar& bar = TheBar();
  const auto match = [menuID](MenuInfo* m) { return m->id == menuID; };
  auto it = std::find_if(bar.menus.begin(), bar.menus.end(), match);
  if (it != bar.menus.end()) {
    bar.menus.erase(it);
  } else {
    bar.popups.erase(std::remove_if(bar.popups.begin(), bar.popups.end(), match), bar.popups.end());
  }
  if (bar.hilited == menuID) bar.hilited = 0;
}

// Bar menus first, then popups; the handle is the address of the record's master member.
MenuHandle GetMenuHandle(MenuID menuID) {
  Bar& bar = TheBar();
  for (auto* list : {&bar.menus, &bar.popups}) {
    for (MenuInfo* m : *list) {
      if (m->id == menuID) return &m->master;
    }
  }
  return nullptr;
}

// The data is a big-endian count, then that many big-endian menu ids, and its size must match
// exactly: a count of 3 needs 8 bytes. An id already in the bar or popups reuses that menu; any
// other loads its 'MENU' resource.
Handle GetNewMBar(SInt16 menuBarID) {
  Handle data = GetResource(FourCC("MBAR"), menuBarID);
  if (!data) return nullptr;
  const Size size = GetHandleSize(data);
  const auto* p = reinterpret_cast<const UInt8*>(*data);
  const size_t count = size >= 2 ? ((size_t(p[0]) << 8) | p[1]) : 0;
  if (size < 2 || Size(2 + 2 * count) != size) {
    ReleaseResource(data);
    return nullptr;
  }
  std::vector<MenuHandle> menus, loaded;
  // Only the menus loaded by this call are disposed; ones found already installed stay.
  const auto fail = [&]() -> Handle {
    for (MenuHandle m : loaded) DisposeMenu(m);
    return nullptr;
  };
  for (size_t i = 0; i < count; ++i) {
    const SInt16 id = SInt16((UInt16(p[2 + 2 * i]) << 8) | p[3 + 2 * i]);
    MenuHandle menu = GetMenuHandle(id);
    if (!menu) {
      menu = GetMenu(id);
      if (menu) loaded.push_back(menu);
    }
    if (!menu) {
      ReleaseResource(data);
      return fail();
    }
    menus.push_back(menu);
  }
  ReleaseResource(data);
  Handle list = nullptr;
  // The list holds the MenuHandle values in order, the form SetMenuBar reads.
  if (PtrToHand(menus.data(), &list, Size(menus.size() * sizeof(MenuHandle))) != noErr) return fail();
  return list;
}

// Replaces the bar's menus with those in the list, skipping handles InfoOf does not know and any
// trailing partial entry; popups stay and the hilite is cleared.
void SetMenuBar(Handle menuList) {
  if (!menuList) return;
  Bar& bar = TheBar();
  const size_t count = size_t(std::max<Size>(GetHandleSize(menuList), 0)) / sizeof(MenuHandle);
  std::vector<MenuInfo*> menus;
  for (size_t i = 0; i < count; ++i) {
    MenuHandle handle;
    // memcpy reads each entry without assuming the block's alignment.
    std::memcpy(&handle, *menuList + i * sizeof(MenuHandle), sizeof(MenuHandle));
    if (MenuInfo* info = InfoOf(handle)) menus.push_back(info);
  }
  bar.menus = std::move(menus);
  bar.hilited = 0;
}

// A new handle listing the bar's menus in order, in the form SetMenuBar takes.
Handle GetMenuBar() {
  std::vector<MenuHandle> menus;
  for (MenuInfo* m : TheBar().menus) menus.push_back(&m->master);
  Handle list = nullptr;
  PtrToHand(menus.data(), &list, Size(menus.size() * sizeof(MenuHandle)));
  return list;
}

// Popups stay installed, and no menu is disposed.
void ClearMenuBar() {
  Bar& bar = TheBar();
  bar.menus.clear();
  bar.hilited = 0;
}

// Both only register the layer; the bar is drawn through it, and LayerSignature tells what
// changed.
void DrawMenuBar() { EnsureLayer(); }
void InvalMenuBar() { EnsureLayer(); }

// 0 unhilites; an id of no bar menu hilites nothing.
void HiliteMenu(MenuID menuID) { TheBar().hilited = menuID; }

SInt16 CountMenusInBar() { return SInt16(TheBar().menus.size()); }

// The index is 0-based; out of range gives null.
MenuHandle GetMenuInBarAt(SInt16 index) {
  Bar& bar = TheBar();
  if (index < 0 || size_t(index) >= bar.menus.size()) return nullptr;
  return &bar.menus[size_t(index)]->master;
}
