/*
 * Tests the hex helpers. NumToHexStr writes upper-case digits without leading zeros into a Pascal
 * string. HexStrToNum reads at most eight digits and reports, through an optional flag, whether it
 * consumed the whole text. The single-character helpers convert in each direction.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "mccode2/McHexUtil.h"

namespace {

std::string HexOf(u32 value) {
  Str255 out;
  NumToHexStr(value, out);
  // A Pascal string holds its length in byte 0 and the characters after it.
  return std::string(reinterpret_cast<const char*>(out + 1), out[0]);
}

TEST(McHexUtil, NumbersBecomeUpperCaseDigitsWithoutLeadingZeros) {
  EXPECT_EQ(HexOf(0), "0");
  EXPECT_EQ(HexOf(0x1A0), "1A0");
  EXPECT_EQ(HexOf(0xFFFFFFFF), "FFFFFFFF");
  EXPECT_EQ(HexOf(0x80000000), "80000000");
  // Only the low four bits count, so 0xAB gives 'B'.
  EXPECT_EQ(HexChar(0xAB), 'B');
  EXPECT_EQ(HexCharValue('f'), 15);
  EXPECT_EQ(HexCharValue('F'), 15);
  EXPECT_EQ(HexCharValue('g'), -1);
  EXPECT_EQ(HexCharValue('9'), 9);
}

TEST(McHexUtil, ParsingReadsUpToEightDigitsAndSaysWhetherItReadEverything) {
  struct Case {
    const char* text;
    u32 value;
    bool ok;
  };
  const Case cases[] = {
      {"1a0", 416, true},
      {"1g", 1, false},
      {"", 0, true},
      {"g", 0, false},
      {"FFFFFFFF", 0xFFFFFFFF, true},
      {"00000000FF", 0, false},  // a ninth digit would not fit: reading stops, not wraps
      {"123456789", 0x12345678, false},
      {"7fffffff", 0x7FFFFFFF, true},
      {" 1", 0, false},
  };
  for (const Case& c : cases) {
    Str255 text;
    text[0] = u8(std::strlen(c.text));
    std::memcpy(text + 1, c.text, text[0]);
    // The flag starts opposite to the expected answer, so passing the check proves HexStrToNum
    // wrote it.
    Boolean ok = !c.ok;
    EXPECT_EQ(HexStrToNum(text, &ok), c.value) << c.text;
    EXPECT_EQ(bool(ok), c.ok) << c.text;
    EXPECT_EQ(HexStrToNum(text, nullptr), c.value) << c.text << " without ok";
  }
  // Round trip of every width.
  for (u32 v = 1; v != 0; v <<= 3) {
    Str255 text;
    NumToHexStr(v * 7, text);
    Boolean ok = false;
    EXPECT_EQ(HexStrToNum(text, &ok), v * 7);
    EXPECT_TRUE(ok);
  }
}

}  // namespace
