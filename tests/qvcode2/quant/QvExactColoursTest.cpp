#include "qvcode2/quant/QvExactColours.h"

#include <gtest/gtest.h>

#include "QuantTestSupport.h"
#include "qvcode2/quant/QvQuant.h"

namespace {

// The colour of every pixel of an indexed image through its palette, in reading order.
std::vector<Rgb> Shown(const QvIndexedImage& image) {
  const std::vector<Rgb> table = Colours(*image.GetColorTablePtr());
  std::vector<Rgb> out;
  for (u8 index : Indices(image)) out.push_back(table.at(index));
  return out;
}

std::vector<Rgb> Pixels(const QvRGBImage& image) {
  std::vector<Rgb> out;
  QvImageLock lock(image);
  for (u32 y = 0; y < image.GetHeight(); ++y)
    for (u32 x = 0; x < image.GetWidth(); ++x) {
      const u8* p = lock.Pixels() + u64(y) * image.GetRowBytes() + 3 * x;
      out.emplace_back(p[0], p[1], p[2]);
    }
  return out;
}

// w x h pixels of n distinct colours, close together (where the octree merges and averages).
std::unique_ptr<QvRGBImage> CloseColours(u32 w, u32 h, u32 n) {
  return MakeRGBBy(w, h, [n](u32 x, u32 y) {
    const u32 k = (x + 32 * y) % n;
    return Rgb(100 + k % 7, 120 + (k / 7) % 7, 90 + k / 49);
  });
}

}  // namespace

TEST(QvExactColours, CollectsTheColoursInTheOrderFirstMetUpToTheLimit) {
  QvExactColours colours(3);
  EXPECT_TRUE(colours.Add(*MakeRGB(4, 1, {{9, 9, 9}, {1, 2, 3}, {9, 9, 9}, {4, 5, 6}})));
  EXPECT_EQ(colours.GetCount(), 3u);
  // An indexed image adds the entries its pixels use, in table order; unused and past-the-table
  // values add nothing.
  const QvColorTable palette = MakeTable({{7, 7, 7}, {1, 2, 3}, {4, 5, 6}});
  EXPECT_TRUE(colours.Add(*MakeIndexed(3, 1, palette, {2, 1, 200})));
  EXPECT_EQ(Colours(*colours.MakeTable()), (std::vector<Rgb>{{9, 9, 9}, {1, 2, 3}, {4, 5, 6}}));
  // One more colour does not fit; nothing is added after that.
  EXPECT_FALSE(colours.Add(*MakeIndexed(3, 1, palette, {0, 0, 0})));
  EXPECT_FALSE(colours.Fits());
  EXPECT_FALSE(colours.Add(*MakeRGB(1, 1, {{9, 9, 9}})));
  EXPECT_EQ(colours.MakeTable(), nullptr);
  // Nothing added: no table.
  EXPECT_EQ(QvExactColours(256).MakeTable(), nullptr);
  EXPECT_THROW(QvExactColours(0), QvErrorCode);
  EXPECT_THROW(QvExactColours(257), QvErrorCode);
}

TEST(QvExactColours, MapsOntoATableThatHoldsEveryColour) {
  const QvColorTable table = MakeTable({{1, 1, 1}, {2, 2, 2}, {1, 1, 1}, {3, 3, 3}});
  const auto image = MakeRGB(3, 2, {{3, 3, 3}, {1, 1, 1}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {1, 1, 1}});
  std::unique_ptr<QvIndexedImage> mapped(QvExactColours::MapOnto(*image, table));
  ASSERT_TRUE(mapped);
  // The first entry of a colour is the one used; the palette is the whole table.
  EXPECT_EQ(Indices(*mapped), (std::vector<u8>{3, 0, 0, 1, 3, 0}));
  EXPECT_EQ(mapped->GetColorTablePtr()->GetTableSize(), 4u);
  // Three entries used: not within two.
  EXPECT_EQ(QvExactColours::MapOnto(*image, table, 2), nullptr);
  // A colour the table lacks.
  EXPECT_EQ(QvExactColours::MapOnto(*MakeRGB(1, 1, {{4, 4, 4}}), table), nullptr);
}

TEST(QvExactColours, ColoursThatFitAreKeptWhereTheQuantiserWouldMoveThem) {
  for (u32 n : {15u, 24u, 256u}) {
    SCOPED_TRACE(n);
    const auto image = CloseColours(32, 16, n);
    std::unique_ptr<QvIndexedImage> kept(QvKeepOrCustomQuant(image.get(), 256, 1, 3));
    EXPECT_EQ(Shown(*kept), Pixels(*image));
    EXPECT_EQ(kept->GetColorTablePtr()->GetTableSize(), n);
  }
  // Where the octree does move them (the reason for keeping them).
  const auto image = CloseColours(32, 16, 256);
  std::unique_ptr<QvIndexedImage> reduced(QvQuant::CustomQuant(image.get(), 256, 1, 3));
  EXPECT_NE(Shown(*reduced), Pixels(*image));
  // More colours than asked: the quantiser's answer.
  std::unique_ptr<QvIndexedImage> fewer(QvKeepOrCustomQuant(image.get(), 16, 0, 0));
  std::unique_ptr<QvIndexedImage> custom(QvQuant::CustomQuant(image.get(), 16, 0, 0));
  EXPECT_EQ(Indices(*fewer), Indices(*custom));
  EXPECT_EQ(Colours(*fewer->GetColorTablePtr()), Colours(*custom->GetColorTablePtr()));
}

TEST(QvExactColours, APictureOnAFixedTableIsKeptWhenTheTableHoldsItsColours) {
  const auto image = CloseColours(16, 8, 20);
  QvExactColours colours(256);
  colours.Add(*image);
  std::unique_ptr<QvColorTable> table = colours.MakeTable();
  // Extra entries around them change nothing.
  table->SetTableSize(30);
  for (u32 i = 20; i < 30; ++i) table->SetTableColor(i, u8(i), 0, 0);
  std::unique_ptr<QvIndexedImage> kept(QvKeepOrFixedQuant(image.get(), table.get(), 256, 1, 3));
  EXPECT_EQ(Shown(*kept), Pixels(*image));
  // Fewer entries allowed than the picture shows: the fixed reduction, within the count.
  std::unique_ptr<QvIndexedImage> fewer(QvKeepOrFixedQuant(image.get(), table.get(), 8, 0, 0));
  std::unique_ptr<QvIndexedImage> fixed(QvQuant::FixedQuant(image.get(), table.get(), 8, 0, 0));
  EXPECT_EQ(Indices(*fewer), Indices(*fixed));
}
