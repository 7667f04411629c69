#pragma once
// State of the LZW encoder for one frame. Like the decoder it is resumable: the interlace passes of
// one frame continue one code stream. Strings are found in a hash table keyed by prefix code and
// pixel.

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "qvcode2/base/QvTypes.h"

// Slots of the string table: at most 4094 strings are defined between two clear codes, so it is
// never more than half full (the codes' last followers answer most look-ups before it is asked).
inline constexpr u32 kGIFEncodeTableBits = 13;
inline constexpr u32 kGIFEncodeTableSize = 1u << kGIFEncodeTableBits;
// A frame of few pixels defines few strings: its table has four slots for each (at least this many
// bits' worth), so that clearing it costs no more than the frame is worth.
inline constexpr u32 kGIFEncodeSmallestTableBits = 8;

// Table bits for a frame of that many pixels; any count of 4096 or more gets the full table.
inline u32 QvGIFEncodeTableBits(u64 pixels) {
  u32 bits = kGIFEncodeSmallestTableBits;
  while (bits < kGIFEncodeTableBits && (u64(1) << bits) < 4 * pixels) ++bits;
  return bits;
}
// A slot holds (prefix << 8 | pixel) << 12 | code; no string ever has this value.
inline constexpr u32 kGIFEncodeEmptySlot = 0xFFFFFFFFu;

struct QvGIFEncode {
  u16 mNextCode;
  u16 mClearCode;
  u16 mEndCode;
  u16 mFirstFreeCode;
  u16 mCodeLimit;  // 2 to the power of the code width
  i16 mPrefix;     // code of the string matched so far; -1 before the first pixel
  u8 mCodeWidth;
  u8 mInitialCodeWidth;
  u8 mOutputWidth;  // the width the next code is written with
  u64 mBitAccumulator;
  u16 mBitCount;
  // The size byte, then up to 255 data bytes, and room behind them for the eight bytes the coder
  // stores at once.
  u8 mBlock[256 + 8];
  u16 mBlockCount;
  // The hash table's slots, then kGIFMaxEncodeCodes more words: for each code, the pixel + 1 and the
  // code of the string it was last followed by (pixel + 1) << 16 | code, or 0. Images repeat what
  // followed a string before (runs, patterns), and this small array answers without hashing.
  u32* mTable;
  u32 mTableBits;   // the table has 2 to this power slots
  u32 mRowsCoded;   // rows coded without asking the followers
  u8 mAskFollower;  // the last row that asked found most strings there
  // A full table is kept while its strings stay long enough for the pixels still to come (see
  // QvGIFClearFullTable): no string is defined then, and every code goes out at 12 bits.
  u64 mPixels;       // the frame's pixels; ~0 when not known (a full table is then cleared at once)
  u64 mCoded;        // pixels handed to the coder so far
  u64 mClearedAt;    // the pixel the strings after the last clear code start at
  u64 mStringStart;  // with a full table kept: the pixel the string being matched starts at
  u32 mRunAverage;   // with a full table kept: the strings' recent length in 256ths of a pixel
};

inline constexpr u32 kGIFMaxEncodeCodes = 4096;

// Words of the block mTable points to.
constexpr size_t QvGIFEncodeTableWords(u32 tableBits) { return (size_t(1) << tableBits) + kGIFMaxEncodeCodes; }

// The pixel's share of a slot: its bits spread over the full table's (a smaller table keeps the low
// ones). The shift is fixed, so that it needs no register while the rows are coded.
inline u32 QvGIFEncodePixelHash(u8 pixel) { return (pixel * 0x9E3779B1u) >> (32 - kGIFEncodeTableBits); }
// The slot where the search for prefix followed by pixel starts. Each pixel is read well before the
// string before it is found, so its share is ready by then: the code just found reaches the next slot
// in a shift and two logic steps, not through a multiplication. Sequential codes followed by one
// pixel (a run) land four slots apart.
inline u32 QvGIFEncodeSlot(u32 prefix, u32 pixelHash, u32 tableBits) {
  return ((prefix << 2) ^ pixelHash) & ((1u << tableBits) - 1);
}

