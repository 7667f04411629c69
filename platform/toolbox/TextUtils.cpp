/*
 * Converts between numbers, Pascal strings (a length byte followed by up to 255 bytes) and
 * std::string, saturating or truncating rather than failing.
 */
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/toolbox/MacTextUtils.h"

void NumToString(SInt32 number, Str255 text) {
  if (!text) return;
  // Twelve bytes hold the longest result, "-2147483648", which is 11 characters.
  char digits[12];
  char* end = digits + sizeof digits;
  char* at = end;
  // Work on the magnitude in 64 bits so the most negative number has one too.
  UInt64 magnitude = number < 0 ? UInt64(-SInt64(number)) : UInt64(number);
  do {
    *--at = char('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (number < 0) *--at = '-';
  StringToPString(std::string_view(at, size_t(end - at)), text);
}

void StringToNum(ConstStr255Param text, SInt32* number) {
  if (!number) return;
  // A null string parses as empty and gives 0.
  const std::string_view s = text ? std::string_view(reinterpret_cast<const char*>(text + 1), text[0]) : "";
  size_t at = 0;
  const bool negative = !s.empty() && s[0] == '-';
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) ++at;
  // One past the 32-bit range is enough to know the value saturates.
  constexpr SInt64 kLimit = SInt64(std::numeric_limits<SInt32>::max()) + 1;
  SInt64 value = 0;
  // Parsing stops at the first non-digit, so "12ab" gives 12. The cap keeps the 64-bit value from
  // growing on long digit runs.
  for (; at < s.size() && s[at] >= '0' && s[at] <= '9'; ++at) value = std::min(value * 10 + (s[at] - '0'), kLimit);
  if (negative) value = -value;
  *number = SInt32(std::clamp<SInt64>(value, std::numeric_limits<SInt32>::min(), std::numeric_limits<SInt32>::max()));
}

std::string PStringToString(ConstStr255Param text) {
  return text ? std::string(reinterpret_cast<const char*>(text + 1), text[0]) : std::string();
}

void StringToPString(std::string_view text, StringPtr out) {
  if (!out) return;
  // Text longer than 255 bytes is cut to its first 255 bytes.
  const size_t n = std::min<size_t>(text.size(), 255);
  out[0] = UInt8(n);
  if (n) std::memcpy(out + 1, text.data(), n);
}
