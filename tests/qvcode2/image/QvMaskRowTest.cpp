/*
 * Checks QvMaskRow's scans and edits on rows of one bit per pixel, with the most significant bit
 * first, against a bit-by-bit reference. ShownBit is that reference: a pixel is shown when its bit
 * differs from black, so with black 1 the zero bits are shown. Rows supplies six kinds of rows
 * with random padding past the width. Each test runs both black values over widths on and around
 * multiples of 8 and 64, comparing ShownSpan, AnyHidden, ForEachRun, Hide, Show and FromIndex with
 * the reference.
 */
#include "qvcode2/image/QvMaskRow.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Pixel x is bit 7 - (x & 7) of byte x >> 3; for example, x = 9 is mask 0x40 in byte 1.
bool ShownBit(const std::vector<u8>& row, u32 x, u8 black) { return ((row[x >> 3] >> (7 - (x & 7))) & 1) != black; }

// Rows of every kind a mask holds: all shown, all hidden, long stretches of each, scattered bits, with
// random padding past the width, which nothing may read as pixels or change.
std::vector<std::vector<u8>> Rows(u32 width, std::mt19937& random) {
  // Eight bytes beyond those covering the width hold random padding bits that must not count as
  // pixels.
  const u32 bytes = (width + 7) / 8 + 8;
  std::vector<std::vector<u8>> rows;
  for (u32 kind = 0; kind < 6; ++kind) {
    std::vector<u8> row(bytes);
    for (u8& b : row) b = u8(random());
    for (u32 x = 0; x < width; ++x) {
      bool bit = false;
      switch (kind) {
        case 0: bit = false; break;
        case 1: bit = true; break;
        // This is a middle stretch; for width 200 it covers x from 66 to 149.
        case 2: bit = x >= width / 3 && x < width - width / 4; break;
        case 3: bit = x == width - 1; break;
        case 4: bit = x == 0; break;
        default: bit = random() % 5 == 0; break;
      }
      const u8 m = u8(0x80 >> (x & 7));
      // Only bit x is set or cleared, so the padding past the width keeps its random value.
      row[x >> 3] = u8(bit ? row[x >> 3] | m : row[x >> 3] & ~m);
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

TEST(QvMaskRow, ScansAgreeWithTheBits) {
  std::mt19937 random(7);
  for (u32 width : {1u, 7u, 8u, 9u, 63u, 64u, 65u, 130u, 200u}) {
    for (const auto& row : Rows(width, random)) {
      for (u8 black : {u8(0), u8(1)}) {
        SCOPED_TRACE(testing::Message() << "width " << width << " black " << int(black));
        // The reference gives -1 for first and last when no pixel is shown, and hidden becomes
        // true at the first pixel that is not shown.
        i64 first = -1, last = -1;
        bool hidden = false;
        for (u32 x = 0; x < width; ++x) {
          if (ShownBit(row, x, black)) {
            if (first < 0) first = x;
            last = x;
          } else {
            hidden = true;
          }
        }
        u32 f = 0, l = 0;
        // The return value must say whether any pixel is shown; f and l are checked only when one
        // is.
        ASSERT_EQ(QvMaskRow::ShownSpan(row.data(), width, black, f, l), first >= 0);
        if (first >= 0) {
          EXPECT_EQ(f, u32(first));
          EXPECT_EQ(l, u32(last));
        }
        EXPECT_EQ(QvMaskRow::AnyHidden(row.data(), width, black), hidden);

        // Runs cover [from, to) left to right, alternate, and each holds one value.
        for (u32 from : {0u, 1u, width / 2}) {
          u32 next = from;
          int previous = -1;
          QvMaskRow::ForEachRun(row.data(), from, width, black, [&](u32 start, u32 end, bool shown) {
            EXPECT_EQ(start, next);
            EXPECT_LT(start, end);
            EXPECT_NE(int(shown), previous);
            for (u32 x = start; x < end; ++x) EXPECT_EQ(ShownBit(row, x, black), shown) << x;
            next = end;
            previous = shown;
          });
          // When from is not below the width no callback runs, so next stays at from, hence the
          // max.
          EXPECT_EQ(next, std::max(from, width));
        }
      }
    }
  }
}

TEST(QvMaskRow, HideAndShowChangeOnlyTheirPixels) {
  std::mt19937 random(11);
  for (u32 width : {5u, 8u, 17u, 64u, 100u}) {
    // The steps include empty ranges where from equals to, as well as ranges ending exactly at the
    // width.
    for (u32 from = 0; from <= width; from += 3) {
      for (u32 to = from; to <= width; to += 5) {
        for (u8 black : {u8(0), u8(1)}) {
          for (const bool hide : {true, false}) {
            SCOPED_TRACE(testing::Message() << width << " [" << from << ", " << to << ") black " << int(black));
            // One spare byte past the row's bytes reveals any write beyond to.
            std::vector<u8> row((width + 7) / 8 + 1);
            for (u8& b : row) b = u8(random());
            std::vector<u8> changed = row;
            if (hide)
              QvMaskRow::Hide(changed.data(), from, to, black);
            else
              QvMaskRow::Show(changed.data(), from, to, black);
            // Every bit of the buffer is checked, including the spare byte, not only the range.
            for (u32 x = 0; x < row.size() * 8; ++x) {
              const bool inside = x >= from && x < to;
              if (inside)
                EXPECT_EQ(ShownBit(changed, x, black), !hide) << x;
              else
                EXPECT_EQ(ShownBit(changed, x, black), ShownBit(row, x, black)) << x;
            }
          }
        }
      }
    }
  }
}

TEST(QvMaskRow, FromIndexHidesExactlyThePixelsOfTheIndex) {
  // Every byte value sits beside the index in the eight-pixel words (no neighbour may leak into a
  // match), and the padding of the last byte is written as shown pixels.
  std::mt19937 random(13);
  for (u32 width : {1u, 7u, 8u, 9u, 15u, 16u, 63u, 64u, 65u, 257u}) {
    for (u8 index : {u8(0), u8(1), u8(0x7F), u8(0x80), u8(0xFF)}) {
      for (u8 black : {u8(0), u8(1)}) {
        SCOPED_TRACE(testing::Message() << "width " << width << " index " << int(index) << " black " << int(black));
        std::vector<u8> pixels(width);
        for (u32 x = 0; x < width; ++x) {
          // Neighbours are the index itself, the index with its top bit flipped, the index plus
          // one, or random, so matches that ignore a bit would fail.
          const u32 pick = random() % 4;
          pixels[x] = pick == 0 ? index : pick == 1 ? u8(index ^ 0x80) : pick == 2 ? u8(index + 1) : u8(random());
        }
        const u32 bytes = (width + 7) / 8;
        // The 0xA5 fill shows any byte that FromIndex leaves untouched.
        std::vector<u8> row(bytes + 1, 0xA5);
        bool hidden = false;
        for (u8 x : pixels) hidden |= x == index;
        EXPECT_EQ(QvMaskRow::FromIndex(row.data(), pixels.data(), width, index, black), hidden);
        for (u32 x = 0; x < bytes * 8; ++x) {
          // Bits from the width up to the byte boundary must read as shown.
          const bool shown = x >= width || pixels[x] != index;
          EXPECT_EQ(ShownBit(row, x, black), shown) << x;
        }
        EXPECT_EQ(row[bytes], 0xA5) << "nothing past the row";
      }
    }
  }
  std::vector<u8> none(64, 3), row(8);
  // No pixel equals 4, so the result is false, and with black 1 every shown pixel is a zero bit.
  EXPECT_FALSE(QvMaskRow::FromIndex(row.data(), none.data(), 64, 4, 1));
  EXPECT_EQ(row, std::vector<u8>(8, 0));
}
