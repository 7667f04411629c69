/*
 * Converts between u32 values and length-prefixed hexadecimal text, one digit at a time.
 */
#include "mccode2/McHexUtil.h"

namespace {
constexpr u32 kMaxDigits = 8;
}

char HexChar(u16 value) { return "0123456789ABCDEF"[value & 0xF]; }

i16 HexCharValue(char c) {
  if (c >= '0' && c <= '9') return i16(c - '0');
  if (c >= 'a' && c <= 'f') return i16(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return i16(c - 'A' + 10);
  return -1;
}

void NumToHexStr(u32 value, Str255 out) {
  char digits[kMaxDigits];
  u32 count = 0;
  // A do-while, so 0 still yields one digit. Digits come out lowest first and are reversed when
  // copied: 0x1A3 gives "1A3" with length 3.
  do {
    digits[count++] = HexChar(u16(value & 0xF));
    value >>= 4;
  } while (value != 0);
  out[0] = u8(count);
  for (u32 i = 0; i < count; ++i) out[1 + i] = u8(digits[count - 1 - i]);
}

u32 HexStrToNum(ConstStr255Param text, Boolean* ok) {
  u32 value = 0;
  const u32 length = text ? text[0] : 0;
  u32 read = 0;
  for (; read < length && read < kMaxDigits; ++read) {
    const i16 digit = HexCharValue(char(text[1 + read]));
    if (digit < 0) break;
    value = value * 16 + u32(digit);
  }
  // Nine digits stop reading at eight, so ok is false even though every character was a digit.
  if (ok) *ok = read == length;
  return value;
}
