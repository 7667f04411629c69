/*
 * Wraps a modal dialog run by a StDialogHandler. The constructor builds it under the top commander
 * and throws kQvErrInternal when there is no window. The accessors look panes up on each call and
 * throw when a pane is missing or of the wrong kind. Next and Run pump the handler until a message
 * arrives.
 */
#include "application/dialogs/KLOptionDialog.h"

#include <string>

#include "application/dialogs/QvWholeNumber.h"
#include "platform/framework/LBroadcaster.h"
#include "platform/framework/LEditField.h"
#include "platform/framework/LWindow.h"
#include "platform/framework/StDialogHandler.h"
#include "platform/toolbox/MacSound.h"
#include "qvcode2/base/QvErrorCode.h"

KLOptionDialog::KLOptionDialog(ResIDT dialogID)
    : mHandler(std::make_unique<StDialogHandler>(dialogID, LCommander::GetTopCommander())) {
  mDialog = mHandler->GetDialog();
  QV_THROW_IF_NULL(mDialog, kQvErrInternal);
}

KLOptionDialog::~KLOptionDialog() = default;

LPane* KLOptionDialog::Pane(PaneIDT id) const {
  LPane* pane = mDialog->FindPaneByID(id);
  QV_THROW_IF_NULL(pane, kQvErrInternal);
  return pane;
}

LEditField* KLOptionDialog::Field(PaneIDT id) const {
  auto* field = dynamic_cast<LEditField*>(Pane(id));
  QV_THROW_IF_NULL(field, kQvErrInternal);
  return field;
}

bool KLOptionDialog::IsOn(PaneIDT id) const { return Pane(id)->GetValue() != 0; }

void KLOptionDialog::SetOn(PaneIDT id, bool on) { Pane(id)->SetValue(on ? 1 : 0); }

std::optional<i64> KLOptionDialog::Number(PaneIDT id) const {
  Str255 text;
  Field(id)->GetDescriptor(text);
  return QvWholeNumber(text);
}

void KLOptionDialog::SetNumber(PaneIDT id, i64 value) {
  // Through the text: SetValue would cut a value past 32 bits.
  const std::string text = std::to_string(value);
  Str255 counted;
  // The first byte holds the length. A 64-bit number has at most 20 characters, well within the
  // 255 a Str255 holds.
  counted[0] = static_cast<unsigned char>(text.size());
  text.copy(reinterpret_cast<char*>(counted + 1), text.size());
  Field(id)->SetDescriptor(counted);
}

void KLOptionDialog::SetEnabled(PaneIDT id, bool enabled) {
  LPane* pane = Pane(id);
  if (enabled) {
    pane->Enable();
  } else {
    pane->Disable();
  }
}

void KLOptionDialog::Listen(PaneIDT id) {
  auto* broadcaster = dynamic_cast<LBroadcaster*>(Pane(id));
  QV_THROW_IF_NULL(broadcaster, kQvErrInternal);
  // The handler is the listener, so the pane's messages come back through DoDialog and Next.
  broadcaster->AddListener(mHandler.get());
}

void KLOptionDialog::Target(PaneIDT id) {
  LEditField* field = Field(id);
  LCommander::SwitchTarget(field);
  field->SelectAll();
}

void KLOptionDialog::Show() { mDialog->Show(); }

MessageT KLOptionDialog::Next() {
  for (;;) {
    // DoDialog returns msg_Nothing on passes that heard nothing. This loop keeps pumping until a
    // message arrives, with no time limit.
    const MessageT message = mHandler->DoDialog();
    if (message != msg_Nothing) return message;
  }
}

bool KLOptionDialog::Run(const std::function<bool()>& accepted, const std::function<void(MessageT)>& other) {
  for (;;) {
    const MessageT message = Next();
    if (message == msg_Cancel) return false;
    // An OK that accepted refuses keeps the loop going so the user can correct the input. Cancel
    // ends the loop at once without calling accepted.
    if (message == msg_OK) {
      if (accepted()) return true;
    } else if (other) {
      other(message);
    }
  }
}

void KLOptionDialog::Beep(SInt16 duration) { SysBeep(duration); }