// Whether a string table that is full (or has just filled) is given up for a fresh one: when its
// strings have become so short (average: their recent length in 256ths of a pixel) that the pixels
// still to come (left) would take more than some 3,000 codes, a new table has time to learn them;
// and always when they are hardly longer than single pixels, which a fresh table codes in fewer
// bits. The writer, the counter and the transparency choice all decide by this.
inline bool QvGIFClearFullTable(u32 average, u64 left, u32 codeSize) {
  constexpr u64 kCodesWorthATable = 3000;
  return u64(average) * codeSize < 36 * 256u || u64(average) * kCodesWorthATable < left * 256u;
}
// The average the decision starts from when the table fills: the strings' length since the clear.
inline u32 QvGIFFirstRunAverage(u64 pixels, u32 codes) { return u32(std::min<u64>(pixels * 256 / codes, u32(1) << 30)); }
// Each further string's length moves the average a sixteenth of the way.
inline u32 QvGIFNextRunAverage(u32 average, u64 run) {
  const u64 scaled = std::min<u64>(run * 256, u32(1) << 30);
  return scaled >= average ? u32(average + ((scaled - average) >> 4)) : u32(average - ((average - scaled) >> 4));
}
// The pixels the frame still has after position.
inline u64 QvGIFPixelsLeft(u64 pixels, u64 position) { return pixels > position ? pixels - position : 0; }

// Empties the table. Of the codes' last followers only the single pixels' need clearing: every other
// code's is cleared when the code is defined anew.
inline void QvGIFClearEncodeTable(QvGIFEncode* e) {
  std::memset(e->mTable, 0xFF, (size_t(1) << e->mTableBits) * sizeof(u32));
  std::memset(e->mTable + (size_t(1) << e->mTableBits), 0, e->mFirstFreeCode * sizeof(u32));
}

