/*
 * Builds and applies tables keyed by the 15-bit colour code. One part is an inverse map from each
 * code to its nearest colour-table entry, which QvInvMapImage uses to remap an RGB buffer with
 * progress. The other is a histogram of codes, with its count of used codes and a table of their
 * colours.
 */
#include "qvcode2/quant/Qv15BitColor.h"

#include <algorithm>
#include <cstring>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/image/QvColorTable.h"
#include "qvcode2/progress/QvProgressTask.h"

void QvMakeInvColorMap(const QvColorTable* table, u8* map) {
  const u32 count = table ? table->GetTableSize() : 0;
  if (count == 0) {
    std::memset(map, 0, kQv15BitColors);
    return;
  }
  const u8* entries = table->GetTablePtr();
  for (u32 code = 0; code < kQv15BitColors; ++code) {
    const QvRGBColor c = Qv15BitToRGB(u16(code));
    u32 best = 0;
    // Entry 0 is the first candidate and only a strictly smaller distance replaces it, which keeps
    // the lowest index on ties; the search stops early once a distance of 0 is found.
    i32 bestDistance = QvLeastSqColorDist(c.red, c.green, c.blue, entries[0], entries[1], entries[2]);
    for (u32 i = 1; i < count && bestDistance != 0; ++i) {
      // Entries are packed 3 bytes each, R then G then B.
      const u8* e = entries + u64(i) * 3;
      const i32 d = QvLeastSqColorDist(c.red, c.green, c.blue, e[0], e[1], e[2]);
      if (d < bestDistance) {
        best = i;
        bestDistance = d;
      }
    }
    map[code] = u8(best);
  }
}

void QvInvMapImage(const u8* map, const u8* source, u8* destination, i32 sourceRowBytes, i32 destinationRowBytes,
                   u32 width, u32 height, u16 redOffset, u16 greenOffset, u16 blueOffset, u16 destinationOffset,
                   u16 sourcePixelBytes, u16 destinationPixelBytes, QvProgressIndicator* indicator) {
  // Progress counts are 32-bit; an image of more pixels than that reports a saturated count.
  auto amount = [](u64 pixels) { return u32(std::min<u64>(pixels, 0xFFFFFFFFu)); };
  QvProgressTask task(indicator);
  task.StartProgress(kQvProgressDeterminate, amount(u64(width) * height), "Remapping");
  for (u32 y = 0; y < height; ++y) {
    // The row start is computed in 64 bits, so a negative row byte count steps upward through
    // memory.
    const u8* s = source + i64(y) * sourceRowBytes;
    u8* d = destination + i64(y) * destinationRowBytes + destinationOffset;
    for (u32 x = 0; x < width; ++x, s += sourcePixelBytes, d += destinationPixelBytes)
      *d = map[Qv15BitColor(s[redOffset], s[greenOffset], s[blueOffset])];
    // Reported once per row as rows done times width; with width 100, the row with y = 2 reports
    // 300.
    if (task.UpdateProgress(amount(u64(y + 1) * width))) {
      // The indicator learns of the abort before the exception leaves, so it can take its display
      // down.
      task.AbortProgress(QvErrorCode(kQvErrCancelled, __FILE__, __LINE__));
      QV_THROW(kQvErrCancelled);
    }
  }
  task.EndProgress();
}

void QvMake15BitHist(const u8* pixels, i32 rowBytes, u32 width, u32 height, u16 redOffset, u16 greenOffset,
                     u16 blueOffset, u16 pixelBytes, u32* histogram) {
  std::memset(histogram, 0, kQv15BitColors * sizeof(u32));
  for (u32 y = 0; y < height; ++y) {
    const u8* p = pixels + i64(y) * rowBytes;
    for (u32 x = 0; x < width; ++x, p += pixelBytes) ++histogram[Qv15BitColor(p[redOffset], p[greenOffset], p[blueOffset])];
  }
}

u32 QvCount15BitUsed(const u32* histogram) {
  u32 used = 0;
  // The comparison adds 0 or 1 per code.
  for (u32 code = 0; code < kQv15BitColors; ++code) used += histogram[code] != 0;
  return used;
}

void QvMake15BitUsedTable(QvColorTable* table, const u32* histogram) {
  // Sized to the used count first, so indices 0 to used - 1 are each filled once, in code order.
  table->SetTableSize(QvCount15BitUsed(histogram));
  u32 index = 0;
  for (u32 code = 0; code < kQv15BitColors; ++code)
    if (histogram[code]) table->SetTableColor(index++, Qv15BitToRGB(u16(code)));
}
