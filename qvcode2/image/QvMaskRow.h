#pragma once
// One row of a 1-bit mask read and written a byte or a word at a time. A transparency mask is mostly
// long stretches of one value, so its scans skip whole bytes of shown or hidden pixels instead of
// reading bit after bit. A pixel is hidden when its bit equals the mask's black value. Bits past the
// row's width are padding: nothing here reads them as pixels or writes them.

#include <bit>
#include <cstring>

#include "qvcode2/base/QvTypes.h"

class QvMaskRow {
 public:
  // Columns of the first and last shown pixel; false when the row shows none.
  static bool ShownSpan(const u8* row, u32 width, u8 black, u32& first, u32& last);
  // Some pixel of the row is hidden.
  static bool AnyHidden(const u8* row, u32 width, u8 black);
  // Pixels from to to - 1 become hidden, or shown.
  static void Hide(u8* row, u32 from, u32 to, u8 black) { Set(row, from, to, black); }
  static void Show(u8* row, u32 from, u32 to, u8 black) { Set(row, from, to, u8(black ^ 1)); }

  static bool IsShown(const u8* row, u32 x, u8 black) { return ((row[x >> 3] >> (7 - (x & 7))) & 1) != black; }

  // Writes every byte of the row: pixels of an 8-bit row that hold index hidden, the others shown,
  // and the padding past the width as shown pixels, as clearing the mask to white leaves it. Answers
  // whether some pixel is hidden.
  static bool FromIndex(u8* row, const u8* pixels, u32 width, u8 index, u8 black);

  // Calls run(start, end, shown) for each longest stretch of pixels from to to - 1 that are all shown
  // or all hidden, left to right.
  template <class Run>
  static void ForEachRun(const u8* row, u32 from, u32 to, u8 black, Run&& run) {
    const u8 hiddenByte = black ? 0xFF : 0x00;
    u32 x = from;
    while (x < to) {
      const bool shown = IsShown(row, x, black);
      // The byte every pixel of the stretch has when it covers all eight.
      const u8 same = shown ? u8(~hiddenByte) : hiddenByte;
      u32 end = x + 1;
      while (end < to && (end & 7) != 0 && IsShown(row, end, black) == shown) ++end;
      if (end < to && (end & 7) == 0) {
        u64 word;
        std::memset(&word, same, sizeof word);
        while (to - end >= 64) {
          u64 next;
          std::memcpy(&next, row + (end >> 3), sizeof next);
          if (next != word) break;
          end += 64;
        }
        while (to - end >= 8 && row[end >> 3] == same) end += 8;
        while (end < to && IsShown(row, end, black) == shown) ++end;
      }
      run(x, end, shown);
      x = end;
    }
  }
 private:
  // Pixels from to to - 1 take the bit value.
  static void Set(u8* row, u32 from, u32 to, u8 value);
};
