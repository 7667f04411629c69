/*
 * Reads counted text, whose first byte is its length, as an optional minus sign and decimal
 * digits. A lone sign, empty text or any other character gives no value, and once the magnitude
 * reaches 2^40 further digits stop changing it.
 */
#include "application/dialogs/QvWholeNumber.h"

#include <string>

std::optional<i64> QvWholeNumber(const unsigned char* text) {
  const std::string s(reinterpret_cast<const char*>(text + 1), text[0]);
  std::size_t at = s.size() > 0 && s[0] == '-' ? 1 : 0;
  if (at == s.size()) return std::nullopt;
  i64 magnitude = 0;
  for (; at < s.size(); ++at) {
    if (s[at] < '0' || s[at] > '9') return std::nullopt;
    if (magnitude < (i64(1) << 40)) magnitude = magnitude * 10 + (s[at] - '0');
  }
  return s[0] == '-' ? -magnitude : magnitude;
}
