/*
 * Exercises QvColorTable as a value type and its palette tools: resizing, bit depth for a colour
 * count, nearest-colour search, duplicate removal, capped concatenation, sorting by a 12-bit
 * histogram, and the preset grey, web-cube and system palettes. Table builds a table from a list
 * of colours, and ExpectColor compares one entry channel by channel. Operations that answer a new
 * table return a raw pointer, which each test wraps in unique_ptr.
 */
#include "qvcode2/image/QvColorTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "qvcode2/base/QvErrorCode.h"

namespace {

QvColorTable Table(std::initializer_list<QvRGBColor> colours) {
  // Sizing first gives an entry for each index written below.
  QvColorTable t(u32(colours.size()));
  u32 i = 0;
  for (const QvRGBColor& c : colours) t.SetTableColor(i++, c);
  return t;
}

void ExpectColor(const QvColorTable& t, u32 index, u8 r, u8 g, u8 b) {
  const QvRGBColor c = t.GetTableColor(index);
  EXPECT_EQ(c.red, r) << "entry " << index;
  EXPECT_EQ(c.green, g) << "entry " << index;
  EXPECT_EQ(c.blue, b) << "entry " << index;
}

constexpr QvRGBColor kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255};

}  // namespace

TEST(QvColorTable, ValueSemantics) {
  QvColorTable empty;
  EXPECT_EQ(empty.GetTableSize(), 0u);
  EXPECT_EQ(empty.GetTablePtr(), nullptr);

  QvColorTable three(3);
  // A table made with a size starts all black.
  for (u32 i = 0; i < 3; ++i) ExpectColor(three, i, 0, 0, 0);

  QvColorTable a = Table({kRed, kBlue});
  QvColorTable b(a);
  EXPECT_TRUE(a == b);
  // A copy owns separate storage, so changing b leaves a's entry 1 blue.
  EXPECT_NE(a.GetTablePtr(), b.GetTablePtr());
  b.SetTableColor(1, 1, 2, 3);
  EXPECT_TRUE(a != b);
  ExpectColor(a, 1, 0, 0, 255);

  b = a;
  EXPECT_TRUE(a == b);
  const u8* before = a.GetTablePtr();
  QvColorTable& self = a;
  a = self;
  // Self-assignment keeps the same storage and contents.
  EXPECT_EQ(a.GetTablePtr(), before);
  ExpectColor(a, 0, 255, 0, 0);

  // Assigning an empty table frees the entries and leaves a null pointer, equal to any other empty
  // table.
  b = empty;
  EXPECT_EQ(b.GetTableSize(), 0u);
  EXPECT_EQ(b.GetTablePtr(), nullptr);
  EXPECT_TRUE(b == empty);
  // Tables of different sizes differ even when one is a prefix of the other.
  EXPECT_TRUE(Table({kRed}) != Table({kRed, kRed}));

  a.Reset();
  EXPECT_EQ(a.GetTableSize(), 0u);
  EXPECT_EQ(a.GetTablePtr(), nullptr);
}

TEST(QvColorTable, SetTableSizeKeepsEntriesAndBlackensNewOnes) {
  // Fill the heap's free lists with non-zero blocks of the sizes asked for next, so that leftover
  // memory would show in the grown tables.
  for (u32 n : {5u, 300u}) {
    auto junk = std::make_unique<u8[]>(n * 3);
    std::fill(junk.get(), junk.get() + n * 3, 0xEE);
  }
  QvColorTable t = Table({kRed, kGreen});
  // Growing keeps the first entries and paints the new ones black rather than leaving heap
  // leftovers.
  t.SetTableSize(5);
  ASSERT_EQ(t.GetTableSize(), 5u);
  ExpectColor(t, 0, 255, 0, 0);
  ExpectColor(t, 1, 0, 255, 0);
  for (u32 i = 2; i < 5; ++i) ExpectColor(t, i, 0, 0, 0);

  // Shrinking keeps the leading entries.
  t.SetTableSize(1);
  ASSERT_EQ(t.GetTableSize(), 1u);
  ExpectColor(t, 0, 255, 0, 0);

  QvColorTable grey;
  grey.BecomeGrayscalePalette(0);
  // Growing the 256-entry grey ramp keeps its white last entry and blackens the 44 added ones.
  grey.SetTableSize(300);
  ASSERT_EQ(grey.GetTableSize(), 300u);
  ExpectColor(grey, 255, 255, 255, 255);
  for (u32 i = 256; i < 300; ++i) ExpectColor(grey, i, 0, 0, 0);

  // Size zero releases the storage entirely.
  grey.SetTableSize(0);
  EXPECT_EQ(grey.GetTableSize(), 0u);
  EXPECT_EQ(grey.GetTablePtr(), nullptr);
}

