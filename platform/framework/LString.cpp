/*
 * Keeps bounded Pascal strings in storage the caller provides: the first byte holds the length,
 * which is at most mMaxLength. Assigning and appending cut text that does not fit at a UTF-8
 * character boundary. Comparisons and the number conversion work from the length byte and the text
 * that follows it.
 */
#include "platform/framework/LString.h"

#include <algorithm>
#include <cstring>

#include "platform/toolbox/MacTextUtils.h"

// Parses optional leading spaces, an optional minus sign and decimal digits, stopping at the first
// other byte: "  -12ab" gives -12 and "abc" gives 0.
SInt32 LeadingNumberOf(const unsigned char* text, std::size_t length) {
  std::size_t i = 0;
  while (i < length && text[i] == ' ') ++i;
  const bool negative = i < length && text[i] == '-';
  if (negative) ++i;
  SInt64 value = 0;
  for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Saturates at 2^31 so a long run of digits cannot overflow; that one extra lets "-2147483648"
    // reach INT32_MIN, while positive values clamp to INT32_MAX.
    value = std::min<SInt64>(value * 10 + (text[i] - '0'), SInt64(INT32_MAX) + 1);
  }
  value = negative ? -value : value;
  return SInt32(std::clamp<SInt64>(value, INT32_MIN, INT32_MAX));
}

std::size_t FittingTextLength(const unsigned char* text, std::size_t length, std::size_t limit) {
  if (length <= limit) return length;
  std::size_t n = limit;
  while (n > 0 && (text[n] & 0xC0) == 0x80) --n;
  return n;
}

LString::LString(UInt8 maxLength, StringPtr storage) : mMaxLength(maxLength), mString(storage) {}

LString& LString::Assign(const void* bytes, std::size_t length) {
  const auto* text = static_cast<const unsigned char*>(bytes);
  // A null source is treated as empty.
  if (!text) length = 0;
  const std::size_t n = FittingTextLength(text, length, mMaxLength);
  // The source may lie inside this string's own storage.
  if (n > 0) std::memmove(mString + 1, text, n);
  mString[0] = UInt8(n);
  return *this;
}

LString& LString::Assign(ConstStringPtr text) { return text ? Assign(text + 1, text[0]) : Assign(nullptr, 0); }

LString& LString::Assign(const char* text) { return Assign(text, text ? std::strlen(text) : 0); }

LString& LString::Assign(SInt32 number) {
  Str255 digits;
  NumToString(number, digits);
  return Assign(digits);
}

LString& LString::Append(const void* bytes, std::size_t length) {
  const auto* text = static_cast<const unsigned char*>(bytes);
  if (!text) return *this;
  // Only the space left after the current text is offered, so the total length never exceeds
  // mMaxLength.
  const std::size_t n = FittingTextLength(text, length, std::size_t(mMaxLength - Length()));
  if (n > 0) std::memmove(mString + 1 + Length(), text, n);
  mString[0] = UInt8(Length() + n);
  return *this;
}

LString& LString::operator+=(ConstStringPtr text) { return text ? Append(text + 1, text[0]) : *this; }

LString& LString::operator+=(const char* text) { return Append(text, text ? std::strlen(text) : 0); }

LString::operator SInt32() const { return LeadingNumberOf(mString + 1, Length()); }

bool LString::operator==(const LString& other) const { return *this == other.mString; }

bool LString::operator==(ConstStringPtr other) const {
  // A null string equals only an empty one.
  if (!other) return Length() == 0;
  return other[0] == Length() && std::memcmp(other + 1, mString + 1, Length()) == 0;
}

bool LString::operator==(const char* other) const {
  const std::size_t length = other ? std::strlen(other) : 0;
  return length == Length() && std::memcmp(other ? other : "", mString + 1, length) == 0;
}

LStr255 operator+(const LString& left, const LString& right) {
  // The join is built in a fresh result string, so the append cuts whatever does not fit in that
  // result.
  LStr255 joined(left);
  joined += right;
  return joined;
}

LStr255 operator+(const LString& left, ConstStringPtr right) { return left + LStr255(right); }

LStr255 operator+(const LString& left, const char* right) { return left + LStr255(right); }
