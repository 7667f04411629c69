#include "qvcode2/gif/QvGIFTransparentChoice.h"

#include <algorithm>
#include <cstring>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvGIFEncode.h"

namespace {

// Strings followed at most this far from one place: the first way tried is the preferred option's at
// every step, so what the budget leaves out are ways around it.
constexpr u32 kSearchBudget = 16;

}  // namespace

inline u32 QvGIFTransparentChoice::Options(u32 p) const {
  const Kind kind = mKinds->Get(p);
  return kind == QvGIFPixelKinds::kEither || kind == QvGIFPixelKinds::kChosenHidden ? 2 : 1;
}

inline u32 QvGIFTransparentChoice::Symbol(u32 p, u32 option) const {
  switch (mKinds->Get(p)) {
    case QvGIFPixelKinds::kOpaque:
      return mPixels[p];
    case QvGIFPixelKinds::kHidden:
      return kHiddenSymbol;
    default:
      return (option == 0) == mPreferHidden ? kHiddenSymbol : mPixels[p];
  }
}

inline i32 QvGIFTransparentChoice::Find(u32 code, u32 symbol) const {
  const u32 key = (code << 9 | symbol) + 1;
  for (u32 slot = (key * 0x9E3779B1u) >> 8 & mSlotMask;; slot = (slot + 1) & mSlotMask) {
    const u32 k = mKeys[slot];
    if (k == key) return i32(CodeAt(slot));
    if (k == 0) return -1;
  }
}

void QvGIFTransparentChoice::StringEnds(u32 code, u32 symbol, u32 position) {
  // As the writer does (QvGIFEncodeRows): the string followed by the next pixel is defined until the
  // table is full; a full table is kept or cleared by the same rule.
  if (mNext >= mLimit) {
    mRunAverage = QvGIFNextRunAverage(mRunAverage, position - mStringStart);
    mStringStart = position;
    if (QvGIFClearFullTable(mRunAverage, QvGIFPixelsLeft(mCount, position), mInitialWidth - 1)) Clear(position);
    return;
  }
  const u32 key = (code << 9 | symbol) + 1;
  u32 slot = (key * 0x9E3779B1u) >> 8 & mSlotMask;
  while (mKeys[slot] != 0) slot = (slot + 1) & mSlotMask;
  mKeys[slot] = key;
  SetCodeAt(slot, mNext);
  if (++mNext < mLimit) return;
  if (mWidth <= 11) {
    ++mWidth;
    mLimit <<= 1;
    return;
  }
  const u32 average = QvGIFFirstRunAverage(position - mClearedAt, mNext - mFirstFree);
  if (QvGIFClearFullTable(average, QvGIFPixelsLeft(mCount, position), mInitialWidth - 1)) {
    Clear(position);
  } else {
    mRunAverage = average;
    mStringStart = position;
  }
}

void QvGIFTransparentChoice::Clear(u32 position) {
  std::fill(mKeys, mKeys + mSlotMask + 1, 0u);
  mNext = mFirstFree;
  mWidth = mInitialWidth;
  mLimit = 1u << mWidth;
  mClearedAt = position;
}

void QvGIFTransparentChoice::Walk(u32 code, u32 p) {
  bool extended = false;
  if (p < mCount) {
    for (u32 o = 0, n = Options(p); o < n; ++o) {
      const i32 child = Find(code, Symbol(p, o));
      if (child < 0) continue;
      extended = true;
      mScratch[p - mStart] = u8(o);
      // Past the budget only the first way on is followed: the string the writer will find still
      // ends where the table ends it.
      if (mBudget == 0) {
        Walk(u32(child), p + 1);
        break;
      }
      --mBudget;
      Walk(u32(child), p + 1);
    }
  }
  if (extended || p <= mBestEnd) return;
  mBestEnd = p;
  mBestCode = code;
  if (mKeepPath) std::copy(mScratch.begin(), mScratch.begin() + (p - mStart), mPath.begin());
}

u32 QvGIFTransparentChoice::Longest(u32 rootCode, u32 start, u32& endCode, bool keepPath) {
  mStart = start;
  mBestEnd = start;
  mBestCode = rootCode;
  mBudget = kSearchBudget;
  mKeepPath = keepPath;
  Walk(rootCode, start);
  endCode = mBestCode;
  return mBestEnd;
}

u32 QvGIFTransparentChoice::Choose(const u8* pixels, QvGIFPixelKinds& kinds, u8 bits, bool preferHidden,
                                   u32* table) {
  if (kinds.Count() > ~u32(0)) QV_THROW(kQvErrParam);
  const u32 count = u32(kinds.Count());
  if (count == 0) return 0;
  if (bits < 1 || bits > 8) QV_THROW(kQvErrParam);
  mPixels = pixels;
  mKinds = &kinds;
  mCount = count;
  mPreferHidden = preferHidden;
  const u32 size = bits == 1 ? 2 : bits;
  mFirstFree = (1u << size) + 2;
  mInitialWidth = size + 1;
  // At most 4094 strings are defined between two clears: the table is never more than half full.
  const u32 tableBits = std::clamp<u32>(QvGIFEncodeTableBits(count), 10, 13);
  // Keys in the first slots, codes two to a word past the largest table's keys.
  static_assert(QvGIFEncodeTableWords(kGIFEncodeTableBits) >= kGIFEncodeTableSize + kGIFEncodeTableSize / 2);
  if (!table) {
    mOwnTable.resize(QvGIFEncodeTableWords(kGIFEncodeTableBits));
    table = mOwnTable.data();
  }
  mKeys = table;
  mCodes = reinterpret_cast<u8*>(table + kGIFEncodeTableSize);
  mSlotMask = (1u << tableBits) - 1;
  Clear(0);
  // A string is at most one pixel longer than the codes the table can define.
  mScratch.resize(std::min<u32>(count, kGIFMaxEncodeCodes + 1));
  mPath.resize(mScratch.size());

  auto root = [&](u32 p, u32 option) {
    const u32 symbol = Symbol(p, option);
    return symbol == kHiddenSymbol ? kHiddenRoot : symbol;
  };
  // The option at p that starts the longer string; the preferred one when they are equal.
  auto bestStart = [&](u32 p) -> u32 {
    if (Options(p) == 1) return 0;
    u32 ignored = 0;
    const u32 first = Longest(root(p, 0), p + 1, ignored, false);
    const u32 second = Longest(root(p, 1), p + 1, ignored, false);
    return second > first ? 1 : 0;
  };

  // Marks the choice at p; the kind itself stays readable.
  auto mark = [&](u32 p, u32 option) {
    if (kinds.Get(p) == QvGIFPixelKinds::kEither && Symbol(p, option) == kHiddenSymbol)
      kinds.Set(p, QvGIFPixelKinds::kChosenHidden);
  };
  u32 p = 0;
  u32 option = bestStart(0);
  for (u32 strings = 1;; ++strings) {
    mark(p, option);
    u32 code = 0;
    const u32 end = Longest(root(p, option), p + 1, code, true);
    for (u32 q = p + 1; q < end; ++q) mark(q, mPath[q - (p + 1)]);
    if (end >= count) {
      // A table of its own goes: the frame is counted and written next, and that coder's table may
      // take the same memory.
      std::vector<u32>().swap(mOwnTable);
      mKeys = nullptr;
      mCodes = nullptr;
      return strings;
    }
    // The string ends at end: the writer defines it followed by the next pixel, which starts the next.
    option = bestStart(end);
    StringEnds(code, Symbol(end, option), end);
    p = end;
  }
}
