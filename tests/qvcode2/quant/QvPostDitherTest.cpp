#include "qvcode2/quant/QvPostDither.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/image/QvIndexedImage.h"

namespace {

using Pixels = std::vector<u8>;

// 256 entries: 3 and 5 are close greens, 7 a blue; everything else black.
struct Palette {
  u8 bytes[256 * 3] = {};
  Palette() {
    Set(3, 40, 120, 40);
    Set(5, 50, 130, 40);
    Set(7, 40, 100, 60);
  }
  void Set(u8 i, u8 r, u8 g, u8 b) {
    bytes[i * 3] = r;
    bytes[i * 3 + 1] = g;
    bytes[i * 3 + 2] = b;
  }
};

// A row of `above` over the middle row, and a row of 3 under it.
Pixels Frame(const Pixels& middle, u8 above = 3) {
  Pixels out(middle.size(), above);
  out.insert(out.end(), middle.begin(), middle.end());
  out.insert(out.end(), middle.size(), 3);
  return out;
}

Pixels Middle(const Pixels& frame) {
  const size_t w = frame.size() / 3;
  return Pixels(frame.begin() + w, frame.begin() + 2 * w);
}

}  // namespace

TEST(QvPostDither, BreaksUpALoneStripeInAFlatArea) {
  Palette palette;
  Pixels px = Frame({7, 3, 5, 3, 3});
  QvPostDitherPixels(px.data(), 5, 5, 3, palette.bytes, -1);
  EXPECT_EQ(Middle(px), (Pixels{7, 5, 3, 3, 3}));
  // Outer rows are never changed.
  EXPECT_EQ(Pixels(px.begin(), px.begin() + 5), Pixels(5, 3));

  // Colours 200 apart in red are not close: the stripe stays.
  palette.Set(5, 240, 120, 40);
  px = Frame({7, 3, 5, 3, 3});
  QvPostDitherPixels(px.data(), 5, 5, 3, palette.bytes, -1);
  EXPECT_EQ(Middle(px), (Pixels{7, 3, 5, 3, 3}));
}

