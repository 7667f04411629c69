// Palette bookkeeping of the indexed image: histograms, remaps, collapsing and the least significant
// entry.

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/image/QvBitmapImage.h"
#include "qvcode2/image/QvIndexedImage.h"

namespace {

struct IdentityMap {
  u8 map[kQvIndexCount];
  IdentityMap() {
    for (u32 i = 0; i < kQvIndexCount; ++i) map[i] = u8(i);
  }
};

// Entries a pixel can refer to.
u32 IndexableCount(const QvColorTable& palette) { return std::min(palette.GetTableSize(), kQvIndexCount); }

}  // namespace

void QvIndexedImage::CalcHistogram(u32* hist) const {
  if (!hist) QV_THROW(kQvErrInternal);
  if (GetWidth() == 0 || GetHeight() == 0 || GetRowBytes() == 0 || IsLocked()) QV_THROW(kQvErrParam);
  // Read once: the stores into hist could otherwise make every virtual size call look necessary.
  const u32 w = GetWidth(), h = GetHeight(), rowBytes = GetRowBytes();
  QvImageLock lock(*this);
  const u8* pixels = lock.Pixels();
  // Four tallies taken in turn: a run of one index would otherwise make every increment wait for the
  // one before it, and indexed images are mostly runs.
  u32 part[4][kQvIndexCount] = {};
  for (u32 y = 0; y < h; ++y) {
    const u8* row = pixels + u64(y) * rowBytes;
    u32 x = 0;
    for (; x + 4 <= w; x += 4) {
      ++part[0][row[x]];
      ++part[1][row[x + 1]];
      ++part[2][row[x + 2]];
      ++part[3][row[x + 3]];
    }
    for (; x < w; ++x) ++part[0][row[x]];
  }
  // Callers read all 256 counts, whatever the palette's size.
  for (u32 i = 0; i < kQvIndexCount; ++i) hist[i] = part[0][i] + part[1][i] + part[2][i] + part[3][i];
}

void QvIndexedImage::CalcHistogramMasked(u32* hist, const QvBitmapImage* mask) const {
  if (!hist || !mask) QV_THROW(kQvErrInternal);
  // The mask is read at this image's coordinates.
  if (mask->GetWidth() < GetWidth() || mask->GetHeight() < GetHeight()) QV_THROW(kQvErrParam);
  std::fill(hist, hist + kQvIndexCount, 0);
  if (GetWidth() == 0 || GetHeight() == 0) return;
  const u8 black = mask->GetBitmapBlackValue();
  QvImageLock lock(*this);
  QvImageLock maskLock(*mask);
  for (u32 y = 0; y < GetHeight(); ++y) {
    const u8* row = lock.Pixels() + u64(y) * GetRowBytes();
    for (u32 x = 0; x < GetWidth(); ++x)
      if (QvBitmapImage::GetPixel(maskLock.Pixels(), mask->GetRowBytes(), x, y) != black) ++hist[row[x]];
  }
}

u32 QvIndexedImage::CountHistogramUsed(const u32* hist, u32 n) {
  if (!hist) QV_THROW(kQvErrInternal);
  return u32(std::count_if(hist, hist + n, [](u32 count) { return count != 0; }));
}

u32 QvIndexedImage::FindHistogramFirstUnused(const u32* hist, u32 n, u8& found) {
  if (!hist) QV_THROW(kQvErrInternal);
  const u32 index = u32(std::find(hist, hist + n, 0u) - hist);
  found = index < n;
  return index;
}

void QvIndexedImage::RemapByTable(const u8* map) {
  if (!map) QV_THROW(kQvErrInternal);
  if (GetWidth() == 0 || GetHeight() == 0) return;
  const u32 w = GetWidth(), h = GetHeight(), rowBytes = GetRowBytes();
  QvImageLock lock(*this);
  u8* pixels = lock.Pixels();
  for (u32 y = 0; y < h; ++y) {
    u8* row = pixels + u64(y) * rowBytes;
    for (u32 x = 0; x < w; ++x) row[x] = map[row[x]];
  }
}

void QvIndexedImage::RemapIndex(u8 from, u8 to) {
  IdentityMap identity;
  identity.map[from] = to;
  RemapByTable(identity.map);
}

