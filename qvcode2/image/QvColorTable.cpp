/*
 * Implements the palette's storage and its operations. Every array comes from NewEntries, which
 * returns null for zero entries and raises the memory error on failure, so an empty table always
 * has a null array and a count of 0. Copies, resizes and the derived tables (duplicate removal,
 * concatenation, histogram sort) each build a fresh array and copy triplets into it. The preset
 * palettes resize to their full length and then write every entry through SetTableColor.
 */
#include "qvcode2/image/QvColorTable.h"

#include <cstring>
#include <memory>
#include <new>

#include "qvcode2/base/QvErrorCode.h"

u8* QvColorTable::NewEntries(u32 n) {
  if (n == 0) return nullptr;
  u8* entries = new (std::nothrow) u8[u64(n) * 3];
  QV_THROW_IF_NULL(entries, kQvErrMemory);
  return entries;
}

QvColorTable::QvColorTable(u32 n) : mEntries(NewEntries(n)), mCount(n) {
  if (mEntries) std::memset(mEntries, 0, u64(n) * 3);
}

QvColorTable::QvColorTable(const QvColorTable& other) : mEntries(NewEntries(other.mCount)), mCount(other.mCount) {
  if (mEntries) std::memcpy(mEntries, other.mEntries, u64(mCount) * 3);
}

QvColorTable& QvColorTable::operator=(const QvColorTable& other) {
  if (this == &other) return *this;
  Reset();
  mEntries = NewEntries(other.mCount);
  mCount = other.mCount;
  if (mEntries) std::memcpy(mEntries, other.mEntries, u64(mCount) * 3);
  return *this;
}

QvColorTable::~QvColorTable() { Reset(); }

void QvColorTable::Init() {
  mEntries = nullptr;
  mCount = 0;
}

void QvColorTable::Reset() {
  delete[] mEntries;
  Init();
}

bool QvColorTable::operator==(const QvColorTable& other) const {
  if (mCount != other.mCount) return false;
  // Two empty tables compare equal without their null arrays being read.
  return mCount == 0 || std::memcmp(mEntries, other.mEntries, u64(mCount) * 3) == 0;
}

void QvColorTable::SetTableSize(u32 n) {
  if (n == mCount) return;
  u8* entries = NewEntries(n);
  if (entries) {
    const u64 kept = u64(n < mCount ? n : mCount) * 3;
    if (kept) std::memcpy(entries, mEntries, kept);
    // Fresh entries are black: leftover memory would otherwise reach files and the screen.
    std::memset(entries + kept, 0, u64(n) * 3 - kept);
  }
  // With n of 0 the array becomes null and the count 0.
  delete[] mEntries;
  mEntries = entries;
  mCount = n;
}

u32 QvColorTable::ColorDistance(const u8* a, const u8* b) {
  const i32 dr = i32(a[0]) - b[0];
  const i32 dg = i32(a[1]) - b[1];
  const i32 db = i32(a[2]) - b[2];
  // The sum is at most 3 x 255 x 255 = 195075, so it fits in i32.
  return u32(dr * dr + dg * dg + db * db);
}