TEST(QvPostDither, PatternsThatStay) {
  Palette palette;
  palette.Set(9, 255, 255, 255);
  struct Case {
    const char* what;
    Pixels middle;
    u8 above;
    i32 transparent;
  } cases[] = {
      {"the run needs A on both sides of B", {7, 3, 5, 7, 3}, 3, -1},
      {"the pixel before must differ from A", {3, 3, 5, 3, 3}, 3, -1},
      {"B must differ from A", {7, 3, 3, 3, 3}, 3, -1},
      {"a strong edge along the pair is detail", {7, 3, 5, 3, 3}, 9, -1},
      {"A is the transparent index", {7, 3, 5, 3, 3}, 3, 3},
      {"B is the transparent index", {7, 3, 5, 3, 3}, 3, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Pixels px = Frame(c.middle, c.above);
    QvPostDitherPixels(px.data(), 5, 5, 3, palette.bytes, c.transparent);
    EXPECT_EQ(Middle(px), c.middle);
  }
  // Another transparent index does not stop the exchange.
  Pixels px = Frame({7, 3, 5, 3, 3});
  QvPostDitherPixels(px.data(), 5, 5, 3, palette.bytes, 7);
  EXPECT_EQ(Middle(px), (Pixels{7, 5, 3, 3, 3}));
}

TEST(QvPostDither, StepsByTwoAndSeesItsOwnExchanges) {
  Palette palette;
  // x = 1 exchanges 3 and 5; x = 3 then finds P = 3 = A and leaves the second stripe, which it
  // would have exchanged in the unchanged row.
  Pixels px = Frame({7, 3, 5, 3, 5, 3, 3});
  QvPostDitherPixels(px.data(), 7, 7, 3, palette.bytes, -1);
  EXPECT_EQ(Middle(px), (Pixels{7, 5, 3, 3, 5, 3, 3}));

  // Only odd positions are tried: a stripe starting at x = 2 is never seen.
  px = Frame({3, 7, 3, 5, 3, 3, 3});
  QvPostDitherPixels(px.data(), 7, 7, 3, palette.bytes, -1);
  EXPECT_EQ(Middle(px), (Pixels{3, 7, 3, 5, 3, 3, 3}));
}

TEST(QvPostDither, SmallImagesAreLeftAlone) {
  Palette palette;
  Pixels narrow = Frame({7, 3, 5, 3});
  const Pixels before = narrow;
  QvPostDitherPixels(narrow.data(), 4, 4, 3, palette.bytes, -1);
  EXPECT_EQ(narrow, before);

  for (u32 h : {1u, 2u}) {
    Pixels rows = {7, 3, 5, 3, 3, 7, 3, 5, 3, 3};
    QvPostDitherPixels(rows.data(), 5, 5, h, palette.bytes, -1);
    EXPECT_EQ(rows, (Pixels{7, 3, 5, 3, 3, 7, 3, 5, 3, 3})) << h;
  }
}

TEST(QvPostDither, EdgeValueAndDiscrepancy) {
  Palette palette;
  palette.Set(1, 100, 0, 0);
  palette.Set(2, 0, 30, 0);
  // Left column 0, right column 1: Gx = 100 + 200 + 100 in red, capped at 255.
  const u8 vertical[] = {0, 4, 1, 0, 4, 1, 0, 4, 1};
  EXPECT_EQ(GetEdgeValueIndexed(vertical + 4, 3, palette.bytes), 255u);
  // Bottom row 2: Gy = -(30 + 60 + 30) in green.
  const u8 horizontal[] = {0, 0, 0, 0, 0, 0, 2, 2, 2};
  EXPECT_EQ(GetEdgeValueIndexed(horizontal + 4, 3, palette.bytes), 120u);
  // One corner only: |Gx| + |Gy| = 30 + 30.
  const u8 corner[] = {0, 0, 0, 0, 0, 0, 0, 0, 2};
  EXPECT_EQ(GetEdgeValueIndexed(corner + 4, 3, palette.bytes), 60u);
  // The centre pixel itself does not count.
  const u8 centre[] = {0, 0, 0, 0, 1, 0, 0, 0, 0};
  EXPECT_EQ(GetEdgeValueIndexed(centre + 4, 3, palette.bytes), 0u);

  const u8 base[] = {100, 100, 100};
  struct Case {
    u8 other[3];
    bool differs;
  } cases[] = {
      {{228, 100, 100}, false}, {{229, 100, 100}, true}, {{100, 0, 100}, false},
      {{100, 100, 0}, false},   {{0, 0, 0}, false},      {{100, 100, 229}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckForColorDiscrepancy(base, c.other), c.differs);
    EXPECT_EQ(CheckForColorDiscrepancy(c.other, base), c.differs);
  }
  const u8 black[] = {0, 0, 0}, bright[] = {0, 129, 0};
  EXPECT_TRUE(CheckForColorDiscrepancy(black, bright));
}

TEST(QvPostDither, IndexedImagesThroughTheirPalette) {
  // Six entries: 3 and 5 the close greens, 1 a close blue-green, 0 black.
  QvColorTable table(6);
  table.SetTableColor(1, 40, 100, 60);
  table.SetTableColor(3, 40, 120, 40);
  table.SetTableColor(5, 50, 130, 40);
  auto make = [&](const Pixels& middle) {
    auto image = std::make_unique<QvIndexedImage>(u32(middle.size()), 3, &table, QvDefaultRowBytesProc, nullptr, 1);
    const Pixels px = Frame(middle);
    QvImageLock lock(*image);
    std::copy(px.begin(), px.end(), lock.Pixels());
    return image;
  };
  auto middleOf = [](const QvIndexedImage& image) {
    QvImageLock lock(image);
    return Pixels(lock.Pixels() + image.GetRowBytes(), lock.Pixels() + 2 * image.GetRowBytes());
  };

  auto image = make({1, 3, 5, 3, 3});
  QvPostDither(image.get());
  EXPECT_EQ(middleOf(*image), (Pixels{1, 5, 3, 3, 3}));
  EXPECT_FALSE(image->IsLocked());

  image = make({1, 3, 5, 3, 3});
  QvPostDitherWithAlpha(image.get(), 5);
  EXPECT_EQ(middleOf(*image), (Pixels{1, 3, 5, 3, 3}));

  // Values past the palette read as black, never beyond the table: 250 and the black entry 0 are
  // the same colour, so the stripe 250, 0, 250 is flat and gets exchanged...
  image = make({0, 250, 0, 250, 250});
  QvPostDither(image.get());
  EXPECT_EQ(middleOf(*image), (Pixels{0, 0, 250, 250, 250}));
  // ...and a black 250 beside green makes an edge strong enough to keep the stripe.
  image = make({250, 3, 5, 3, 3});
  QvPostDither(image.get());
  EXPECT_EQ(middleOf(*image), (Pixels{250, 3, 5, 3, 3}));

  EXPECT_THROW(QvPostDither(nullptr), QvErrorCode);
}
