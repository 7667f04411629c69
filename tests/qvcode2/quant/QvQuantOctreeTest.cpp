#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "QuantTestSupport.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/image/QvGrayscaleImage.h"
#include "qvcode2/quant/QvQuantOctree.h"

namespace {

std::vector<Rgb> Table(QvQuantOctree& octree, u16 n) {
  std::unique_ptr<QvColorTable> table(octree.GetCustomTable(n));
  return Colours(*table);
}

std::vector<Rgb> Padded(std::vector<Rgb> colours, size_t n) {
  colours.resize(n, Rgb(0, 0, 0));
  return colours;
}

}  // namespace

TEST(QvQuantOctree, WeightedAverages) {
  u8 out[3];
  const u8 zero[3] = {0, 0, 0}, hundred[3] = {100, 100, 100};
  QvQuantOctree::WeightedColorAverage(1, 3, zero, hundred, out);
  EXPECT_EQ(out[0], 75);
  // Weights past 0xF0000 are scaled down together; the products stay exact.
  const u8 white[3] = {255, 255, 255};
  QvQuantOctree::WeightedColorAverage(0xFFFFFFFFu, 0xFFFFFFFFu, white, white, out);
  EXPECT_EQ(out[0], 255);
  QvQuantOctree::WeightedColorAverage(0xF0000u + 1024, 1024, zero, white, out);
  EXPECT_EQ(out[0], 0);  // 961 against 1 after scaling
  QvQuantOctree::WeightedColorAverage(3 * 0x100000u, 0x100000u, zero, white, out);
  EXPECT_EQ(out[0], 64);  // (255 x 1024 + 2048) / 4096

  u8 tiers[5];
  QvQuantOctree::CreateTierList(tiers, 0x80, 0x40, 0xFF);
  EXPECT_EQ(std::vector<u8>(tiers, tiers + 5), (std::vector<u8>{5, 3, 1, 1, 1}));
  const u8 a[3] = {10, 20, 30}, b[3] = {13, 20, 27};
  EXPECT_TRUE(QvQuantOctree::SquareDiffCap(a, b, 9));
  EXPECT_FALSE(QvQuantOctree::SquareDiffCap(a, b, 8));
}

// A pixel joining a cell is averaged in without dividing; it must round exactly as the division does,
// for every pair of channel values, over the weights where the average can still move, where it stops
// moving, and where the weights are scaled down.
TEST(QvQuantOctree, OnePixelJoinsACellAsTheWeightedAverageDoes) {
  std::vector<u32> counts(520);
  std::iota(counts.begin(), counts.end(), 0u);
  for (u32 big : {0xEFFFFu, 0xF0000u, 0xF0001u, 0x7FFFFFu, 0x800000u, 0xFFFFFFFEu, 0xFFFFFFFFu}) counts.push_back(big);
  for (u32 count : counts)
    for (u32 a = 0; a < 256; ++a)
      for (u32 x = 0; x < 256; ++x) {
        const u8 average[3] = {u8(a), u8(a), u8(255 - a)}, colour[3] = {u8(x), u8(255 - x), u8(x)};
        u8 expected[3], got[3];
        QvQuantOctree::WeightedColorAverage(count, 1, average, colour, expected);
        QvQuantOctree::AverageWithOne(count, average, colour, got);
        if (std::equal(got, got + 3, expected)) continue;
        ADD_FAILURE() << "count " << count << ", average " << a << ", colour " << x;
        return;
      }
}

TEST(QvQuantOctree, ColoursOfOneCellShareALeafWithTheirWeightedAverage) {
  // Equal in the top 5 bits of every channel: one leaf, weights 1 and 3.
  const u8 rgb[6] = {96, 128, 160, 99, 131, 163};
  const u32 counts[2] = {1, 3};
  QvQuantOctree octree;
  octree.AddTableWithHistogram(rgb, counts, 2);
  EXPECT_EQ(octree.GetLeafCount(), 1u);
  EXPECT_EQ(Table(octree, 256)[0], Rgb(98, 130, 162));

  // Pixels are added one at a time with weight 1, each averaged into the running colour.
  auto image = MakeRGB(4, 1, {{8, 16, 24}, {12, 20, 28}, {12, 20, 28}, {12, 20, 28}});
  octree.Reset();
  octree.AddImage(image.get());
  EXPECT_EQ(octree.GetLeafCount(), 1u);
}