// The string search of the encoder, shared by the writer and the counter: rows rows of width pixels,
// each stride bytes after the one before, continue e's code stream. put(code, bits) takes each code
// with the width it goes out at. The state lives in locals while it runs and goes back into e at the
// end.
template <class Put>
[[gnu::always_inline]] inline void QvGIFEncodeRows(QvGIFEncode* e, const u8* source, u32 width, u32 rows, u32 stride,
                                                   Put&& put) {
  u32* const table = e->mTable;
  const u32 tableBits = e->mTableBits;
  u32* const follower = table + (size_t(1) << tableBits);
  const u32 slotMask = (1u << tableBits) - 1;
  u32 next = e->mNextCode;
  u32 limit = e->mCodeLimit;
  u32 codeWidth = e->mCodeWidth;
  u32 outputWidth = e->mOutputWidth;
  const u32 clear = e->mClearCode;
  // A widening made after a code counts from the code after the next one, which is when the decoder,
  // a table entry behind, widens too.
  auto emit = [&](u32 code) __attribute__((always_inline)) {
    put(code, outputWidth);
    outputWidth = codeWidth;
  };

  // The table has filled at pixel position, the strings since the last clear having taken codes
  // codes: it is kept (next stays at the limit) or cleared.
  auto filled = [&](u64 position) __attribute__((noinline)) {
    const u32 average = QvGIFFirstRunAverage(position - e->mClearedAt, next - e->mFirstFreeCode);
    if (QvGIFClearFullTable(average, QvGIFPixelsLeft(e->mPixels, position), e->mInitialCodeWidth - 1u)) return true;
    e->mRunAverage = average;
    e->mStringStart = position;
    return false;
  };
  // A string coded with the full table kept, the next starting at position: true when the table is
  // to be cleared now.
  auto keptStringEnds = [&](u64 position) __attribute__((noinline)) {
    e->mRunAverage = QvGIFNextRunAverage(e->mRunAverage, position - e->mStringStart);
    e->mStringStart = position;
    return QvGIFClearFullTable(e->mRunAverage, QvGIFPixelsLeft(e->mPixels, position), e->mInitialCodeWidth - 1u);
  };
  auto clearTable = [&](u64 position) {
    // The clear code itself still goes out at the width in use.
    outputWidth = codeWidth;
    emit(clear);
    codeWidth = e->mInitialCodeWidth;
    outputWidth = codeWidth;
    limit = 1u << codeWidth;
    next = e->mFirstFreeCode;
    e->mClearedAt = position;
    QvGIFClearEncodeTable(e);
  };

  // One row of pixels, asking the codes' last followers first or not at all. Both keep them valid.
  // The string matched so far is a code here (the first pixel of the frame is taken before). rowBase
  // is the position of the row's first pixel.
  auto codeRow = [&](const u8* p, const u8* const rowEnd, const u8* const rowStart, u64 rowBase, u32 prefix,
                     auto askFollower) __attribute__((always_inline)) {
    // Only the misses are counted: a count kept for every pixel would lengthen the answered path.
    const u32 asked = u32(rowEnd - p);
    u32 missed = 0;
    while (p < rowEnd) {
      const u8 pixel = *p++;
      if constexpr (askFollower) {
        // The pixel's half cancels out exactly when it is the one remembered, leaving the code.
        const u32 last = follower[prefix] ^ (pixel + 1u) << 16;
        if (last < 0x10000) {
          prefix = last;
          continue;
        }
        ++missed;
      }
      const u32 key = prefix << 8 | pixel;
      u32 slot = QvGIFEncodeSlot(prefix, QvGIFEncodePixelHash(pixel), tableBits);
      u32 entry;
      while ((entry = table[slot]) != kGIFEncodeEmptySlot && entry >> 12 != key) slot = (slot + 1) & slotMask;
      if (entry != kGIFEncodeEmptySlot) {
        if constexpr (askFollower) follower[prefix] = (pixel + 1u) << 16 | (entry & 0xFFF);
        prefix = entry & 0xFFF;
        continue;
      }
      if (next < limit) [[likely]] {
        table[slot] = key << 12 | next;
        if constexpr (askFollower) follower[prefix] = (pixel + 1u) << 16 | next;
        follower[next] = 0;
        ++next;
        emit(prefix);
        if (next >= limit) {
          if (codeWidth > 11) {
            const u64 position = rowBase + u64(p - 1 - rowStart);
            if (filled(position)) clearTable(position);
          } else {
            ++codeWidth;
            limit = 1u << codeWidth;
          }
        }
      } else {
        // The full table is kept: the string goes out, and nothing is defined.
        emit(prefix);
        const u64 position = rowBase + u64(p - 1 - rowStart);
        if (keptStringEnds(position)) clearTable(position);
      }
      prefix = pixel;
    }
    // Asking pays where most answers come from there (runs, repeated patterns); in noise the
    // branch it adds costs more than it saves. Every eighth row asks, to notice a change.
    if constexpr (askFollower) e->mAskFollower = u8(2 * (asked - missed) >= asked);
    return prefix;
  };

  i32 prefix = e->mPrefix;
  u64 rowBase = e->mCoded;
  for (u32 r = 0; r < rows; ++r, source += stride, rowBase += width) {
    const u8* p = source;
    if (prefix < 0) prefix = *p++;
    if (e->mAskFollower || (e->mRowsCoded++ & 7) == 0)
      prefix = i32(codeRow(p, source + width, source, rowBase, u32(prefix), std::true_type{}));
    else
      prefix = i32(codeRow(p, source + width, source, rowBase, u32(prefix), std::false_type{}));
  }
  e->mCoded = rowBase;
  e->mPrefix = i16(prefix);
  e->mNextCode = u16(next);
  e->mCodeLimit = u16(limit);
  e->mCodeWidth = u8(codeWidth);
  e->mOutputWidth = u8(outputWidth);
}
