#pragma once
// Dialog Manager: dialogs built from 'DLOG' and 'DITL' resources (or from code), their items, the
// modal loop, and alerts built from 'ALRT' resources.
//
// A dialog is a window (DialogRef is its WindowPtr) in the modal layer, in front of every other
// window. Its items are numbered from 1 in the order of its 'DITL'. The handle GetDialogItem gives
// is, by kind: the ControlRef of a control item (button, check box, radio button, resource
// control); a Memory Manager handle of the text for static and edit text items; the procedure of a
// user item; null for icons and pictures. Items flagged disabled never report a hit.
//
// Static text items show ^0 … ^3 replaced by the texts last given to ParamText, in every dialog
// and alert. Texts are UTF-8.
//
// The default item (1 unless changed) is pressed by Return and Enter and, when it is a push button,
// drawn with the default ring; the cancel item (none unless changed; alerts name theirs) is pressed
// by Escape and Command-period. A button pressed from the keyboard flashes for 8 ticks.

#include "platform/toolbox/MacControls.h"
#include "platform/toolbox/MacTextEdit.h"

#include <string>
#include <vector>

using DialogPtr = WindowPtr;
using DialogRef = DialogPtr;
using DialogItemIndex = SInt16;
using DialogItemIndexZeroBased = SInt16;
using DialogItemType = SInt16;

enum : DialogItemType {
  kUserDialogItem = 0,
  kButtonDialogItem = 4,
  kCheckBoxDialogItem = 5,
  kRadioButtonDialogItem = 6,
  kResourceControlDialogItem = 7,
  kStaticTextDialogItem = 8,
  kEditTextDialogItem = 16,
  kIconDialogItem = 32,
  kPictureDialogItem = 64,
  kItemDisableBit = 128,

  userItem = 0,
  ctrlItem = 4,
  btnCtrl = 0,
  chkCtrl = 1,
  radCtrl = 2,
  resCtrl = 3,
  statText = 8,
  editText = 16,
  iconItem = 32,
  picItem = 64,
  itemDisable = 128,
};

// The standard alert icons, also drawn by icon items of these ids.
enum : SInt16 { kStopIcon = 0, kNoteIcon = 1, kCautionIcon = 2 };

// Sees every event of ModalDialog and alerts first, null events included. Answering true ends the
// call with *itemHit as the item; false leaves the event to the standard handling.
using ModalFilterProcPtr = Boolean (*)(DialogRef dialog, EventRecord* event, DialogItemIndex* itemHit);
using ModalFilterUPP = ModalFilterProcPtr;
inline ModalFilterUPP NewModalFilterUPP(ModalFilterProcPtr proc) { return proc; }
inline void DisposeModalFilterUPP(ModalFilterUPP) {}

// Draws a user item (the dialog's port is current).
using UserItemProcPtr = void (*)(DialogRef dialog, DialogItemIndex item);
using UserItemUPP = UserItemProcPtr;
inline UserItemUPP NewUserItemUPP(UserItemProcPtr proc) { return proc; }
inline void DisposeUserItemUPP(UserItemUPP) {}

// A dialog from 'DLOG' `dialogID` and its 'DITL', placed by the rectangle as it stands in the
// loaded 'DLOG' (so a caller may move it in the loaded resource first) or as its placement says.
// `behind` as NewCWindow's, within the modal layer. Null when either resource is missing or broken.
DialogRef GetNewDialog(SInt16 dialogID, void* storage, WindowPtr behind);
// A dialog from a 'DITL' layout in `items`; the dialog takes the handle and disposes of it.
DialogRef NewDialog(void* storage, const Rect* boundsRect, ConstStr255Param title, Boolean visible, SInt16 procID,
                    WindowPtr behind, Boolean goAwayFlag, SRefCon refCon, Handle items);
// Disposes of the window, its controls and text. Null and non-dialogs are ignored.
void DisposeDialog(DialogRef dialog);

WindowPtr GetDialogWindow(DialogRef dialog);
CGrafPtr GetDialogPort(DialogRef dialog);
// Null when the window is not a dialog.
DialogRef GetDialogFromWindow(WindowPtr window);

void DrawDialog(DialogRef dialog);
void UpdateDialog(DialogRef dialog, RgnHandle updateRgn);

