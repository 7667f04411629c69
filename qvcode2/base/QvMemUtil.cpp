/*
 * Byte-level loops for copying, filling, comparing and swapping memory in 1-, 2- and 4-byte
 * elements. Every element is handled through byte pointers, so no alignment is needed.
 */
#include "qvcode2/base/QvMemUtil.h"

#include <cstring>
#include <utility>

// Forward copies element by element: an overlapping copy to a higher address repeats the leading
// elements, which callers filling a pattern rely on.
void QvMemUtil::Copy(const void* source, void* destination, u32 count) {
  auto* s = static_cast<const u8*>(source);
  auto* d = static_cast<u8*>(destination);
  for (u32 i = 0; i < count; ++i) d[i] = s[i];
}

void QvMemUtil::Copy32Bit(const void* source, void* destination, u32 count) {
  auto* s = static_cast<const u8*>(source);
  auto* d = static_cast<u8*>(destination);
  // Each 4-byte element is moved whole, in rising order, so an overlapping copy to a higher
  // address repeats leading data as Copy does, four bytes at a time.
  for (u32 i = 0; i < count; ++i) std::memmove(d + 4 * u64(i), s + 4 * u64(i), 4);
}

void QvMemUtil::Set(void* destination, u8 value, u32 count) { std::memset(destination, value, count); }

void QvMemUtil::Set16Bit(void* destination, u16 value, u32 count) {
  auto* d = static_cast<u8*>(destination);
  // The value's bytes are written in host order. Offsets are computed in 64 bits, so 2 * i cannot
  // wrap for large counts.
  for (u32 i = 0; i < count; ++i) std::memcpy(d + 2 * u64(i), &value, 2);
}

void QvMemUtil::Set32Bit(void* destination, u32 value, u32 count) {
  auto* d = static_cast<u8*>(destination);
  for (u32 i = 0; i < count; ++i) std::memcpy(d + 4 * u64(i), &value, 4);
}

i16 QvMemUtil::Compare(const void* a, const void* b, u32 count) {
  auto* x = static_cast<const u8*>(a);
  auto* y = static_cast<const u8*>(b);
  for (u32 i = 0; i < count; ++i) {
    // Example: 0x01 against 0xFF answers -254.
    if (x[i] != y[i]) return i16(int(x[i]) - int(y[i]));
  }
  return 0;
}

void QvMemUtil::Swap32Bit(void* a, void* b, u32 count) {
  auto* x = static_cast<u8*>(a);
  auto* y = static_cast<u8*>(b);
  for (u32 i = 0; i < count; ++i) {
    u8 t[4];
    std::memcpy(t, x + 4 * u64(i), 4);
    std::memcpy(x + 4 * u64(i), y + 4 * u64(i), 4);
    std::memcpy(y + 4 * u64(i), t, 4);
  }
}
