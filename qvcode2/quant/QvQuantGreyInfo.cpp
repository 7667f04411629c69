/*
 * Builds a grey lookup once per palette and writes rows of indices from it. The constructor copies
 * the permissions and finds the permitted grey range. For each of the 256 grey values it narrows
 * the permitted entries by tier codes and stores GSclosestcolor's answer, so both output routines
 * only look up IndexOfGrey. The dithered routine keeps its error rows and direction in the record
 * between calls. Rows must therefore be passed in order, and RestartRows begins a new image.
 */
#include "qvcode2/quant/QvQuantGreyInfo.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/quant/QvQuantOctree.h"
#include "qvcode2/quant/QvQuantRemap.h"

namespace {

constexpr u32 kTiers = 5;

std::unique_ptr<i16[]> NewErrorRow(u32 width) {
  // Zeroed, and at least one entry even for width 0.
  std::unique_ptr<i16[]> row(new (std::nothrow) i16[std::max<u32>(width, 1)]());
  QV_THROW_IF_NULL(row, kQvErrMemory);
  return row;
}

// Example: (255, 0, 0) gives 510 / 7 = 72; white gives 255.
u8 GreyOf(const u8* rgb) { return u8((2 * u32(rgb[0]) + 4 * u32(rgb[1]) + rgb[2]) / 7); }

}  // namespace

QvQuantGreyInfo::QvQuantGreyInfo(const QvColorTable& palette, const u8* permissions, u16 n, i16 magnitude, u32 width)
    : mPalette(palette), mWidth(width), mDivisor(QvQuantRemap::DitherDivisor(magnitude)) {
  if (palette.GetTableSize() > 256) QV_THROW(kQvErrParam);
  if (palette.GetTableSize() == 0) QV_THROW(kQvErrInternal);
  mEntryCount = u16(palette.GetTableSize());
  mPermissions.reset(new (std::nothrow) u8[256]());
  QV_THROW_IF_NULL(mPermissions, kQvErrMemory);
  if (permissions)
    std::memcpy(mPermissions.get(), permissions, std::min<u32>(n, 256));
  else
    std::memset(mPermissions.get(), 1, mEntryCount);
  mCarried = NewErrorRow(width);
  mBelow = NewErrorRow(width);

  const u8* table = mPalette.GetTablePtr();
  u8 entryTiers[256][kTiers] = {};
  for (u32 i = 0; i < mEntryCount; ++i) {
    if (!mPermissions[i]) continue;
    const u8* e = table + i * 3;
    mGreyMin = std::min(mGreyMin, e[0]);
    mGreyMax = std::max(mGreyMax, e[0]);
    QvQuantOctree::CreateTierList(entryTiers[i], e[0], e[1], e[2]);
  }
  // The tree descends while the child of the grey's tier code exists: the deepest cell reached holds
  // the permitted entries that share the grey's codes over the most tiers, and only these are searched.
  for (u32 grey = 0; grey < 256; ++grey) {
    u8 greyTiers[kTiers];
    // A grey has equal bits in all channels, so each of its tier codes is 0 or 7. Grey 200
    // (11001000) gives 7, 7, 0, 0, 7, and an entry (192, 192, 192) shares its first four codes.
    QvQuantOctree::CreateTierList(greyTiers, u8(grey), u8(grey), u8(grey));
    u8 cell[256] = {};
    // Depth 0 matches every permitted entry. With none permitted the cell stays empty and the
    // index is 0.
    for (u32 depth = kTiers + 1; depth-- > 0;) {
      bool any = false;
      for (u32 i = 0; i < mEntryCount; ++i) {
        cell[i] = mPermissions[i] && std::equal(greyTiers, greyTiers + depth, entryTiers[i]);
        any = any || cell[i];
      }
      if (any) break;
    }
    const u8 colour[3] = {u8(grey), u8(grey), u8(grey)};
    mIndexOfGrey[grey] = u8(GSclosestcolor(*this, cell, colour));
  }
}

QvQuantGreyInfo::~QvQuantGreyInfo() = default;

void QvQuantGreyInfo::RestartRows() {
  std::fill(mCarried.get(), mCarried.get() + mWidth, 0);
  std::fill(mBelow.get(), mBelow.get() + mWidth, 0);
  mLeftToRight = false;
}

i16 GSclosestcolor(const QvQuantGreyInfo& info, const u8* permissions, const u8* colour) {
  if (!permissions || !colour) QV_THROW(kQvErrInternal);
  const u8* table = info.GetPalette().GetTablePtr();
  i16 best = 0;
  u32 bestDistance = 0;
  bool found = false;
  for (u32 i = 0; i < info.GetEntryCount(); ++i) {
    if (!permissions[i]) continue;
    const u32 distance = QvQuantOctree::SquareDiff(table[i * 3], colour[0]);
    if (!found || distance < bestDistance) {
      best = i16(i);
      bestDistance = distance;
      found = true;
    }
  }
  return best;
}

void GSoutputnotdithered(const QvQuantGreyInfo& info, const u8* rgb, u8* indices) {
  if (!rgb || !indices) QV_THROW(kQvErrInternal);
  for (u32 x = 0; x < info.GetWidth(); ++x) indices[x] = info.IndexOfGrey(GreyOf(rgb + u64(x) * 3));
}

void GSoutputdithered(QvQuantGreyInfo& info, const u8* rgb, u8* indices) {
  if (!rgb || !indices) QV_THROW(kQvErrInternal);
  const u32 w = info.mWidth;
  const u8* table = info.mPalette.GetTablePtr();
  i16* carried = info.mCarried.get();
  i16* below = info.mBelow.get();
  const i32 d = info.mDivisor;
  const i32 dir = info.mLeftToRight ? 1 : -1;
  for (u32 step = 0; step < w; ++step) {
    const u32 x = info.mLeftToRight ? step : w - 1 - step;
    const u8* src = rgb + u64(x) * 3;
    // Near-black and near-white inputs take no carried error, so they stay clean.
    const i32 error = src[0] < 3 || src[0] >= 247 ? 0 : carried[x];
    carried[x] = 0;
    // With no permitted entry (min 255, max 0), wanted is always 255.
    const i32 wanted = std::max(std::min(i32(GreyOf(src)) + error, i32(info.mGreyMax)), i32(info.mGreyMin));
    const u8 index = info.IndexOfGrey(u8(std::clamp(wanted, 0, 255)));
    indices[x] = index;
    // The edge columns spread nothing, which keeps x - 1 and x + 1 inside the rows.
    if (x == 0 || x == w - 1) continue;
    // Example with d = 16: wanted 100 and chosen red 92 give e = -8. The pixel ahead gets +3 (56 /
    // 16 truncated), the one under +2, behind-below +1 and ahead-below 0.
    const i32 e = i32(table[index * 3]) - wanted;
    below[x + dir] = i16(below[x + dir] - e / d);
    below[x - dir] = i16(below[x - dir] - (3 * e) / d);
    below[x] = i16(below[x] - (5 * e) / d);
    carried[x + dir] = i16(carried[x + dir] - (7 * e) / d);
  }
  // What was collected is carried into the next row, which runs the other way.
  std::swap(info.mCarried, info.mBelow);
  // The row swapped out is cleared so it can collect the errors for the row after.
  std::fill(info.mBelow.get(), info.mBelow.get() + w, 0);
  info.mLeftToRight = !info.mLeftToRight;
}