// Whether the event concerns a dialog: its update or activate event, a click in it, or a key or
// null event while a dialog is the front window.
Boolean IsDialogEvent(const EventRecord* event);
// Handles an event for a dialog: draws updates, tracks clicks in controls and text fields, types
// into the focused field, blinks its caret. True, with the dialog and item, when an enabled item
// was hit (a control released inside, a click in any other item, a key typed into a field).
Boolean DialogSelect(const EventRecord* event, DialogRef* dialog, DialogItemIndex* itemHit);
// Runs the front dialog's loop until an enabled item is hit or the filter ends it. Clicks outside
// the dialog beep; Tab moves between edit fields; Command-X, C, V and A edit the focused field.
// Update events of other windows wait until the loop ends. Between events it sleeps until the
// caret's next blink (or a progress bar's next step); with a filter, a couple of ticks at most, so
// the filter sees null events. On the headless desktop, one virtual
// minute without input ends it with a beep as the cancel item (the default item when there is no
// cancel item).
void ModalDialog(ModalFilterUPP filter, DialogItemIndex* itemHit);
// The standard handling of Return, Enter, Escape and Command-period as a filter.
Boolean StdFilterProc(DialogRef dialog, EventRecord* event, DialogItemIndex* itemHit);
OSErr GetStdFilterProc(ModalFilterUPP* filter);

DialogItemIndex CountDITL(DialogRef dialog);
void GetDialogItem(DialogRef dialog, DialogItemIndex item, DialogItemType* itemType, Handle* itemHandle, Rect* box);
// Changes an item's type (its disable flag), handle (a user item's procedure) and rectangle.
void SetDialogItem(DialogRef dialog, DialogItemIndex item, DialogItemType itemType, Handle itemHandle,
                   const Rect* box);
void HideDialogItem(DialogRef dialog, DialogItemIndex item);
void ShowDialogItem(DialogRef dialog, DialogItemIndex item);
// The item under a local point, counted from 0; -1 when none.
DialogItemIndexZeroBased FindDialogItem(DialogRef dialog, Point localPt);

// Text of a static or edit text item through its handle; setting redraws the item.
void GetDialogItemText(Handle itemHandle, StringPtr text);
void SetDialogItemText(Handle itemHandle, ConstStr255Param text);
// Makes an edit text item the focus with that selection (32767 as end: to the end).
void SelectDialogItemText(DialogRef dialog, DialogItemIndex item, SInt16 strtSel, SInt16 endSel);
// The focused edit text item, 0 when none; and its text record.
SInt16 GetDialogKeyboardFocusItem(DialogRef dialog);
TEHandle GetDialogTextEditHandle(DialogRef dialog);
void DialogCut(DialogRef dialog);
void DialogCopy(DialogRef dialog);
void DialogPaste(DialogRef dialog);
void DialogDelete(DialogRef dialog);

OSErr SetDialogDefaultItem(DialogRef dialog, DialogItemIndex item);
OSErr SetDialogCancelItem(DialogRef dialog, DialogItemIndex item);
DialogItemIndex GetDialogDefaultItem(DialogRef dialog);
DialogItemIndex GetDialogCancelItem(DialogRef dialog);

// The texts that replace ^0 … ^3; null leaves one empty.
void ParamText(ConstStr255Param param0, ConstStr255Param param1, ConstStr255Param param2, ConstStr255Param param3);

// Shows the alert of 'ALRT' `alertID` until one of its buttons is pressed and answers that item.
// A missing or broken resource gives a built-in alert with the ParamText texts and one OK button;
// an alert never throws.
DialogItemIndex Alert(SInt16 alertID, ModalFilterUPP filter);
DialogItemIndex StopAlert(SInt16 alertID, ModalFilterUPP filter);
DialogItemIndex NoteAlert(SInt16 alertID, ModalFilterUPP filter);
DialogItemIndex CautionAlert(SInt16 alertID, ModalFilterUPP filter);

// Every alert shown so far, for tests and the debug log: its id, icon (-1: none) and texts as shown.
struct ShownAlert {
  SInt16 alertID;
  SInt16 icon;
  bool builtIn;
  std::vector<std::string> texts;
};
const std::vector<ShownAlert>& ShownAlerts();
void ClearShownAlerts();
