/*
 * Prepares exact-colour preservation for an RGB image. The constructor makes a cleared one-bit
 * mask of the image's size. SetPreservationTable removes repeated colours, sorts the rest by
 * 24-bit key with a per-red start index for lookup, then walks every pixel: a pixel whose exact
 * colour is in the table sets its mask bit and counts a hit, any other pixel is counted in the
 * 12-bit histogram. When more colours are used than the maximum, Remove zeroes the least used
 * counts and UnmaskDropped sends their pixels back to the histogram before BuildOutputPalette
 * collects the entries still hit.
 */
#include "qvcode2/quant/QvQuantPreserve.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <numeric>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/image/QvRGBImage.h"

namespace {

std::unique_ptr<QvColorTable> NewTable() {
  // Allocation does not throw here; a null result becomes kQvErrMemory instead.
  std::unique_ptr<QvColorTable> table(new (std::nothrow) QvColorTable);
  QV_THROW_IF_NULL(table, kQvErrMemory);
  return table;
}

}  // namespace

QvQuantPreserve::QvQuantPreserve(QvRGBImage* image) : mImage(image) {
  QV_THROW_IF_NULL(image, kQvErrInternal);
  mMask.reset(new (std::nothrow) QvBitmapImage(image->GetWidth(), image->GetHeight(), QvDefaultRowBytesProc, nullptr, 1));
  QV_THROW_IF_NULL(mMask, kQvErrMemory);
  // No pixel is known to be preserved until a table is set.
  if (mMask->GetWidth() && mMask->GetHeight()) {
    QvImageLock lock(*mMask);
    // The byte count is widened to u64 so row bytes times height cannot wrap in 32 bits.
    std::memset(lock.Pixels(), 0, u64(mMask->GetRowBytes()) * mMask->GetHeight());
  }
}

QvQuantPreserve::~QvQuantPreserve() = default;

void QvQuantPreserve::ResetHistogram() {
  std::fill(std::begin(mHistogram), std::end(mHistogram), 0);
  std::fill(std::begin(mHits), std::end(mHits), 0);
}

u32 QvQuantPreserve::CalculateTotalHits() const {
  // Counts entries that were hit, not pixels: hits {5, 0, 2} give 2.
  return u32(std::count_if(std::begin(mHits), std::end(mHits), [](u32 hits) { return hits != 0; }));
}

void QvQuantPreserve::Remove(u16 n) {
  for (u32 k = 0; k < n; ++k) {
    i32 least = -1;
    for (u32 i = 0; i < kMaxEntries; ++i)
      if (mHits[i] && (least < 0 || mHits[i] < mHits[least])) least = i32(i);
    if (least < 0) return;
    mHits[least] = 0;
  }
}

void QvQuantPreserve::SortDuplicateFreePalette(QvColorTable* table, u32* keys, u16* redStart) {
  QV_THROW_IF_NULL(table, kQvErrInternal);
  const u32 size = table->GetTableSize();
  if (size > kMaxEntries) QV_THROW(kQvErrParam);
  u32 order[kMaxEntries];
  u32 unsorted[kMaxEntries];
  for (u32 i = 0; i < size; ++i) {
    const QvRGBColor c = table->GetTableColor(i);
    unsorted[i] = ColorKey(c.red, c.green, c.blue);
  }
  std::iota(order, order + size, 0u);
  // Entries are rewritten in key order below so that index i of the table, keys and mHits always
  // refer to the same colour.
  std::stable_sort(order, order + size, [&](u32 a, u32 b) { return unsorted[a] < unsorted[b]; });
  for (u32 i = 0; i < size; ++i) {
    keys[i] = unsorted[order[i]];
    table->SetTableColor(i, u8(keys[i] >> 16), u8(keys[i] >> 8), u8(keys[i]));
  }
  u32 i = 0;
  for (u32 r = 0; r < 256; ++r) {
    while (i < size && keys[i] < (r << 16)) ++i;
    // With reds 0, 0, 5 this gives redStart[0] = 0, redStart[1..5] = 2 and 256 beyond, which
    // starts FindKey past any size so nothing is searched.
    redStart[r] = u16(i < size ? i : kMaxEntries);
  }
}

i32 QvQuantPreserve::FindKey(u32 size, const u32* keys, const u16* redStart, u32 key) {
  for (u32 i = redStart[key >> 16]; i < size; ++i) {
    if (keys[i] == key) return i32(i);
    // Keys are sorted, so the first larger key ends the search.
    if (keys[i] > key) break;
  }
  return -1;
}

