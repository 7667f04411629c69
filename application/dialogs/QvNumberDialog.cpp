#include "application/dialogs/QvNumberDialog.h"

#include <optional>
#include <string>

#include "application/dialogs/QvPromptDialog.h"
#include "platform/framework/LEditField.h"
#include "platform/toolbox/MacSound.h"
#include "qvcode2/text/QvString.h"

namespace {

// The field's text as a whole number: an optional minus sign and digits, nothing else. Empty text
// or text with other characters is no number (reading it as 0 would accept what the user never
// typed).
std::optional<i64> WholeNumber(const unsigned char* text) {
  const std::string s(reinterpret_cast<const char*>(text + 1), text[0]);
  std::size_t at = s.size() > 0 && s[0] == '-' ? 1 : 0;
  if (at == s.size()) return std::nullopt;
  i64 magnitude = 0;
  for (; at < s.size(); ++at) {
    if (s[at] < '0' || s[at] > '9') return std::nullopt;
    // Past every 32-bit bound: stop growing, it is out of range either way.
    if (magnitude < (i64(1) << 40)) magnitude = magnitude * 10 + (s[at] - '0');
  }
  return s[0] == '-' ? -magnitude : magnitude;
}

}  // namespace

bool QvNumberDialog(const char* title, const char* prompt, i32 min, i32 max, i32& value) {
  QvPromptDialog dialog(kQvNumberDialogID, title, prompt);
  dialog.Show(QvString(value));
  while (dialog.NextAnswer() == msg_OK) {
    Str255 text;
    dialog.Field().GetDescriptor(text);
    const std::optional<i64> number = WholeNumber(text);
    if (number && *number >= min && *number <= max) {
      value = i32(*number);
      return true;
    }
    SysBeep(1);
  }
  return false;
}
