#include "qvcode2/quant/QvQuantPreserve.h"

#include <gtest/gtest.h>

#include <numeric>

#include "QuantTestSupport.h"

namespace {

std::vector<u8> MaskBits(const QvQuantPreserve& preserve) {
  const QvBitmapImage& mask = *preserve.GetMask();
  std::vector<u8> bits;
  QvImageLock lock(mask);
  for (u32 y = 0; y < mask.GetHeight(); ++y)
    for (u32 x = 0; x < mask.GetWidth(); ++x) bits.push_back(QvBitmapImage::GetPixel(lock.Pixels(), mask.GetRowBytes(), x, y));
  return bits;
}

u32 HistogramTotal(const QvQuantPreserve& preserve) {
  const u32* h = preserve.Get12BitHistogram();
  return std::accumulate(h, h + QvQuantPreserve::kHistogramSize, 0u);
}

const Rgb kRed{200, 0, 0}, kGreen{0, 200, 0}, kBlue{0, 0, 200}, kGrey{17, 34, 51};

}  // namespace

TEST(QvQuantPreserve, MasksCountsAndBuildsTheOutputPalette) {
  // Red 3 times, green twice, blue once, grey twice (not preserved).
  auto image = MakeRGB(4, 2, {kRed, kGreen, kGrey, kRed, kBlue, kGrey, kGreen, kRed});
  QvQuantPreserve preserve(image.get());
  EXPECT_EQ(MaskBits(preserve), std::vector<u8>(8, 0));

  // A repeated colour is kept once; an unused one (white) gets no hit and stays out of the output.
  const QvColorTable table = MakeTable({kGreen, {255, 255, 255}, kRed, kBlue, kGreen});
  preserve.SetPreservationTable(&table);
  // Sorted by key r << 16 | g << 8 | b.
  EXPECT_EQ(Colours(*preserve.GetPreservationTable()), (std::vector<Rgb>{kBlue, kGreen, kRed, {255, 255, 255}}));
  EXPECT_EQ(std::vector<u32>(preserve.GetHitCounts(), preserve.GetHitCounts() + 4), (std::vector<u32>{1, 2, 3, 0}));
  EXPECT_EQ(preserve.GetUsedEntryCount(), 3u);
  EXPECT_EQ(Colours(*preserve.GetOutputTable()), (std::vector<Rgb>{kBlue, kGreen, kRed}));
  EXPECT_EQ(MaskBits(preserve), (std::vector<u8>{1, 1, 0, 1, 1, 0, 1, 1}));
  EXPECT_EQ(preserve.Get12BitHistogram()[QvQuantPreserve::HistogramIndex(17, 34, 51)], 2u);
  EXPECT_EQ(HistogramTotal(preserve), 2u);

  // Every pixel preserved: an empty histogram and a full mask.
  auto plain = MakeRGB(2, 2, {kRed, kRed, kBlue, kRed});
  QvQuantPreserve all(plain.get());
  all.SetPreservationTable(&table);
  EXPECT_EQ(HistogramTotal(all), 0u);
  EXPECT_EQ(MaskBits(all), std::vector<u8>(4, 1));
}

TEST(QvQuantPreserve, TheLeastUsedColoursGoBeyondTheMaximum) {
  auto image = MakeRGB(4, 2, {kRed, kGreen, kGrey, kRed, kBlue, kGrey, kGreen, kRed});
  const QvColorTable table = MakeTable({kRed, kGreen, kBlue});
  QvQuantPreserve preserve(image.get());
  preserve.SetMaxColors(2);
  preserve.SetPreservationTable(&table);
  // Blue (one pixel) is dropped: its pixel joins the histogram and leaves the mask.
  EXPECT_EQ(Colours(*preserve.GetOutputTable()), (std::vector<Rgb>{kGreen, kRed}));
  EXPECT_EQ(MaskBits(preserve), (std::vector<u8>{1, 1, 0, 1, 0, 0, 1, 1}));
  EXPECT_EQ(HistogramTotal(preserve), 3u);

  // Raising the maximum brings it back; lowering it drops green too.
  preserve.SetMaxColors(3);
  EXPECT_EQ(Colours(*preserve.GetOutputTable()), (std::vector<Rgb>{kBlue, kGreen, kRed}));
  EXPECT_EQ(HistogramTotal(preserve), 2u);
  preserve.SetMaxColors(1);
  EXPECT_EQ(Colours(*preserve.GetOutputTable()), (std::vector<Rgb>{kRed}));
  EXPECT_EQ(MaskBits(preserve), (std::vector<u8>{1, 0, 0, 1, 0, 0, 0, 1}));

  for (i16 n : {0, -3, 257}) EXPECT_EQ(ErrorOf([&] { preserve.SetMaxColors(n); }), kQvErrParam) << n;
  // The least used entry goes first.
  preserve.SetMaxColors(3);
  preserve.Remove(1);
  EXPECT_EQ(preserve.CalculateTotalHits(), 2u);
  EXPECT_EQ(preserve.GetHitCounts()[0], 0u);
}

TEST(QvQuantPreserve, SortingAndTooManyColours) {
  QvColorTable table = MakeTable({{3, 0, 0}, {1, 255, 255}, {1, 0, 0}, {200, 1, 1}});
  u32 keys[4];
  u16 redStart[256];
  QvQuantPreserve::SortDuplicateFreePalette(&table, keys, redStart);
  EXPECT_EQ(Colours(table), (std::vector<Rgb>{{1, 0, 0}, {1, 255, 255}, {3, 0, 0}, {200, 1, 1}}));
  EXPECT_EQ(keys[1], 0x01FFFFu);
  EXPECT_EQ(redStart[0], 0);
  EXPECT_EQ(redStart[1], 0);
  EXPECT_EQ(redStart[2], 2);
  EXPECT_EQ(redStart[4], 3);
  EXPECT_EQ(redStart[200], 3);
  EXPECT_EQ(redStart[201], 256);

  // More than 256 distinct colours have no room in the counts.
  QvColorTable large(300);
  for (u32 i = 0; i < 300; ++i) large.SetTableColor(i, u8(i), u8(i >> 8), 0);
  auto image = MakeRGB(1, 1, {kRed});
  QvQuantPreserve preserve(image.get());
  EXPECT_EQ(ErrorOf([&] { preserve.SetPreservationTable(&large); }), kQvErrParam);
}
