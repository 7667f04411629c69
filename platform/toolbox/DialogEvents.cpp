// Dialog events: what a click, a key, an update or a null event does to a dialog, and the modal loop.

#include <algorithm>
#include <cctype>

#include "platform/toolbox/DialogsInternal.h"
#include "platform/toolbox/HeadlessGiveUp.h"
#include "platform/toolbox/MacSound.h"
#include "platform/toolbox/WindowsInternal.h"

using namespace dlg;

namespace {

// With a filter, the modal loop wakes at least this often, so that the filter sees null events (it
// may animate on them).
constexpr UInt32 kModalSleep = 2;

// How many ModalDialog calls are running, nested; when the outermost one ends, updates held for
// other windows are let go through wm::ReleaseHeldUpdates.
int gModalDepth = 0;

// Only key-down and auto-key events count; the character must be '.' with Command held.
// StdFilterProc treats this the same as Escape.
bool IsCommandPeriod(const EventRecord& e) {
  return (e.what == keyDown || e.what == autoKey) && (e.modifiers & cmdKey) && (e.message & charCodeMask) == '.';
}

// Walks the window list from the front and returns the first visible window that is a dialog.
// ModalDialog runs its loop on this window and returns at once when there is none.
WindowPtr FrontDialog() {
  for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w)) {
    if (IsWindowVisible(w) && DialogOf(w)) return w;
  }
  return nullptr;
}

// Switches the port to the window only for the conversion, then restores the caller's port, so the
// current port is left unchanged.
Point ToLocal(WindowPtr window, Point global) {
  GrafPtr saved;
  GetPort(&saved);
  SetPort(window);
  GlobalToLocal(&global);
  SetPort(saved);
  return global;
}

// Items are tried in list order, and the first visible item under the point takes the click. Item
// indexes are 1-based. A control tracked to no part, or a disabled item, uses up the click but
// reports no hit. For an edit field, Shift extends the selection.
bool Click(Dialog& d, Point local, EventModifiers modifiers, DialogItemIndex* itemHit) {
  for (size_t i = 0; i < d.items.size(); ++i) {
    Item& item = d.items[i];
    if (item.hidden || !PtInRect(local, &item.rect)) continue;
    const DialogItemIndex index = DialogItemIndex(i + 1);
    if (item.control) {
      if (TrackControl(item.control, local, nullptr) == kControlNoPart) return false;
    } else if (item.Kind() == kEditTextDialogItem && item.te) {
      SetFocus(d, index, false);
      TEClick(local, (modifiers & shiftKey) != 0, item.te);
    }
    if (!item.Enabled()) return false;
    *itemHit = index;
    return true;
  }
  return false;
}

// Tab and Shift-Tab move the focus through the edit fields, round and round.
void MoveFocus(Dialog& d, bool backwards) {
  const SInt32 count = SInt32(d.items.size());
  if (count == 0) return;
  // Focus is 1-based, and 0 means no field has it. With no focus, the start is chosen so that the
  // first step lands on the first item going forwards, or the last item going backwards. For
  // example, with 5 items, forwards starts at 4 and steps to 0.
  SInt32 at = d.focus > 0 ? d.focus - 1 : (backwards ? 0 : count - 1);
  for (SInt32 step = 0; step < count; ++step) {
    // Adding count-1 steps back one place without going negative: with 5 items, 0 becomes 4.
    at = (at + (backwards ? count - 1 : 1)) % count;
    const Item& item = d.items[size_t(at)];
    if (item.Kind() == kEditTextDialogItem && item.te && !item.hidden) {
      SetFocus(d, DialogItemIndex(at + 1), true);
      return;
    }
  }
}

// Tab only moves the focus and never reports a hit. Every other key goes to the focused field,
// which is reported as hit if it is enabled.
bool Key(Dialog& d, const EventRecord& e, DialogItemIndex* itemHit) {
  const UInt8 ch = UInt8(e.message & charCodeMask);
  if (ch == 9) {
    MoveFocus(d, (e.modifiers & shiftKey) != 0);
    return false;
  }
  Item* item = ItemOf(d, d.focus);
  if (!item || !item->te) return false;
  TEKeyWithModifiers(ch, e.modifiers, item->te);
  if (!item->Enabled()) return false;
  *itemHit = d.focus;
  return true;
}

