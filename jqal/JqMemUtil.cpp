/*
 * Implements byte and C-string loops: copies and fills do nothing for non-positive counts, and the
 * comparisons walk both inputs to the first difference, with the case-blind forms folding a-z
 * through Upper.
 */
#include "jqal/JqMemUtil.h"

#include <cstring>

namespace {

int Upper(char c) {
  // Read as a signed byte on every platform, so bytes 0x80 and up are negative and never folded.
  const int value = static_cast<signed char>(c);
  return (value >= 'a' && value <= 'z') ? value - ('a' - 'A') : value;
}

}  // namespace

void _JqMemCopy(void* destination, const void* source, long count) {
  if (count > 0) std::memmove(destination, source, std::size_t(count));
}

void _JqMemSet8(void* destination, std::uint8_t value, long count) {
  if (count > 0) std::memset(destination, value, std::size_t(count));
}

// Byte copies, so a destination need not be aligned for the element size.
void _JqMemSet16(void* destination, std::uint16_t value, long count) {
  auto* out = static_cast<unsigned char*>(destination);
  // memcpy writes the value's bytes in the machine's own order, two bytes per element; e.g. count
  // 3 fills 6 bytes.
  for (long i = 0; i < count; ++i) std::memcpy(out + i * 2, &value, 2);
}

void _JqMemSet32(void* destination, std::uint32_t value, long count) {
  auto* out = static_cast<unsigned char*>(destination);
  for (long i = 0; i < count; ++i) std::memcpy(out + i * 4, &value, 4);
}

int _JqMemCompare(const void* a, const void* b, long count) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  for (long i = 0; i < count; ++i)
    if (x[i] != y[i]) return int(x[i]) - int(y[i]);
  return 0;
}

long _JqStrLen(const char* text) {
  long length = 0;
  while (text[length] != '\0') ++length;
  return length;
}

char* _JqStrCopy(char* destination, const char* source) {
  while ((*destination = *source++) != '\0') ++destination;
  return destination;
}

char* _JqStrCat(char* destination, const char* source) {
  return _JqStrCopy(destination + _JqStrLen(destination), source);
}

int _JqStrCmp(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const int x = static_cast<signed char>(*a), y = static_cast<signed char>(*b);
    // Stops at the first difference or at a shared NUL; e.g. "ab" against "abc" gives 0 - 'c'.
    if (x != y || x == 0) return x - y;
  }
}

int _JqStrCaseNCmp(const char* a, const char* b, long count) {
  for (long i = 0; i < count; ++i) {
    const int x = Upper(a[i]), y = Upper(b[i]);
    if (x != y || x == 0) return x - y;
  }
  return 0;
}

int _JqStrCaseCmp(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const int x = Upper(*a), y = Upper(*b);
    if (x != y || x == 0) return x - y;
  }
}
