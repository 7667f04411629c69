/*
 * Tests the 15-bit colour helpers. A colour packs into a code with red in bits 10 to 14, green in
 * bits 5 to 9 and blue in bits 0 to 4, and a code widens back to 8 bits per channel. Also covered
 * are a squared distance, the inverse map that gives the nearest table entry for each code, and a
 * histogram of codes over strided pixels with the table of codes it uses. Last comes remapping an
 * image through the inverse map while reporting progress to an indicator that can cancel.
 */
#include "qvcode2/quant/Qv15BitColor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/image/QvColorTable.h"
#include "qvcode2/progress/QvProgressTask.h"

TEST(Qv15BitColor, CodeAndWidening) {
  struct Case {
    u8 r, g, b;
    u16 code;
  };
  // The cases fit a rounding of min(v + 4, 255) >> 3 per channel: 3, 4 and 12 give 0, 1 and 2,
  // while 247 and 243 give 31 and 30.
  const Case cases[] = {
      {0, 0, 0, 0},
      {255, 255, 255, 32767},
      {3, 4, 12, 0 << 10 | 1 << 5 | 2},
      {252, 251, 248, 31 << 10 | 31 << 5 | 31},  // 252 + 4 is capped at 255 before the shift
      {247, 0, 0, 31 << 10},
      {243, 0, 0, 30 << 10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Qv15BitColor(c.r, c.g, c.b), c.code) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    EXPECT_EQ(Qv15BitColor(QvRGBColor{c.r, c.g, c.b}), c.code);
  }
  // Widening matches v << 3 | v >> 2: 16 gives 128 + 4 = 132, 15 gives 120 + 3 = 123, 4 gives 32 +
  // 1 = 33, and 1 gives 8.
  const QvRGBColor w = Qv15BitToRGB(31 << 10 | 0 << 5 | 1);
  EXPECT_EQ(w.red, 255);
  EXPECT_EQ(w.green, 0);
  EXPECT_EQ(w.blue, 8);
  const QvRGBColor mid = Qv15BitToRGB(16 << 10 | 15 << 5 | 4);
  EXPECT_EQ(mid.red, 132);
  EXPECT_EQ(mid.green, 123);
  EXPECT_EQ(mid.blue, 33);

  // The differences 3, 4 and 0, squared and summed, give 9 + 16 + 0.
  EXPECT_EQ(QvLeastSqColorDist(1, 2, 3, 4, 6, 3), 9 + 16);
}

TEST(Qv15BitColor, InverseColorMap) {
  // Filled with 0xAA so that any entry the map leaves unwritten would show.
  std::vector<u8> map(kQv15BitColors, 0xAA);

  QvColorTable empty;
  QvMakeInvColorMap(&empty, map.data());
  // A table with no entries still writes index 0 for every code.
  for (u32 c = 0; c < kQv15BitColors; ++c) ASSERT_EQ(map[c], 0) << c;

  std::fill(map.begin(), map.end(), 0xAA);
  QvColorTable one(1);
  one.SetTableColor(0, 200, 10, 10);
  QvMakeInvColorMap(&one, map.data());
  for (u32 c = 0; c < kQv15BitColors; ++c) ASSERT_EQ(map[c], 0) << c;

  // Entries 0 and 1 equal: ties go to the lower index, so 1 never appears.
  QvColorTable t(3);
  t.SetTableColor(0, 0, 0, 0);
  t.SetTableColor(1, 0, 0, 0);
  t.SetTableColor(2, 255, 255, 255);
  QvMakeInvColorMap(&t, map.data());
  int zeros = 0, twos = 0;
  for (u32 c = 0; c < kQv15BitColors; ++c) {
    ASSERT_NE(map[c], 1) << c;
    zeros += map[c] == 0;
    twos += map[c] == 2;
  }
  EXPECT_EQ(zeros + twos, int(kQv15BitColors));
  EXPECT_EQ(map[Qv15BitColor(255, 255, 255)], 2);
  // Grey 100 lies nearer black, and grey 140 nearer white.
  EXPECT_EQ(map[Qv15BitColor(100, 100, 100)], 0);
  EXPECT_EQ(map[Qv15BitColor(140, 140, 140)], 2);

  QvColorTable rgb(3);
  rgb.SetTableColor(0, 255, 0, 0);
  rgb.SetTableColor(1, 0, 255, 0);
  rgb.SetTableColor(2, 0, 0, 255);
  QvMakeInvColorMap(&rgb, map.data());
  EXPECT_EQ(map[Qv15BitColor(200, 40, 40)], 0);
  EXPECT_EQ(map[Qv15BitColor(40, 200, 40)], 1);
  EXPECT_EQ(map[Qv15BitColor(40, 40, 200)], 2);
  EXPECT_EQ(map[Qv15BitColor(0, 0, 0)], 0);  // equidistant from all three
}

