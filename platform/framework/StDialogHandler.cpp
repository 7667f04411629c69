#include "platform/framework/StDialogHandler.h"

#include "platform/framework/LApplication.h"
#include "platform/framework/LControl.h"
#include "platform/framework/LMenuBar.h"
#include "platform/framework/LPeriodical.h"
#include "platform/framework/LWindow.h"
#include "platform/framework/UDesktop.h"
#include "platform/toolbox/MacSound.h"
#include "platform/toolbox/MacWindows.h"

namespace {

// How often a periodical that does not say when it is due gets time while the dialog waits; with
// none such, the dialog sleeps until an event or the next blink of a caret.
constexpr UInt32 kIdleSleepTicks = 5;

// Everything the dialog holds that broadcasts.
void ListenToControls(LView* view, LListener* listener) {
  for (LPane* sub : view->GetSubPanes()) {
    if (auto* control = dynamic_cast<LControl*>(sub)) control->AddListener(listener);
    if (auto* subView = dynamic_cast<LView*>(sub)) ListenToControls(subView, listener);
  }
}

// Modal work deactivates the rest of the desktop for as long as it lasts.
void DeactivateDesktopForModal(Boolean begin) {
  if (begin) {
    UDesktop::Deactivate();
  } else {
    UDesktop::Activate();
  }
}

// The Edit commands a Command-key may send to a field of the dialog; cmd_Nothing for others.
CommandT EditCommandForKey(const EventRecord& event) {
  if (LMenuBar* bar = LMenuBar::GetCurrentMenuBar()) {
    SInt32 choice = 0;
    const CommandT command = bar->FindKeyCommand(event, choice);
    if (choice != 0) return command >= cmd_Cut && command <= cmd_SelectAll ? command : cmd_Nothing;
  }
  // The usual keys, when no menu carries them.
  switch (event.message & charCodeMask) {
    case 'x': case 'X': return cmd_Cut;
    case 'c': case 'C': return cmd_Copy;
    case 'v': case 'V': return cmd_Paste;
    case 'a': case 'A': return cmd_SelectAll;
    default: return cmd_Nothing;
  }
}

}  // namespace

StDialogHandler::StDialogHandler(ResIDT dialogID, LCommander* super) : LCommander(super) {
  DeactivateDesktopForModal(true);
  try {
    mDialog = LWindow::CreateWindow(dialogID, this);
  } catch (...) {
    DeactivateDesktopForModal(false);
    throw;
  }
  if (mDialog) ListenToControls(mDialog, this);
}

StDialogHandler::~StDialogHandler() {
  // The dialog is a subcommander: it goes with the handler's commander part, but first, while the
  // handler is still whole.
  delete mDialog;
  mDialog = nullptr;
  DeactivateDesktopForModal(false);
}

void StDialogHandler::ListenToMessage(MessageT message, void*) {
  if (message != msg_BroadcasterDied) mMessage = message;
}

Boolean StDialogHandler::AllowSubRemoval(LCommander* sub) {
  // Closing the dialog by its close box is a cancel; the caller deletes the handler and the dialog.
  if (mDialog && sub == static_cast<LCommander*>(mDialog)) {
    mMessage = msg_Cancel;
    return false;
  }
  return true;
}

MessageT StDialogHandler::DoDialog() {
  mMessage = msg_Nothing;
  EventRecord event;
  // Apple events stay queued for the main loop: none of them may run under the dialog.
  const UInt32 sleep = mSleepsWhenIdle ? HeadlessGiveUp::ModalSleep(LPeriodical::SleepWithin(kIdleSleepTicks))
                                       : HeadlessGiveUp::IdleSleep();
  const Boolean gotEvent = WaitNextEvent(EventMask(everyEvent & ~highLevelEventMask), &event, sleep, nullptr);
  if (!gotEvent) {
    LPeriodical::DevoteTimeToIdlers(event);
  } else {
    switch (event.what) {
      case mouseDown: HandleMouseDown(event); break;
      case keyDown:
      case autoKey: HandleKeyDown(event); break;
      case updateEvt:
      case activateEvt:
      case osEvt: HandleWindowEvent(event); break;
      default: break;
    }
  }
  LPeriodical::DevoteTimeToRepeaters(event);
  if (mMessage == msg_Nothing && mGiveUp.GaveUp(event) && mGivesUp) {
    SysBeep(1);
    mMessage = msg_Cancel;
  }
  return mMessage;
}

void StDialogHandler::HandleMouseDown(const EventRecord& event) {
  WindowPtr macWindow = nullptr;
  const WindowPartCode part = FindWindow(event.where, &macWindow);
  if (mDialog && macWindow == mDialog->GetMacWindow() && part != inMenuBar && part != inDesk) {
    mDialog->HandleClick(event, part);
    return;
  }
  SysBeep(1);
}

void StDialogHandler::HandleKeyDown(const EventRecord& event) {
  if (!mDialog) return;
  const Boolean command = (event.modifiers & cmdKey) != 0;
  const UInt16 charCode = UInt16(event.message & charCodeMask);
  LCommander* target = GetTarget();
  // Keys belong to the dialog: to its target when that is the dialog or one of its fields.
  LCommander* receiver = mDialog->IsOnDuty() && target ? target : mDialog;
  if (command && charCode != '.') {
    const CommandT edit = EditCommandForKey(event);
    if (edit == cmd_Nothing) {
      SysBeep(1);
      return;
    }
    receiver->ProcessCommand(edit, nullptr);
    return;
  }
  receiver->ProcessKeyPress(event);
}

void StDialogHandler::HandleWindowEvent(const EventRecord& event) {
  if (LApplication* application = LApplication::GetApplication()) {
    application->DispatchEvent(event);
    return;
  }
  // Without an application object (tests, start-up), the windows are served here.
  if (event.what == osEvt) return;
  WindowPtr macWindow = WindowFromEventMessage(event.message);
  LWindow* window = LWindow::FetchWindowObject(macWindow);
  if (event.what == updateEvt) {
    if (window) {
      window->UpdatePort();
    } else if (macWindow) {
      BeginUpdate(macWindow);
      EndUpdate(macWindow);
    }
  } else if (window) {
    if (event.modifiers & activeFlag) {
      window->Activate();
    } else {
      window->Deactivate();
    }
  }
}
