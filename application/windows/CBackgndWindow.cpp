/*
 * A floating window that shows and edits the current document's background colour with colour
 * sliders and a popup of white, black and named saved colours. FinishCreateSelf loads the saved
 * colours from the preferences, builds the popup and stays disabled until msg_KLSetDocument brings
 * a document. Slider moves and popup choices update mColour, the panes and the popup, and
 * ChangeDocumentColor then hands the colour to CBckgndAction with a run number and sends
 * mUpdateCommand to the document. Saving or removing a colour rebuilds the popup and writes the
 * whole list back to the preferences.
 */
#include "application/windows/CBackgndWindow.h"

#include <cstring>

#include "application/actions/CBckgndAction.h"
#include "application/app/CKinoloopApp.h"
#include "application/app/KLMessages.h"
#include "application/controls/CColorSlider.h"
#include "application/controls/CStdPopupMenu.h"
#include "application/dialogs/QvAlertString.h"
#include "application/document/CGIFDoc.h"
#include "application/windows/CFramesWindow.h"
#include "platform/framework/LEditField.h"
#include "platform/framework/StDialogHandler.h"
#include "platform/toolbox/MacMenus.h"
#include "platform/toolbox/MacSound.h"
#include "platform/toolbox/MacWindows.h"
#include "qvcode2/base/QvErrorCode.h"

