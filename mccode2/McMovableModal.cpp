/*
 * Runs a movable modal dialog one event at a time. McMMHandleEvent stores a HandlingRecord in the
 * dialog window's reference value and marks the dialog current for the length of the call.
 * McMMDialogFilter, McGetMMDialogRefCon and McMMGetProcessEventData read that record through
 * RecordOf. Each event goes first to the menu bar and Command-keys, then to McMMDialogFilter, and
 * last to DialogSelect. McMMDialog repeats this until an item is hit.
 */
#include "mccode2/McMovableModal.h"

#include "mccode2/McDialogUtil.h"
#include "mccode2/McMenuUtil.h"
#include "mccode2/McPortState.h"
#include "platform/toolbox/MacMenus.h"
#include "platform/toolbox/MacWindows.h"
#include "qvcode2/base/QvErrorCode.h"

namespace {

// ownRefCon is the window's own reference value, held here while the window points at this record
// instead.
struct HandlingRecord {
  SRefCon ownRefCon;
  ModalFilterUPP filter;
  ModalFilterUPP processEvent;
  void* data;
};

constexpr UInt32 kHiliteTicks = 8;
// Disk and high-level events are left in the queue.
constexpr EventMask kDialogEvents = EventMask(everyEvent & ~diskMask & ~highLevelEventMask);

// Only one dialog is current at a time; when nested handling of another dialog ends, the previous
// dialog becomes current again.
DialogRef sCurrentDialog = nullptr;

// The reference value is read as a record only while its dialog is being handled. Otherwise it is
// the caller's own value, and null is answered.
HandlingRecord* RecordOf(DialogRef dialog) {
  return dialog && dialog == sCurrentDialog ? reinterpret_cast<HandlingRecord*>(GetWRefCon(dialog)) : nullptr;
}

void SelectFocusedTextWhole(DialogRef dialog) {
  const SInt16 focus = GetDialogKeyboardFocusItem(dialog);
  if (focus > 0) SelectDialogItemText(dialog, focus, 0, 32767);
}

// Puts the window's reference value and the current dialog back, however handling ends.
class StHandling {
 public:
  // The record lives on McMMHandleEvent's stack, so the window must stop pointing at it before
  // that function returns. The destructor sees to this even when an exception leaves the function.
  StHandling(DialogRef dialog, HandlingRecord& record) : mDialog(dialog), mPrevious(sCurrentDialog) {
    record.ownRefCon = GetWRefCon(dialog);
    mOwn = record.ownRefCon;
    sCurrentDialog = dialog;
    SetWRefCon(dialog, reinterpret_cast<SRefCon>(&record));
  }
  ~StHandling() {
    SetWRefCon(mDialog, mOwn);
    sCurrentDialog = mPrevious;
  }
  StHandling(const StHandling&) = delete;
  StHandling& operator=(const StHandling&) = delete;

 private:
  DialogRef mDialog;
  DialogRef mPrevious;
  SRefCon mOwn = 0;
};

// The chosen Edit-menu item's command key acts as that key in the dialog.
void ApplyMenuChoice(DialogRef dialog, SInt32 choice, EventRecord* event, bool& done) {
  // High word menu ID, low word item: 0x00810003 gives menu 0x81, item 3.
  const SInt16 menuID = SInt16(choice >> 16), item = SInt16(choice & 0xFFFF);
  if (menuID == kMcMMIgnoredMenuID) {
    done = true;
    return;
  }
  MenuHandle edit = McMenuUtil::GetMenuFromBar(McMenuUtil::kEditMenuIndex);
  // A choice from any menu but Edit ends handling with no item.
  if (!edit || GetMenuID(edit) != menuID) {
    done = true;
    return;
  }
  SInt16 key = 0;
  GetItemCmd(edit, item, &key);
  if (key == 'A' || key == 'a') {
    SelectFocusedTextWhole(dialog);
    done = true;
  } else if (key != 0 && event->what == mouseDown) {
    event->what = keyDown;
    event->message = UInt32(UInt8(key));
    event->modifiers |= cmdKey;
  }
}

// Cut, Copy and Paste by their Command-keys act on the focused field.
bool ApplyEditKey(DialogRef dialog, const EventRecord& event) {
  switch (char(event.message & charCodeMask)) {
    case 'x':
    case 'X': DialogCut(dialog); return true;
    case 'c':
    case 'C': DialogCopy(dialog); return true;
    case 'v':
    case 'V': DialogPaste(dialog); return true;
    default: return false;
  }
}

}  // namespace