// Command-X, C, V and A on the focused field; true when the text changed.
bool EditCommand(Dialog& d, char command) {
  // With no focused text field, nothing is done. Copy and Select All leave the text as it was, so
  // they report no change.
  Item* item = ItemOf(d, d.focus);
  if (!item || !item->te) return false;
  switch (command) {
    case 'x': TECut(item->te); return true;
    case 'c': TECopy(item->te); return false;
    case 'v': TEPaste(item->te); return true;
    case 'a': TESelectAll(item->te); return false;
    default: return false;
  }
}

}  // namespace

// Update and activate events are judged by the window named in the message. A mouse-down is judged
// by the window under the point, and any other event by the front window.
Boolean IsDialogEvent(const EventRecord* event) {
  if (!event) return false;
  switch (event->what) {
    case updateEvt:
    case activateEvt: return DialogOf(WindowFromEventMessage(event->message)) != nullptr;
    case mouseDown: {
      WindowPtr window = nullptr;
      FindWindow(event->where, &window);
      return DialogOf(window) != nullptr;
    }
    default: return DialogOf(FrontWindow()) != nullptr;
  }
}

Boolean DialogSelect(const EventRecord* event, DialogRef* dialog, DialogItemIndex* itemHit) {
  // Clearing the hit first means that every early return leaves it at 0.
  if (itemHit) *itemHit = 0;
  if (!event) return false;
  DialogItemIndex hit = 0;
  WindowPtr window = nullptr;
  bool answer = false;
  switch (event->what) {
    case updateEvt: {
      window = WindowFromEventMessage(event->message);
      if (!DialogOf(window)) return false;
      BeginUpdate(window);
      DrawDialog(window);
      EndUpdate(window);
      break;
    }
    case activateEvt: {
      window = WindowFromEventMessage(event->message);
      Dialog* d = DialogOf(window);
      if (!d) return false;
      // Activation turns the focused field's TextEdit on or off according to activeFlag.
      if (Item* item = ItemOf(*d, d->focus); item && item->te) {
        if (event->modifiers & activeFlag) TEActivate(item->te); else TEDeactivate(item->te);
      }
      break;
    }
    case mouseDown: {
      // Only clicks in a window's content area can reach a dialog's items.
      if (FindWindow(event->where, &window) != inContent) return false;
      Dialog* d = DialogOf(window);
      if (!d) return false;
      answer = Click(*d, ToLocal(window, event->where), event->modifiers, &hit);
      break;
    }
    case keyDown:
    case autoKey: {
      window = FrontWindow();
      Dialog* d = DialogOf(window);
      if (!d) return false;
      answer = Key(*d, *event, &hit);
      break;
    }
    case nullEvent: {
      window = FrontWindow();
      if (!DialogOf(window)) return false;
      TEIdle(GetDialogTextEditHandle(window));
      IdleControls(window);
      break;
    }
    default: return false;
  }
  // The dialog is reported only for events that reached one of the handled cases.
  if (dialog) *dialog = window;
  if (itemHit) *itemHit = hit;
  return answer;
}

Boolean StdFilterProc(DialogRef dialog, EventRecord* event, DialogItemIndex* itemHit) {
  Dialog* d = DialogOf(dialog);
  if (!d || !event || (event->what != keyDown && event->what != autoKey)) return false;
  const UInt8 ch = UInt8(event->message & charCodeMask);
  DialogItemIndex item = 0;
  // Return (13) or Enter (3) without Command picks the default item. Escape without Command, or
  // Command-period, picks the cancel item.
  if ((ch == 13 || ch == 3) && !(event->modifiers & cmdKey)) {
    item = d->defaultItem;
  } else if ((ch == 27 && !(event->modifiers & cmdKey)) || IsCommandPeriod(*event)) {
    item = d->cancelItem;
  } else {
    return false;
  }
  // An item index with no item, such as a zero default, leaves the key to the caller.
  if (!ItemOf(*d, item)) return false;
  // The key is used up even when the item may not be pressed now.
  const bool pressed = PressFromKeyboard(*d, item);
  if (itemHit) *itemHit = pressed ? item : 0;
  return pressed;
}

