#pragma once
// The one palette type: an owned array of R, G, B byte triplets, copied deeply like a value.

#include "qvcode2/base/QvGeometry.h"
#include "qvcode2/base/QvTypes.h"

class QvColorTable {
 public:
  QvColorTable() = default;
  // n entries, all black.
  explicit QvColorTable(u32 n);
  QvColorTable(const QvColorTable& other);
  // The old array is released before the new one is made, so a failed copy leaves this table empty.
  QvColorTable& operator=(const QvColorTable& other);
  ~QvColorTable();

  // Clears both fields without releasing anything; only for storage that holds no array yet.
  void Init();
  void Reset();

  bool operator==(const QvColorTable& other) const;
  bool operator!=(const QvColorTable& other) const { return !(*this == other); }

  // Keeps the first min(old, n) entries; entries added beyond the old count are black. A failed
  // resize leaves the table as it was.
  void SetTableSize(u32 n);
  u32 GetTableSize() const { return mCount; }
  u8* GetTablePtr() { return mEntries; }
  const u8* GetTablePtr() const { return mEntries; }

  // Indexes are not checked: callers keep them below the count.
  void SetTableColor(u32 index, u8 r, u8 g, u8 b) {
    u8* e = mEntries + u64(index) * 3;
    e[0] = r;
    e[1] = g;
    e[2] = b;
  }
  void SetTableColor(u32 index, QvRGBColor color) { SetTableColor(index, color.red, color.green, color.blue); }
  void GetTableColor(u32 index, u8& r, u8& g, u8& b) const {
    const u8* e = mEntries + u64(index) * 3;
    r = e[0];
    g = e[1];
    b = e[2];
  }
  QvRGBColor GetTableColor(u32 index) const {
    QvRGBColor c;
    GetTableColor(index, c.red, c.green, c.blue);
    return c;
  }

  // Squared distance of two R, G, B triplets.
  static u32 ColorDistance(const u8* a, const u8* b);
  // Index of the entry nearest to the colour, skipping entry exclude (-1 skips none); the earlier
  // entry wins ties. With one entry that is excluded the answer is 1, one past the table. An empty
  // table raises 27.
  u32 NearestColor(QvRGBColor color, i32 exclude) const;
  // The nearest other entry to entry index.
  u32 NearestColor(u32 index) const;
  // Bits per index needed for n colours, 1 to 8.
  static u32 DepthFromColors(u32 n);

  // A new table of the entries in order with later repeats left out; map, when given, receives the
  // new index of every old entry (GetTableSize() bytes). The caller owns the result.
  QvColorTable* RemoveDuplicates(u8* map) const;
  QvColorTable* RemoveDuplicates() const { return RemoveDuplicates(nullptr); }
  // This table's entries, then the other's, duplicates removed, cut to max entries.
  QvColorTable* CatWithMax(const QvColorTable* other, u32 max) const;
  // The entries ordered by falling weight in a 4096-slot histogram indexed by the top four bits of
  // R, G and B; equal weights keep their order.
  QvColorTable* SortBy12BitHist(const u32* hist) const;

  // Preset palettes; each replaces the whole table.
  // first 0: a ramp from black up; first 255: from white down.
  void BecomeGrayscalePalette(u8 first);
  // The 6 x 6 x 6 cube from black, red slowest; padded to 256 entries with white when asked.
  void BecomeNetscapePalette(bool pad256);
  void BecomeSystemPalette();

 private:
  // Array of n entries, never null for n > 0; raises 2.
  static u8* NewEntries(u32 n);

  u8* mEntries = nullptr;
  u32 mCount = 0;
};
