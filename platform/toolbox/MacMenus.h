#pragma once
// Menu Manager: the menu bar across the top of the desktop, its pull-down menus and pop-up menus.
//
// Item texts are UTF-8. AppendMenu and InsertMenuItem read metacharacters: ';' separates items, a
// leading '(' disables the item, "-" or "(-" is a separator, and '^' (icon), '!' (mark), '<' (style:
// B I U O S C E) and '/' (command key) each take the character after them. SetMenuItemText takes
// its text as it is.
//
// Each item carries a command number (0 when none): 'MENU' resources give them, and
// SetMenuItemCommandID changes them.
//
// Choices are answered as (menu id << 16) | item, 0 for none.

#include "platform/toolbox/MacEvents.h"

struct MenuInfo;
using MenuPtr = MenuInfo*;
using MenuHandle = MenuPtr*;
using MenuRef = MenuHandle;
using MenuID = SInt16;
using MenuCommand = SInt32;

enum : SInt16 {
  noMark = 0,
  checkMark = 18,
  diamondMark = 19,
};

// Modifier keys held with Ctrl and an item's command key (SetMenuItemModifiers).
enum : UInt8 {
  kMenuNoModifiers = 0,
  kMenuShiftModifier = 1 << 0,
};

// InsertMenu's beforeID for menus that only pop up (they are found by GetMenuHandle, not shown
// in the bar).
inline constexpr MenuID hierMenu = -1;

SInt16 GetMBarHeight();

// An empty menu; null only without memory.
MenuHandle NewMenu(MenuID menuID, ConstStr255Param title);
// A menu from the 'MENU' resource `resourceID` (its menu id is the resource id); null when the
// resource is missing or broken.
MenuHandle GetMenu(SInt16 resourceID);
// Also takes the menu out of the bar or the pop-up list. Null and unknown handles are ignored.
void DisposeMenu(MenuHandle menu);

// beforeID 0 (or an id not in the bar): at the end; hierMenu: into the pop-up list. A menu whose
// id is already in the bar is not inserted again.
void InsertMenu(MenuHandle menu, MenuID beforeID);
void DeleteMenu(MenuID menuID);
MenuHandle GetMenuHandle(MenuID menuID);
// The menus of 'MBAR' `menuBarID`, as a menu list for SetMenuBar; null when the resource or one
// of its menus is missing. The menus are loaded (GetMenu) but not yet in the bar.
Handle GetNewMBar(SInt16 menuBarID);
// The bar's menus become those of the list (a handle of MenuHandles), in order.
void SetMenuBar(Handle menuList);
// A new list of the bar's current menus; the caller disposes of it.
Handle GetMenuBar();
void ClearMenuBar();
// The bar is drawn whenever the desktop is composited; these only mark it for drawing.
void DrawMenuBar();
void InvalMenuBar();
// Highlights the title of a menu in the bar; 0 removes the highlight.
void HiliteMenu(MenuID menuID);
// The menus in the bar, left to right, by position from 0; null past the end.
SInt16 CountMenusInBar();
MenuHandle GetMenuInBarAt(SInt16 index);

MenuID GetMenuID(MenuHandle menu);
void GetMenuTitle(MenuHandle menu, StringPtr title);
UInt16 CountMenuItems(MenuHandle menu);
void AppendMenu(MenuHandle menu, ConstStr255Param data);
// afterItem 0 inserts at the start; an item past the count (16000) appends.
void InsertMenuItem(MenuHandle menu, ConstStr255Param itemString, SInt16 afterItem);
void DeleteMenuItem(MenuHandle menu, SInt16 item);
void SetMenuItemText(MenuHandle menu, SInt16 item, ConstStr255Param itemString);
void GetMenuItemText(MenuHandle menu, SInt16 item, StringPtr itemString);
// Item 0 is the whole menu.
void EnableMenuItem(MenuHandle menu, UInt16 item);
void DisableMenuItem(MenuHandle menu, UInt16 item);
Boolean IsMenuItemEnabled(MenuHandle menu, UInt16 item);
void SetItemMark(MenuHandle menu, SInt16 item, SInt16 markChar);
void GetItemMark(MenuHandle menu, SInt16 item, SInt16* markChar);
void CheckMenuItem(MenuHandle menu, SInt16 item, Boolean checked);
void SetItemStyle(MenuHandle menu, SInt16 item, Style style);
void GetItemStyle(MenuHandle menu, SInt16 item, Style* style);
// The command key (Ctrl with this character); 0 for none.
void SetItemCmd(MenuHandle menu, SInt16 item, SInt16 cmdChar);
void GetItemCmd(MenuHandle menu, SInt16 item, SInt16* cmdChar);
// Further keys held with Ctrl and the command key (kMenuShiftModifier; other bits are dropped).
OSStatus SetMenuItemModifiers(MenuHandle menu, SInt16 item, UInt8 modifiers);
OSStatus GetMenuItemModifiers(MenuHandle menu, SInt16 item, UInt8* modifiers);
OSStatus SetMenuItemCommandID(MenuHandle menu, SInt16 item, MenuCommand command);
OSStatus GetMenuItemCommandID(MenuHandle menu, SInt16 item, MenuCommand* command);

// Tracks the menu bar from a press at startPt (global): menus pull down as the mouse passes over
// their titles, and releasing over an enabled item chooses it. A click on a title (released on the
// bar) leaves the menu open until the next click. The chosen menu's title stays highlighted until
// HiliteMenu(0).
SInt32 MenuSelect(Point startPt);
// The enabled item of an enabled menu in the bar whose command key is `ch` (letters in either
// case) and whose modifiers are those among `modifiers` (shiftKey): Shift+Ctrl+S chooses only an
// item of S with Shift, Ctrl+S only one without. Highlights that menu's title.
SInt32 MenuKey(SInt16 ch, EventModifiers modifiers = 0);
// MenuKey for a key event with the Command key (Ctrl), with the event's Shift; 0 for any other
// event.
SInt32 MenuEvent(const EventRecord* event);
// Pops the menu up with item popUpItem at (left, top) global (moved as needed to fit the screen)
// and tracks it while the button is held; the low word of the answer is the chosen item.
SInt32 PopUpMenuSelect(MenuHandle menu, SInt16 top, SInt16 left, SInt16 popUpItem);
