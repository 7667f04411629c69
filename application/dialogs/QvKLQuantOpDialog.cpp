/*
 * Runs the quantise options dialog, in which radios choose one global table or local ones, an
 * adjust or force method and a custom or fixed palette, alongside a colour count and dithering. A
 * QuantOpSession owns the dialog handler and the fixed palette picked in its popup, which the
 * preview shows. The popup lists the saved palettes, and Load and Delete change both the palette
 * store and the popup. QvKLQuantOpDialog presets the panes from the options, then loops on the
 * handler's messages, re-laying panes and moving the keyboard target as radios change. The loop
 * ends on Cancel, or on an OK that passes its checks, which writes the options back.
 */
#include "application/dialogs/QvKLQuantOpDialog.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "application/app/KLMessages.h"
#include "application/app/KLSavedPalettes.h"
#include "application/controls/CQvPalette.h"
#include "application/dialogs/KLChoosePaletteFile.h"
#include "application/dialogs/KLDitherAmount.h"
#include "application/dialogs/QvAlertString.h"
#include "application/dialogs/QvPickGIFPalette.h"
#include "application/dialogs/QvStringDialog.h"
#include "platform/framework/LBroadcaster.h"
#include "platform/framework/LCommander.h"
#include "platform/framework/LControl.h"
#include "platform/framework/LEditField.h"
#include "platform/framework/LStdPopupMenu.h"
#include "platform/framework/LWindow.h"
#include "platform/framework/StDialogHandler.h"
#include "platform/framework/UKeyFilters.h"
#include "platform/toolbox/MacMenus.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/image/QvColorTable.h"
#include "qvcode2/image/QvLUTTUtil.h"

using namespace quantop;