namespace {

constexpr QvRGBColor kWhite{255, 255, 255};
constexpr QvRGBColor kBlack{0, 0, 0};
constexpr SInt16 kFixedItems = 6;
// What the popup shows for a colour that is neither white, black nor saved.
constexpr const char kUnnamedColour[] = "Custom";

// Compares only the three channels.
bool Same(const QvRGBColor& a, const QvRGBColor& b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

void PascalFrom(const std::string& text, Str255 out) {
  // A Pascal string holds at most 255 bytes, so 300 characters of text are cut to 255.
  const size_t length = std::min<size_t>(text.size(), 255);
  out[0] = u8(length);
  std::memcpy(out + 1, text.data(), length);
}

// The item's text is set apart from the append, so a name is never read as menu syntax.
void AppendLiteralItem(MenuHandle menu, const std::string& text) {
  static const unsigned char kPlaceholder[] = {1, ' '};
  AppendMenu(menu, kPlaceholder);
  Str255 item;
  PascalFrom(text, item);
  // The item just appended is the last one, so its number is the item count.
  SetMenuItemText(menu, SInt16(CountMenuItems(menu)), item);
}

// Runs the dialog until OK or Cancel.
MessageT NextAnswer(StDialogHandler& handler) {
  // Other messages, such as typing in the field, keep the dialog running.
  for (;;) {
    const MessageT message = handler.DoDialog();
    if (message == msg_OK || message == msg_Cancel) return message;
  }
}

}  // namespace

CBackgndWindow::CBackgndWindow(LStream* stream) : KLFloatingWindow(stream) {}

CBackgndWindow::~CBackgndWindow() = default;

void CBackgndWindow::FinishCreateSelf() {
  LWindow::FinishCreateSelf();
  mPanes.Find(*this);
  mPanes.Listen(this);
  // The buffer is zeroed before GetPref fills what it can.
  u8 image[KLSavedColors::kStoreSize] = {};
  CKinoloopApp::GetPref(KLSavedColors::kPrefKey, image, sizeof image);
  mSaved.Read(image, sizeof image);
  BuildPopupMenu();
  // Until a document is shown: black in every pane and on the popup, and nothing to edit.
  mColour = kBlack;
  ShowColor(mColour);
  Enable(false);
  Popup().AddListener(this);
}

CStdPopupMenu& CBackgndWindow::Popup() {
  auto* popup = dynamic_cast<CStdPopupMenu*>(FindPaneByID(pane_Popup));
  if (popup == nullptr) throw err_NilPointer;
  return *popup;
}

// ---- the popup

void CBackgndWindow::BuildPopupMenu() {
  CStdPopupMenu& popup = Popup();
  MenuHandle menu = popup.GetMacMenuH();
  if (menu == nullptr) throw err_NilPointer;
  while (CountMenuItems(menu) > kFixedItems) DeleteMenuItem(menu, SInt16(CountMenuItems(menu)));
  u32 appended = 0;
  // Used slots are listed in slot order; NthUsed maps an item back to its slot.
  for (u32 slot = 0; slot < KLSavedColors::kSlotCount; ++slot) {
    if (!mSaved.GetSlot(slot).used) continue;
    AppendLiteralItem(menu, mSaved.GetSlot(slot).name);
    ++appended;
  }
  if (appended == 0) {
    // The leading "(" shows the item disabled.
    static const unsigned char kNoColours[] = "\x10(No colors saved";
    AppendMenu(menu, kNoColours);
    // The placeholder counts as an item, so the maximum value includes it.
    appended = 1;
  }
  // Two saved colours give a maximum of 6 + 2 = 8.
  popup.SetMaxValue(SInt32(kFixedItems + appended));
}

void CBackgndWindow::ResolveToColorList(const QvRGBColor& colour) {
  CStdPopupMenu& popup = Popup();
  MenuHandle menu = popup.GetMacMenuH();
  if (menu == nullptr) throw err_NilPointer;
  bool canSave = false;
  bool canRemove = false;
  // An unsaved colour that is neither white nor black stands on the Save item.
  SInt32 value = item_Save;
  if (Same(colour, kWhite)) {
    value = item_White;
  } else if (Same(colour, kBlack)) {
    value = item_Black;
  } else if (const i32 position = mSaved.FindColor(colour); position >= 0) {
    canRemove = true;
    value = item_FirstSaved + position;
  } else {
    canSave = true;
  }
  // Save is offered only for an unsaved custom colour, and Remove only for a saved one.
  canSave ? EnableMenuItem(menu, item_Save) : DisableMenuItem(menu, item_Save);
  canRemove ? EnableMenuItem(menu, item_Remove) : DisableMenuItem(menu, item_Remove);
  // A colour with no name stands on the save item, whose text would read as the colour's name.
  popup.SetShownText(value == item_Save ? kUnnamedColour : "");
  popup.SetValue(value);
}

// ---- showing and changing the colour

void CBackgndWindow::ShowColor(const QvRGBColor& colour) {
  mPanes.SetColor(colour);
  mPanes.ShowComponents(colour);
  ResolveToColorList(colour);
}

void CBackgndWindow::Enable(bool enable) {
  mPanes.Enable(enable, false);
  if (enable) {
    Popup().Enable();
  } else {
    Popup().Disable();
  }
}

void CBackgndWindow::ListenToMessage(MessageT message, void* ioParam) {
  switch (message) {
    case msg_KLSetDocument: {
      // Another document's change is a step of its own.
      NewColourRun();
      auto* doc = static_cast<CGIFDoc*>(ioParam);
      // With no document, the window keeps its last colour and is disabled.
      if (doc == nullptr) {
        Enable(false);
        break;
      }
      mColour = *doc->GetBackgroundColor();
      ShowColor(mColour);
      Enable(true);
      break;
    }
    case msg_KLBackgroundColor: {
      const auto* colour = static_cast<const QvRGBColor*>(ioParam);
      if (colour == nullptr) break;
      mColour = *colour;
      ShowColor(mColour);
      // Re-enables only the panes; the popup keeps its state.
      mPanes.Enable(true, false);
      break;
    }
    case msg_RedChanged:
    case msg_GreenChanged:
    // ChannelOf maps the message to a channel; SliderMoved ignores a negative one.
    case msg_BlueChanged: SliderMoved(KLColorPanes::ChannelOf(message), static_cast<const QvRGBColor*>(ioParam)); break;
    case msg_PopupChoice:
      // ioParam points to the chosen item number.
      if (ioParam != nullptr) PopupChosen(*static_cast<const SInt32*>(ioParam));
      break;
    default: break;
  }
}

u32 CBackgndWindow::ColourRun(const CGIFDoc& doc) {
  // Another document's serial starts a new run, so its changes never share a run number with the
  // previous document's.
  if (doc.GetSerial() != mRunDocument) {
    NewColourRun();
    mRunDocument = doc.GetSerial();
  }
  return mColourRun;
}

void CBackgndWindow::NewColourRun() {
  // 0 stands for no run.
  if (++mColourRun == 0) mColourRun = 1;
  // The next ColourRun ties a fresh run to whichever document asks first.
  mRunDocument = 0;
}

void CBackgndWindow::BackgroundChanged(CGIFDoc& doc) {
  if (CKinoloopApp::GetCurrentDocPtr() != &doc) return;
  ListenToMessage(msg_KLBackgroundColor, doc.GetBackgroundColor());
}

void CBackgndWindow::SliderMoved(int channel, const QvRGBColor* colour) {
  // Ignored without a colour, without a channel or without a current document.
  if (colour == nullptr || channel < 0) return;
  if (CKinoloopApp::GetCurrentDocPtr() == nullptr) return;
  mColour = *colour;
  // Only the moved channel's pane is updated; the others already show their values.
  mPanes.SetColor(mColour, channel);
  mPanes.ShowComponent(mColour, channel);
  ResolveToColorList(mColour);
  ChangeDocumentColor();
}

void CBackgndWindow::ChangeDocumentColor() {
  CGIFDoc* doc = CKinoloopApp::GetCurrentDocPtr();
  if (doc == nullptr) return;
  // The action gets the run number; the document's command gets a copy, not mColour itself.
  CBckgndAction::ColorChanged(doc, mColour, ColourRun(*doc));
  QvRGBColor colour = mColour;
  doc->ProcessCommand(mUpdateCommand, &colour);
}

void CBackgndWindow::PopupChosen(SInt32 item) {
  const SInt32 last = Popup().GetMaxValue();
  // Item numbers outside 1 to the maximum value are ignored.
  if (item < 1 || item > last) return;
  switch (item) {
    case item_Save: SaveColor(); return;
    case item_Remove: RemoveColor(); return;
    case item_White:
    case item_Black: {
      if (CKinoloopApp::GetCurrentDocPtr() == nullptr) return;
      QvRGBColor colour = item == item_White ? kWhite : kBlack;
      // Shows the colour through the same path as a document change, then applies it.
      ListenToMessage(msg_KLBackgroundColor, &colour);
      ChangeDocumentColor();
      return;
    }
    default: break;
  }
  // Fixed items not handled above fall through and are ignored.
  if (item < item_FirstSaved) return;
  const u32 slot = mSaved.NthUsed(u32(item - item_FirstSaved));
  // A slot number at or past kSlotCount is ignored, as are choices made with no current document.
  if (slot >= KLSavedColors::kSlotCount || CKinoloopApp::GetCurrentDocPtr() == nullptr) return;
  QvRGBColor colour = mSaved.GetSlot(slot).colour;
  ListenToMessage(msg_KLBackgroundColor, &colour);
  ChangeDocumentColor();
}

// ---- saved colours

void CBackgndWindow::SaveColor() {
  // A full list beeps and explains instead of opening the name dialog.
  if (mSaved.UsedCount() >= KLSavedColors::kSlotCount) {
    SysBeep(1);
    QvAlertString("The list of saved colours is full. Remove a colour before saving another.");
    return;
  }
  StDialogHandler handler(kNameDialogID, LCommander::GetTopCommander());
  LWindow* dialog = handler.GetDialog();
  auto* field = dialog != nullptr ? dynamic_cast<LEditField*>(dialog->FindPaneByID(kDialogTextID)) : nullptr;
  if (field == nullptr) throw err_NilPointer;
  dialog->Show();
  LCommander::SwitchTarget(field);
  field->SelectAll();
  Str255 name{0};
  for (;;) {
    if (NextAnswer(handler) == msg_Cancel) return;
    field->GetDescriptor(name);
    // An empty name beeps and keeps the dialog open; Cancel leaves without saving.
    if (name[0] != 0) break;
    SysBeep(1);
  }
  // When Add fails, the popup and the preferences stay unchanged.
  if (!mSaved.Add(std::string(reinterpret_cast<const char*>(name + 1), name[0]), mColour)) return;
  BuildPopupMenu();
  ResolveToColorList(mColour);
  StoreSavedColors();
}

void CBackgndWindow::RemoveColor() {
  // Resolving first sets the popup value to the current colour's item; an unsaved colour gives a
  // value below item_FirstSaved and returns.
  ResolveToColorList(mColour);
  const SInt32 item = Popup().GetValue();
  if (item < item_FirstSaved) return;
  const u32 slot = mSaved.NthUsed(u32(item - item_FirstSaved));
  if (slot >= KLSavedColors::kSlotCount) return;
  StDialogHandler handler(kRemoveDialogID, LCommander::GetTopCommander());
  LWindow* dialog = handler.GetDialog();
  LPane* question = dialog != nullptr ? dialog->FindPaneByID(kDialogTextID) : nullptr;
  if (question == nullptr) throw err_NilPointer;
  // The quotes are the typographic single quotes of the Mac Roman set.
  Str255 text;
  PascalFrom("Do you really want to remove \xD4" + mSaved.GetSlot(slot).name + "\xD5?", text);
  question->SetDescriptor(text);
  dialog->Show();
  // Anything but OK keeps the colour.
  if (NextAnswer(handler) != msg_OK) return;
  mSaved.Remove(slot);
  BuildPopupMenu();
  ResolveToColorList(mColour);
  StoreSavedColors();
}

void CBackgndWindow::StoreSavedColors() {
  // The whole list is stored again, not just the changed slot.
  const auto image = mSaved.Image();
  CKinoloopApp::SetPref(KLSavedColors::kPrefKey, image.data(), u32(image.size()));
}

// ---- window behaviour

Boolean CBackgndWindow::ObeyCommand(CommandT command, void* ioParam) {
  // Close goes up to the application, which hides the floating windows.
  if (command == cmd_Close) return LCommander::ObeyCommand(command, ioParam);
  // Other commands go to the window's usual handling.
  return LWindow::ObeyCommand(command, ioParam);
}

void CBackgndWindow::FindCommandStatus(CommandT command, Boolean& outEnabled, Boolean& outUsesMark, UInt16& outMark,
                                       Str255 outName) {
  if (command == cmd_Close) {
    // The status of Close is taken from the same level that carries it out in ObeyCommand.
    LCommander::FindCommandStatus(command, outEnabled, outUsesMark, outMark, outName);
    return;
  }
  LWindow::FindCommandStatus(command, outEnabled, outUsesMark, outMark, outName);
}
