#pragma once
// Operations on the items of plain Dialog Manager dialogs, and the plain error alert (18003).

#include "platform/toolbox/MacDialogs.h"
#include "qvcode2/base/QvTypes.h"

inline constexpr SInt16 kMcErrorAlertID = 18003;

// Enabling controls: disabling marks the item disabled, sets a control's value to 0 and dims it.
void DisableDialogControl(DialogRef dialog, DialogItemIndex item);
void EnableDialogControl(DialogRef dialog, DialogItemIndex item);

Handle GetItemHandle(DialogRef dialog, DialogItemIndex item);
// The control of a control item (button, check box, radio button, resource control); null for others.
ControlRef GetItemControl(DialogRef dialog, DialogItemIndex item);
Rect GetItemRect(DialogRef dialog, DialogItemIndex item);
// Marks the item's rectangle for redrawing.
void InvalDItem(DialogRef dialog, DialogItemIndex item);
void FrameDItem(DialogRef dialog, DialogItemIndex item);
// Install a user item's drawing procedure; SetUserItemProc does nothing for a null dialog.
void BindUserItem(DialogRef dialog, DialogItemIndex item, UserItemUPP proc);
void SetUserItemProc(DialogRef dialog, DialogItemIndex item, UserItemUPP proc);

// A push button shown pressed for 8 ticks; other items are left alone.
void FlashDialogButton(DialogRef dialog, DialogItemIndex item);
// The default ring around an item: a 3-pixel rounded frame, black while item 1 is enabled and grey
// otherwise.
void DrawBtnBorder(DialogRef dialog, DialogItemIndex item);
// The item's own number, bold, at the bottom centre of its framed rectangle (for laying out).
void DrawUserItemNum(DialogRef dialog, DialogItemIndex item);
// The two as user-item procedures.
inline constexpr UserItemUPP gDrawBtnBorderUPP = &DrawBtnBorder;
inline constexpr UserItemUPP gDrawUserItemNumUPP = &DrawUserItemNum;

// Font, face, mode and size of the current port.
struct McTextMode {
  SInt16 font;
  Style face;
  SInt16 mode;
  SInt16 size;
};
void SaveGrafTextMode(McTextMode& mode);
void RestoreGrafTextMode(const McTextMode& mode);

// Font, face and size of the dialog's text fields, with line height and ascent to match.
void SetEditFieldType(DialogRef dialog, SInt16 font, SInt16 size, Style face);

// Texts of static and edit items. Getting the text of an item without a handle leaves out empty.
void SetTextItemText(DialogRef dialog, DialogItemIndex item, ConstStr255Param text);
void GetTextItemText(DialogRef dialog, DialogItemIndex item, Str255 out);
// Decimal; the leading whole number of the text, 0 when there is none.
void SetTextItemNumber(DialogRef dialog, DialogItemIndex item, i32 value);
i32 GetTextItemNumber(DialogRef dialog, DialogItemIndex item);
// Hexadecimal; ok (when given) as HexStrToNum answers.
void SetTextItemHex(DialogRef dialog, DialogItemIndex item, u32 value);
u32 GetTextItemHex(DialogRef dialog, DialogItemIndex item, Boolean* ok);

// The focused edit item, 0 when none; focusing puts the caret at the start.
DialogItemIndex GetCurrentEditField(DialogRef dialog);
void SetCurrentEditField(DialogRef dialog, DialogItemIndex item);

// A caller's array of user-item procedures filled as items are bound.
struct McUPPArray {
  u16 capacity;
  u16 count;
  UserItemUPP* procs;
};
void NewUPPArray(McUPPArray& array, u16 capacity, UserItemUPP* storage);
// False (nothing added) when the array is full.
bool AddUPPToArray(McUPPArray& array, UserItemUPP proc);
// Adds the procedure and installs it for the item; answers 0.
OSErr UPPArrayUserItem(McUPPArray& array, DialogRef dialog, DialogItemIndex item, UserItemProcPtr proc);
// Releases nothing: the procedures live as long as the program.
void DisposeUPPArray(McUPPArray& array);

// Stop alert 18003 with the message and the error number.
void McErrorDialog(ConstStr255Param message, i32 error);

// Opens a web or mail address with the desktop's URL opener. A null address raises 21; an address the
// opener refuses, or a desktop without an opener, raises the mapped error with the platform code, for
// the caller to report: the address is never lost silently.
void McLaunchURL(const char* url);
