#include "qvcode2/text/QvPStringUtils.h"

#include <cstring>

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

}  // namespace

void QvDeleteRangePStr(unsigned char* s, u32 from, u32 to) {
  const u32 length = s[0];
  if (to > length) to = length;
  if (from >= to) return;
  std::memmove(s + 1 + from, s + 1 + to, length - to);
  s[0] = u8(length - (to - from));
}

void QvInsertCharPString(u8 c, unsigned char* s, u32 offset) {
  const u32 length = s[0];
  if (length == 255) return;
  if (offset > length) offset = length;
  std::memmove(s + 2 + offset, s + 1 + offset, length - offset);
  s[1 + offset] = c;
  s[0] = u8(length + 1);
}

void QvIntToHex(u8 value, unsigned char* s) {
  s[0] = 2;
  s[1] = u8(kHexDigits[value >> 4]);
  s[2] = u8(kHexDigits[value & 0x0F]);
}

u8 QvStrToInt(const unsigned char* s, u8* out) {
  i64 value = 0;
  for (u32 i = 1; i <= s[0]; ++i) {
    value = value * 10 + s[i] - 48;
    // Past either bound the value can never come back into 0..255: a character adds at most 207,
    // so from -23 the next value is at most -23 again. Stopping here also keeps 255 characters
    // from overflowing the arithmetic.
    if (value > 255 || value < -22) return 1;
  }
  if (value < 0) return 1;
  *out = u8(value);
  return 0;
}

void QvHexToInt(const unsigned char* s, u8* out) {
  u8 value = 0;
  for (u32 i = 1; i <= s[0]; ++i) {
    const void* found = s[i] ? std::memchr(kHexDigits, s[i], 16) : nullptr;
    const u8 digit = found ? u8(static_cast<const char*>(found) - kHexDigits) : 16;
    value = u8(value * 16 + digit);
  }
  *out = value;
}
