#include "qvcode2/quant/QvQuantGreyInfo.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "qvcode2/base/QvErrorCode.h"

namespace {

struct Rgb {
  u8 r, g, b;
};

QvColorTable Palette(std::initializer_list<Rgb> colours) {
  QvColorTable table(u32(colours.size()));
  u32 i = 0;
  for (const Rgb& c : colours) table.SetTableColor(i++, c.r, c.g, c.b);
  return table;
}

QvColorTable GreyRamp() {
  QvColorTable table(256);
  for (u32 i = 0; i < 256; ++i) table.SetTableColor(i, u8(i), u8(i), u8(i));
  return table;
}

std::vector<u8> Row(std::initializer_list<Rgb> pixels) {
  std::vector<u8> row;
  for (const Rgb& p : pixels) row.insert(row.end(), {p.r, p.g, p.b});
  return row;
}

std::vector<u8> Plain(const QvQuantGreyInfo& info, const std::vector<u8>& row) {
  std::vector<u8> out(info.GetWidth(), 0xEE);
  GSoutputnotdithered(info, row.data(), out.data());
  return out;
}

std::vector<u8> Dithered(QvQuantGreyInfo& info, const std::vector<u8>& row) {
  std::vector<u8> out(info.GetWidth(), 0xEE);
  GSoutputdithered(info, row.data(), out.data());
  return out;
}

const QvColorTable kBlackWhite = Palette({{0, 0, 0}, {255, 255, 255}});
constexpr Rgb kMidGrey{128, 128, 128};

}  // namespace

// The search compares red components only, among the permitted entries, lowest index on ties.
TEST(QvQuantGrey, ClosestColorByRedAmongPermittedEntries) {
  const QvQuantGreyInfo info(Palette({{10, 200, 200}, {50, 0, 0}, {90, 0, 0}, {50, 9, 9}, {250, 0, 0}}), nullptr, 0, 2,
                             1);
  const u8 all[] = {1, 1, 1, 1, 1}, some[] = {0, 0, 1, 1, 0}, none[] = {0, 0, 0, 0, 0};
  struct Case {
    const u8* permissions;
    u8 red;
    i16 expected;
  } const cases[] = {
      {all, 70, 1},   // 50 and 90 are as near: the lower index
      {all, 10, 0},   // green and blue do not count
      {all, 255, 4},  // the top of the range
      {some, 70, 2},  // entry 1 is not permitted
      {some, 0, 3},   // nor is entry 0
      {none, 70, 0},  // nothing permitted
  };
  for (const Case& c : cases) {
    const u8 colour[3] = {c.red, 0, 255};
    EXPECT_EQ(GSclosestcolor(info, c.permissions, colour), c.expected) << int(c.red);
  }
}

TEST(QvQuantGrey, NotDitheredMapsEachPixelsGreyValue) {
  // On a full grey ramp the index is the grey value (2 r + 4 g + b) / 7 itself.
  const QvQuantGreyInfo ramp(GreyRamp(), nullptr, 0, 2, 6);
  EXPECT_EQ(Plain(ramp, Row({{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {10, 20, 30}, {0, 0, 0}})),
            (std::vector<u8>{72, 145, 36, 255, 18, 0}));

  // The search stays in the deepest cell the grey value reaches: 128 (1000 0000) shares its top bit
  // only with 140, so 140 is taken though 120 is nearer; 127 stays with 120.
  const QvQuantGreyInfo cells(Palette({{120, 120, 120}, {140, 140, 140}}), nullptr, 0, 2, 4);
  EXPECT_EQ(Plain(cells, Row({{128, 128, 128}, {127, 127, 127}, {125, 125, 125}, {130, 130, 130}})),
            (std::vector<u8>{1, 0, 0, 1}));

  // Entries that are not grey lie off the grey path: the whole palette is searched by red.
  const QvQuantGreyInfo colours(Palette({{200, 0, 0}, {0, 0, 255}}), nullptr, 0, 2, 3);
  EXPECT_EQ(Plain(colours, Row({{190, 190, 190}, {50, 50, 50}, {100, 100, 100}})), (std::vector<u8>{0, 1, 0}));

  // Entries left out by the permission list are never chosen; past the list none is permitted.
  const u8 ends[] = {1, 0, 0};
  const QvQuantGreyInfo permitted(Palette({{0, 0, 0}, {85, 85, 85}, {170, 170, 170}, {255, 255, 255}}), ends, 3, 2, 3);
  EXPECT_EQ(Plain(permitted, Row({{100, 100, 100}, {200, 200, 200}, {90, 80, 70}})), (std::vector<u8>{0, 0, 0}));
  EXPECT_EQ(permitted.GetGreyMin(), 0);
  EXPECT_EQ(permitted.GetGreyMax(), 0);
}

TEST(QvQuantGrey, DitheredSpreadsTheGreyErrorSerpentineWise) {
  // Mid grey on black and white, divisor 18: the first row runs right to left, the second left to
  // right with the errors the first one left.
  QvQuantGreyInfo info(kBlackWhite, nullptr, 0, 2, 5);
  const std::vector<u8> grey = Row({kMidGrey, kMidGrey, kMidGrey, kMidGrey, kMidGrey});
  EXPECT_FALSE(info.NextRowLeftToRight());
  EXPECT_EQ(Dithered(info, grey), (std::vector<u8>{0, 1, 0, 1, 1}));
  EXPECT_TRUE(info.NextRowLeftToRight());
  EXPECT_EQ(Dithered(info, grey), (std::vector<u8>{0, 0, 1, 0, 1}));
  info.RestartRows();
  EXPECT_EQ(Dithered(info, grey), (std::vector<u8>{0, 1, 0, 1, 1}));

  // The first and last columns spread nothing: two columns of mid grey stay white row after row.
  QvQuantGreyInfo narrow(kBlackWhite, nullptr, 0, 2, 2);
  for (int y = 0; y < 4; ++y) EXPECT_EQ(Dithered(narrow, Row({kMidGrey, kMidGrey})), (std::vector<u8>{1, 1})) << y;
}

// In a first row running right to left, pixel 2 (white for mid grey) leaves -49 to pixel 1. Pixel 1's
// grey value is about 130: white by itself, black with that error, which only inputs whose red lies
// from 3 to 246 take.
TEST(QvQuantGrey, DitheredNearBlackAndNearWhiteInputsTakeNoError) {
  struct Case {
    Rgb pixel;
    u8 expected;
  } const cases[] = {
      {{255, 100, 0}, 1}, {{247, 106, 0}, 1}, {{246, 106, 0}, 0}, {{3, 228, 0}, 0}, {{2, 228, 0}, 1},
  };
  for (const Case& c : cases) {
    QvQuantGreyInfo info(kBlackWhite, nullptr, 0, 2, 4);
    EXPECT_EQ(Dithered(info, Row({{0, 0, 0}, c.pixel, kMidGrey, kMidGrey}))[1], c.expected) << int(c.pixel.r);
  }
}

TEST(QvQuantGrey, PaletteMustHoldOneTo256Entries) {
  try {
    QvQuantGreyInfo info(QvColorTable(257), nullptr, 0, 2, 1);
    ADD_FAILURE() << "no error";
  } catch (const QvErrorCode& e) {
    EXPECT_EQ(e.GetErrorCode(), u32(kQvErrParam));
  }
  try {
    QvQuantGreyInfo info(QvColorTable(), nullptr, 0, 2, 1);
    ADD_FAILURE() << "no error";
  } catch (const QvErrorCode& e) {
    EXPECT_EQ(e.GetErrorCode(), u32(kQvErrInternal));
  }
}
