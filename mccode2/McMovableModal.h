#pragma once
// A movable-modal event loop for plain Dialog Manager dialogs that keeps the menu bar, the Edit menu
// and the windows behind working while the dialog is up.
//
// While an event is handled for a dialog, the dialog window's reference value is replaced by a
// record of the handling (its own value, the caller's filter, process-event procedure and data);
// McGetMMDialogRefCon reads the dialog's own value through it. Handling nests: the previous current
// dialog and the reference value are put back after each event.
//
// The caller's process-event procedure receives null events, operating-system events and the
// update and activate events of other windows, so the windows behind go on drawing. Apple events
// stay queued for the main loop: none of them runs under the dialog.

#include "platform/toolbox/MacDialogs.h"

// The menu whose choices are not the dialog's (the application menu).
inline constexpr SInt16 kMcMMIgnoredMenuID = 1;

// Handles one event for the dialog; answers the item hit, 0 when none.
DialogItemIndex McMMHandleEvent(DialogRef dialog, ModalFilterUPP processEvent, void* data, ModalFilterUPP filter,
                                EventRecord* event);
// The filter every handled event goes through: the caller's filter first, then window drags, then
// the process-event procedure, then the system's standard filter.
Boolean McMMDialogFilter(DialogRef dialog, EventRecord* event, DialogItemIndex* itemHit);
// Return or Enter hit item 1, Escape or Command-period item 2; a control hit is shown pressed.
Boolean McMMStandardFilter(DialogRef dialog, EventRecord* event, DialogItemIndex* itemHit);
// Waits for the next event (one tick at most) and handles it; the NoWait form does not wait.
DialogItemIndex McMMDoDialogEvent(DialogRef dialog, ModalFilterUPP processEvent, void* data, ModalFilterUPP filter);
DialogItemIndex McMMDoDialogEventNoWait(DialogRef dialog, ModalFilterUPP processEvent, void* data,
                                        ModalFilterUPP filter);
// Handles events until an item is hit (McMMStandardFilter when no filter is given).
void McMMDialog(DialogRef dialog, ModalFilterUPP processEvent, void* data, ModalFilterUPP filter,
                DialogItemIndex* itemHit);

// The dialog's own reference value, also while an event is handled for it.
SRefCon McGetMMDialogRefCon(DialogRef dialog);
// The caller's data of the event being handled for the dialog; null when none is.
void* McMMGetProcessEventData(DialogRef dialog);
// Disables the first menu of the bar and its first item; raises 27 without a menu bar.
void McMMHandleMenuEnabling();

Handle McMMGetItemHandle(DialogRef dialog, DialogItemIndex item);
ControlRef McMMGetControlItem(DialogRef dialog, DialogItemIndex item);
Rect McMMGetItemRect(DialogRef dialog, DialogItemIndex item);
void McMMInvalidateItem(DialogRef dialog, DialogItemIndex item);
void McMMGetItemText(DialogRef dialog, DialogItemIndex item, Str255 text);
void McMMSetItemHandle(DialogRef dialog, DialogItemIndex item, Handle handle);
// The toolbox draws the default ring itself.
inline void McMMDefaultBorder(DialogRef, DialogItemIndex) {}
