#pragma once
// The menu bar: the LMenus shown in the toolbox's bar, in order. It owns its menus and deletes
// them with itself. Menu choices and command keys come back as commands (LMenu).

#include <vector>

#include "platform/framework/LMenu.h"

class LMenuBar {
 public:
  // The menus of 'MBAR' `menuBarID`, installed in order; becomes the current menu bar. Throws
  // ExceptionCode(resNotFound) when the resource or one of its menus is missing.
  explicit LMenuBar(ResIDT menuBarID);
  LMenuBar(const LMenuBar&) = delete;
  LMenuBar& operator=(const LMenuBar&) = delete;
  virtual ~LMenuBar();

  static LMenuBar* GetCurrentMenuBar() { return sMenuBar; }

  // Before the menu with id `beforeID` (0, or an id not in the bar: at the end); the bar owns it.
  void InstallMenu(LMenu* menu, ResIDT beforeID);
  // Takes the menu out of the bar; the caller owns it again.
  void RemoveMenu(LMenu* menu);
  LMenu* FetchMenu(ResIDT menuID) const;
  // The menus in bar order; start with a null menu.
  Boolean FindNextMenu(LMenu*& ioMenu) const;
  const std::vector<LMenu*>& GetMenus() const { return mMenus; }

  // The command of a menu choice ((menu id << 16) | item); cmd_Nothing for none.
  CommandT CommandFromChoice(SInt32 choice) const;
  // Tracks the bar from a mouse-down in it; the chosen item's command, cmd_Nothing for none.
  CommandT MenuCommandSelection(const EventRecord& mouseDown, SInt32& outMenuChoice) const;
  // The command of the item whose command key the key event (with Command) names.
  CommandT FindKeyCommand(const EventRecord& keyEvent, SInt32& outMenuChoice) const;

 private:
  friend class LMenu;
  void Forget(LMenu* menu);

  std::vector<LMenu*> mMenus;
  static LMenuBar* sMenuBar;
};
