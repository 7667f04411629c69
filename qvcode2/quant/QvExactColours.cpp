/*
 * Tries to keep an image's exact colours instead of quantizing it. QvExactColours gathers the
 * distinct 24-bit colours of one or more images, up to a limit, in first-seen order through a
 * small hash index. MakeTable turns those colours into a colour table, and MapOnto writes an
 * indexed image of indices into a given table. QvKeepOrCustomQuant and QvKeepOrFixedQuant try this
 * path first. They fall back to QvQuant when the colours overflow the limit, are missing from the
 * table, or the arguments are out of range.
 */
#include "qvcode2/quant/QvExactColours.h"

#include <algorithm>
#include <new>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/image/QvColorTable.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/image/QvRGBImage.h"
#include "qvcode2/quant/QvQuant.h"

namespace {

// 1024 slots hold at most 256 keys here, so at least three quarters stay empty and the probe in
// Find always reaches an empty slot.
constexpr u32 kSlotBits = 10;
constexpr u32 kSlotCount = 1u << kSlotBits;
constexpr u32 kEmpty = 0xFFFFFFFF;  // no 24-bit colour has it

// Multiplicative hash: the top 10 bits of the 32-bit product pick the slot, so colour 0 lands in
// slot 0.
u32 Hash(u32 colour) { return (colour * 2654435761u) >> (32 - kSlotBits); }

// Packs to 0xRRGGBB; the top byte is always 0, so no packed colour can equal kEmpty.
u32 Packed(const u8* rgb) { return u32(rgb[0]) << 16 | u32(rgb[1]) << 8 | rgb[2]; }

// Colours to their index, open addressing over four times the most colours a table holds.
struct ColourIndex {
  u32 keys[kSlotCount];
  u16 values[kSlotCount];
  ColourIndex() { std::fill(std::begin(keys), std::end(keys), kEmpty); }
  // The slot of the colour, or the empty one where it would go.
  u32 Find(u32 colour) const {
    u32 slot = Hash(colour);
    while (keys[slot] != kEmpty && keys[slot] != colour) slot = (slot + 1) & (kSlotCount - 1);
    return slot;
  }
};

}  // namespace

struct QvExactColours::Slots : ColourIndex {};

QvExactColours::QvExactColours(u32 limit) : mLimit(limit), mSlots(new (std::nothrow) Slots) {
  if (limit < 1 || limit > 256) QV_THROW(kQvErrParam);
  QV_THROW_IF_NULL(mSlots, kQvErrMemory);
}

QvExactColours::~QvExactColours() = default;

bool QvExactColours::Insert(u32 colour) {
  const u32 slot = mSlots->Find(colour);
  // A colour already held counts as fitting without using up the limit.
  if (mSlots->keys[slot] == colour) return true;
  // The flag latches, so later Add calls return false at once and MakeTable gives null.
  if (mCount == mLimit) return mFits = false;
  mSlots->keys[slot] = colour;
  // The slot's value is the colour's position in mColours, which is also its index in the table
  // MakeTable builds.
  mSlots->values[slot] = u16(mCount);
  mColours[mCount++] = colour;
  return true;
}

bool QvExactColours::Add(const QvImage& image) {
  if (!mFits) return false;
  if (const auto* indexed = dynamic_cast<const QvIndexedImage*>(&image)) {
    if (indexed->GetWidth() == 0 || indexed->GetHeight() == 0) return true;
    u32 used[kQvIndexCount] = {};
    // Only table entries that some pixel uses are collected; entries at kQvIndexCount and beyond
    // are skipped.
    indexed->CalcHistogram(used);
    const QvColorTable* table = indexed->GetColorTablePtr();
    for (u32 c = 0, end = std::min(table->GetTableSize(), kQvIndexCount); c < end; ++c)
      if (used[c] && !Insert(Packed(table->GetTablePtr() + c * 3))) return false;
    return true;
  }
  const auto* rgb = dynamic_cast<const QvRGBImage*>(&image);
  // Any other image kind cannot be read here, so the set is marked as not fitting.
  if (!rgb) return mFits = false;
  if (rgb->GetWidth() == 0 || rgb->GetHeight() == 0) return true;
  QvImageLock lock(*rgb);
  const u32 rowBytes = rgb->GetRowBytes();
  // No packed colour equals kEmpty, so the first pixel is always inserted.
  u32 last = kEmpty;
  for (u32 y = 0; y < rgb->GetHeight(); ++y) {
    const u8* p = lock.Pixels() + u64(y) * rowBytes;
    for (u32 x = 0; x < rgb->GetWidth(); ++x, p += 3) {
      const u32 colour = Packed(p);
      // Runs of one colour are common in pictures that fit a palette.
      if (colour == last) continue;
      last = colour;
      if (!Insert(colour)) return false;
    }
  }
  return true;
}

