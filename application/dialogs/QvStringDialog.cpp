/*
 * Asks for a text through the shared prompt dialog, looping on OK until the validator, if there is
 * one, accepts it. The accepted text is then copied with its NUL into text.
 */
#include "application/dialogs/QvStringDialog.h"

#include <cstring>

#include "application/dialogs/QvAlertString.h"
#include "application/dialogs/QvPromptDialog.h"
#include "platform/framework/LEditField.h"
#include "qvcode2/text/QvString.h"

bool QvStringDialog(const char* title, const char* prompt, char* text, QvStringValidator validator,
                    const char* rejectionMessage) {
  QvPromptDialog dialog(kQvStringDialogID, title, prompt);
  dialog.Show(QvString(text));
  while (dialog.NextAnswer() == msg_OK) {
    Str255 typed;
    dialog.Field().GetDescriptor(typed);
    const QvString entered(typed);
    if (!validator || validator(entered)) {
      // The Str255 source keeps the length within 255, so the copy fits the caller's 256-byte
      // buffer.
      std::memcpy(text, static_cast<const char*>(entered), entered.GetLength() + 1);
      return true;
    }
    QvAlertString(rejectionMessage);
  }
  return false;
}
