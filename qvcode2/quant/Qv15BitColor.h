#pragma once
// The 15-bit colour code (5 bits per channel, red highest), the inverse colour maps indexed by it,
// and histograms of RGB buffers in that code.

#include "qvcode2/base/QvGeometry.h"
#include "qvcode2/base/QvTypes.h"

class QvColorTable;
class QvProgressIndicator;

// Entries of an inverse colour map and of a 15-bit histogram.
inline constexpr u32 kQv15BitColors = 32768;

// Each channel is taken to the nearest multiple of 8 (at most 255) before its top 5 bits are kept.
constexpr u16 Qv15BitColor(u8 r, u8 g, u8 b) {
  auto five = [](u8 c) { return u16((c > 251 ? 255 : c + 4) >> 3); };
  return u16(five(r) << 10 | five(g) << 5 | five(b));
}
constexpr u16 Qv15BitColor(QvRGBColor c) { return Qv15BitColor(c.red, c.green, c.blue); }

// Back to 8 bits per channel: each 5-bit value's top three bits repeat below it (0 -> 0, 31 -> 255).
constexpr QvRGBColor Qv15BitToRGB(u16 code) {
  auto eight = [](u32 v) { return u8(v << 3 | v >> 2); };
  return QvRGBColor{eight((code >> 10) & 31), eight((code >> 5) & 31), eight(code & 31)};
}

constexpr i32 QvLeastSqColorDist(i32 r1, i32 g1, i32 b1, i32 r2, i32 g2, i32 b2) {
  return (r2 - r1) * (r2 - r1) + (g2 - g1) * (g2 - g1) + (b2 - b1) * (b2 - b1);
}

// map (kQv15BitColors bytes) receives for every code the index of the nearest entry, the lowest
// index on ties. An empty table gives a map of zeros.
void QvMakeInvColorMap(const QvColorTable* table, u8* map);

// destination[destinationOffset] of every pixel := map[code of the source pixel's R, G, B]. Reports
// "Remapping" through a task of its own bound to the indicator (which may be null), row by row; a
// cancel aborts the run and raises code 3.
void QvInvMapImage(const u8* map, const u8* source, u8* destination, i32 sourceRowBytes, i32 destinationRowBytes,
                   u32 width, u32 height, u16 redOffset, u16 greenOffset, u16 blueOffset, u16 destinationOffset,
                   u16 sourcePixelBytes, u16 destinationPixelBytes, QvProgressIndicator* indicator);

// histogram (kQv15BitColors counts) is cleared, then counts the code of every pixel.
void QvMake15BitHist(const u8* pixels, i32 rowBytes, u32 width, u32 height, u16 redOffset, u16 greenOffset,
                     u16 blueOffset, u16 pixelBytes, u32* histogram);
// Number of codes with a non-zero count.
u32 QvCount15BitUsed(const u32* histogram);
// The table becomes the widened colours of the used codes, in increasing code order.
void QvMake15BitUsedTable(QvColorTable* table, const u32* histogram);
