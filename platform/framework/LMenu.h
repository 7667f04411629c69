#pragma once
// A menu with a command number per item. The numbers live in the toolbox menu beside the items
// ('MENU' resources carry them), so they follow items as they are inserted and removed. An item
// without a command (0, or -1 as code that adds items asks for) issues the synthetic command
// -(menuID × 65536 + item) (FrameworkTypes.h).

#include "platform/framework/FrameworkTypes.h"
#include "platform/toolbox/MacMenus.h"

class LMenu {
 public:
  // From the 'MENU' resource; throws ExceptionCode(resNotFound) when it is missing or broken.
  explicit LMenu(ResIDT menuID);
  // An empty menu.
  LMenu(ResIDT menuID, ConstStr255Param title);
  LMenu(const LMenu&) = delete;
  LMenu& operator=(const LMenu&) = delete;
  // Takes the menu out of the menu bar that holds it and disposes of it.
  virtual ~LMenu();

  MenuHandle GetMacMenuH() const { return mMacMenu; }
  ResIDT GetMenuID() const { return mMenuID; }
  SInt16 CountItems() const { return SInt16(CountMenuItems(mMacMenu)); }

  // The command an item issues; cmd_Nothing past the end.
  CommandT CommandFromIndex(SInt16 index) const;
  // The first item issuing the command (synthetic ones included); 0 when none.
  SInt16 IndexFromCommand(CommandT command) const;
  // Walks the items after `ioIndex` (start at 0): true with the next item and its command.
  Boolean FindNextCommand(SInt16& ioIndex, CommandT& outCommand) const;
  void SetCommand(SInt16 index, CommandT command);

  // Inserts an item (its text taken as is) after `afterItem` (beyond the count: at the end).
  void InsertCommand(ConstStr255Param text, CommandT command, SInt16 afterItem);
  void RemoveCommand(CommandT command);
  void RemoveItem(SInt16 item);

  Boolean IsInstalled() const { return mIsInstalled; }

 private:
  friend class LMenuBar;
  // Takes over a toolbox menu (the menu bar's own loading).
  explicit LMenu(MenuHandle menu);

  MenuHandle mMacMenu = nullptr;
  ResIDT mMenuID;
  Boolean mIsInstalled = false;
};
