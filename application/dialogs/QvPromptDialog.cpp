/*
 * Builds the prompt dialog below the top commander and fills in the title and prompt. It keeps the
 * edit field for Show and for callers that read the text after NextAnswer.
 */
#include "application/dialogs/QvPromptDialog.h"

#include "platform/framework/LEditField.h"
#include "platform/framework/LWindow.h"
#include "platform/framework/StDialogHandler.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/text/QvString.h"

QvPromptDialog::QvPromptDialog(ResIDT dialogID, const char* title, const char* prompt)
    : mHandler(std::make_unique<StDialogHandler>(dialogID, LCommander::GetTopCommander())) {
  LWindow* dialog = mHandler->GetDialog();
  if (!dialog) QV_THROW(kQvErrInternal);
  LPane* promptPane = dialog->FindPaneByID(kPromptPaneID);
  mField = dynamic_cast<LEditField*>(dialog->FindPaneByID(kFieldPaneID));
  if (!promptPane || !mField) QV_THROW(kQvErrInternal);
  dialog->SetDescriptor(QvString(title));
  promptPane->SetDescriptor(QvString(prompt));
}

QvPromptDialog::~QvPromptDialog() = default;

void QvPromptDialog::Show(const unsigned char* fieldText) {
  mField->SetDescriptor(fieldText);
  mHandler->GetDialog()->Show();
  // The field becomes the key target before SelectAll, so that typing replaces the text shown.
  LCommander::SwitchTarget(mField);
  mField->SelectAll();
}

MessageT QvPromptDialog::NextAnswer() {
  for (;;) {
    const MessageT message = mHandler->DoDialog();
    // Any other message has already been handled by the dialog handler and is ignored here.
    if (message == msg_OK || message == msg_Cancel) return message;
  }
}
