/*
 * Plain-string helpers that allocate nothing: copies and appends write into the caller's buffers.
 * All three comparisons follow one rule, the first differing character and then the length.
 * CompareC serves both C-string comparisons through a per-character transform, identity or
 * ToUpperChar, so the case-insensitive one differs only in mapping a-z before comparing.
 */
#include "qvcode2/text/QvStringUtil.h"

#include <cstring>

namespace {

// A difference of two u32 lengths can exceed 16 bits, so it is clamped with its sign kept: lengths
// 40000 and 0 answer 32767.
i16 Clamp16(i64 v) { return i16(v > 32767 ? 32767 : v < -32768 ? -32768 : v); }

template <typename Transform>
i16 CompareC(const char* a, const char* b, Transform transform) {
  const u32 lengthA = QvStringUtil::CStringLength(a);
  const u32 lengthB = QvStringUtil::CStringLength(b);
  const u32 common = lengthA < lengthB ? lengthA : lengthB;
  for (u32 i = 0; i < common; ++i) {
    // Taken as signed bytes after the transform, so a byte of 0x80 or above counts as less than
    // 'A'.
    const i8 ca = i8(transform(u8(a[i])));
    const i8 cb = i8(transform(u8(b[i])));
    if (ca != cb) return i16(ca - cb);
  }
  return Clamp16(i64(lengthA) - i64(lengthB));
}

}  // namespace

u32 QvStringUtil::CStringLength(const char* s) { return s ? u32(std::strlen(s)) : 0; }

void QvStringUtil::CopyCString(const char* source, char* destination) {
  const u32 length = CStringLength(source);
  if (length) std::memcpy(destination, source, length);
  destination[length] = '\0';
}

void QvStringUtil::CopyCStringN(const char* source, char* destination, u32 n) {
  // strnlen reads at most n bytes, so the source needs no NUL within them.
  const u32 length = source ? u32(strnlen(source, n)) : 0;
  if (length) std::memcpy(destination, source, length);
  destination[length] = '\0';
}

// memmove, so the source and destination may overlap.
void QvStringUtil::CopyPString(const u8* source, u8* destination) { std::memmove(destination, source, source[0] + 1u); }

void QvStringUtil::CatPString(const u8* source, u8* destination) {
  // room is how many more characters fit: a destination of 250 with a source of 10 gets 5 and
  // reaches 255.
  const u32 room = 255u - destination[0];
  const u32 count = source[0] < room ? source[0] : room;
  std::memmove(destination + 1 + destination[0], source + 1, count);
  destination[0] = u8(destination[0] + count);
}

void QvStringUtil::CatCharOntoPString(u8 c, u8* destination) {
  if (destination[0] == 255) return;
  destination[0] = u8(destination[0] + 1);
  destination[destination[0]] = c;
}

i16 QvStringUtil::CompareCString(const char* a, const char* b) {
  return CompareC(a, b, [](u8 c) { return c; });
}

i16 QvStringUtil::CompareCStringCaseInsensitive(const char* a, const char* b) { return CompareC(a, b, ToUpperChar); }

i16 QvStringUtil::ComparePString(const u8* a, const u8* b) {
  const u32 common = a[0] < b[0] ? a[0] : b[0];
  for (u32 i = 1; i <= common; ++i) {
    if (a[i] != b[i]) return i16(a[i] - b[i]);
  }
  // Both lengths are bytes, so the difference lies in -255..255 and needs no clamp.
  return i16(a[0] - b[0]);
}

u8 QvStringUtil::ToUpperChar(u8 c) { return (c >= 'a' && c <= 'z') ? u8(c - 'a' + 'A') : c; }

void QvStringUtil::ToUpperCString(char* s) {
  for (; *s; ++s) *s = char(ToUpperChar(u8(*s)));
}

void QvStringUtil::ToUpperPString(u8* s) {
  for (u32 i = 1; i <= s[0]; ++i) s[i] = ToUpperChar(s[i]);
}
