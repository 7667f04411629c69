/*
 * Tests the conversions between numbers, Pascal strings and std::string: signed decimal both ways,
 * parsing that stops at the first non-digit and clamps values out of range, and null arguments.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "platform/toolbox/MacTextUtils.h"

namespace {

// Reads the s[0] bytes that follow the length byte.
std::string Text(const Str255 s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

SInt32 Number(const std::string& text) {
  Str255 s;
  StringToPString(text, s);
  // The seed shows whether a conversion left the value unwritten.
  SInt32 n = 12345;
  StringToNum(s, &n);
  return n;
}

}  // namespace

TEST(MacTextUtils, NumbersBecomeSignedDecimal) {
  const struct {
    SInt32 number;
    const char* text;
  } cases[] = {
      {0, "0"}, {7, "7"}, {-7, "-7"}, {1234567, "1234567"}, {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"}};
  for (const auto& c : cases) {
    Str255 s;
    NumToString(c.number, s);
    EXPECT_EQ(Text(s), c.text);
    EXPECT_EQ(Number(c.text), c.number) << c.text;
  }
}

// A leading space stops parsing at once and gives 0. Values past the 32-bit range clamp to
// INT32_MAX or INT32_MIN instead of wrapping.
TEST(MacTextUtils, TextsBecomeNumbersUpToTheFirstNonDigit) {
  const struct {
    const char* text;
    SInt32 number;
  } cases[] = {
      {"", 0},
      {"-", 0},
      {"+12", 12},
      {"12abc", 12},
      {"abc", 0},
      {" 5", 0},
      {"007", 7},
      {"99999999999", INT32_MAX},
      {"-99999999999", INT32_MIN},
      {"2147483648", INT32_MAX},
      {"-2147483649", INT32_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(Number(c.text), c.number) << '"' << c.text << '"';
  SInt32 n = 5;
  // A null string still writes 0, and a null output pointer must not be written at all.
  StringToNum(nullptr, &n);
  EXPECT_EQ(n, 0);
  StringToNum(nullptr, nullptr);
}

TEST(MacTextUtils, PascalStringsAndStdStrings) {
  EXPECT_EQ(PStringToString(nullptr), "");
  const unsigned char hello[] = {5, 'h', 'e', 'l', 'l', 'o', 'X'};
  EXPECT_EQ(PStringToString(hello), "hello");

  Str255 out;
  std::memset(out, 0xAA, sizeof out);
  // 300 bytes are cut to 255, the most a length byte can hold.
  StringToPString(std::string(300, 'z'), out);  // cut to 255 bytes, nothing written past them
  EXPECT_EQ(out[0], 255);
  EXPECT_EQ(PStringToString(out), std::string(255, 'z'));
  StringToPString("", out);
  EXPECT_EQ(out[0], 0);
  StringToPString("x", nullptr);
}
