/*
 * The constructor records the enabled state of every menu in the bar and of each of its items. The
 * destructor writes those states back, after checking that each menu still answers to its saved
 * ID.
 */
#include "mccode2/McMenuState.h"

#include <algorithm>

#include "mccode2/McMenuUtil.h"

McMenuState::McMenuState() {
  McMenuUtil::RequireMenuBar();
  for (SInt16 i = 0; i < CountMenusInBar(); ++i) {
    MenuHandle menu = GetMenuInBarAt(i);
    SavedMenu saved{menu, GetMenuID(menu), {}};
    const UInt16 count = CountMenuItems(menu);
    saved.enabled.reserve(count + 1u);
    for (UInt16 item = 0; item <= count; ++item) saved.enabled.push_back(IsMenuItemEnabled(menu, item));
    mMenus.push_back(std::move(saved));
  }
}

McMenuState::~McMenuState() {
  for (const SavedMenu& saved : mMenus) {
    // A menu taken out of the bar meanwhile (and perhaps disposed of) is left alone.
    if (GetMenuHandle(saved.id) != saved.menu) continue;
    // Items deleted meanwhile are skipped; items added meanwhile keep their current state.
    const std::size_t items = std::min<std::size_t>(saved.enabled.size(), CountMenuItems(saved.menu) + 1u);
    for (std::size_t item = 0; item < items; ++item) {
      saved.enabled[item] ? EnableMenuItem(saved.menu, UInt16(item)) : DisableMenuItem(saved.menu, UInt16(item));
    }
  }
  DrawMenuBar();
}
