#pragma once
// The Window menu: its fixed items, then a separator and one item per open document window, in the
// order the windows were listed. The first nine windows' items take the keys Ctrl+1 to Ctrl+9.
// Window items issue the menu's synthetic commands; the application's CWindowMenuAttachment
// answers them.

#include "platform/framework/LArray.h"
#include "platform/framework/LMenu.h"

class LWindow;

inline constexpr ResIDT kKLWindowMenuID = 131;

class CWindowMenu;
// The Window menu, made by the application's Initialize; the menu bar owns it.
extern CWindowMenu* gWindowMenu;

class CWindowMenu : public LMenu {
 public:
  // From the 'MENU' resource; its items are the fixed ones.
  explicit CWindowMenu(ResIDT menuID);
  // An empty menu.
  CWindowMenu(ResIDT menuID, ConstStr255Param title);
  // Clears gWindowMenu when it names this menu (the menu bar deletes its menus at the end).
  ~CWindowMenu() override;

  // Lists the window after the others; a window listed already gets its current title as text.
  void InsertWindow(const LWindow* window);
  // Takes the window's item out; nothing for a window that is not listed.
  void RemoveWindow(const LWindow* window);

  // The window's item; 0 when it is not listed.
  SInt16 WindowToMenuItem(const LWindow* window) const;
  // The window an item shows; null for the fixed items, the separator and items past the end.
  LWindow* MenuItemToWindow(SInt16 item) const;
  // The number of the last item before the window items; 0 while no window is listed.
  SInt16 GetBaseItem() const { return mBaseItem; }

  // Gives the first nine window items the keys '1' to '9' and the others none.
  void SetCommandKeys();

 private:
  SInt16 mBaseItem = 0;
  LArray mWindows{sizeof(LWindow*)};
};
