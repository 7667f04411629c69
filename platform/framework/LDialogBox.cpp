/*
 * Maps keys to buttons and fields: Return and Enter press the default button, Escape and
 * Command-period the cancel button, Tab moves through the edit fields, all other keys go to
 * LWindow. Buttons are looked up by pane ID each time, so a missing or non-control pane is simply
 * skipped. Deactivate remembers which field inside the dialog had the keys, and Activate gives
 * them back to it.
 */
#include "platform/framework/LDialogBox.h"

#include <vector>

#include "platform/framework/LControl.h"
#include "platform/framework/LEditField.h"
#include "platform/framework/LStdControl.h"
#include "platform/framework/LTabGroup.h"
#include "platform/framework/SViewFields.h"

namespace {

// ASCII character codes of the handled keys.
enum : UInt16 { kEnterKey = 3, kTabKey = 9, kReturnKey = 13, kEscapeKey = 27 };

}  // namespace

LDialogBox::LDialogBox(LCommander* super, const Rect& globalBounds, ConstStr255Param title, UInt32 attributes)
    : LWindow(super, globalBounds, title, attributes | windAttr_Targetable) {}

LDialogBox::LDialogBox(LStream* stream) : LWindow(stream) {
  const SViewFields f(*stream, class_ID);
  mDefaultButtonID = f.Int("defaultButton");
  mCancelButtonID = f.Int("cancelButton");
  // A dialog takes keys: its buttons answer Return and Escape.
  mAttributes |= windAttr_Targetable;
}

LDialogBox::~LDialogBox() = default;

void LDialogBox::FinishCreate() {
  // Before the panes' own FinishCreateSelf, so a subclass that names other buttons there wins.
  SetDefaultButton(mDefaultButtonID);
  SetCancelButton(mCancelButtonID);
  LWindow::FinishCreate();
}

LControl* LDialogBox::FindButton(PaneIDT buttonID) {
  // ID 0 never searches, and a pane that is not a control yields null.
  return buttonID != 0 ? dynamic_cast<LControl*>(FindPaneByID(buttonID)) : nullptr;
}

void LDialogBox::SetDefaultButton(PaneIDT buttonID) {
  if (buttonID != mDefaultButtonID) {
    // The old button loses the default ring only when the ID changes; setting the same ID again
    // keeps it.
    if (auto* old = dynamic_cast<LStdButton*>(FindButton(mDefaultButtonID))) old->SetDefaultButton(false);
  }
  mDefaultButtonID = buttonID;
  if (LControl* button = FindButton(buttonID)) {
    button->AddListener(this);
    if (auto* standard = dynamic_cast<LStdButton*>(button)) standard->SetDefaultButton(true);
  }
}

void LDialogBox::SetCancelButton(PaneIDT buttonID) {
  mCancelButtonID = buttonID;
  if (LControl* button = FindButton(buttonID)) button->AddListener(this);
}

Boolean LDialogBox::PressButton(PaneIDT buttonID) {
  LControl* button = FindButton(buttonID);
  if (!button || !button->IsVisible() || !button->IsEnabled()) return false;
  // A standard control is pressed through its button part, any other control through spot 1,
  // LControl's single default spot.
  button->SimulateHotSpotClick(dynamic_cast<LStdControl*>(button) ? SInt16(kControlButtonPart) : SInt16(1));
  return true;
}

void LDialogBox::SwitchToField(LEditField* field) {
  // A field that already has the keys keeps its selection.
  if (!field || field->IsTarget()) return;
  // Text is selected only when the old target allowed the switch.
  if (SwitchTarget(field)) field->SelectAll();
}

Boolean LDialogBox::HandleKeyPress(const EventRecord& keyEvent) {
  const UInt16 charCode = UInt16(keyEvent.message & charCodeMask);
  const Boolean command = (keyEvent.modifiers & cmdKey) != 0;
  // Command-Return and Command-Enter are not taken here and go on to LWindow.
  if (!command && (charCode == kReturnKey || charCode == kEnterKey)) {
    PressButton(mDefaultButtonID);
    return true;
  }
  if ((!command && charCode == kEscapeKey) || (command && charCode == '.')) {
    PressButton(mCancelButtonID);
    return true;
  }
  if (!command && charCode == kTabKey) {
    SwitchToField(NextEditField(this, (keyEvent.modifiers & shiftKey) != 0));
    return true;
  }
  return LWindow::HandleKeyPress(keyEvent);
}

void LDialogBox::ListenToMessage(MessageT, void*) {}

void LDialogBox::Activate() {
  LWindow::Activate();
  // Fields get the keys back only when the dialog itself became the target.
  if (!IsTarget()) return;
  // The field that had the keys gets them back, else the first field.
  std::vector<LEditField*> fields;
  CollectEditFields(this, fields);
  for (LEditField* field : fields) {
    if (static_cast<LCommander*>(field) == mLatentTarget) {
      SwitchTarget(field);
      return;
    }
  }
  SwitchToField(NextEditField(this, false));
}

void LDialogBox::Deactivate() {
  mLatentTarget = nullptr;
  // IsOnDuty means the dialog lies on the chain above the target, so only a target inside this
  // dialog, other than the dialog itself, is remembered.
  if (LCommander* target = GetTarget(); target && target != this && IsOnDuty()) mLatentTarget = target;
  LWindow::Deactivate();
}