TEST(QvColorTable, DepthFromColors) {
  const std::pair<u32, u32> cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 2},   {4, 2},   {5, 3},   {16, 4},
                                       {17, 5}, {64, 6}, {65, 7}, {128, 7}, {129, 8}, {256, 8}, {1000, 8}};
  // The answer is the smallest depth whose 2^depth entries hold n colours, at least 1 and at most
  // 8: 5 colours need 3 bits because 4 < 5 <= 8, while 1000 still gives 8.
  for (auto [n, depth] : cases) EXPECT_EQ(QvColorTable::DepthFromColors(n), depth) << n;
}

TEST(QvColorTable, NearestColor) {
  // Entry 5 is (100, 100, 100); entries 2 and 7 are both at distance 4 from it.
  QvColorTable t(8);
  for (u32 i = 0; i < 8; ++i) t.SetTableColor(i, u8(10 * i), 0, 0);
  t.SetTableColor(5, 100, 100, 100);
  t.SetTableColor(2, 102, 100, 100);
  t.SetTableColor(7, 100, 98, 100);
  // NearestColor(5) skips entry 5 itself. Of the tied entries 2 and 7, the lower index wins, and
  // the ramp entries (10 * i, 0, 0) are much farther away.
  EXPECT_EQ(t.NearestColor(5), 2u);
  // An exact match ends the search, even though a later entry is also exact.
  t.SetTableColor(3, 100, 100, 100);
  t.SetTableColor(6, 100, 100, 100);
  EXPECT_EQ(t.NearestColor(5), 3u);
  // The -1 form searches every entry and also stops at the first exact match.
  EXPECT_EQ(t.NearestColor(QvRGBColor{100, 100, 100}, -1), 3u);
  // Excluding entry 0 starts from entry 1.
  QvColorTable two = Table({kRed, kBlue});
  EXPECT_EQ(two.NearestColor(0), 1u);
  EXPECT_EQ(two.NearestColor(kRed, -1), 0u);

  QvColorTable one = Table({kRed});
  // With the only entry excluded, the answer is the table size, 1, which is not a valid index.
  EXPECT_EQ(one.NearestColor(0), 1u);  // no other entry: one past the table
  EXPECT_EQ(one.NearestColor(kBlue, -1), 0u);

  QvColorTable empty;
  try {
    empty.NearestColor(kRed, -1);
    FAIL() << "an empty table has no nearest colour";
  } catch (const QvErrorCode& e) {
    // An empty table raises kQvErrInternal for the colour form, and the index form raises too.
    EXPECT_EQ(e.GetErrorCode(), kQvErrInternal);
  }
  EXPECT_THROW(empty.NearestColor(0u), QvErrorCode);
}

TEST(QvColorTable, RemoveDuplicatesAndConcatenation) {
  const QvColorTable t = Table({kRed, kBlue, kRed, kGreen, kBlue});
  u8 map[5] = {9, 9, 9, 9, 9};
  std::unique_ptr<QvColorTable> unique(t.RemoveDuplicates(map));
  // Duplicates collapse to their first occurrence, in order, and map gives each old index its new
  // one, so both reds map to 0 and both blues to 1.
  EXPECT_TRUE(*unique == Table({kRed, kBlue, kGreen}));
  const u8 expectedMap[5] = {0, 1, 0, 2, 1};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(map[i], expectedMap[i]) << i;

  std::unique_ptr<QvColorTable> none(QvColorTable().RemoveDuplicates());
  // Without a map and with no entries, it answers an empty table.
  EXPECT_EQ(none->GetTableSize(), 0u);

  const QvColorTable other = Table({kGreen, QvRGBColor{1, 2, 3}, kRed, QvRGBColor{4, 5, 6}});
  std::unique_ptr<QvColorTable> all(Table({kRed, kBlue}).CatWithMax(&other, 10));
  // Colours of other already present, here red, are skipped; the rest follow in order while the
  // total stays within the cap.
  EXPECT_TRUE(*all == Table({kRed, kBlue, kGreen, QvRGBColor{1, 2, 3}, QvRGBColor{4, 5, 6}}));
  std::unique_ptr<QvColorTable> cut(Table({kRed, kBlue}).CatWithMax(&other, 3));
  // A cap of 3 stops right after green.
  EXPECT_TRUE(*cut == Table({kRed, kBlue, kGreen}));
}