QvColorTable* QvIndexedImage::CollapseTable(const QvColorTable* palette, const u32* hist, u8* map) {
  if (!palette || !hist || !map) QV_THROW(kQvErrInternal);
  const u32 n = IndexableCount(*palette);
  // Values past the palette keep their value, and with it their black.
  std::memcpy(map, IdentityMap().map, kQvIndexCount);

  // Fold every repeated colour's count into its first occurrence.
  u32 folded[kQvIndexCount];
  std::copy(hist, hist + n, folded);
  u32 firstOf[kQvIndexCount];
  const u8* colours = palette->GetTablePtr();
  for (u32 i = 0; i < n; ++i) {
    firstOf[i] = i;
    for (u32 j = 0; j < i; ++j)
      if (firstOf[j] == j && std::memcmp(colours + j * 3, colours + i * 3, 3) == 0) {
        firstOf[i] = j;
        folded[j] += folded[i];
        folded[i] = 0;
        break;
      }
  }

  std::unique_ptr<QvColorTable> result(new (std::nothrow) QvColorTable);
  QV_THROW_IF_NULL(result, kQvErrMemory);
  u32 kept = 0;
  for (u32 i = 0; i < n; ++i)
    if (firstOf[i] == i && folded[i] != 0) ++kept;
  result->SetTableSize(kept);

  u32 next = 0;
  for (u32 i = 0; i < n; ++i) {
    if (firstOf[i] != i) {
      map[i] = map[firstOf[i]];
    } else if (folded[i] != 0) {
      result->SetTableColor(next, palette->GetTableColor(i));
      map[i] = u8(next++);
    } else {
      // No pixel refers to it; the slot it would have had.
      map[i] = u8(next);
    }
  }
  return result.release();
}

void QvIndexedImage::CollapseTable() {
  u32 hist[kQvIndexCount];
  CalcHistogram(hist);
  u8 map[kQvIndexCount];
  std::unique_ptr<QvColorTable> collapsed(CollapseTable(&mPalette, hist, map));
  mPalette = *collapsed;
  RemapByTable(map);
}

void QvIndexedImage::OptimizeTable(long threshold) {
  CollapseTable();
  const u32 n = IndexableCount(mPalette);
  // Squares of thresholds past any colour distance all fold everything; the bound keeps the
  // square inside 64 bits.
  const u64 limit = u64(std::min<unsigned long>(threshold < 0 ? 0ul - u64(threshold) : u64(threshold), 1u << 20));
  const u64 limitSq = limit * limit;

  IdentityMap map;
  QvColorTable result(kQvIndexCount);
  u32 k = 0;
  for (u32 i = 0; i < n; ++i) {
    const u8* colour = mPalette.GetTablePtr() + i * 3;
    u32 j = 0;
    while (j < k && QvColorTable::ColorDistance(result.GetTablePtr() + j * 3, colour) >= limitSq) ++j;
    map.map[i] = u8(j);
    if (j == k) result.SetTableColor(k++, mPalette.GetTableColor(i));
  }
  result.SetTableSize(k);
  RemapByTable(map.map);
  mPalette = result;
}

void QvIndexedImage::FindLeastSigIndex(u32* hist, u8 n, u8& least, u8& nearest) const {
  if (!hist) QV_THROW(kQvErrInternal);
  const u32 count = IndexableCount(mPalette);
  const u32 picks = std::min<u32>(n, count);
  least = nearest = 0;
  float bestScore = 0.0f;
  for (u32 p = 0; p < picks; ++p) {
    const u32 m = u32(std::min_element(hist, hist + count) - hist);
    const u32 pickedCount = hist[m];
    hist[m] = 0x7FFFFFFF;
    // A palette of one entry has no other entry to give the pixels to.
    u32 partner = mPalette.NearestColor(m);
    if (partner >= count) partner = m;
    const u32 distance =
        QvColorTable::ColorDistance(mPalette.GetTablePtr() + m * 3, mPalette.GetTablePtr() + partner * 3);
    const float score = float(pickedCount) * float(distance);
    if (p == 0 || score < bestScore) {
      bestScore = score;
      least = u8(m);
      nearest = u8(partner);
    }
  }
}
