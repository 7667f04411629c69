/*
 * Menu-bar helpers for dialogs: they check that the bar exists, find menus and command keys, and
 * enable or disable items for a modal dialog. SetupModalDialogMenus ends in AdjustDialogEditMenu.
 * That function turns the whole Edit menu off, then turns back on only what the focused text field
 * supports, finding each item by its command key rather than its position.
 */
#include "mccode2/McMenuUtil.h"

#include <cstring>

#include "platform/toolbox/MacScrap.h"
#include "qvcode2/base/QvErrorCode.h"

namespace {

// A field moved to 16384 or beyond to hide it is not shown.
constexpr SInt16 kHiddenItemLeft = 8191;

enum : SInt16 { kCopyKey = 67, kCutKey = 88, kPasteKey = 86, kSelectAllKey = 65 };

// A separator's text is a lone dash, or a dash after an opening parenthesis.
bool IsSeparator(MenuHandle menu, SInt16 item) {
  Str255 text;
  GetMenuItemText(menu, item, text);
  return (text[0] == 1 && text[1] == '-') || (text[0] == 2 && text[1] == '(' && text[2] == '-');
}

bool TextOnScrap() {
  ScrapRef scrap = nullptr;
  Size size = 0;
  return GetCurrentScrap(&scrap) == noErr && GetScrapFlavorSize(scrap, FourCC("TEXT"), &size) == noErr && size > 0;
}

// Only ever enables; AdjustDialogEditMenu disables everything beforehand. A menu without the key
// is left as it is, and that item does not count toward anyEnabled.
void EnableItemWithKey(MenuHandle menu, SInt16 key, bool enable, bool& anyEnabled) {
  const SInt16 item = McMenuUtil::FindItemWithCmdKey(menu, key);
  if (item == 0 || !enable) return;
  EnableMenuItem(menu, UInt16(item));
  anyEnabled = true;
}

}  // namespace

void McMenuUtil::RequireMenuBar() {
  if (CountMenusInBar() == 0) QV_THROW(kQvErrMemory);
}

void McMenuUtil::DisableAllMenus() {
  RequireMenuBar();
  for (SInt16 i = 0; i < CountMenusInBar(); ++i) DisableMenuItem(GetMenuInBarAt(i), 0);
  DrawMenuBar();
}

MenuHandle McMenuUtil::GetMenuFromBar(SInt16 index) {
  RequireMenuBar();
  return index >= 0 ? GetMenuInBarAt(index) : nullptr;
}

SInt16 McMenuUtil::FindItemWithCmdKey(MenuHandle menu, SInt16 key) {
  if (!menu) return 0;
  const UInt16 count = CountMenuItems(menu);
  for (UInt16 item = 1; item <= count; ++item) {
    SInt16 cmd = 0;
    GetItemCmd(menu, SInt16(item), &cmd);
    if (cmd == key) return SInt16(item);
  }
  return 0;
}

void McMenuUtil::SetupModalDialogMenus(DialogRef dialog) {
  MenuHandle first = GetMenuFromBar(0);
  EnableMenuItem(first, 0);
  bool afterSeparator = false;
  const UInt16 count = CountMenuItems(first);
  for (UInt16 item = 1; item <= count; ++item) {
    // Only the first separator is skipped; later ones count as items after it and are enabled. For
    // items A, separator, B, C: A is disabled, the separator keeps its state, and B and C are
    // enabled.
    if (!afterSeparator && IsSeparator(first, SInt16(item))) {
      afterSeparator = true;
      continue;
    }
    afterSeparator ? EnableMenuItem(first, item) : DisableMenuItem(first, item);
  }
  for (SInt16 i = 1; i < CountMenusInBar(); ++i) DisableMenuItem(GetMenuInBarAt(i), 0);
  AdjustDialogEditMenu(dialog);
}

void McMenuUtil::AdjustDialogEditMenu(DialogRef dialog) {
  MenuHandle edit = GetMenuFromBar(kEditMenuIndex);
  if (!edit) return;
  const UInt16 count = CountMenuItems(edit);
  // Item 0 is the menu itself, so the whole Edit menu starts out disabled.
  for (UInt16 item = 0; item <= count; ++item) DisableMenuItem(edit, item);

  const SInt16 focus = dialog ? GetDialogKeyboardFocusItem(dialog) : 0;
  TEHandle te = focus > 0 ? GetDialogTextEditHandle(dialog) : nullptr;
  if (te) {
    DialogItemType type = 0;
    Handle handle = nullptr;
    Rect box{};
    GetDialogItem(dialog, focus, &type, &handle, &box);
    // A field moved far to the right to hide it gets no Edit items.
    if (box.left <= kHiddenItemLeft) {
      const bool selection = (*te)->selStart != (*te)->selEnd;
      // An empty field also counts as all selected, so Select All stays off for it.
      const bool all = (*te)->selStart == 0 && (*te)->selEnd == (*te)->teLength;
      bool any = false;
      EnableItemWithKey(edit, kCopyKey, selection, any);
      EnableItemWithKey(edit, kCutKey, selection, any);
      EnableItemWithKey(edit, kPasteKey, TextOnScrap(), any);
      EnableItemWithKey(edit, kSelectAllKey, !all, any);
      if (any) EnableMenuItem(edit, 0);
    }
  }
  DrawMenuBar();
}