template <class Visit>
void QvQuantPreserve::WalkPixels(Visit visit) {
  const u32 w = mImage->GetWidth(), h = mImage->GetHeight();
  if (w == 0 || h == 0) return;
  QvImageLock maskLock(*mMask);
  QvImageLock imageLock(*mImage);
  if (!maskLock.Pixels() || !imageLock.Pixels()) QV_THROW(kQvErrMemory);
  for (u32 y = 0; y < h; ++y) {
    const u8* p = imageLock.Pixels() + u64(y) * mImage->GetRowBytes();
    // Three bytes per pixel, rows spaced by the image's row bytes.
    for (u32 x = 0; x < w; ++x, p += 3) visit(maskLock.Pixels(), x, y, p);
  }
}

void QvQuantPreserve::MaskImageWithTable(const QvColorTable* table, const u32* keys, const u16* redStart) {
  QV_THROW_IF_NULL(table, kQvErrInternal);
  ResetHistogram();
  // Capping at kMaxEntries keeps every found index inside mHits.
  const u32 size = std::min(table->GetTableSize(), kMaxEntries);
  WalkPixels([&](u8* mask, u32 x, u32 y, const u8* p) {
    const i32 i = FindKey(size, keys, redStart, ColorKey(p[0], p[1], p[2]));
    // Misses clear their bit too, so bits left by an earlier table do not survive.
    QvBitmapImage::SetPixel(mask, mMask->GetRowBytes(), x, y, i >= 0);
    if (i >= 0)
      ++mHits[i];
    else
      ++mHistogram[HistogramIndex(p[0], p[1], p[2])];
  });
}

void QvQuantPreserve::UnmaskDropped(const u32* keys, const u16* redStart) {
  const u32 size = mPreserve->GetTableSize();
  WalkPixels([&](u8* mask, u32 x, u32 y, const u8* p) {
    if (!QvBitmapImage::GetPixel(mask, mMask->GetRowBytes(), x, y)) return;
    const i32 i = FindKey(size, keys, redStart, ColorKey(p[0], p[1], p[2]));
    // Only masked pixels whose entry lost all its hits are released.
    if (i >= 0 && mHits[i]) return;
    QvBitmapImage::SetPixel(mask, mMask->GetRowBytes(), x, y, 0);
    ++mHistogram[HistogramIndex(p[0], p[1], p[2])];
  });
}

void QvQuantPreserve::BuildOutputPalette() {
  std::unique_ptr<QvColorTable> output = NewTable();
  const u32 size = mPreserve ? std::min(mPreserve->GetTableSize(), kMaxEntries) : 0;
  // The size is the number of hit entries, so k fills it exactly, in preservation order.
  output->SetTableSize(CalculateTotalHits());
  u32 k = 0;
  for (u32 i = 0; i < size; ++i)
    if (mHits[i]) output->SetTableColor(k++, mPreserve->GetTableColor(i));
  mOutput = std::move(output);
}

void QvQuantPreserve::SetPreservationTable(const QvColorTable* table) {
  QV_THROW_IF_NULL(table, kQvErrInternal);
  mPreserve.reset();
  mPreserve.reset(table->RemoveDuplicates());
  // Hit counts and the sorted index hold one slot per entry.
  if (mPreserve->GetTableSize() > kMaxEntries) {
    // An oversized table is not kept after the error.
    mPreserve.reset();
    QV_THROW(kQvErrParam);
  }
  u32 keys[kMaxEntries];
  u16 redStart[256];
  SortDuplicateFreePalette(mPreserve.get(), keys, redStart);
  MaskImageWithTable(mPreserve.get(), keys, redStart);
  mUsedEntries = CalculateTotalHits();
  if (mUsedEntries > mMaxColors) {
    // The least used colours go: their pixels are reduced with the rest of the image.
    Remove(u16(mUsedEntries - mMaxColors));
    // Example: 10 colours used with a maximum of 8 zero the 2 least used.
    UnmaskDropped(keys, redStart);
  }
  BuildOutputPalette();
}

void QvQuantPreserve::SetMaxColors(i16 n) {
  if (n < 1 || u32(n) > kMaxEntries) QV_THROW(kQvErrParam);
  const u32 old = mMaxColors;
  mMaxColors = u32(n);
  if (mMaxColors == old || !mPreserve) return;
  // Reruns only when earlier colours were dropped or the new maximum is below the used count; 5
  // used with a change from 8 to 6 keeps everything.
  if (mUsedEntries > old || mMaxColors < mUsedEntries) {
    std::unique_ptr<QvColorTable> copy = NewTable();
    *copy = *mPreserve;
    SetPreservationTable(copy.get());
  }
}