OSErr GetStdFilterProc(ModalFilterUPP* filter) {
  // A null destination gives paramErr.
  if (!filter) return paramErr;
  *filter = &StdFilterProc;
  return noErr;
}

void ModalDialog(ModalFilterUPP filter, DialogItemIndex* itemHit) {
  DialogItemIndex ignored = 0;
  if (!itemHit) itemHit = &ignored;
  *itemHit = 0;
  const WindowPtr dialog = FrontDialog();
  if (!dialog) return;
  // Keeps the nesting count right on every return from the loop.
  struct Depth {
    Depth() { ++gModalDepth; }
    ~Depth() {
      if (--gModalDepth == 0) wm::ReleaseHeldUpdates();
    }
  } depth;
  HeadlessGiveUp giveUp;
  for (;;) {
    EventRecord e;
    // Without a filter nothing happens between events but the caret's blink and a progress bar's
    // stripes, so the loop sleeps until an event or the next of those.
    const UInt32 sleep = filter ? kModalSleep
                                : std::min(TEIdleTicks(GetDialogTextEditHandle(dialog)), IdleControlsTicks(dialog));
    WaitNextEvent(everyEvent, &e, sleep, nullptr);
    DialogItemIndex item = 0;
    // The caller's filter sees each event first. It may end the dialog, or even dispose of it.
    if (filter && filter(dialog, &e, &item)) {
      *itemHit = item;
      return;
    }
    Dialog* d = DialogOf(dialog);
    if (!d) return;  // the filter disposed of it
    // The standard Return, Enter, Escape and Command-period keys come next, before the event's own
    // handling.
    if (StdFilterProc(dialog, &e, &item)) {
      *itemHit = item;
      return;
    }
    switch (e.what) {
      case updateEvt: {
        WindowPtr window = WindowFromEventMessage(e.message);
        if (window == dialog) {
          DialogSelect(&e, nullptr, &item);
        } else {
          // Other windows' updates are held while the dialog is modal, and they are redrawn once
          // the outermost modal loop ends.
          wm::HoldUpdates(window);
        }
        break;
      }
      case activateEvt:
        if (WindowFromEventMessage(e.message) == dialog) DialogSelect(&e, nullptr, &item);
        break;
      case mouseDown: {
        WindowPtr window = nullptr;
        const WindowPartCode part = FindWindow(e.where, &window);
        if (window != dialog) {
          // Clicks outside the dialog only beep, so the dialog stays modal.
          SysBeep(1);
        } else if (part == inDrag) {
          DragWindow(window, e.where, nullptr);
        } else if (part == inContent && DialogSelect(&e, nullptr, &item)) {
          *itemHit = item;
          return;
        }
        break;
      }
      case keyDown:
      case autoKey:
        if (e.modifiers & cmdKey) {
          // Lower-casing makes Command-Shift-C act like Command-C. Any command other than cut,
          // copy, paste or select all beeps.
          const char command = char(std::tolower(int(e.message & charCodeMask)));
          if (command != 'x' && command != 'c' && command != 'v' && command != 'a') {
            SysBeep(1);
          } else if (EditCommand(*d, command) && ItemOf(*d, d->focus)->Enabled()) {
            *itemHit = d->focus;
            return;
          }
        } else if (DialogSelect(&e, nullptr, &item)) {
          *itemHit = item;
          return;
        }
        break;
      case nullEvent:
        // Null events keep the caret blinking and the controls idling.
        DialogSelect(&e, nullptr, &item);
        break;
      default: break;
    }
    // A scripted desktop with no input left cannot answer: the cancel (or default) item ends it.
    if (giveUp.GaveUp(e)) {
      // Giving up beeps and then returns the cancel item, or the default item when there is no
      // cancel item.
      SysBeep(1);
      *itemHit = d->cancelItem ? d->cancelItem : d->defaultItem;
      return;
    }
  }
}
