/*
 * Asks for a whole number through the shared prompt dialog. Each OK is checked: a text that parses
 * as a number within min..max is stored and the dialog ends, anything else only beeps.
 */
#include "application/dialogs/QvNumberDialog.h"

#include <optional>

#include "application/dialogs/QvPromptDialog.h"
#include "application/dialogs/QvWholeNumber.h"
#include "platform/framework/LEditField.h"
#include "platform/toolbox/MacSound.h"
#include "qvcode2/text/QvString.h"

bool QvNumberDialog(const char* title, const char* prompt, i32 min, i32 max, i32& value) {
  QvPromptDialog dialog(kQvNumberDialogID, title, prompt);
  dialog.Show(QvString(value));
  while (dialog.NextAnswer() == msg_OK) {
    Str255 text;
    dialog.Field().GetDescriptor(text);
    const std::optional<i64> number = QvWholeNumber(text);
    // The bounds are compared in 64 bits, so the narrowing cast to i32 that follows cannot
    // truncate.
    if (number && *number >= min && *number <= max) {
      value = i32(*number);
      return true;
    }
    SysBeep(1);
  }
  return false;
}
