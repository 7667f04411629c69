/*
 * Wraps a toolbox menu handle with lookups between item indices and command numbers, which are
 * stored as the items' command ids. Items without a command map to synthetic commands, so
 * IndexFromCommand also finds them by that number. Destruction first takes the menu out of the
 * current menu bar, then disposes the handle.
 */
#include "platform/framework/LMenu.h"

#include "platform/framework/LMenuBar.h"
#include "platform/toolbox/MacErrors.h"

LMenu::LMenu(ResIDT menuID) : mMenuID(menuID) {
  mMacMenu = GetMenu(menuID);
  if (!mMacMenu) throw MakeExceptionCode(resNotFound);
}

// The menu id is read back from the toolbox menu rather than passed in.
LMenu::LMenu(MenuHandle menu) : mMacMenu(menu), mMenuID(::GetMenuID(menu)) {}

LMenu::LMenu(ResIDT menuID, ConstStr255Param title) : mMenuID(menuID) {
  mMacMenu = NewMenu(menuID, title);
  // A null from NewMenu is reported as out of memory.
  if (!mMacMenu) throw MakeExceptionCode(memFullErr);
}

LMenu::~LMenu() {
  // Only the current menu bar is asked to forget the menu.
  if (LMenuBar* bar = LMenuBar::GetCurrentMenuBar()) bar->Forget(this);
  DisposeMenu(mMacMenu);
}

CommandT LMenu::CommandFromIndex(SInt16 index) const {
  // Indices are 1-based; 0, negatives and indices past CountItems give cmd_Nothing.
  if (index < 1 || index > CountItems()) return cmd_Nothing;
  MenuCommand command = 0;
  GetMenuItemCommandID(mMacMenu, index, &command);
  // Example: item 3 of menu 128 with no command gives -(128 × 65536 + 3) = -8388611.
  if (command == 0 || command == -1) return SyntheticCommandFor(mMenuID, index);
  return command;
}

SInt16 LMenu::IndexFromCommand(CommandT command) const {
  // Goes through CommandFromIndex, so a synthetic command matches its item too; the first match
  // wins.
  for (SInt16 i = 1; i <= CountItems(); ++i) {
    if (CommandFromIndex(i) == command) return i;
  }
  return 0;
}

Boolean LMenu::FindNextCommand(SInt16& ioIndex, CommandT& outCommand) const {
  // An ioIndex equal to the item count ends the walk; 0 yields item 1.
  if (ioIndex < 0 || ioIndex >= CountItems()) return false;
  ++ioIndex;
  outCommand = CommandFromIndex(ioIndex);
  return true;
}

void LMenu::SetCommand(SInt16 index, CommandT command) { SetMenuItemCommandID(mMacMenu, index, command); }

void LMenu::InsertCommand(ConstStr255Param text, CommandT command, SInt16 afterItem) {
  const SInt16 count = CountItems();
  // Clamps afterItem into 0..count; with 5 items, afterItem 9 becomes 5 and the item is appended,
  // and -2 becomes 0, putting it first.
  const SInt16 at = afterItem < 0 ? 0 : (afterItem > count ? count : afterItem);
  // Insert a placeholder (metacharacters would be read), then give it its text as is.
  const unsigned char placeholder[] = {1, ' '};
  InsertMenuItem(mMacMenu, placeholder, at);
  // at + 1 is the new item's 1-based index.
  SetMenuItemText(mMacMenu, SInt16(at + 1), text);
  SetMenuItemCommandID(mMacMenu, SInt16(at + 1), command);
}

void LMenu::RemoveCommand(CommandT command) {
  // Removes only the first item issuing the command; 0 means none was found.
  if (const SInt16 index = IndexFromCommand(command)) RemoveItem(index);
}

void LMenu::RemoveItem(SInt16 item) {
  if (item >= 1 && item <= CountItems()) DeleteMenuItem(mMacMenu, item);
}
