#pragma once
// A headless desktop whose menu bar a test builds in code, and the menus' enabled states.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/host/HeadlessHost.h"
#include "platform/toolbox/MacMenus.h"
#include "platform/toolbox/MacWindows.h"

struct PStr {
  explicit PStr(const std::string& s) {
    bytes[0] = UInt8(s.size());
    std::memcpy(bytes + 1, s.data(), s.size());
  }
  Str255 bytes{};
};

class MenuBarTest : public ::testing::Test {
 protected:
  void SetUp() override { mHost = &host::StartHeadless(800, 600); }
  void TearDown() override {
    ClearMenuBar();
    for (MenuHandle m : mMenus) DisposeMenu(m);
    while (WindowPtr w = GetWindowList()) DisposeWindow(w);
    host::StopHost();
  }
  // A menu of items (with their metacharacters) put at the end of the bar.
  MenuHandle AddMenu(MenuID id, const std::string& title, const std::vector<std::string>& items) {
    MenuHandle menu = NewMenu(id, PStr(title).bytes);
    for (const std::string& item : items) AppendMenu(menu, PStr(item).bytes);
    InsertMenu(menu, 0);
    mMenus.push_back(menu);
    return menu;
  }
  // Index 0 the menu as a whole, then every item.
  static std::vector<bool> EnabledOf(MenuHandle menu) {
    std::vector<bool> out;
    for (UInt16 i = 0; i <= CountMenuItems(menu); ++i) out.push_back(IsMenuItemEnabled(menu, i));
    return out;
  }

  host::HeadlessHost* mHost = nullptr;
  std::vector<MenuHandle> mMenus;
};
