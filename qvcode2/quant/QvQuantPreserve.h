#pragma once
// Prepares the reduction of an RGB image that must keep some colours exactly: given a preservation
// palette it marks the pixels that already have one of its colours, counts how often each of those
// colours occurs, keeps at most a maximum number of them (dropping the least used), builds an output
// palette of the kept colours, and counts the other pixels' colours in a 12-bit histogram from which
// the rest of a palette can be built (QvQuantOctree::Add12BitHistogram).

#include <memory>

#include "qvcode2/base/QvTypes.h"
#include "qvcode2/image/QvBitmapImage.h"
#include "qvcode2/image/QvColorTable.h"

class QvRGBImage;

class QvQuantPreserve {
 public:
  static constexpr u32 kHistogramSize = 4096;
  static constexpr u32 kMaxEntries = 256;

  // Not owned; a mask of its size is made (2 when it cannot be).
  explicit QvQuantPreserve(QvRGBImage* image);
  QvQuantPreserve(const QvQuantPreserve&) = delete;
  QvQuantPreserve& operator=(const QvQuantPreserve&) = delete;
  ~QvQuantPreserve();

  void ResetHistogram();
  // The table without repeated colours, in key order, becomes the preservation palette (more than
  // 256 distinct colours raise 21); the pixels are masked and counted, and the output palette made
  // of the used entries, the least used ones dropped beyond the maximum.
  void SetPreservationTable(const QvColorTable* table);
  // 1 to 256, otherwise 21. A change that keeps more or fewer of the used colours runs the
  // preservation again.
  void SetMaxColors(i16 n);
  // Hit counts that are not 0.
  u32 CalculateTotalHits() const;
  // n times, the smallest non-zero hit count (the lowest entry on ties) becomes 0.
  void Remove(u16 n);
  // keys[i] := r << 16 | g << 8 | b of entry i, the entries and keys sorted by key; redStart[r] :=
  // the first index whose key is at least r << 16, or 256.
  static void SortDuplicateFreePalette(QvColorTable* table, u32* keys, u16* redStart);
  // Clears the counts, then sets each pixel's mask bit when its colour is in the table (counting a
  // hit) and clears it otherwise (counting the colour in the 12-bit histogram).
  void MaskImageWithTable(const QvColorTable* table, const u32* keys, const u16* redStart);
  // The preservation entries with a hit, in order.
  void BuildOutputPalette();

  QvBitmapImage* GetMask() const { return mMask.get(); }
  const QvColorTable* GetPreservationTable() const { return mPreserve.get(); }
  const QvColorTable* GetOutputTable() const { return mOutput.get(); }
  const u32* Get12BitHistogram() const { return mHistogram; }
  const u32* GetHitCounts() const { return mHits; }
  u32 GetMaxColors() const { return mMaxColors; }
  u32 GetUsedEntryCount() const { return mUsedEntries; }

  static u32 ColorKey(u8 r, u8 g, u8 b) { return u32(r) << 16 | u32(g) << 8 | b; }
  static u32 HistogramIndex(u8 r, u8 g, u8 b) { return u32(r >> 4) << 8 | u32(g >> 4) << 4 | u32(b >> 4); }

 private:
  // Index of the entry with the key, or -1.
  static i32 FindKey(u32 size, const u32* keys, const u16* redStart, u32 key);
  // visit(mask pixels, x, y, image pixel) for every pixel, both images locked.
  template <class Visit>
  void WalkPixels(Visit visit);
  // Pixels of entries whose hit count was dropped to 0 leave the mask and join the histogram.
  void UnmaskDropped(const u32* keys, const u16* redStart);

  QvRGBImage* mImage;
  std::unique_ptr<QvBitmapImage> mMask;
  std::unique_ptr<QvColorTable> mPreserve;
  std::unique_ptr<QvColorTable> mOutput;
  u32 mHistogram[kHistogramSize] = {};
  u32 mHits[kMaxEntries] = {};
  u32 mMaxColors = kMaxEntries;
  u32 mUsedEntries = 0;
};
