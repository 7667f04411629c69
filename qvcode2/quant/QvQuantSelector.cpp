/*
 * Marks which entries of a fixed palette an image may use. When the palette has more usable
 * entries than n, an octree palette of n colours is built from the image, and each of its colours
 * in turn claims the nearest palette entry still free.
 */
#include "qvcode2/quant/QvQuantSelector.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/image/QvColorTable.h"
#include "qvcode2/quant/QvQuantOctree.h"

const u8* QvQuantSelector::CreateUsageList(QvImage* image, const QvColorTable* table, u16 n) {
  if (n < 1 || n > QvQuantOctree::kMaxColors) QV_THROW(kQvErrParam);
  if (!image || !table) QV_THROW(kQvErrInternal);
  const u32 size = std::min<u32>(table->GetTableSize(), sizeof mUsage);
  // Only the first 256 entries count. A table no larger than n needs no choice, so every byte is
  // set, even those past the table's end.
  if (size <= n) {
    std::memset(mUsage, 1, sizeof mUsage);
    return mUsage;
  }
  std::memset(mUsage, 0, sizeof mUsage);
  QvQuantOctree octree;
  octree.AddImage(image);
  std::unique_ptr<QvColorTable> colours(octree.GetCustomTable(n));
  const u8* entries = table->GetTablePtr();
  for (u32 k = 0; k < n; ++k) {
    const u8* colour = colours->GetTablePtr() + k * 3;
    i32 best = -1;
    u32 bestDistance = 0;
    for (u32 i = 0; i < size; ++i) {
      // Skipping claimed entries keeps the n choices distinct. At step k only k entries are taken
      // and k < n < size, so a free entry always remains and best is never -1 at the store.
      if (mUsage[i]) continue;
      const u32 d = QvColorTable::ColorDistance(colour, entries + i * 3);
      if (best < 0 || d < bestDistance) {
        best = i32(i);
        bestDistance = d;
      }
    }
    mUsage[best] = 1;
  }
  return mUsage;
}
