#include "application/windows/CWindowMenuAttachment.h"

#include "application/windows/CWindowMenu.h"
#include "platform/framework/LDocument.h"
#include "platform/framework/LWindow.h"
#include "platform/framework/UDesktop.h"

CWindowMenuAttachment::CWindowMenuAttachment(CWindowMenu* menu) : LAttachment(msg_AnyMessage, true), mMenu(menu) {}

LWindow* CWindowMenuAttachment::WindowForCommand(CommandT command) const {
  // The menu bar deletes the menu before the application lets go of this attachment; the menu
  // then no longer is the application's (its destructor cleared gWindowMenu) and is not touched.
  SInt16 menuID = 0, item = 0;
  if (mMenu == nullptr || mMenu != gWindowMenu || !DecodeSyntheticCommand(command, menuID, item) ||
      menuID != mMenu->GetMenuID()) {
    return nullptr;
  }
  return mMenu->MenuItemToWindow(item);
}

void CWindowMenuAttachment::ExecuteSelf(MessageT message, void* ioParam) {
  SetExecuteHost(true);
  if (message == msg_CommandStatus) {
    auto* status = static_cast<SCommandStatus*>(ioParam);
    LWindow* window = status != nullptr ? WindowForCommand(status->command) : nullptr;
    if (window == nullptr) return;
    SetExecuteHost(false);
    *status->enabled = true;
    *status->usesMark = true;
    *status->mark = UDesktop::FetchTopRegular() == window ? UInt16(checkMark) : UInt16(0);
    // A document's window has its document as its commander.
    const auto* document = dynamic_cast<const LDocument*>(window->GetSuperCommander());
    const SInt16 item = mMenu->WindowToMenuItem(window);
    SetItemStyle(mMenu->GetMacMenuH(), item, document != nullptr && document->IsModified() ? underline : normal);
    window->GetDescriptor(status->name);
    return;
  }
  if (LWindow* window = WindowForCommand(message)) {
    SetExecuteHost(false);
    // A window its document hid stays hidden; the choice is taken all the same.
    if (window->IsVisible()) UDesktop::SelectDeskWindow(window);
  }
}