DialogItemIndex McMMHandleEvent(DialogRef dialog, ModalFilterUPP processEvent, void* data, ModalFilterUPP filter,
                                EventRecord* event) {
  HandlingRecord record{0, filter, processEvent, data};
  const StHandling handling(dialog, record);
  DialogItemIndex item = 0;
  SInt32 menuChoice = 0;
  bool done = false;

  if (event->what == mouseDown) {
    WindowPtr window = nullptr;
    const WindowPartCode part = FindWindow(event->where, &window);
    if (part == inMenuBar) {
      menuChoice = MenuSelect(event->where);
      // Zero means the mouse was released away from any item; the click is used up.
      if (menuChoice == 0) done = true;
    } else if (part == inSysWindow) {
      done = true;
    } else if (part == inContent && window == GetDialogWindow(dialog)) {
      // GlobalToLocal converts in the current port, hence the dialog's port for this block.
      McPortState port(GetDialogPort(dialog));
      Point local = event->where;
      GlobalToLocal(&local);
      item = DialogItemIndex(FindDialogItem(dialog, local) + 1);
    }
  } else if (event->what == keyDown && (event->modifiers & cmdKey)) {
    const char key = char(event->message & charCodeMask);
    menuChoice = MenuKey(key);
    // Command-A selects all of the focused field even when no menu item has that key.
    if (menuChoice == 0 && (key == 'a' || key == 'A')) {
      SelectFocusedTextWhole(dialog);
      done = true;
    }
  }
  if (menuChoice != 0) ApplyMenuChoice(dialog, menuChoice, event, done);
  // Events already done skip this step, so a Command-A handled above never reaches the edit keys.
  if (!done && event->what == keyDown && (event->modifiers & cmdKey)) done = ApplyEditKey(dialog, *event);

  if (!done) {
    DialogItemIndex hit = item;
    // hit starts as the clicked item and the filter may change it; a filter that handles the event
    // decides the result.
    if (McMMDialogFilter(dialog, event, &hit)) {
      item = hit;
    } else if (IsDialogEvent(event)) {
      DialogRef which = nullptr;
      // An item counts only when DialogSelect reports it for this dialog.
      item = DialogSelect(event, &which, &hit) && which == dialog ? hit : 0;
    } else {
      item = 0;
    }
  }
  // MenuSelect and MenuKey leave the menu title highlighted; it is cleared once the choice has
  // been acted on.
  if (menuChoice != 0) HiliteMenu(0);
  return item;
}

Boolean McMMDialogFilter(DialogRef dialog, EventRecord* event, DialogItemIndex* itemHit) {
  HandlingRecord* record = RecordOf(dialog);
  const bool otherWindowsUpdate =
      event->what == updateEvt && WindowFromEventMessage(event->message) != GetDialogWindow(dialog);
  // Update events of other windows bypass the caller's filter and go to processEvent below.
  if (record && record->filter && !otherWindowsUpdate) {
    // The caller's filter sees the dialog as it is outside the handling.
    const SRefCon handlingValue = GetWRefCon(dialog);
    SetWRefCon(dialog, record->ownRefCon);
    // With no current dialog, RecordOf answers null. McGetMMDialogRefCon and
    // McMMGetProcessEventData called from the filter then give the window's own value and null.
    sCurrentDialog = nullptr;
    const Boolean handled = record->filter(dialog, event, itemHit);
    sCurrentDialog = dialog;
    SetWRefCon(dialog, handlingValue);
    if (handled) return true;
  }
  if (event->what == mouseDown) {
    WindowPtr window = nullptr;
    if (FindWindow(event->where, &window) == inDrag && window == GetDialogWindow(dialog)) {
      DragWindow(window, event->where, nullptr);
      // The drag uses up the click; as a null event it now goes on to processEvent and
      // StdFilterProc.
      event->what = nullEvent;
    }
  }
  const bool forOtherWindow = (event->what == updateEvt || event->what == activateEvt) &&
                              WindowFromEventMessage(event->message) != GetDialogWindow(dialog);
  if ((forOtherWindow || event->what == osEvt || event->what == nullEvent) && record && record->processEvent) {
    if (record->processEvent(dialog, event, itemHit)) return true;
  }
  return StdFilterProc(dialog, event, itemHit);
}

