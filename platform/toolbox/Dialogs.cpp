// Dialog records: making dialogs from resources, their items, drawing and the item calls.

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_map>

#include "platform/toolbox/DialogsInternal.h"
#include "platform/toolbox/MacResources.h"
#include "platform/toolbox/MacTextUtils.h"
#include "platform/toolbox/ResourceFormat.h"
#include "platform/toolbox/ResourceReader.h"
#include "platform/toolbox/TextLayout.h"
#include "platform/toolbox/ToolboxLook.h"
#include "platform/toolbox/WindowsInternal.h"

namespace dlg {

namespace {

// Registry from each dialog's window to its Dialog record, created on first use. MakeDialog adds
// entries, DialogOf reads them, and OnWindowDisposed removes an entry and deletes its record, so a
// record lives exactly as long as its window stays registered.
std::unordered_map<WindowPtr, Dialog*>& Dialogs() {
  static std::unordered_map<WindowPtr, Dialog*> dialogs;
  return dialogs;
}

// The four strings that Substituted puts in place of ^0 to ^3, stored by ParamText. The index must
// be 0 to 3, because nothing here checks it.
std::string& Param(int i) {
  static std::string params[4];
  return params[i];
}

// An edit item's text handle came from TEGetText, so disposing the TE record already frees it;
// disposing the handle again would free it twice. Static text handles come from TextHandle and are
// freed directly.
void ReleaseItems(Dialog& d) {
  for (Item& item : d.items) {
    if (item.te) {
      TEDispose(item.te);  // the text handle is the record's and goes with it
    } else {
      DisposeHandle(item.text);
    }
    if (item.picture) KillPicture(item.picture);
    // Controls go with their window.
  }
  d.items.clear();
}

// Window dispose hook installed by MakeDialog; windows that are not dialogs are ignored. The
// registry entry is erased before the items are released, so DialogOf can no longer return the
// record while it is torn down.
void OnWindowDisposed(WindowPtr window) {
  auto it = Dialogs().find(window);
  if (it == Dialogs().end()) return;
  Dialog* d = it->second;
  Dialogs().erase(it);
  ReleaseItems(*d);
  delete d;
}

// Copies the bytes into a handle of exactly that size, with no length byte or terminator. Empty
// text gives a zero-size handle, and a failed allocation gives null.
Handle TextHandle(const std::string& text) {
  Handle h = NewHandle(Size(text.size()));
  if (h && !text.empty()) std::memcpy(*h, text.data(), text.size());
  return h;
}

// The handle's size, not a terminator, sets the length. Null and empty handles both give an empty
// string.
std::string HandleText(Handle h) {
  if (!h || GetHandleSize(h) <= 0) return std::string();
  return std::string(*h, size_t(GetHandleSize(h)));
}

// Edit fields show their text inside a frame 3 pixels outside the item's rectangle.
Rect FieldFrame(const Item& item) {
  Rect r = item.rect;
  InsetRect(&r, -3, -3);
  return r;
}

// Linear search over every dialog's items for one whose text handle is h, returning the first
// match and reporting its dialog through owner when owner is non-null. SetDialogItemText needs
// this because it receives only a handle.
Item* FindItemByHandle(Handle h, Dialog** owner) {
  if (!h) return nullptr;
  for (auto& [window, d] : Dialogs()) {
    for (Item& item : d->items) {
      if (item.text == h) {
        if (owner) *owner = d;
        return &item;
      }
    }
  }
  return nullptr;
}

// Sets the current port's text settings for item text. BuildItems and DrawItem call it right after
// opening a PortState on the dialog window.
void UseTextFont() {
  TextFont(look::kControlFont);
  TextSize(look::kControlFontSize);
  TextFace(normal);
  TextMode(srcOr);
}

}  // namespace

// Gives null for a null window, for a window not in the registry, and for a registered window that
// IsValidWindowPtr rejects.
Dialog* DialogOf(WindowPtr window) {
  if (!window) return nullptr;
  auto it = Dialogs().find(window);
  return it != Dialogs().end() && IsValidWindowPtr(window) ? it->second : nullptr;
}

// Item numbers are 1-based. With 3 items, index 3 gives items[2], while 0 and 4 give null.
Item* ItemOf(Dialog& d, DialogItemIndex item) {
  if (item < 1 || size_t(item) > d.items.size()) return nullptr;
  return &d.items[size_t(item - 1)];
}

// Works in two passes. The first parses every record, a 16-bit count and then for each item a type
// byte, a rectangle and either a Pascal string or a 16-bit id depending on the kind. Only if the
// whole layout parses does the second pass create controls, TE records and handles, so broken
// bytes create nothing.
bool BuildItems(Dialog& d, const UInt8* bytes, size_t size) {
  ResourceReader in(bytes, size);
  const UInt16 count = in.U16();
  struct Raw {
    UInt8 type;
    Rect rect;
    std::string text;
    SInt16 id;
  };
  std::vector<Raw> raws;
  for (UInt16 i = 0; i < count && in.Ok(); ++i) {
    Raw raw{};
    raw.type = in.U8();
    raw.rect = in.ReadRect();
    const DialogItemKind* kind = FindDialogItemKind(raw.type);
    // An unknown type byte rejects the whole layout; MakeDialog then disposes the window.
    if (!kind) return false;
    if (kind->data == DialogItemData::kText) raw.text = in.PString();
    if (kind->data == DialogItemData::kId) raw.id = in.I16();
    raws.push_back(std::move(raw));
  }
  // Leftover bytes after the last record reject the layout as well.
  if (!in.AtEnd()) return false;
  // Controls and TE records are created with the dialog's port current and the control font set.
  look::PortState state(d.window);
  UseTextFont();
  for (const Raw& raw : raws) {
    Item item;
    item.type = raw.type;
    item.rect = raw.rect;
    item.resourceID = raw.id;
    Str255 title;
    // Only the three plain control kinds use the title.
    StringToPString(raw.text, title);
    switch (item.Kind()) {
      case kButtonDialogItem:
        // The control is visible, with value 0 and range 0 to 1; checkBoxProc and radioButProc
        // below differ only in definition.
        item.control = NewControl(d.window, &item.rect, title, true, 0, 0, 1, pushButProc, 0);
        break;
      case kCheckBoxDialogItem:
        item.control = NewControl(d.window, &item.rect, title, true, 0, 0, 1, checkBoxProc, 0);
        break;
      case kRadioButtonDialogItem:
        item.control = NewControl(d.window, &item.rect, title, true, 0, 0, 1, radioButProc, 0);
        break;
      case kResourceControlDialogItem:
        // If the control cannot be loaded, the item stays without a control and is still added.
        item.control = GetNewControl(raw.id, d.window);
        if (item.control) {
          // The item's rectangle places the control.
          SetControlBounds(item.control, &item.rect);
        }
        break;
      // Stored without ^n substitution, which happens at draw time, so a later ParamText shows up
      // at the next draw.
      case kStaticTextDialogItem: item.text = TextHandle(raw.text); break;
      case kEditTextDialogItem:
        // Both the destination and view rectangles are the item rectangle. The field is
        // deactivated so it shows no caret until SetFocus. item.text shares the TE record's text
        // handle, so GetDialogItem and GetDialogItemText see the edited text.
        item.te = TENew(&item.rect, &item.rect);
        if (item.te) {
          TESetText(raw.text.data(), SInt32(raw.text.size()), item.te);
          TEDeactivate(item.te);
          item.text = TEGetText(item.te);
        }
        break;
      case kPictureDialogItem: item.picture = GetPicture(raw.id); break;
      default: break;
    }
    // Items are added even when their control, TE record or picture failed, so item numbers keep
    // matching the layout.
    d.items.push_back(item);
  }
  return true;
}

Dialog* MakeDialog(const Rect& bounds, const std::string& title, bool visible, SInt16 procID, WindowPtr behind,
                   bool goAway, SRefCon refCon, const UInt8* items, size_t itemsSize) {
  Str255 t;
  StringToPString(title, t);
  // Dialogs belong to the modal layer whatever their definition says.
  if (procID != dBoxProc && procID != plainDBox && procID != altDBoxProc && procID != movableDBoxProc) {
    procID = movableDBoxProc;
  }
  // The window starts invisible and is shown only after its items are drawn.
  WindowPtr window = NewCWindow(nullptr, &bounds, t, false, procID, behind, goAway, refCon);
  if (!window) return nullptr;
  // If the record cannot be allocated, the window is disposed before it is registered or hooked,
  // so nothing else needs undoing.
  auto* d = new (std::nothrow) Dialog;
  if (!d) {
    DisposeWindow(window);
    return nullptr;
  }
  // The hook is added before the registry entry, and the entry before BuildItems. If building
  // fails, DisposeWindow then runs OnWindowDisposed, which deletes d.
  wm::AddWindowDisposeHook(&OnWindowDisposed);
  d->window = window;
  SetWindowKind(window, dialogKind);
  Dialogs()[window] = d;
  if (!BuildItems(*d, items, itemsSize)) {
    DisposeWindow(window);
    return nullptr;
  }
  // The first edit item that has a TE record takes the keyboard focus with all of its text
  // selected.
  for (size_t i = 0; i < d->items.size(); ++i) {
    if (d->items[i].Kind() == kEditTextDialogItem && d->items[i].te) {
      SetFocus(*d, DialogItemIndex(i + 1), true);
      break;
    }
  }
  // defaultItem starts at 1, so item 1 gets the default ring when it is a push button.
  UpdateDefaultRing(*d);
  DrawDialog(window);
  if (visible) ShowWindow(window);
  return d;
}

// DisposeWindow deletes the record through OnWindowDisposed, so d must not be used after this
// call.
void Destroy(Dialog* d) {
  if (d) DisposeWindow(d->window);  // the dispose hook lets go of the record
}

// Example for a movable dialog, on a 640×480 screen with a 20-pixel menu bar, whose content is
// 200×100: frameTop is 21 and outerHeight is 124. left = (640-200)/2 = 220. Centred, top =
// 20+(460-124)/2+21 = 209; in the alert position, top = 20+336/3+21 = 153.
Rect Placed(const Rect& bounds, SInt16 position, SInt16 procID) {
  if (position != kDialogPositionCentre && position != kDialogPositionAlert) return bounds;
  const Rect screen = (**GetMainDevice()).gdRect;
  const SInt16 menuBar = GetMBarHeight();
  const SInt32 width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
  // The frame around the content counts, so the whole window sits where it should.
  const SInt32 frameTop = procID == movableDBoxProc ? 21 : 3;
  const SInt32 outerHeight = height + frameTop + 3;
  const SInt32 left = screen.left + (screen.right - screen.left - width) / 2;
  SInt32 top;
  if (position == kDialogPositionCentre) {
    top = menuBar + (screen.bottom - menuBar - outerHeight) / 2 + frameTop;
  } else {
    top = menuBar + (screen.bottom - menuBar - outerHeight) / 3 + frameTop;
  }
  // A window taller than the space gives a negative share and would slide up under the menu bar.
  // For example, an outerHeight of 600 gives 20+(-140)/2+21 = -29, which is raised to 41.
  top = std::max<SInt32>(top, menuBar + frameTop);
  return Rect{SInt16(top), SInt16(left), SInt16(top + height), SInt16(left + width)};
}

// ^0 to ^3 become the ParamText strings. A caret followed by any other character, or at the end of
// the text, stays as it is, and inserted text is not scanned again. With param 0 set to "Doc",
// "Save ^0?" becomes "Save Doc?" and "^9" stays "^9".
std::string Substituted(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '^' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3') {
      out += Param(text[i + 1] - '0');
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

void DrawItem(Dialog& d, DialogItemIndex index) {
  Item* item = ItemOf(d, index);
  // Missing and hidden items draw nothing.
  if (!item || item->hidden) return;
  look::PortState state(d.window);
  UseTextFont();
  PenNormal();
  switch (item->Kind()) {
    case kButtonDialogItem:
    case kCheckBoxDialogItem:
    case kRadioButtonDialogItem:
    case kResourceControlDialogItem: Draw1Control(item->control); break;
    case kStaticTextDialogItem:
      look::FillColor(item->rect, look::kBody);
      RGBForeColor(&look::kControlText);
      txt::DrawBox(Substituted(HandleText(item->text)), item->rect, txt::kJustLeft);
      break;
    case kEditTextDialogItem: {
      // The field background and frame lie 3 pixels outside the text rectangle, so TEUpdate's text
      // is not covered by the frame.
      const Rect frame = FieldFrame(*item);
      look::FillColor(frame, look::kFieldBack);
      look::FrameColor(frame, look::kFieldFrame);
      TEUpdate(&item->rect, item->te);
      break;
    }
    case kPictureDialogItem:
      if (item->picture) DrawPicture(item->picture, &item->rect);
      break;
    case kIconDialogItem: DrawAlertIcon(item->resourceID, item->rect); break;
    case kUserDialogItem:
      // A user item's proc gets the window and the 1-based item number.
      if (item->proc) item->proc(d.window, index);
      break;
    default: break;
  }
}

// Every push button that has a control is told whether it is the default. The others are set to
// false, so moving the default clears the old ring, and a defaultItem of 0 clears all of them.
void UpdateDefaultRing(Dialog& d) {
  for (size_t i = 0; i < d.items.size(); ++i) {
    Item& item = d.items[i];
    if (item.Kind() != kButtonDialogItem || !item.control) continue;
    const Boolean isDefault = DialogItemIndex(i + 1) == d.defaultItem;
    SetControlData(item.control, 0, kControlPushButtonDefaultTag, sizeof isDefault, &isDefault);
  }
}

// Anything other than an edit item with a TE record is ignored. The old field is deactivated only
// when the focus really moves; kTEMaxLength as the end selects the whole text.
void SetFocus(Dialog& d, DialogItemIndex index, bool selectAll) {
  Item* item = ItemOf(d, index);
  if (!item || item->Kind() != kEditTextDialogItem || !item->te) return;
  if (d.focus != index) {
    if (Item* old = ItemOf(d, d.focus); old && old->te) TEDeactivate(old->te);
    d.focus = index;
  }
  if (selectAll) TESetSelect(0, kTEMaxLength, item->te);
  TEActivate(item->te);
}

// An inactive control does not report. An active one flashes highlighted for 8 ticks. Items
// without a control report according to the disable flag alone.
bool PressFromKeyboard(Dialog& d, DialogItemIndex index) {
  Item* item = ItemOf(d, index);
  if (!item || item->hidden) return false;
  if (item->control) {
    if (!IsControlActive(item->control)) return false;
    HiliteControl(item->control, kControlButtonPart);
    Delay(8, nullptr);
    HiliteControl(item->control, 0);
  }
  return item->Enabled();
}

}  // namespace dlg

using namespace dlg;

DialogRef GetNewDialog(SInt16 dialogID, void*, WindowPtr behind) {
  // The 'DLOG' fields are read in order. The item layout is taken from the 'DITL' resource whose
  // id the template gives.
  Handle templ = GetResource(FourCC("DLOG"), dialogID);
  if (!templ) return nullptr;
  // A negative handle size is treated as zero bytes.
  ResourceReader in(*templ, size_t(std::max<Size>(GetHandleSize(templ), 0)));
  const Rect rect = in.ReadRect();
  const SInt16 procID = in.I16();
  const bool visible = in.Flag();
  const bool goAway = in.Flag();
  const SInt32 refCon = in.I32();
  const SInt16 itemsID = in.I16();
  const std::string title = in.PString();
  const SInt16 position = in.I16();
  // The template stays loaded: a caller may have moved its rectangle there, and releases it.
  if (!in.AtEnd()) return nullptr;
  Handle items = GetResource(FourCC("DITL"), itemsID);
  if (!items) return nullptr;
  Dialog* d = MakeDialog(Placed(rect, position, procID), title, visible, procID, behind, goAway, refCon,
                         reinterpret_cast<const UInt8*>(*items), size_t(std::max<Size>(GetHandleSize(items), 0)));
  // BuildItems copied everything it needs out of the bytes, so the 'DITL' resource can be released
  // now.
  ReleaseResource(items);
  return d ? d->window : nullptr;
}

// Takes the items handle and disposes it on every path, including a missing bounds rectangle.
DialogRef NewDialog(void*, const Rect* boundsRect, ConstStr255Param title, Boolean visible, SInt16 procID,
                    WindowPtr behind, Boolean goAwayFlag, SRefCon refCon, Handle items) {
  if (!boundsRect || !items) {
    DisposeHandle(items);
    return nullptr;
  }
  const std::string t = PStringToString(title);
  Dialog* d = MakeDialog(*boundsRect, t, visible, procID, behind, goAwayFlag, refCon,
                         reinterpret_cast<const UInt8*>(*items), size_t(std::max<Size>(GetHandleSize(items), 0)));
  DisposeHandle(items);
  return d ? d->window : nullptr;
}

void DisposeDialog(DialogRef dialog) {
  if (Dialog* d = DialogOf(dialog)) Destroy(d);
}

// A dialog, its window and its port are the same pointer here; each call only checks that it is a
// live dialog.
WindowPtr GetDialogWindow(DialogRef dialog) { return DialogOf(dialog) ? dialog : nullptr; }
CGrafPtr GetDialogPort(DialogRef dialog) { return DialogOf(dialog) ? dialog : nullptr; }
DialogRef GetDialogFromWindow(WindowPtr window) { return DialogOf(window) ? window : nullptr; }

void DrawDialog(DialogRef dialog) {
  Dialog* d = DialogOf(dialog);
  if (!d) return;
  {
    look::PortState state(d->window);
    Rect all;
    GetWindowPortBounds(d->window, &all);
    look::FillColor(all, look::kBody);
    // The alert icon's box is 32×32 with its top left at (20, 10).
    if (d->alertIcon >= 0) DrawAlertIcon(d->alertIcon, Rect{10, 20, 42, 52});
  }
  // Items are drawn in layout order, so later items paint over earlier ones.
  for (size_t i = 0; i < d->items.size(); ++i) DrawItem(*d, DialogItemIndex(i + 1));
}

// Ignores the update region and redraws the whole dialog.
void UpdateDialog(DialogRef dialog, RgnHandle) { DrawDialog(dialog); }

DialogItemIndex CountDITL(DialogRef dialog) {
  Dialog* d = DialogOf(dialog);
  return d ? DialogItemIndex(d->items.size()) : 0;
}

// Every output given is filled even for a bad dialog or index: type 0, an empty rectangle, a null
// handle. The handle is the control for control items, the proc for user items, and the text
// handle otherwise, which is null for pictures and icons.
void GetDialogItem(DialogRef dialog, DialogItemIndex index, DialogItemType* itemType, Handle* itemHandle, Rect* box) {
  Dialog* d = DialogOf(dialog);
  Item* item = d ? ItemOf(*d, index) : nullptr;
  if (itemType) *itemType = item ? item->type : 0;
  if (box) *box = item ? item->rect : Rect{};
  if (!itemHandle) return;
  *itemHandle = nullptr;
  if (!item) return;
  if (item->control) {
    *itemHandle = reinterpret_cast<Handle>(item->control);
  } else if (item->Kind() == kUserDialogItem) {
    *itemHandle = reinterpret_cast<Handle>(item->proc);
  } else {
    *itemHandle = item->text;
  }
}

// Only the stored rectangle changes. Controls and TE records keep the bounds they were made with,
// and itemHandle is used only for user items.
void SetDialogItem(DialogRef dialog, DialogItemIndex index, DialogItemType itemType, Handle itemHandle, const Rect* box) {
  Dialog* d = DialogOf(dialog);
  Item* item = d ? ItemOf(*d, index) : nullptr;
  if (!item) return;
  // The kind stays; only the disable flag may change.
  item->type = UInt8(item->Kind() | (itemType & itemDisable));
  if (box) item->rect = *box;
  if (item->Kind() == kUserDialogItem) item->proc = reinterpret_cast<UserItemUPP>(itemHandle);
}

// Calling this again does nothing. Hiding the focused field drops the focus to 0. The cleared area
// is the field frame for edit items, so the 3-pixel frame is erased too.
void HideDialogItem(DialogRef dialog, DialogItemIndex index) {
  Dialog* d = DialogOf(dialog);
  Item* item = d ? ItemOf(*d, index) : nullptr;
  if (!item || item->hidden) return;
  item->hidden = true;
  if (item->control) HideControl(item->control);
  if (d->focus == index) {
    if (item->te) TEDeactivate(item->te);
    d->focus = 0;
  }
  look::PortState state(d->window);
  look::FillColor(item->Kind() == kEditTextDialogItem ? FieldFrame(*item) : item->rect, look::kBody);
}

// Redraws only this item, not the items that overlap it.
void ShowDialogItem(DialogRef dialog, DialogItemIndex index) {
  Dialog* d = DialogOf(dialog);
  Item* item = d ? ItemOf(*d, index) : nullptr;
  if (!item || !item->hidden) return;
  item->hidden = false;
  if (item->control) ShowControl(item->control);
  DrawItem(*d, index);
}

// Answers a zero-based index: the first visible item in layout order whose rectangle holds the
// point, disabled items included. It gives -1 when there is none or when the window is not a
// dialog.
DialogItemIndexZeroBased FindDialogItem(DialogRef dialog, Point localPt) {
  Dialog* d = DialogOf(dialog);
  if (!d) return -1;
  for (size_t i = 0; i < d->items.size(); ++i) {
    const Item& item = d->items[i];
    if (!item.hidden && PtInRect(localPt, &item.rect)) return DialogItemIndexZeroBased(i);
  }
  return -1;
}

// Works on any handle, item or not.
void GetDialogItemText(Handle itemHandle, StringPtr text) {
  StringToPString(HandleText(itemHandle), text);
}

// An edit item's text goes into its TE record. Any other handle is resized to the string's length
// (0 to 255) and overwritten. If that handle belongs to a dialog item, the item's number comes
// from its place in the vector, so items[2] is redrawn as item 3.
void SetDialogItemText(Handle itemHandle, ConstStr255Param text) {
  if (!itemHandle || !text) return;
  Dialog* d = nullptr;
  Item* item = FindItemByHandle(itemHandle, &d);
  if (item && item->te) {
    TESetText(text + 1, text[0], item->te);
    return;
  }
  SetHandleSize(itemHandle, text[0]);
  if (MemError() != noErr) return;
  if (text[0]) std::memcpy(*itemHandle, text + 1, text[0]);
  if (d) DrawItem(*d, DialogItemIndex(item - d->items.data() + 1));
}

// Focuses the field without selecting all, then applies the caller's range.
void SelectDialogItemText(DialogRef dialog, DialogItemIndex index, SInt16 strtSel, SInt16 endSel) {
  Dialog* d = DialogOf(dialog);
  Item* item = d ? ItemOf(*d, index) : nullptr;
  if (!item || !item->te || item->hidden) return;
  SetFocus(*d, index, false);
  TESetSelect(strtSel, endSel, item->te);
}

SInt16 GetDialogKeyboardFocusItem(DialogRef dialog) {
  Dialog* d = DialogOf(dialog);
  return d ? d->focus : 0;
}

// Answers null when no field has the focus; the edit calls below pass that on to TextEdit.
TEHandle GetDialogTextEditHandle(DialogRef dialog) {
  Dialog* d = DialogOf(dialog);
  Item* item = d ? ItemOf(*d, d->focus) : nullptr;
  return item ? item->te : nullptr;
}

void DialogCut(DialogRef dialog) { TECut(GetDialogTextEditHandle(dialog)); }
void DialogCopy(DialogRef dialog) { TECopy(GetDialogTextEditHandle(dialog)); }
void DialogPaste(DialogRef dialog) { TEPaste(GetDialogTextEditHandle(dialog)); }
void DialogDelete(DialogRef dialog) { TEDelete(GetDialogTextEditHandle(dialog)); }

// The number is not checked. A value that names no push button leaves every button without a ring.
OSErr SetDialogDefaultItem(DialogRef dialog, DialogItemIndex item) {
  Dialog* d = DialogOf(dialog);
  if (!d) return paramErr;
  d->defaultItem = item;
  UpdateDefaultRing(*d);
  return noErr;
}

// Only stores the number; nothing in this file reads it apart from GetDialogCancelItem.
OSErr SetDialogCancelItem(DialogRef dialog, DialogItemIndex item) {
  Dialog* d = DialogOf(dialog);
  if (!d) return paramErr;
  d->cancelItem = item;
  return noErr;
}

DialogItemIndex GetDialogDefaultItem(DialogRef dialog) {
  Dialog* d = DialogOf(dialog);
  return d ? d->defaultItem : 0;
}

DialogItemIndex GetDialogCancelItem(DialogRef dialog) {
  Dialog* d = DialogOf(dialog);
  return d ? d->cancelItem : 0;
}

// The strings are copied now, so the caller's strings need not outlive the call.
void ParamText(ConstStr255Param param0, ConstStr255Param param1, ConstStr255Param param2, ConstStr255Param param3) {
  const ConstStr255Param params[4] = {param0, param1, param2, param3};
  for (int i = 0; i < 4; ++i) {
    dlg::Param(i) = PStringToString(params[i]);
  }
}
