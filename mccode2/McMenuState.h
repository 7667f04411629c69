#pragma once
// Saves whether each menu of the bar and each of its items is enabled, and puts it all back when the
// scope ends (a plain dialog changes the menus while it is up).

#include <vector>

#include "platform/toolbox/MacMenus.h"

class McMenuState {
 public:
  // Raises 2 when there is no menu bar.
  McMenuState();
  // Every menu still in the bar gets back its saved state, for every item it still has.
  ~McMenuState();
  McMenuState(const McMenuState&) = delete;
  McMenuState& operator=(const McMenuState&) = delete;

 private:
  struct SavedMenu {
    MenuHandle menu;
    MenuID id;
    // Index 0 the menu as a whole, index i item i; every item has its own entry.
    std::vector<bool> enabled;
  };
  std::vector<SavedMenu> mMenus;
};
