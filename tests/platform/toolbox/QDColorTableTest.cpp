/*
 * Checks the standard colour tables from GetCTable and the seeds from GetCTSeed: table 8 runs from
 * white at entry 0 to black at 255, table 40 is a grey ramp, an unknown id gives null, and new
 * seeds repeat neither each other nor 8 or 40.
 */
#include "QDTestSupport.h"

#include <set>

namespace {
RGBColor Entry(CTabHandle t, int i) { return (**t).ctTable[i].rgb; }
// Each 8-bit component is widened to 16 bits by multiplying by 257, so 255 becomes 65535 and 0
// stays 0.
bool Is(RGBColor c, UInt8 r, UInt8 g, UInt8 b) { return c.red == r * 257 && c.green == g * 257 && c.blue == b * 257; }
}  // namespace

TEST(QDColorTables, SystemPaletteAndGreys) {
  CTabHandle system = GetCTable(8);
  ASSERT_NE(system, nullptr);
  EXPECT_EQ((**system).ctSeed, 8);
  EXPECT_EQ((**system).ctSize, 255);
  // ctSize is the entry count minus one, and the handle holds an 8-byte header plus 256 entries of
  // 8 bytes.
  EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(system)), 8 + 256 * 8);
  EXPECT_TRUE(Is(Entry(system, 0), 255, 255, 255));
  EXPECT_TRUE(Is(Entry(system, 5), 255, 255, 0));
  EXPECT_TRUE(Is(Entry(system, 128), 102, 102, 151));
  EXPECT_TRUE(Is(Entry(system, 146), 51, 255, 151));
  EXPECT_TRUE(Is(Entry(system, 215), 238, 0, 0));
  EXPECT_TRUE(Is(Entry(system, 234), 0, 17, 0));
  EXPECT_TRUE(Is(Entry(system, 254), 17, 17, 17));
  EXPECT_TRUE(Is(Entry(system, 255), 0, 0, 0));
  EXPECT_EQ((**system).ctTable[77].value, 77);

  CTabHandle grey = GetCTable(40);
  ASSERT_NE(grey, nullptr);
  EXPECT_EQ((**grey).ctSeed, 40);
  EXPECT_TRUE(Is(Entry(grey, 0), 255, 255, 255));
  EXPECT_TRUE(Is(Entry(grey, 100), 155, 155, 155));
  EXPECT_TRUE(Is(Entry(grey, 255), 0, 0, 0));

  EXPECT_EQ(GetCTable(12345), nullptr);
  DisposeCTable(system);
  DisposeCTable(grey);
  DisposeCTable(nullptr);
}

TEST(QDColorTables, NewSeedsAreUniqueAndNeverAStandardTables) {
  std::set<SInt32> seen;
  for (int i = 0; i < 100; ++i) {
    const SInt32 seed = GetCTSeed();
    EXPECT_NE(seed, 8);
    EXPECT_NE(seed, 40);
    EXPECT_TRUE(seen.insert(seed).second);
  }
}