u32 QvColorTable::NearestColor(QvRGBColor color, i32 exclude) const {
  if (!mEntries) QV_THROW(kQvErrInternal);
  const u8 target[3] = {color.red, color.green, color.blue};
  // Starts at entry 0, or at 1 when 0 is excluded. The loop stops at an exact match, and only a
  // strictly smaller distance replaces the best. Example: entries black, white and (128, 128, 128)
  // with target (120, 120, 120) give 43200, 54675 and 192, so the answer is 2.
  u32 best = exclude == 0 ? 1 : 0;
  if (best >= mCount) return best;
  u32 bestDistance = ColorDistance(target, mEntries + u64(best) * 3);
  for (u32 i = best + 1; i < mCount && bestDistance != 0; ++i) {
    if (i32(i) == exclude) continue;
    const u32 d = ColorDistance(target, mEntries + u64(i) * 3);
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

u32 QvColorTable::NearestColor(u32 index) const {
  if (!mEntries) QV_THROW(kQvErrInternal);
  // index is not checked against the count.
  return NearestColor(GetTableColor(index), i32(index));
}

u32 QvColorTable::DepthFromColors(u32 n) {
  u32 depth = 1;
  while (depth < 8 && n > (1u << depth)) ++depth;
  return depth;
}

QvColorTable* QvColorTable::RemoveDuplicates(u8* map) const {
  std::unique_ptr<QvColorTable> result(new (std::nothrow) QvColorTable);
  QV_THROW_IF_NULL(result, kQvErrMemory);
  *result = *this;
  // The result starts as a full copy, so its array is large enough; its first k entries are
  // overwritten with the distinct colours found so far, which are read from this table's untouched
  // array.
  u8* out = result->mEntries;
  u32 k = 0;
  for (u32 i = 0; i < mCount; ++i) {
    const u8* colour = mEntries + u64(i) * 3;
    u32 j = 0;
    while (j < k && std::memcmp(out + u64(j) * 3, colour, 3) != 0) ++j;
    if (j == k) {
      std::memcpy(out + u64(k) * 3, colour, 3);
      ++k;
    }
    if (map) map[i] = u8(j);
  }
  result->SetTableSize(k);
  return result.release();
}

QvColorTable* QvColorTable::CatWithMax(const QvColorTable* other, u32 max) const {
  // The joined count must fit in u32; a larger sum raises the memory error.
  if (u64(mCount) + other->mCount > 0xFFFFFFFFu) QV_THROW(kQvErrMemory);
  QvColorTable joined(mCount + other->mCount);
  if (mCount) std::memcpy(joined.mEntries, mEntries, u64(mCount) * 3);
  if (other->mCount) std::memcpy(joined.mEntries + u64(mCount) * 3, other->mEntries, u64(other->mCount) * 3);
  std::unique_ptr<QvColorTable> result(joined.RemoveDuplicates());
  // Cutting keeps the leading entries, so this table's colours take precedence over the other's.
  if (result->mCount > max) result->SetTableSize(max);
  return result.release();
}

QvColorTable* QvColorTable::SortBy12BitHist(const u32* hist) const {
  std::unique_ptr<QvColorTable> result(new (std::nothrow) QvColorTable);
  QV_THROW_IF_NULL(result, kQvErrMemory);
  *result = *this;
  if (mCount <= 1) return result.release();
  std::unique_ptr<i32[]> weight(new (std::nothrow) i32[mCount]);
  QV_THROW_IF_NULL(weight, kQvErrMemory);
  for (u32 i = 0; i < mCount; ++i) {
    const u8* e = mEntries + u64(i) * 3;
    // Slot from the top four bits of each channel: (255, 128, 0) gives 15 x 256 + 8 x 16 + 0 =
    // 3968.
    weight[i] = i32(hist[(e[0] >> 4) * 256 + (e[1] >> 4) * 16 + (e[2] >> 4)]);
  }
  // Selection by repeated maximum. The strict > keeps the lowest index among equal weights, and a
  // picked entry's weight becomes -1 so that even histogram counts of 0 outrank it.
  for (u32 out = 0; out < mCount; ++out) {
    u32 pick = 0;
    for (u32 i = 1; i < mCount; ++i)
      if (weight[i] > weight[pick]) pick = i;
    std::memcpy(result->mEntries + u64(out) * 3, mEntries + u64(pick) * 3, 3);
    weight[pick] = -1;
  }
  return result.release();
}

void QvColorTable::BecomeGrayscalePalette(u8 first) {
  SetTableSize(256);
  // Only black-first and white-first ramps are asked for; any first level other than 255 gives the
  // black-first ramp.
  for (u32 i = 0; i < 256; ++i) {
    const u8 v = first == 255 ? u8(255 - i) : u8(i);
    SetTableColor(i, v, v, v);
  }
}

void QvColorTable::BecomeNetscapePalette(bool pad256) {
  SetTableSize(pad256 ? 256 : 216);
  for (u32 r = 0; r < 6; ++r)
    for (u32 g = 0; g < 6; ++g)
      for (u32 b = 0; b < 6; ++b) SetTableColor(36 * r + 6 * g + b, u8(51 * r), u8(51 * g), u8(51 * b));
  // Entries 216 to 255 exist only when pad256 is set.
  for (u32 i = 216; i < mCount; ++i) SetTableColor(i, 255, 255, 255);
}

void QvColorTable::BecomeSystemPalette() {
  SetTableSize(256);
  for (u32 r = 0; r < 6; ++r)
    for (u32 g = 0; g < 6; ++g)
      for (u32 b = 0; b < 6; ++b) {
        const u32 index = 36 * r + 6 * g + b;
        // Index 0 is white, and each step of r, g or b lowers that channel by 51; the cube's last
        // corner, index 215 (black), is left out and reused below.
        if (index < 215) SetTableColor(index, u8(255 - 51 * r), u8(255 - 51 * g), u8(255 - 51 * b));
      }
  // The platform's own table has these four blues at 151 rather than 153; files and saved
  // palettes made with it carry those values.
  for (u32 index : {128u, 134u, 140u, 146u}) mEntries[index * 3 + 2] = 151;
  static const u8 kRamp[10] = {238, 221, 187, 170, 136, 119, 85, 68, 34, 17};
  // Entries 215 to 254 hold ten-step ramps of red, green, blue and grey, and 255 is black.
  for (u32 i = 0; i < 10; ++i) {
    const u8 v = kRamp[i];
    SetTableColor(215 + i, v, 0, 0);
    SetTableColor(225 + i, 0, v, 0);
    SetTableColor(235 + i, 0, 0, v);
    SetTableColor(245 + i, v, v, v);
  }
  SetTableColor(255, 0, 0, 0);
}