TEST(Qv15BitColor, HistogramAndUsedTable) {
  // 3 x 2 pixels of 4 bytes (x, R, G, B) in rows of 13 bytes, the last byte of each row unused.
  const u8 pixels[] = {
      9, 255, 255, 255, 9, 0, 0, 0, 9, 255, 255, 255, 7,  //
      9, 3,   4,   12,  9, 0, 0, 1, 9, 0,   0,   0,   7,  //
  };
  std::vector<u32> hist(kQv15BitColors, 123);
  // The histogram starts at 123 in every slot, yet the counts come out exact, so it is cleared
  // first. The 7 in each row's padding byte is not counted.
  QvMake15BitHist(pixels, 13, 3, 2, 1, 2, 3, 4, hist.data());
  EXPECT_EQ(hist[32767], 2u);
  EXPECT_EQ(hist[0], 3u);  // (0, 0, 1) codes as black too
  EXPECT_EQ(hist[1 << 5 | 2], 1u);
  EXPECT_EQ(QvCount15BitUsed(hist.data()), 3u);

  QvColorTable used(7);
  // The table, which held 7 entries, is resized to the 3 codes used, in ascending code order and
  // each widened; code 1 << 5 | 2 gives (0, 8, 16).
  QvMake15BitUsedTable(&used, hist.data());
  ASSERT_EQ(used.GetTableSize(), 3u);
  const QvRGBColor expected[] = {{0, 0, 0}, {0, 8, 16}, {255, 255, 255}};
  for (u32 i = 0; i < 3; ++i) {
    EXPECT_EQ(used.GetTableColor(i).red, expected[i].red);
    EXPECT_EQ(used.GetTableColor(i).green, expected[i].green);
    EXPECT_EQ(used.GetTableColor(i).blue, expected[i].blue);
  }

  std::fill(hist.begin(), hist.end(), 0);
  EXPECT_EQ(QvCount15BitUsed(hist.data()), 0u);
  QvMake15BitUsedTable(&used, hist.data());
  EXPECT_EQ(used.GetTableSize(), 0u);
}

namespace {

// Records the events of a run and answers cancel once the amount reaches cancelAt.
struct Indicator : QvProgressIndicator {
  std::vector<std::string> events;
  // The largest u32, so by default no amount ever cancels.
  u32 cancelAt = 0xFFFFFFFF;
  void TaskStart(QvProgressTask* t) override {
    events.push_back("start " + std::to_string(t->GetTotalAmount()) + " " + t->GetDescStr());
  }
  void TaskReset(QvProgressTask*) override { events.push_back("reset"); }
  void TaskDone(QvProgressTask*) override { events.push_back("done"); }
  bool TaskUpdate(QvProgressTask* t) override {
    events.push_back("update " + std::to_string(t->GetAmountCompleted()));
    return t->GetAmountCompleted() >= cancelAt;
  }
  void TaskAbort(QvProgressTask*, QvErrorCode e) override { events.push_back("abort " + std::to_string(e.GetErrorCode())); }
};

}  // namespace

TEST(Qv15BitColor, InvMapImage) {
  QvColorTable rgb(3);
  rgb.SetTableColor(0, 255, 0, 0);
  rgb.SetTableColor(1, 0, 255, 0);
  rgb.SetTableColor(2, 0, 0, 255);
  std::vector<u8> map(kQv15BitColors);
  QvMakeInvColorMap(&rgb, map.data());

  // 2 x 3 pixels of B, G, R bytes in rows of 7; indexes go to byte 1 of 2-byte pixels.
  const u8 source[] = {
      0,   0, 250, 0,   240, 0, 9,  //
      230, 0, 0,   200, 10,  0, 9,  //
      0,   0, 0,   0,   0,   1, 9,  //
  };
  std::vector<u8> dst(3 * 5, 0xEE);
  Indicator indicator;
  QvInvMapImage(map.data(), source, dst.data(), 7, 5, 2, 3, 2, 1, 0, 1, 3, 2, &indicator);
  // Only byte 1 of each 2-byte destination pixel receives an index, and the rest keep 0xEE. The
  // pixel (0, 0, 1) rounds to black, and black's tie goes to index 0.
  EXPECT_EQ(dst, (std::vector<u8>{0xEE, 0, 0xEE, 1, 0xEE,  //
                                  0xEE, 2, 0xEE, 2, 0xEE,  //
                                  0xEE, 0, 0xEE, 0, 0xEE}));
  // The total is the 6 pixels, and one update follows each row of 2.
  EXPECT_EQ(indicator.events,
            (std::vector<std::string>{"start 6 Remapping", "update 2", "update 4", "update 6", "done"}));

  Indicator cancelling;
  cancelling.cancelAt = 4;
  try {
    QvInvMapImage(map.data(), source, dst.data(), 7, 5, 2, 3, 2, 1, 0, 1, 3, 2, &cancelling);
    FAIL() << "a cancel raises";
  } catch (const QvErrorCode& e) {
    EXPECT_EQ(e.GetErrorCode(), kQvErrCancelled);
  }
  // Cancelling at the second row's update ends the log with an abort instead of done, and the
  // third row is never reported.
  EXPECT_EQ(cancelling.events, (std::vector<std::string>{"start 6 Remapping", "update 2", "update 4", "abort 3"}));

  // Without an indicator the whole buffer is mapped.
  std::fill(dst.begin(), dst.end(), 0xEE);
  QvInvMapImage(map.data(), source, dst.data(), 7, 5, 2, 3, 2, 1, 0, 1, 3, 2, nullptr);
  // Byte 11 holds the index of the last row's first pixel, so the last row was reached.
  EXPECT_EQ(dst[11], 0);
}
