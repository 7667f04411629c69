#pragma once
// The application's attachment for the Window menu's window items: their menu status (enabled, a
// check mark on the front document window, underlined while the window's document is modified,
// the window's title as text) and their choice, which brings the window to the front. Every other
// message passes to the application untouched.

#include "platform/framework/LAttachment.h"

class CWindowMenu;
class LWindow;

class CWindowMenuAttachment : public LAttachment {
 public:
  explicit CWindowMenuAttachment(CWindowMenu* menu);

 protected:
  void ExecuteSelf(MessageT message, void* ioParam) override;

 private:
  // The window a command of the Window menu shows; null for any other command.
  LWindow* WindowForCommand(CommandT command) const;

  CWindowMenu* mMenu;
};