std::unique_ptr<QvColorTable> QvExactColours::MakeTable() const {
  // Null when the limit was exceeded or nothing was added.
  if (!mFits || mCount == 0) return nullptr;
  auto table = std::make_unique<QvColorTable>(mCount);
  for (u32 i = 0; i < mCount; ++i)
    table->SetTableColor(i, u8(mColours[i] >> 16), u8(mColours[i] >> 8), u8(mColours[i]));
  return table;
}

QvIndexedImage* QvExactColours::MapOnto(const QvRGBImage& image, const QvColorTable& table, u32 most) {
  // Each call builds its own index from the given table, independent of any QvExactColours object.
  std::unique_ptr<ColourIndex> index(new (std::nothrow) ColourIndex);
  QV_THROW_IF_NULL(index, kQvErrMemory);
  const u32 entries = std::min(table.GetTableSize(), kQvIndexCount);
  for (u32 i = 0; i < entries; ++i) {
    const u32 colour = Packed(table.GetTablePtr() + i * 3);
    const u32 slot = index->Find(colour);
    if (index->keys[slot] == colour) continue;  // the first entry of a colour is the one used
    index->keys[slot] = colour;
    index->values[slot] = u16(i);
  }
  std::unique_ptr<QvIndexedImage> result(
      new (std::nothrow) QvIndexedImage(image.GetWidth(), image.GetHeight(), &table, QvDefaultRowBytesProc, nullptr, 1));
  QV_THROW_IF_NULL(result, kQvErrMemory);
  // A zero-size image is returned blank, without locking or reading pixels.
  if (image.GetWidth() == 0 || image.GetHeight() == 0) return result.release();
  QvImageLock from(image);
  QvImageLock to(*result);
  if (!from.Pixels() || !to.Pixels()) QV_THROW(kQvErrMemory);
  bool used[kQvIndexCount] = {};
  u32 usedCount = 0;
  u32 last = kEmpty;
  u8 lastIndex = 0;
  for (u32 y = 0; y < image.GetHeight(); ++y) {
    const u8* p = from.Pixels() + u64(y) * image.GetRowBytes();
    u8* q = to.Pixels() + u64(y) * result->GetRowBytes();
    for (u32 x = 0; x < image.GetWidth(); ++x, p += 3) {
      const u32 colour = Packed(p);
      if (colour != last) {
        const u32 slot = index->Find(colour);
        // A pixel colour missing from the table gives null, and the unique_ptr frees the partly
        // written result.
        if (index->keys[slot] != colour) return nullptr;
        last = colour;
        lastIndex = u8(index->values[slot]);
        if (!used[lastIndex]) {
          used[lastIndex] = true;
          // Counts distinct indices used; with most 16, a 17th index gives null.
          if (++usedCount > most) return nullptr;
        }
      }
      // A run of one colour reuses the index found for its first pixel.
      q[x] = lastIndex;
    }
  }
  return result.release();
}

QvIndexedImage* QvKeepOrCustomQuant(QvRGBImage* image, i16 count, u8 dither, i16 magnitude) {
  // Out-of-range counts, a null image, or colours beyond count all fall through to the custom
  // quantizer.
  if (image && count >= 1 && count <= 256) {
    QvExactColours colours{u32(count)};
    if (colours.Add(*image)) {
      const std::unique_ptr<QvColorTable> table = colours.MakeTable();
      // MapOnto runs with its default limit, since the table holds only the image's own colours.
      if (table) return QvExactColours::MapOnto(*image, *table);
    }
  }
  return QvQuant::CustomQuant(image, count, dither, magnitude);
}

QvIndexedImage* QvKeepOrFixedQuant(QvRGBImage* image, QvColorTable* table, i16 count, u8 dither, i16 magnitude) {
  // Zero-size images go straight to the fixed quantizer.
  if (image && table && count >= 1 && count <= 256 && image->GetWidth() && image->GetHeight()) {
    // Null from MapOnto (a colour not in the table, or more than count indices used) falls back to
    // FixedQuant.
    if (QvIndexedImage* kept = QvExactColours::MapOnto(*image, *table, u32(count))) return kept;
  }
  return QvQuant::FixedQuant(image, table, count, dither, magnitude);
}