TEST(QvColorTable, SortBy12BitHist) {
  std::vector<u32> hist(4096, 0);
  // The slot keeps the top 4 bits of each channel, with red highest, so blue (0, 0, 255) and (0,
  // 0, 250) both fall in slot 15.
  auto slot = [](QvRGBColor c) { return (c.red >> 4) * 256 + (c.green >> 4) * 16 + (c.blue >> 4); };
  const QvColorTable t = Table({kRed, kGreen, kBlue, QvRGBColor{0, 0, 250}});
  hist[slot(kGreen)] = 7;
  hist[slot(kBlue)] = 9;  // shared with (0, 0, 250): equal weights keep their order
  hist[slot(kRed)] = 1;
  std::unique_ptr<QvColorTable> sorted(t.SortBy12BitHist(hist.data()));
  // Heaviest first: both blues weigh 9, then green 7, then red 1, and the tied blues keep their
  // table order.
  EXPECT_TRUE(*sorted == Table({kBlue, QvRGBColor{0, 0, 250}, kGreen, kRed}));

  std::unique_ptr<QvColorTable> single(Table({kRed}).SortBy12BitHist(hist.data()));
  EXPECT_TRUE(*single == Table({kRed}));
}

TEST(QvColorTable, PresetPalettes) {
  QvColorTable t;
  t.BecomeGrayscalePalette(0);
  ASSERT_EQ(t.GetTableSize(), 256u);
  ExpectColor(t, 0, 0, 0, 0);
  ExpectColor(t, 77, 77, 77, 77);
  ExpectColor(t, 255, 255, 255, 255);
  // With 255 the ramp runs from white down to black, entry i holding 255 - i.
  t.BecomeGrayscalePalette(255);
  ExpectColor(t, 0, 255, 255, 255);
  ExpectColor(t, 1, 254, 254, 254);
  ExpectColor(t, 255, 0, 0, 0);

  // The 216-entry cube steps by 51 per channel with blue varying fastest: index 1 is blue 51,
  // index 6 green 51 and index 36 red 51.
  t.BecomeNetscapePalette(false);
  ASSERT_EQ(t.GetTableSize(), 216u);
  ExpectColor(t, 0, 0, 0, 0);
  ExpectColor(t, 1, 0, 0, 51);
  ExpectColor(t, 6, 0, 51, 0);
  ExpectColor(t, 36, 51, 0, 0);
  ExpectColor(t, 215, 255, 255, 255);
  // true pads the cube to 256 entries with white.
  t.BecomeNetscapePalette(true);
  ASSERT_EQ(t.GetTableSize(), 256u);
  ExpectColor(t, 1, 0, 0, 51);
  for (u32 i = 215; i < 256; ++i) ExpectColor(t, i, 255, 255, 255);

  // The system palette runs the cube down from white with blue fastest. Blocks of ten red, green,
  // blue and grey levels follow, running from 238 down to 17, and black ends the table at 255.
  t.BecomeSystemPalette();
  ASSERT_EQ(t.GetTableSize(), 256u);
  struct Entry {
    u32 index;
    u8 r, g, b;
  };
  const Entry entries[] = {
      {0, 255, 255, 255},   {1, 255, 255, 204},   {5, 255, 255, 0},     {6, 255, 204, 255},
      {36, 204, 255, 255},  {127, 102, 102, 204},    {128, 102, 102, 151}, {129, 102, 102, 102},
      {134, 102, 51, 151},  {140, 102, 0, 151},   {146, 51, 255, 151},  {147, 51, 255, 102},
      {214, 0, 0, 17 * 3},  {215, 238, 0, 0},     {224, 17, 0, 0},      {225, 0, 238, 0},
      {230, 0, 119, 0},     {235, 0, 0, 238},     {244, 0, 0, 17},      {245, 238, 238, 238},
      {254, 17, 17, 17},    {255, 0, 0, 0},
  };
  for (const Entry& e : entries) ExpectColor(t, e.index, e.r, e.g, e.b);
  // Only the four listed blues differ from the cube's 153.
  int blue151 = 0;
  for (u32 i = 0; i < 215; ++i) blue151 += t.GetTableColor(i).blue == 151;
  EXPECT_EQ(blue151, 4);
}