namespace {

// Looks a pane up by ID and casts it to T; raises kQvErrInternal for a null dialog, a missing pane
// or a pane of another type, so every caller gets a usable reference.
template <class T = LPane>
T& Find(LWindow* dialog, PaneIDT id) {
  QV_THROW_IF_NULL(dialog, kQvErrInternal);
  auto* pane = dynamic_cast<T*>(dialog->FindPaneByID(id));
  QV_THROW_IF_NULL(pane, kQvErrInternal);
  return *pane;
}

bool IsOn(LWindow* dialog, PaneIDT id) { return Find(dialog, id).GetValue() != 0; }

void ShowPane(LWindow* dialog, PaneIDT id, bool show) { Find(dialog, id).SetVisible(show); }

void EnablePane(LWindow* dialog, PaneIDT id, bool enable) {
  LPane& pane = Find(dialog, id);
  if (enable) {
    pane.Enable();
  } else {
    pane.Disable();
  }
}

// Copies a menu item's counted text into a std::string, with the length byte bounding the copy.
std::string ItemText(MenuHandle menu, SInt16 item) {
  Str255 text = {0};
  GetMenuItemText(menu, item, text);
  return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// Upper-cases ASCII letters only, so names sort without regard to case; every other byte compares
// as it is.
std::string UpperCased(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  return text;
}

// The popup's range follows its items; an empty popup keeps the range 1..1.
void FitPopupRange(LStdPopupMenu& popup) {
  const SInt32 count = SInt32(CountMenuItems(popup.GetMacMenuH()));
  popup.SetMinValue(1);
  popup.SetMaxValue(std::max<SInt32>(count, 1));
}

constexpr const char kNameTitle[] = "Name palette";
constexpr const char kNamePrompt[] = "Please enter a name for the palette";
constexpr const char kNameRefused[] = "Palette name must be a unique name containing non-space characters";
constexpr const char kStoreFull[] = "No more palettes can be saved. Delete a saved palette to make room.";

// Starts from an empty name; QvQOpAcceptLUTTName decides which names the string dialog takes, and
// kNameRefused is shown for the rest.
bool AskName(char* name) {
  name[0] = '\0';
  return QvStringDialog(kNameTitle, kNamePrompt, name, QvQOpAcceptLUTTName, kNameRefused);
}

// One run of the dialog: the handler with its dialog and the palette it holds.
class QuantOpSession {
 public:
  // Builds the dialog from kViewID under super; a handler without a dialog raises kQvErrInternal,
  // and the unique_ptr then frees the handler.
  explicit QuantOpSession(LCommander* super) : mHandler(std::make_unique<StDialogHandler>(kViewID, super)) {
    mDialog = mHandler->GetDialog();
    QV_THROW_IF_NULL(mDialog, kQvErrInternal);
  }
  ~QuantOpSession() {
    // The preview shows the held palette without owning it: the dialog goes first.
    mHandler.reset();
  }

  LWindow* Dialog() const { return mDialog; }
  StDialogHandler& Handler() const { return *mHandler; }
  QvColorTable* Held() const { return mHeld.get(); }
  QvColorTable* ReleaseHeld() {
    // The preview must not keep showing a table the caller now owns.
    Find<CQvPalette>(mDialog, kPreview).SetColorTablePtr(nullptr, 0);
    // From here the session no longer deletes the table; the caller does.
    return mHeld.release();
  }
  void ReloadHeld() {
    // The preview switches to the new table before the old one goes.
    std::unique_ptr<QvColorTable> next(QvKLQuantOpLoadTable(mDialog));
    // Move-assigning deletes the previous table only now, after the preview has moved off it; with
    // no valid popup item the held table becomes null.
    mHeld = std::move(next);
  }

  // Rebuilds the popup from the palette store: clears it from the last item back, appends each
  // saved palette, then selects initialItem.
  void FillPopup(u16 initialItem) {
    auto& popup = Find<LStdPopupMenu>(mDialog, kPalettePopup);
    MenuHandle menu = popup.GetMacMenuH();
    while (CountMenuItems(menu) > 0) DeleteMenuItem(menu, SInt16(CountMenuItems(menu)));
    u32 count = 0;
    std::unique_ptr<QvResDesc[]> palettes(KLGetPalettes(count));
    QvAppendResListToMenu(menu, palettes.get(), count);
    FitPopupRange(popup);
    popup.Enable();
    popup.SetValue(initialItem);
  }

  void DeleteCurrent() {
    auto& popup = Find<LStdPopupMenu>(mDialog, kPalettePopup);
    MenuHandle menu = popup.GetMacMenuH();
    const SInt32 item = popup.GetValue();
    // An empty popup, or a value outside its items, deletes nothing.
    if (CountMenuItems(menu) == 0 || item < 1 || item > SInt32(CountMenuItems(menu))) return;
    KLDeletePalette(ItemText(menu, SInt16(item)).c_str());
    DeleteMenuItem(menu, SInt16(item));
    FitPopupRange(popup);
    popup.Draw(nullptr);
    ReloadHeld();
  }

  // Adds a palette to the store. From a GIF file the user picks one of its tables; any other file
  // is read whole as a table. A name is asked for in both cases, and cancelling any step leaves
  // the store and the popup unchanged.
  void LoadFromFile() {
    QvFileLocation location;
    if (!KLChoosePaletteFile(location)) return;
    char name[256] = {};
    bool saved = false;
    if (KLIsGIFFile(location)) {
      QvPickGIFPalette picker(QvPickGIFPalette::kViewID, mHandler.get(), location);
      picker.RunDialog();
      if (picker.TheyHitOk() == 0 || picker.GetSelectedTable() == nullptr) return;
      if (!AskName(name)) return;
      saved = KLSavePalette(name, picker.GetSelectedTable());
    } else {
      if (!AskName(name)) return;
      std::unique_ptr<QvColorTable> table(QvLUTTUtil::LoadFile(location));
      // A file that yields no table raises kQvErrMemory.
      QV_THROW_IF_NULL(table, kQvErrMemory);
      saved = KLSavePalette(name, table.get());
    }
    if (!saved) {
      // A name in the popup without a palette behind it would only mislead.
      QvAlertString(kStoreFull);
      return;
    }
    auto& popup = Find<LStdPopupMenu>(mDialog, kPalettePopup);
    Str255 pname;
    // Builds a counted copy of the name for the menu, cut to 255 bytes; a 300-byte name keeps its
    // first 255.
    const std::size_t length = std::min<std::size_t>(std::strlen(name), 255);
    pname[0] = u8(length);
    std::memcpy(pname + 1, name, length);
    // The new item is selected and redrawn, and the held table and preview move to its palette.
    const short item = QvInsertMenuItemAlpha(&popup, pname);
    popup.SetValue(item);
    popup.Draw(nullptr);
    ReloadHeld();
  }

 private:
  std::unique_ptr<QvColorTable> mHeld;
  std::unique_ptr<StDialogHandler> mHandler;
  LWindow* mDialog = nullptr;
};

// Does nothing for null or for the commander already targeted.
void SwitchTargetTo(LCommander* target) {
  if (target != nullptr && !target->IsTarget()) LCommander::SwitchTarget(target);
}

}  // namespace

// Turns on the radio whose preset matches colours; any other count, such as 100, turns on Other
// and puts 100 in its field.
void QvKLQuantOpSetupDepth(LWindow* dialog, u16 colours) {
  for (int i = 0; i < 5; ++i) {
    if (colours == kDepthColors[i]) {
      Find(dialog, kDepthRadios[i]).SetValue(1);
      return;
    }
  }
  Find(dialog, kOtherRadio).SetValue(1);
  Find(dialog, kOtherField).SetValue(colours);
}

// Shows the amount in both the control and the field before DitherCheck sets whether they are
// enabled.
void QvKLQuantOpSetupDither(LWindow* dialog, u8 dither, short amount) {
  Find(dialog, kDitherBox).SetValue(dither != 0 ? 1 : 0);
  KLShowDitherAmount(Find(dialog, kAmountControl), Find(dialog, kAmountField), amount);
  QvKLQuantOpDitherCheck(dialog);
}

// The amount control and field are enabled only while the dither box is on; the field's key filter
// is set again on every call.
void QvKLQuantOpDitherCheck(LWindow* dialog) {
  const bool on = IsOn(dialog, kDitherBox);
  auto& field = Find<LEditField>(dialog, kAmountField);
  EnablePane(dialog, kAmountField, on);
  EnablePane(dialog, kAmountControl, on);
  field.SetKeyFilter(&UKeyFilters::NegativeIntegerField);
}

// Global mode shows adjust and force and hides custom, fixed and requantise; local mode does the
// reverse. The palette panes show only for local tables from a fixed palette. Adjust turns on the
// 256 radio and disables the other counts and the Other field.
void QvKLQuantOpHandleWhichPal(LWindow* dialog) {
  const bool global = IsOn(dialog, kGlobalRadio);
  for (PaneIDT id : {kCustomRadio, kFixedRadio, kRequantiseBox}) ShowPane(dialog, id, !global);
  for (PaneIDT id : {kAdjustRadio, kForceRadio}) ShowPane(dialog, id, global);

  const bool fixed = !global && IsOn(dialog, kFixedRadio);
  for (PaneIDT id : {kPreview, kPalettePopup, kLoadButton, kDeleteButton}) ShowPane(dialog, id, fixed);
  if (fixed) EnablePane(dialog, kPalettePopup, true);

  const bool adjust = global && IsOn(dialog, kAdjustRadio);
  // A new common palette always has 256 colours.
  if (adjust) Find(dialog, kDepthRadios[0]).SetValue(1);
  for (PaneIDT id : {kDepthRadios[1], kDepthRadios[2], kDepthRadios[3], kDepthRadios[4], kOtherRadio, kOtherField}) {
    EnablePane(dialog, id, !adjust);
  }
}

// Finds the popup's current item by name among the saved palettes and shows it in the preview;
// with no menu, or a value outside its items, the preview gets null and null is returned.
QvColorTable* QvKLQuantOpLoadTable(LWindow* dialog) {
  auto& preview = Find<CQvPalette>(dialog, kPreview);
  auto& popup = Find<LStdPopupMenu>(dialog, kPalettePopup);
  MenuHandle menu = popup.GetMacMenuH();
  const SInt32 item = popup.GetValue();
  QvColorTable* table = nullptr;
  if (menu != nullptr && item >= 1 && item <= SInt32(CountMenuItems(menu))) {
    Str255 name = {0};
    GetMenuItemText(menu, SInt16(item), name);
    table = KLGetPaletteByPName(name);
  }
  preview.SetColorTablePtr(table, 1);
  return table;
}

// Inserts name before the first item whose text, ignoring case, sorts after it, or else at the
// end, and returns the new item's number. With items Blue and Red, Green gives before = 2, because
// only RED sorts after GREEN. An equal name goes after the existing one.
short QvInsertMenuItemAlpha(LStdPopupMenu* popup, const unsigned char* name) {
  QV_THROW_IF_NULL(popup, kQvErrInternal);
  QV_THROW_IF_NULL(name, kQvErrInternal);
  MenuHandle menu = popup->GetMacMenuH();
  const std::string key = UpperCased(std::string(reinterpret_cast<const char*>(name + 1), name[0]));
  const SInt16 count = SInt16(CountMenuItems(menu));
  SInt16 before = SInt16(count + 1);
  for (SInt16 item = 1; item <= count; ++item) {
    if (UpperCased(ItemText(menu, item)) > key) {
      before = item;
      break;
    }
  }
  // A placeholder first, then the text through SetMenuItemText, which reads no metacharacters.
  static const unsigned char kPlaceholder[] = {1, ' '};
  // InsertMenuItem places the placeholder after item before - 1, so it becomes item before; a
  // value of 0 puts it first.
  InsertMenuItem(menu, kPlaceholder, SInt16(before - 1));
  SetMenuItemText(menu, before, name);
  FitPopupRange(*popup);
  return before;
}

// Answers true after an accepted OK with the options written, and false after Cancel; on both
// paths the target active on entry is restored.
bool QvKLQuantOpDialog(QvKLEnableForceGlobal enableForce, KLPaletteOptions& options, u16 initialItem) {
  QuantOpSession session(LCommander::GetTopCommander());
  LWindow* dialog = session.Dialog();
  session.FillPopup(initialItem);

  // Written before the run, so method stays adjust even after Cancel.
  if (enableForce == kKLForceDisabled) {
    options.method = kKLAdjustGlobal;
    Find(dialog, kForceRadio).Disable();
  }
  const bool global = options.which != kKLLocalColorTables;
  Find(dialog, kGlobalRadio).SetValue(global ? 1 : 0);
  Find(dialog, kLocalRadio).SetValue(global ? 0 : 1);
  Find(dialog, kAdjustRadio).SetValue(options.method == kKLAdjustGlobal ? 1 : 0);
  Find(dialog, kForceRadio).SetValue(options.method == kKLForceGlobal ? 1 : 0);
  Find(dialog, kCustomRadio).SetValue(options.origin == kKLCustomColorTable ? 1 : 0);
  Find(dialog, kFixedRadio).SetValue(options.origin == kKLFixedColorTable ? 1 : 0);
  QvKLQuantOpSetupDepth(dialog, options.colours);
  QvKLQuantOpSetupDither(dialog, options.dither, options.amount);
  Find(dialog, kRequantiseBox).SetValue(options.requantiseIndexed != 0 ? 1 : 0);
  QvKLQuantOpHandleWhichPal(dialog);
  dialog->Show();
  dialog->Select();

  auto& otherField = Find<LEditField>(dialog, kOtherField);
  auto& amountField = Find<LEditField>(dialog, kAmountField);
  // The target active on entry is restored at the end, and it is also used when neither field can
  // take keys.
  LCommander* remembered = LCommander::GetTarget();
  if (IsOn(dialog, kOtherRadio)) {
    SwitchTargetTo(&otherField);
  } else if (IsOn(dialog, kDitherBox)) {
    SwitchTargetTo(&amountField);
  }
  // Loads the palette of the initial popup item, so the held table matches the popup before any
  // message arrives.
  session.ReloadHeld();
  // The handler hears the controls by itself; the amount field has to be added, or an amount typed
  // there would leave the slider's thumb at the old amount.
  auto* amountBroadcaster = dynamic_cast<LBroadcaster*>(&amountField);
  QV_THROW_IF_NULL(amountBroadcaster, kQvErrInternal);
  amountBroadcaster->AddListener(&session.Handler());

  // Remembers the Other radio's state across messages, so the target moves to its field only when
  // Other turns on.
  bool otherWasOn = IsOn(dialog, kOtherRadio);
  bool accepted = false;
  for (;;) {
    const MessageT message = session.Handler().DoDialog();
    if (message == msg_Cancel) break;
    if (message == msg_OK) {
      // The preset radio that is on gives the count. With none on, the Other field's value cut to
      // 16 bits is used; 0 or a count above 256 is refused and the dialog stays open.
      u16 count = 0;
      for (int i = 0; i < 5; ++i) {
        if (IsOn(dialog, kDepthRadios[i])) count = kDepthColors[i];
      }
      if (count == 0) count = u16(otherField.GetValue());
      if (count == 0 || count > 256) {
        QvAlertString("Number of colors must be 1 to 256.");
        continue;
      }
      // Local tables from a fixed palette need a held table; an empty popup leaves none, so OK is
      // refused.
      if (IsOn(dialog, kLocalRadio) && IsOn(dialog, kFixedRadio) && session.Held() == nullptr) {
        QvAlertString("You must have a fixed palette to quantize to for these options.");
        continue;
      }
      options.colours = count;
      accepted = true;
      break;
    }
    switch (message) {
      case msg_RadioChanged: {
        QvKLQuantOpHandleWhichPal(dialog);
        const bool otherOn = IsOn(dialog, kOtherRadio);
        // Keys go to Other's field when Other has just turned on. When adjust has disabled that
        // field, they go to the amount field, or to the entry target if the amount field is off
        // too. Otherwise they go to Other's field while dithering is off.
        if (otherOn && !otherWasOn && !otherField.IsTarget()) {
          SwitchTargetTo(&otherField);
        } else if (!otherField.IsEnabled()) {
          SwitchTargetTo(amountField.IsEnabled() ? &amountField : remembered);
        } else if (!amountField.IsEnabled() && !otherField.IsTarget()) {
          SwitchTargetTo(&otherField);
        }
        otherWasOn = otherOn;
        break;
      }
      case kDitherBoxMessage:
        QvKLQuantOpDitherCheck(dialog);
        // A nonzero amount takes the keys only while Other's field is disabled.
        if (amountField.GetValue() != 0 && !otherField.IsEnabled()) SwitchTargetTo(&amountField);
        break;
      case kAmountControlMessage: KLDitherSliderMoved(Find(dialog, kAmountControl), amountField); break;
      case kAmountFieldMessage: KLDitherNumberTyped(Find(dialog, kAmountControl), amountField); break;
      case kPopupMessage: session.ReloadHeld(); break;
      case kDeleteMessage: session.DeleteCurrent(); break;
      case kLoadMessage: session.LoadFromFile(); break;
      default: break;
    }
  }

  // Only an accepted OK reads the panes back. The held table is handed over only for local tables
  // from a fixed palette; otherwise options.table keeps its value.
  if (accepted) {
    options.dither = IsOn(dialog, kDitherBox) ? 1 : 0;
    options.amount = short(Find(dialog, kAmountControl).GetValue());
    options.which = IsOn(dialog, kGlobalRadio) ? kKLGlobalColorTable : kKLLocalColorTables;
    options.method = IsOn(dialog, kAdjustRadio) ? kKLAdjustGlobal : kKLForceGlobal;
    options.requantiseIndexed = IsOn(dialog, kRequantiseBox) ? 1 : 0;
    options.origin = IsOn(dialog, kCustomRadio) ? kKLCustomColorTable : kKLFixedColorTable;
    if (options.which == kKLLocalColorTables && options.origin == kKLFixedColorTable) {
      options.table = session.ReleaseHeld();
    }
  }
  SwitchTargetTo(remembered);
  return accepted;
}
