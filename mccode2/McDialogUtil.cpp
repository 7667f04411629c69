/*
 * Helpers for Dialog Manager items. They read item records, enable and dim controls, bind user
 * item procedures, flash and ring buttons, draw item numbers, set edit-field fonts and convert
 * text items to and from numbers. The file also holds a fixed-capacity UPP list, an error alert
 * and a URL launcher that goes through Internet Config. Most helpers read the item with
 * GetDialogItem before they act on it.
 */
#include "mccode2/McDialogUtil.h"

#include <cstring>

#include "mccode2/McErrors.h"
#include "mccode2/McGestalt.h"
#include "mccode2/McHexUtil.h"
#include "mccode2/McPortState.h"
#include "platform/framework/LString.h"
#include "platform/toolbox/MacInternetConfig.h"
#include "platform/toolbox/MacWindows.h"
#include "qvcode2/text/QvString.h"

namespace {

constexpr UInt32 kFlashTicks = 8;
// Part codes for HiliteControl: 10 shows a push button pressed, 255 dims the control and 0
// restores it.
enum : ControlPartCode { kPushedPart = 10, kDimmed = 255, kNormal = 0 };

struct Item {
  DialogItemType type = 0;
  Handle handle = nullptr;
  Rect box{};
};

Item ItemOf(DialogRef dialog, DialogItemIndex item) {
  Item it;
  // A null dialog gives an empty record: type 0, a null handle and a zero box.
  if (dialog) GetDialogItem(dialog, item, &it.type, &it.handle, &it.box);
  return it;
}

}  // namespace

ControlRef GetItemControl(DialogRef dialog, DialogItemIndex item) {
  const Item it = ItemOf(dialog, item);
  // The itemDisable bit is masked off so that disabled controls still count; control kinds run
  // from ctrlItem to ctrlItem + resCtrl.
  const DialogItemType kind = DialogItemType(it.type & ~itemDisable);
  return kind >= ctrlItem && kind <= ctrlItem + resCtrl ? reinterpret_cast<ControlRef>(it.handle) : nullptr;
}

void DisableDialogControl(DialogRef dialog, DialogItemIndex item) {
  Item it = ItemOf(dialog, item);
  // The disable bit stops hits from being reported. The value is reset to 0, so a dimmed checkbox
  // or radio button shows unchecked.
  SetDialogItem(dialog, item, DialogItemType(it.type | itemDisable), it.handle, &it.box);
  ControlRef control = GetItemControl(dialog, item);
  if (!control) return;
  if (GetControlValue(control) != 0) SetControlValue(control, 0);
  HiliteControl(control, kDimmed);
}

void EnableDialogControl(DialogRef dialog, DialogItemIndex item) {
  Item it = ItemOf(dialog, item);
  SetDialogItem(dialog, item, DialogItemType(it.type & ~itemDisable), it.handle, &it.box);
  if (ControlRef control = GetItemControl(dialog, item)) HiliteControl(control, kNormal);
}

Handle GetItemHandle(DialogRef dialog, DialogItemIndex item) { return ItemOf(dialog, item).handle; }

Rect GetItemRect(DialogRef dialog, DialogItemIndex item) { return ItemOf(dialog, item).box; }

void InvalDItem(DialogRef dialog, DialogItemIndex item) {
  const Rect box = GetItemRect(dialog, item);
  InvalWindowRect(GetDialogWindow(dialog), &box);
}

void FrameDItem(DialogRef dialog, DialogItemIndex item) {
  McPortState port(GetDialogPort(dialog));
  const Rect box = GetItemRect(dialog, item);
  FrameRect(&box);
}

void BindUserItem(DialogRef dialog, DialogItemIndex item, UserItemUPP proc) {
  Item it = ItemOf(dialog, item);
  // The procedure goes into the item's handle slot, where the Dialog Manager looks for a user
  // item's drawing procedure; the item type is kept.
  SetDialogItem(dialog, item, it.type, reinterpret_cast<Handle>(proc), &it.box);
}

void SetUserItemProc(DialogRef dialog, DialogItemIndex item, UserItemUPP proc) {
  if (dialog) BindUserItem(dialog, item, proc);
}

void FlashDialogButton(DialogRef dialog, DialogItemIndex item) {
  // Only plain buttons flash, pressed for 8 ticks.
  if ((ItemOf(dialog, item).type & ~itemDisable) != kButtonDialogItem) return;
  ControlRef control = GetItemControl(dialog, item);
  if (!control) return;
  HiliteControl(control, kPushedPart);
  Delay(kFlashTicks, nullptr);
  HiliteControl(control, kNormal);
}

void DrawBtnBorder(DialogRef dialog, DialogItemIndex item) {
  static constexpr RGBColor kBlack{0, 0, 0};
  static constexpr RGBColor kGrey{32768, 32768, 32768};
  McPortState port(GetDialogPort(dialog));
  PenState pen;
  GetPenState(&pen);
  RGBColor fore;
  GetForeColor(&fore);
  // The ring is black when item 1 is enabled and grey otherwise, whichever item is ringed; the pen
  // and foreground colour are restored afterwards.
  const bool defaultEnabled = (ItemOf(dialog, 1).type & itemDisable) == 0;
  RGBForeColor(defaultEnabled ? &kBlack : &kGrey);
  PenSize(3, 3);
  const Rect ring = GetItemRect(dialog, item);
  FrameRoundRect(&ring, 16, 16);
  SetPenState(&pen);
  RGBForeColor(&fore);
}

void SaveGrafTextMode(McTextMode& mode) {
  GrafPtr port = nullptr;
  GetPort(&port);
  mode = {port->txFont, port->txFace, port->txMode, port->txSize};
}

