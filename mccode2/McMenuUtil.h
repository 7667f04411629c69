#pragma once
// Menu operations for plain dialogs run while the menu bar stays up: disabling the bar, finding
// menus and command keys, and setting the menus up for a modal dialog.

#include "platform/toolbox/MacDialogs.h"
#include "platform/toolbox/MacMenus.h"

class McMenuUtil {
 public:
  // The Edit menu's position in the bar, counted from 0.
  static constexpr SInt16 kEditMenuIndex = 2;

  // Every menu of the bar disabled as a whole; raises 2 when there is no menu bar.
  static void DisableAllMenus();
  // The menu at the 0-based position of the bar, null past the end; raises 2 without menu bar.
  static MenuHandle GetMenuFromBar(SInt16 index);
  // The first item (1 to the count) whose command key is the key, else 0.
  static SInt16 FindItemWithCmdKey(MenuHandle menu, SInt16 key);
  // The first menu enabled, its items up to the first separator disabled and those after it
  // enabled; every other menu disabled as a whole; then AdjustDialogEditMenu.
  static void SetupModalDialogMenus(DialogRef dialog);
  // The Edit menu as the dialog's focused field allows: Cut and Copy with a selection, Paste with
  // text on the scrap, Select All when not all is selected; the menu itself when any of them is.
  // The adjustment stays in place after the call (the dialog's menus are meant to show it).
  static void AdjustDialogEditMenu(DialogRef dialog);

  // Raises 2 when the bar has no menus.
  static void RequireMenuBar();
};