Boolean McMMStandardFilter(DialogRef dialog, EventRecord* event, DialogItemIndex* itemHit) {
  // Character codes 13 and 3 answer item 1; 27 and Command-period answer item 2. The matching
  // control is shown pressed for kHiliteTicks first. Other events answer false.
  if (event->what != keyDown && event->what != autoKey) return false;
  const char key = char(event->message & charCodeMask);
  DialogItemIndex hit = 0;
  if (key == 13 || key == 3) hit = 1;
  if (key == 27 || (key == '.' && (event->modifiers & cmdKey))) hit = 2;
  if (hit == 0) return false;
  if (ControlRef control = McMMGetControlItem(dialog, hit)) {
    HiliteControl(control, 1);
    Delay(kHiliteTicks, nullptr);
    HiliteControl(control, 0);
  }
  *itemHit = hit;
  return true;
}

namespace {

DialogItemIndex NextEvent(DialogRef dialog, ModalFilterUPP processEvent, void* data, ModalFilterUPP filter,
                          UInt32 sleep) {
  EventRecord event;
  // The result is not checked: with no event waiting, the record holds a null event, which still
  // goes through handling and reaches processEvent.
  WaitNextEvent(kDialogEvents, &event, sleep, nullptr);
  return McMMHandleEvent(dialog, processEvent, data, filter, &event);
}

}  // namespace

DialogItemIndex McMMDoDialogEvent(DialogRef dialog, ModalFilterUPP processEvent, void* data, ModalFilterUPP filter) {
  return NextEvent(dialog, processEvent, data, filter, 1);
}

DialogItemIndex McMMDoDialogEventNoWait(DialogRef dialog, ModalFilterUPP processEvent, void* data,
                                        ModalFilterUPP filter) {
  return NextEvent(dialog, processEvent, data, filter, 0);
}

void McMMDialog(DialogRef dialog, ModalFilterUPP processEvent, void* data, ModalFilterUPP filter,
                DialogItemIndex* itemHit) {
  // Events that hit nothing answer 0, so the loop waits for an item. Without a caller's filter,
  // McMMStandardFilter supplies the key handling for items 1 and 2.
  DialogItemIndex item = 0;
  while (item < 1) item = McMMDoDialogEvent(dialog, processEvent, data, filter ? filter : &McMMStandardFilter);
  *itemHit = item;
}

SRefCon McGetMMDialogRefCon(DialogRef dialog) {
  if (HandlingRecord* record = RecordOf(dialog)) return record->ownRefCon;
  return GetWRefCon(dialog);
}

void* McMMGetProcessEventData(DialogRef dialog) {
  HandlingRecord* record = RecordOf(dialog);
  return record ? record->data : nullptr;
}

void McMMHandleMenuEnabling() {
  // Disables the first menu and its first item; raises when there is no menu bar.
  if (CountMenusInBar() == 0) QV_THROW(kQvErrInternal);
  MenuHandle first = GetMenuInBarAt(0);
  DisableMenuItem(first, 0);
  DisableMenuItem(first, 1);
}

Handle McMMGetItemHandle(DialogRef dialog, DialogItemIndex item) { return GetItemHandle(dialog, item); }

ControlRef McMMGetControlItem(DialogRef dialog, DialogItemIndex item) { return GetItemControl(dialog, item); }

Rect McMMGetItemRect(DialogRef dialog, DialogItemIndex item) { return GetItemRect(dialog, item); }

void McMMInvalidateItem(DialogRef dialog, DialogItemIndex item) { InvalDItem(dialog, item); }

void McMMGetItemText(DialogRef dialog, DialogItemIndex item, Str255 text) { GetTextItemText(dialog, item, text); }

// Keeps the item's type and rectangle; only the handle is replaced.
void McMMSetItemHandle(DialogRef dialog, DialogItemIndex item, Handle handle) {
  DialogItemType type = 0;
  Handle old = nullptr;
  Rect box;
  GetDialogItem(dialog, item, &type, &old, &box);
  SetDialogItem(dialog, item, type, handle, &box);
}