void RestoreGrafTextMode(const McTextMode& mode) {
  TextFont(mode.font);
  TextFace(mode.face);
  TextMode(mode.mode);
  TextSize(mode.size);
}

void DrawUserItemNum(DialogRef dialog, DialogItemIndex item) {
  McPortState port(GetDialogPort(dialog));
  McTextMode saved;
  SaveGrafTextMode(saved);
  const Rect box = GetItemRect(dialog, item);
  TextFont(systemFont);
  TextFace(bold);
  TextSize(10);
  const QvString number{i32(item)};
  const SInt16 width = StringWidth(number);
  // The number is centred, with its baseline 2 pixels above the bottom: for a box from 10 to 50
  // and a string 20 wide, it starts at 10 + (40 − 20) / 2 = 20.
  MoveTo(SInt16(box.left + (box.right - box.left - width) / 2), SInt16(box.bottom - 2));
  DrawString(number);
  FrameRect(&box);
  RestoreGrafTextMode(saved);
}

// The metrics are measured in the port with the new font settings before the port's text mode is
// restored. The TextEdit record then gets the font, face and size, a line height of ascent +
// descent + leading (9 + 3 + 2 = 14) and the ascent.
void SetEditFieldType(DialogRef dialog, SInt16 font, SInt16 size, Style face) {
  TEHandle te = dialog ? GetDialogTextEditHandle(dialog) : nullptr;
  if (!te) return;
  McPortState port(GetDialogPort(dialog));
  McTextMode saved;
  SaveGrafTextMode(saved);
  TextFont(font);
  TextFace(face);
  TextSize(size);
  FontInfo info;
  GetFontInfo(&info);
  RestoreGrafTextMode(saved);
  (*te)->txFont = font;
  (*te)->txFace = face;
  (*te)->txSize = size;
  (*te)->lineHeight = SInt16(info.ascent + info.descent + info.leading);
  (*te)->fontAscent = info.ascent;
}

void SetTextItemText(DialogRef dialog, DialogItemIndex item, ConstStr255Param text) {
  if (Handle handle = GetItemHandle(dialog, item)) SetDialogItemText(handle, text);
}

void GetTextItemText(DialogRef dialog, DialogItemIndex item, Str255 out) {
  if (Handle handle = GetItemHandle(dialog, item)) GetDialogItemText(handle, out);
}

void SetTextItemNumber(DialogRef dialog, DialogItemIndex item, i32 value) {
  SetTextItemText(dialog, item, QvString(value));
}

i32 GetTextItemNumber(DialogRef dialog, DialogItemIndex item) {
  Str255 text = {0};
  GetTextItemText(dialog, item, text);
  // text[0] is the Pascal length byte, so parsing starts at the first character.
  return LeadingNumberOf(text + 1, text[0]);
}

void SetTextItemHex(DialogRef dialog, DialogItemIndex item, u32 value) {
  Str255 text;
  NumToHexStr(value, text);
  SetTextItemText(dialog, item, text);
}

u32 GetTextItemHex(DialogRef dialog, DialogItemIndex item, Boolean* ok) {
  Str255 text = {0};
  GetTextItemText(dialog, item, text);
  return HexStrToNum(text, ok);
}

DialogItemIndex GetCurrentEditField(DialogRef dialog) {
  const SInt16 focus = GetDialogKeyboardFocusItem(dialog);
  // A focus item below 1 is reported as 0, meaning no field.
  return focus >= 1 ? focus : 0;
}

void SetCurrentEditField(DialogRef dialog, DialogItemIndex item) { SelectDialogItemText(dialog, item, 0, 0); }

void NewUPPArray(McUPPArray& array, u16 capacity, UserItemUPP* storage) { array = {capacity, 0, storage}; }

bool AddUPPToArray(McUPPArray& array, UserItemUPP proc) {
  // When the array is full or has no storage, the procedure is not recorded and false is answered.
  if (array.count >= array.capacity || !array.procs) return false;
  array.procs[array.count++] = proc;
  return true;
}

OSErr UPPArrayUserItem(McUPPArray& array, DialogRef dialog, DialogItemIndex item, UserItemProcPtr proc) {
  // The item is bound whether or not the array had room, and noErr is answered either way.
  UserItemUPP upp = NewUserItemUPP(proc);
  AddUPPToArray(array, upp);
  BindUserItem(dialog, item, upp);
  return noErr;
}

void DisposeUPPArray(McUPPArray&) {}

void McErrorDialog(ConstStr255Param message, i32 error) {
  // The message fills ^0 and the error number ^1 of the alert.
  ParamText(message, QvString(error), nullptr, nullptr);
  StopAlert(kMcErrorAlertID, nullptr);
}

void McLaunchURL(const char* url) {
  // A null URL raises 21; a missing Internet Config raises the mapping of fnfErr.
  if (url == nullptr) QV_THROW(21);
  if (!McGestalt::InternetConfigPresent()) QV_THROW_OS(McMacErrorToQv(fnfErr), fnfErr);
  ICInstance instance = nullptr;
  OSStatus err = ICStart(&instance, FourCC("????"));
  if (err != noErr) QV_THROW_OS(McMacErrorToQv(OSErr(err)), OSErr(err));
  const SInt32 length = SInt32(std::strlen(url));
  // start and end span the whole string, so the entire text is launched as one URL.
  SInt32 start = 0, end = length;
  const Str255 noHint = {0};
  err = ICLaunchURL(instance, noHint, url, length, &start, &end);
  // The instance is stopped before the launch result is checked, so it is stopped whatever the
  // outcome.
  ICStop(instance);
  if (err != noErr) QV_THROW_OS(McMacErrorToQv(OSErr(err)), OSErr(err));
}
