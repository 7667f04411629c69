#include "qvcode2/image/QvMaskRow.h"

namespace {

// The row's byte k with its shown pixels as 1 bits; padding past the width reads as hidden.
u8 ShownBits(const u8* row, u32 k, u32 width, u8 black) {
  u8 bits = u8(black ? ~row[k] : row[k]);
  if (k == width / 8) bits &= u8(0xFF << (8 - width % 8));
  return bits;
}

u64 Word(const u8* at) {
  u64 value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

}  // namespace

bool QvMaskRow::ShownSpan(const u8* row, u32 width, u8 black, u32& first, u32& last) {
  const u32 whole = width / 8;
  const u32 bytes = (width + 7) / 8;
  const u8 hidden = black ? 0xFF : 0x00;
  const u64 hiddenWord = black ? ~u64(0) : 0;
  u32 k = 0;
  while (whole - k >= 8 && Word(row + k) == hiddenWord) k += 8;
  while (k < whole && row[k] == hidden) ++k;
  if (k == bytes) return false;
  u8 bits = ShownBits(row, k, width, black);
  if (!bits) return false;  // only the partial last byte was left, and it shows nothing
  first = k * 8 + u32(std::countl_zero(bits));
  // From the end back to the first shown byte, which ends the search.
  u32 e = bytes;
  if (e > whole && !ShownBits(row, whole, width, black)) e = whole;
  while (e - k > 8 && Word(row + e - 8) == hiddenWord) e -= 8;
  while (e - k > 1 && row[e - 1] == hidden) --e;
  bits = ShownBits(row, e - 1, width, black);
  last = (e - 1) * 8 + 7 - u32(std::countr_zero(bits));
  return true;
}

bool QvMaskRow::AnyHidden(const u8* row, u32 width, u8 black) {
  const u32 whole = width / 8;
  const u8 shown = black ? 0x00 : 0xFF;
  const u64 shownWord = black ? 0 : ~u64(0);
  u32 k = 0;
  while (whole - k >= 8 && Word(row + k) == shownWord) k += 8;
  while (k < whole && row[k] == shown) ++k;
  if (k < whole) return true;
  if (width % 8 == 0) return false;
  const u8 inside = u8(0xFF << (8 - width % 8));
  return ShownBits(row, whole, width, black) != inside;
}

void QvMaskRow::Set(u8* row, u32 from, u32 to, u8 value) {
  if (from >= to) return;
  auto setBits = [&](u32 k, u8 bits) { row[k] = u8(value ? row[k] | bits : row[k] & ~bits); };
  const u32 firstByte = from / 8, lastByte = (to - 1) / 8;
  const u8 head = u8(0xFF >> (from % 8));
  const u8 tail = u8(0xFF << (7 - (to - 1) % 8));
  if (firstByte == lastByte) {
    setBits(firstByte, u8(head & tail));
    return;
  }
  setBits(firstByte, head);
  if (lastByte > firstByte + 1) std::memset(row + firstByte + 1, value ? 0xFF : 0x00, lastByte - firstByte - 1);
  setBits(lastByte, tail);
}

bool QvMaskRow::FromIndex(u8* row, const u8* pixels, u32 width, u8 index, u8 black) {
  constexpr u64 kLow7 = 0x7F7F7F7F7F7F7F7Full;
  const u32 whole = width / 8;
  u64 ones;
  std::memset(&ones, index, sizeof ones);
  u8 any = 0;
  for (u32 k = 0; k < whole; ++k) {
    // Eight pixels at a time: 0x80 in each byte of the word that holds the index (exactly, with no
    // carry between bytes), then those high bits gathered into one byte, the first pixel's highest.
    const u64 x = Word(pixels + u64(k) * 8) ^ ones;
    const u64 zero = ~(((x & kLow7) + kLow7) | x | kLow7);
    const u8 bits = u8(((zero >> 7) * 0x8040201008040201ull) >> 56);
    any |= bits;
    row[k] = u8(black ? bits : ~bits);
  }
  if (width % 8 != 0) {
    u8 bits = 0;
    for (u32 i = 0; i < width % 8; ++i) bits = u8(bits | (pixels[u64(whole) * 8 + i] == index ? 0x80 >> i : 0));
    any |= bits;
    row[whole] = u8(black ? bits : ~bits);
  }
  return any != 0;
}
