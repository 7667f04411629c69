#pragma once
// Where a test presses to pull down a menu of the bar, and where it releases to choose an item.

#include "platform/toolbox/MenusInternal.h"

// The menu at `index` in the bar (from 0) as it shows when pulled down, in global coordinates.
inline mnu::OpenMenu PulledDownMenu(SInt16 index) {
  const Rect title = mnu::TitleRect(index);
  MenuInfo* menu = mnu::InfoOf(GetMenuInBarAt(index));
  const Point size = menu ? mnu::MenuSize(*menu) : Point{0, 0};
  return {menu, {title.bottom, title.left, SInt16(title.bottom + size.v), SInt16(title.left + size.h)}, 0};
}

// The middle of the title at `index` in the bar.
inline Point MenuTitlePoint(SInt16 index) {
  const Rect r = mnu::TitleRect(index);
  return Point{SInt16((r.top + r.bottom) / 2), SInt16((r.left + r.right) / 2)};
}

// A point inside an item of the menu at `index` once pulled down, clear of its mark column.
inline Point MenuItemPoint(SInt16 index, SInt16 item) {
  const Rect r = mnu::ItemRect(PulledDownMenu(index), item);
  return Point{SInt16((r.top + r.bottom) / 2), SInt16(r.left + 20)};
}
