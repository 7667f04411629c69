/*
 * Tests the QvStringUtil helpers on NUL-terminated C strings and on P strings, which carry their
 * length in a leading byte. It checks the sign and size of comparison results, copying and
 * appending with their length limits, and upper-casing that touches only ASCII letters. The
 * helpers P and U build a P string and hand its bytes to the u8-based calls.
 */
#include "qvcode2/text/QvStringUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The length byte is char(text.size()), so callers keep texts to 255 characters or fewer.
std::string P(const std::string& text) { return std::string(1, char(text.size())) + text; }
const u8* U(const std::string& s) { return reinterpret_cast<const u8*>(s.data()); }

}  // namespace

TEST(QvStringUtil, Comparisons) {
  struct Case {
    std::string a, b;
    // Expected results are byte differences at the first mismatch, e.g. 'a' (97) minus 'A' (65)
    // gives 32 for "abc"/"ABC".
    i16 c, cInsensitive, p;
  } const cases[] = {
      {"abc", "abd", -1, -1, -1},
      {"abd", "abc", 1, 1, 1},
      {"ab", "abc", -1, -1, -1},
      {"abc", "ab", 1, 1, 1},
      {"", "", 0, 0, 0},
      {"abc", "ABC", 32, 0, 32},
      {"\xC8", "a", -56 - 97, -56 - 65, 200 - 97},  // a byte of 200 is negative only as a C string
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QvStringUtil::CompareCString(c.a.c_str(), c.b.c_str()), c.c) << c.a << "/" << c.b;
    EXPECT_EQ(QvStringUtil::CompareCStringCaseInsensitive(c.a.c_str(), c.b.c_str()), c.cInsensitive) << c.a;
    EXPECT_EQ(QvStringUtil::ComparePString(U(P(c.a)), U(P(c.b))), c.p) << c.a << "/" << c.b;
  }
  // A length difference beyond 16 bits keeps its sign.
  const std::string longText(70000, 'a');
  // Differences of 70000 and -70000 come back pinned at the i16 limits.
  EXPECT_EQ(QvStringUtil::CompareCString(longText.c_str(), ""), 32767);
  EXPECT_EQ(QvStringUtil::CompareCString("", longText.c_str()), -32768);
}

TEST(QvStringUtil, CopiesAndAppends) {
  char c[16];
  QvStringUtil::CopyCString("hello", c);
  EXPECT_STREQ(c, "hello");
  QvStringUtil::CopyCStringN("hello", c, 3);
  EXPECT_STREQ(c, "hel");
  QvStringUtil::CopyCStringN("hi", c, 10);
  EXPECT_STREQ(c, "hi");
  const char unterminated[3] = {'a', 'b', 'c'};
  QvStringUtil::CopyCStringN(unterminated, c, 3);  // reads no further than n
  EXPECT_STREQ(c, "abc");
  EXPECT_EQ(QvStringUtil::CStringLength("hello"), 5u);
  EXPECT_EQ(QvStringUtil::CStringLength(nullptr), 0u);

  u8 p[256];
  QvStringUtil::CopyPString(U(P("abc")), p);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(p), 4), P("abc"));
  QvStringUtil::CatPString(U(P("de")), p);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(p), 6), P("abcde"));

  // Appending stops at 255 characters; the rest is dropped.
  QvStringUtil::CopyPString(U(P(std::string(250, 'a'))), p);
  // 250 + 5 reaches 255, so only "01234" is kept.
  QvStringUtil::CatPString(U(P("0123456789")), p);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(p), 256), P(std::string(250, 'a') + "01234"));
  // The string is already full, so its length byte stays at 255.
  QvStringUtil::CatPString(U(P("more")), p);
  EXPECT_EQ(p[0], 255);
}

TEST(QvStringUtil, UpperCaseTouchesOnlyAsciiLetters) {
  char c[] = "az AZ 09 \xC3\xA9{";
  QvStringUtil::ToUpperCString(c);
  EXPECT_STREQ(c, "AZ AZ 09 \xC3\xA9{");
  std::string p = P("mixed Case \xC3\xA9");
  QvStringUtil::ToUpperPString(reinterpret_cast<u8*>(p.data()));
  EXPECT_EQ(p, P("MIXED CASE \xC3\xA9"));
  EXPECT_EQ(QvStringUtil::ToUpperChar('q'), 'Q');
  // '`' and '{' sit just outside 'a' to 'z', testing both ends of the range.
  EXPECT_EQ(QvStringUtil::ToUpperChar('`'), '`');
  EXPECT_EQ(QvStringUtil::ToUpperChar('{'), '{');
}
