#pragma once
// The Window menu: its fixed items, then the open document windows.

#include "platform/framework/LAttachment.h"
#include "platform/framework/LMenu.h"

inline constexpr ResIDT kKLWindowMenuID = 131;

class CWindowMenu : public LMenu {
 public:
  explicit CWindowMenu(ResIDT menuID) : LMenu(menuID) {}
};

// The application's attachment that serves the Window menu's commands.
class CWindowMenuAttachment : public LAttachment {
 public:
  explicit CWindowMenuAttachment(CWindowMenu* menu) : LAttachment(msg_AnyMessage, true), mMenu(menu) {}

 private:
  CWindowMenu* mMenu;
};
