/*
 * Runs a dialog defined by a resource modally and passes its events to virtual hooks. DoDialog
 * calls InitDialog, which makes the dialog, stores this object as the window's reference constant,
 * sets up modal menus and calls InitDialogSelf. It then loops over McMMDoDialogEvent with the
 * static Filter until ItemHit answers the default or cancel item. ShutdownDialog runs
 * ShutdownDialogSelf and then disposes of the dialog. Filter and UserItemProc get back to the
 * object through ObjectOf.
 */
#include "mccode2/McBaseDialog.h"

#include "mccode2/McDialogUtil.h"
#include "mccode2/McGestalt.h"
#include "mccode2/McMenuState.h"
#include "mccode2/McMenuUtil.h"
#include "mccode2/McMovableModal.h"
#include "mccode2/McPortState.h"
#include "platform/toolbox/MacSound.h"
#include "platform/toolbox/MacWindows.h"
#include "qvcode2/base/QvErrorCode.h"

namespace {

enum : char { kReturn = 13, kEnter = 3, kEscape = 27, kTab = 9, kBackspace = 8, kLeftArrow = 28, kDownArrow = 31 };

}  // namespace

McBaseDialog::McBaseDialog(SInt16 resourceID, ModalFilterUPP processEvent, void* data)
    : mResourceID(resourceID),
      mProcessEvent(processEvent),
      mData(data),
      mHasAppearance(McGestalt::AppearanceMgrPresent(nullptr)) {}

McBaseDialog::~McBaseDialog() {
  // Covers a dialog that InitDialog made outside DoDialog and that was never shut down.
  if (mDialog) ShutdownDialog();
}

void McBaseDialog::SetDefaultAndCancelButtons(SInt16 defaultItem, SInt16 cancelItem) {
  mDefaultItem = defaultItem;
  mCancelItem = cancelItem;
}

McBaseDialog* McBaseDialog::ObjectOf(DialogRef dialog) {
  return reinterpret_cast<McBaseDialog*>(McGetMMDialogRefCon(dialog));
}

void McBaseDialog::InitDialog() {
  // Passing -1 as the behind window puts the new dialog in front of all windows.
  mDialog = GetNewDialog(mResourceID, nullptr, reinterpret_cast<WindowPtr>(-1));
  QV_THROW_IF_NULL(mDialog, kQvErrMemory);
  SetWRefCon(mDialog, reinterpret_cast<SRefCon>(this));
  McMenuUtil::DisableAllMenus();
  McMenuUtil::SetupModalDialogMenus(mDialog);
  // The port is the dialog's while InitDialogSelf runs and is restored when port leaves scope.
  McPortState port(GetDialogPort(mDialog));
  InitDialogSelf();
  // An item number of 0 means none was set.
  if (mDefaultItem != 0) SetDialogDefaultItem(mDialog, mDefaultItem);
  if (mCancelItem != 0) SetDialogCancelItem(mDialog, mCancelItem);
}

void McBaseDialog::ShutdownDialog() {
  try {
    ShutdownDialogSelf();
  } catch (const QvErrorCode&) {
    // The dialog goes either way; what the hook could not finish is its own affair.
  }
  DisposeDialog(mDialog);
  mDialog = nullptr;
}

SInt16 McBaseDialog::DoDialog() {
  McMenuState menus;
  McPortState port;
  SInt16 item = 0;
  try {
    InitDialog();
    ShowWindow(GetDialogWindow(mDialog));
    SetPort(GetDialogPort(mDialog));
    InitCursor();
    // A dialog without default or cancel item is never ended by "no item".
    while (item == 0 || (item != mDefaultItem && item != mCancelItem)) {
      item = McMMDoDialogEvent(mDialog, mProcessEvent, mData, &Filter);
      if (item != 0) {
        item = ItemHit(item);
      } else {
        Idle();
      }
    }
  } catch (...) {
    // mDialog is null when GetNewDialog failed, so there is nothing to shut down.
    if (mDialog) ShutdownDialog();
    throw;
  }
  ShutdownDialog();
  return item;
}

void McBaseDialog::SetupUserItem(SInt16 item) { BindUserItem(mDialog, item, &UserItemProc); }

void McBaseDialog::UserItemProc(DialogRef dialog, DialogItemIndex item) {
  McPortState port(GetDialogPort(dialog));
  if (McBaseDialog* self = ObjectOf(dialog)) self->DrawUserItem(item);
}

Boolean McBaseDialog::Filter(DialogRef dialog, EventRecord* event, DialogItemIndex* itemHit) {
  McBaseDialog* self = ObjectOf(dialog);
  if (!self) return false;
  McPortState port(GetDialogPort(dialog));
  if (event->what == mouseDown) {
    Point local = event->where;
    GlobalToLocal(&local);
    // FindDialogItem counts from 0 and answers -1 when no item is hit, so adding 1 gives item
    // numbers with 0 for none.
    const DialogItemIndex item = DialogItemIndex(FindDialogItem(dialog, local) + 1);
    if (item > 0 && self->ClickItem(item, local, event->modifiers)) {
      *itemHit = item;
      return true;
    }
    return false;
  }
  if (event->what != keyDown && event->what != autoKey) return false;
  const char key = char(event->message & charCodeMask);
  const bool command = (event->modifiers & cmdKey) != 0;
  SInt16 pressed = 0;
  // Return or Enter press the default item; Escape or Command-period press the cancel item. The
  // button flashes and is reported as hit. When that item is 0, the key is handled like any other.
  if (!command && (key == kReturn || key == kEnter)) pressed = self->mDefaultItem;
  if ((!command && key == kEscape) || (command && key == '.')) pressed = self->mCancelItem;
  if (pressed != 0) {
    FlashDialogButton(dialog, pressed);
    *itemHit = pressed;
    return true;
  }
  // Command keys, Tab and the four arrow codes 28 to 31 go to the Dialog Manager untested.
  if (command || key == kTab || (key >= kLeftArrow && key <= kDownArrow)) return false;
  const DialogItemIndex field = GetCurrentEditField(dialog);
  // A key the hook refuses beeps and becomes a null event, so the field never gets it; Backspace
  // is never offered to the hook.
  if (field != 0 && key != kBackspace && !self->FilterKey(field)) {
    SysBeep(1);
    event->what = nullEvent;
  }
  return false;
}