TEST(QvQuantOctree, OneColourImages) {
  struct Case {
    Rgb colour;
    u16 n;
    std::vector<Rgb> expected;
  } cases[] = {
      // The white pick turns a near-white colour pure white.
      {{230, 240, 250}, 256, Padded({{255, 255, 255}}, 256)},
      // A cleared entry (sum 0) wins the black pick, so a near-black colour stays.
      {{10, 20, 30}, 256, Padded({{10, 20, 30}}, 256)},
      {{120, 60, 200}, 256, Padded({{120, 60, 200}}, 256)},
      {{120, 60, 200}, 32, Padded({{120, 60, 200}}, 32)},
      // Fewer than 32 colours and no more leaves than asked: the leaf colours as they are.
      {{230, 240, 250}, 4, Padded({{230, 240, 250}}, 4)},
      {{10, 20, 30}, 1, {{10, 20, 30}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "n " << c.n);
    auto image = MakeRGB(3, 2, std::vector<Rgb>(6, c.colour));
    QvQuantOctree octree;
    octree.AddImage(image.get());
    EXPECT_EQ(Table(octree, c.n), c.expected);
  }
}

TEST(QvQuantOctree, FewColoursNeverCompeteWithThePadding) {
  auto greys = MakeRGB(2, 2, {{100, 100, 100}, {150, 150, 150}, {100, 100, 100}, {150, 150, 150}});
  struct Case {
    u16 n;
    std::vector<Rgb> expected;
  } cases[] = {
      {2, {{100, 100, 100}, {150, 150, 150}}},
      {4, Padded({{100, 100, 100}, {150, 150, 150}}, 4)},
      // One colour of two: the darkest.
      {1, {{100, 100, 100}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "n " << c.n);
    QvQuantOctree octree;
    octree.AddImage(greys.get());
    EXPECT_EQ(Table(octree, c.n), c.expected);
  }

  // More colours than asked, fewer than 32: the picks choose among the image's colours, never the
  // black padding.
  std::vector<Rgb> colours = {{200, 30, 30}, {30, 200, 30}, {30, 30, 200}, {120, 120, 120}, {200, 200, 60}};
  auto image = MakeRGB(5, 1, colours);
  QvQuantOctree octree;
  octree.AddImage(image.get());
  const auto three = Table(octree, 3);
  ASSERT_EQ(three.size(), 3u);
  for (const Rgb& c : three) EXPECT_NE(std::find(colours.begin(), colours.end(), c), colours.end());
  // Darkest (the first of three equal sums), brightest, then greenest.
  EXPECT_EQ(three, (std::vector<Rgb>{{200, 30, 30}, {200, 200, 60}, {30, 200, 30}}));
}

TEST(QvQuantOctree, TwoColoursAreTheDarkestAndBrightestOfTheReduction) {
  auto image = Gradient();
  QvQuantOctree octree;
  octree.AddImage(image.get());
  const auto two = Table(octree, 2);
  // The black and white picks of the 32-colour reduction.
  EXPECT_EQ(two, (std::vector<Rgb>{{0, 0, 0}, {255, 255, 255}}));
  octree.Reset();
  octree.AddImage(image.get());
  EXPECT_EQ(Table(octree, 1), (std::vector<Rgb>{{0, 0, 0}}));
}

TEST(QvQuantOctree, DistinctLeavesAreKeptInPixelOrder) {
  // 256 colours in 256 different cells, none near white or black, shuffled.
  std::vector<Rgb> colours;
  for (int i = 0; i < 256; ++i) colours.emplace_back(64 + (i % 8) * 16, 64 + (i / 8 % 8) * 16, 64 + (i / 64) * 16);
  std::shuffle(colours.begin(), colours.end(), std::mt19937(7));
  auto image = MakeRGB(16, 16, colours);
  QvQuantOctree octree;
  octree.AddImage(image.get());
  EXPECT_EQ(octree.GetLeafCount(), 256u);
  EXPECT_EQ(Table(octree, 256), colours);
}

TEST(QvQuantOctree, PaletteSizesOnAGradient) {
  auto image = Gradient();
  for (u16 n : {1, 2, 31, 32, 63, 127, 255, 256}) {
    SCOPED_TRACE(testing::Message() << "n " << n);
    QvQuantOctree octree;
    octree.AddImage(image.get());
    ASSERT_GT(octree.GetLeafCount(), 1000u);
    std::unique_ptr<QvColorTable> table(octree.GetCustomTable(n));
    EXPECT_EQ(table->GetTableSize(), n);
    EXPECT_EQ(DistinctColours(*table), n);
  }
}

TEST(QvQuantOctree, ReductionEndsWhenNoCapCanMergeAnyMore) {
  // The cube's corners differ by 255 in some channel, more than any 16-bit cap allows: after a
  // whole cycle of caps without a merge the nearest pairs go together (ties: the first pair).
  u8 corners[8 * 3] = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0, 0, 255, 255, 255, 0, 255, 255, 255, 255};
  ASSERT_EQ(QvQuantOctree::RainbowPalette(corners, 8, 4), 4u);
  // Black and white stay out of the merging.
  const u8 expected[4 * 3] = {0, 0, 0, 128, 192, 64, 128, 0, 255, 255, 255, 255};
  EXPECT_EQ(std::vector<u8>(corners, corners + 12), std::vector<u8>(expected, expected + 12));

  // Through the octree: random colours, each in a cell of its own.
  // Colours spread over the whole cube, each in its own cell: the merged entries' divisors grow
  // until no cap of the cycle lets two of them meet.
  std::mt19937 random(11);
  for (u16 n : {32, 64, 200}) {
    SCOPED_TRACE(testing::Message() << "n " << n);
    auto image = MakeRGBBy(64, 64, [&](u32, u32) { return Rgb(random() & 255, random() & 255, random() & 255); });
    QvQuantOctree octree;
    octree.AddImage(image.get());
    std::unique_ptr<QvColorTable> table(octree.GetCustomTable(n));
    EXPECT_EQ(table->GetTableSize(), n);
  }
}

TEST(QvQuantOctree, IndexedImagesAddTheirUsedEntriesWeighted) {
  const QvColorTable palette = MakeTable({{96, 128, 160}, {99, 131, 163}, {10, 200, 10}});
  // Entry 2 is unused; entries 0 and 1 share a cell with weights 1 and 3.
  auto image = MakeIndexed(2, 2, palette, {0, 1, 1, 1});
  QvQuantOctree octree;
  octree.AddImage(static_cast<QvImage*>(image.get()));
  EXPECT_EQ(octree.GetLeafCount(), 1u);
  EXPECT_EQ(Table(octree, 256)[0], Rgb(98, 130, 162));

  // A GIF frame adds its indexed image; other classes add nothing.
  octree.Reset();
  QvGIFFrame frame(image.get());
  octree.AddImage(static_cast<QvImage*>(&frame));
  EXPECT_EQ(octree.GetLeafCount(), 1u);
  EXPECT_EQ(Table(octree, 256)[0], Rgb(98, 130, 162));
  octree.Reset();
  QvGrayscaleImage grey(2, 2, 0, 0, QvDefaultRowBytesProc, nullptr, 1);
  octree.AddImage(static_cast<QvImage*>(&grey));
  EXPECT_EQ(octree.GetLeafCount(), 0u);

  octree.Reset();
  QvIndexedImage empty(2, 2, nullptr, QvDefaultRowBytesProc, nullptr, 1);
  empty.GetColorTablePtr()->SetTableSize(0);
  EXPECT_EQ(ErrorOf([&] { octree.AddImage(&empty); }), kQvErrMemory);
}

TEST(QvQuantOctree, TwelveBitHistogramWidensEachNibble) {
  std::vector<u32> counts(4096, 0);
  counts[0x1F3] = 5;
  QvQuantOctree octree;
  octree.Add12BitHistogram(counts.data());
  EXPECT_EQ(Table(octree, 256)[0], Rgb(17, 255, 51));
}

TEST(QvQuantOctree, CountsOutsideTheRangeAndAUsedUpTree) {
  QvQuantOctree octree;
  for (u16 n : {0, 257, 1000}) EXPECT_EQ(ErrorOf([&] { delete octree.GetCustomTable(n); }), kQvErrParam);
  delete octree.GetCustomTable(8);
  // The table has been handed out: the tree must be reset first.
  auto image = MakeRGB(1, 1, {{1, 2, 3}});
  EXPECT_EQ(ErrorOf([&] { octree.AddImage(image.get()); }), kQvErrInternal);
  EXPECT_EQ(ErrorOf([&] { delete octree.GetCustomTable(8); }), kQvErrInternal);
  octree.Reset();
  octree.AddImage(image.get());
  EXPECT_EQ(Table(octree, 1), (std::vector<Rgb>{{1, 2, 3}}));
}
