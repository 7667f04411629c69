/*
 * Tests the length-prefixed string helpers: deleting a range, inserting or appending one
 * character, and hex and decimal conversions. Each case builds a PBuf that holds the text behind a
 * length byte, runs a helper on its raw bytes, and reads the text back from that length byte. The
 * guard bytes past the 256-byte string area show that writes stay inside it, even when the string
 * is already at its 255-character limit.
 */
#include "qvcode2/text/QvPStringUtils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qvcode2/text/QvStringUtil.h"

namespace {

// A length-prefixed string in a 256-byte buffer followed by guard bytes that nothing may touch.
struct PBuf {
  // All 264 bytes start as 0xEE so any write past the text shows up, and the text must be at most
  // 255 bytes because its length fits in one byte.
  explicit PBuf(const std::string& text) {
    std::memset(bytes, 0xEE, sizeof bytes);
    bytes[0] = u8(text.size());
    std::memcpy(bytes + 1, text.data(), text.size());
  }
  std::string Text() const { return std::string(reinterpret_cast<const char*>(bytes + 1), bytes[0]); }
  // Only bytes 256 to 263 are checked; bytes between the text's end and 256 belong to the string
  // area and may change.
  bool GuardIntact() const {
    for (std::size_t i = 256; i < sizeof bytes; ++i) {
      if (bytes[i] != 0xEE) return false;
    }
    return true;
  }
  unsigned char bytes[264];
};

}  // namespace

TEST(QvPStringUtils, DeleteRangeClampsToTheText) {
  struct Case {
    const char* text;
    u32 from, to;
    const char* expected;
  } const cases[] = {
      {"hello", 1, 3, "hlo"}, {"hello", 2, 2, "hello"}, {"hello", 0, 5, ""},     {"hello", 4, 5, "hell"},
      {"hello", 3, 99, "hel"}, {"hello", 7, 9, "hello"}, {"hello", 4, 2, "hello"}, {"", 0, 1, ""},
  };
  // The from index is the first byte removed and to is one past the last, so "hello" 1..3 drops e
  // and l to leave "hlo". A to past the end is cut back to the length, and an empty range, an
  // inverted one or one starting past the end changes nothing.
  for (const Case& c : cases) {
    PBuf s(c.text);
    QvDeleteRangePStr(s.bytes, c.from, c.to);
    EXPECT_EQ(s.Text(), c.expected) << c.text << " " << c.from << ".." << c.to;
  }
}

TEST(QvPStringUtils, InsertCharAndCatCharStopAt255) {
  struct Case {
    const char* text;
    u32 offset;
    const char* expected;
  } const cases[] = {
      {"abc", 1, "axbc"}, {"abc", 5, "abcx"}, {"abc", 0, "xabc"}, {"abc", 3, "abcx"}, {"", 0, "x"},
  };
  // An offset at or past the end appends, so "abc" at 5 gives "abcx".
  for (const Case& c : cases) {
    PBuf s(c.text);
    QvInsertCharPString('x', s.bytes, c.offset);
    EXPECT_EQ(s.Text(), c.expected) << c.text << " at " << c.offset;
  }

  // At 255 characters the insert is refused at every offset, even those past the end, and the
  // guard shows nothing reached byte 256.
  for (u32 offset : {0u, 100u, 255u, 300u}) {
    PBuf full(std::string(255, 'a'));
    QvInsertCharPString('x', full.bytes, offset);
    EXPECT_EQ(full.Text(), std::string(255, 'a')) << offset;
    EXPECT_TRUE(full.GuardIntact()) << offset;
  }
  PBuf full(std::string(255, 'a'));
  QvStringUtil::CatCharOntoPString('x', full.bytes);
  EXPECT_EQ(full.Text(), std::string(255, 'a'));
  EXPECT_TRUE(full.GuardIntact());

  // With 254 characters there is room for exactly one more, which lands in byte 255, the last of
  // the string area.
  PBuf almost(std::string(254, 'a'));
  QvInsertCharPString('x', almost.bytes, 0);
  EXPECT_EQ(almost.Text(), "x" + std::string(254, 'a'));
  PBuf almost2(std::string(254, 'a'));
  QvStringUtil::CatCharOntoPString('x', almost2.bytes);
  EXPECT_EQ(almost2.Text(), std::string(254, 'a') + "x");
  EXPECT_TRUE(almost2.GuardIntact());
}

TEST(QvPStringUtils, HexAndDecimalConversions) {
  // Each value gives two uppercase digits, with a leading zero below 16, and parsing them gives
  // the value back.
  for (auto [value, hex] : {std::pair<u8, const char*>{171, "AB"}, {10, "0A"}, {0, "00"}, {255, "FF"}}) {
    PBuf s("");
    QvIntToHex(value, s.bytes);
    EXPECT_EQ(s.Text(), hex);
    u8 back = 99;
    QvHexToInt(s.bytes, &back);
    EXPECT_EQ(back, value) << hex;
  }
  struct HexCase {
    const char* text;
    u8 value;
  } const hexCases[] = {{"", 0}, {"1FF", 0xFF}, {"f", 16}, {"G1", 0x01}};
  // Out starts at 99, so the case for the empty text shows that it is still written, as 0.
  for (const HexCase& c : hexCases) {
    PBuf s(c.text);
    u8 out = 99;
    QvHexToInt(s.bytes, &out);
    EXPECT_EQ(out, c.value) << c.text;
  }

  struct DecCase {
    std::string text;
    u8 result;
    u8 value;  // 77 = left alone
  } const decCases[] = {
      {"0", 0, 0},       {"255", 0, 255}, {"007", 0, 7},  {"", 0, 0},
      {"256", 1, 77},    {"1000", 1, 77}, {std::string(255, '9'), 1, 77},
      {"/", 1, 77},  // a character below '0' makes the value negative
      // Unchecked characters can take the value below zero and back: 27 - 48 = -21, then
      // -210 + 207 = -3, then -30 + 207 = 177.
      {"\x1B\xFF\xFF", 0, 177},
  };
  for (const DecCase& c : decCases) {
    PBuf s(c.text);
    // The byte after the text is set to a digit-free 'Z' so that a parser reading past the length
    // would be caught by the comparison below.
    s.bytes[c.text.size() + 1] = 'Z';  // whatever follows the text is not the parser's to touch
    // The whole buffer is copied first to show after the call that QvStrToInt left every byte of
    // its input as it was.
    const PBuf before = s;
    u8 out = 77;
    EXPECT_EQ(QvStrToInt(s.bytes, &out), c.result) << c.text;
    EXPECT_EQ(out, c.value) << c.text;
    EXPECT_EQ(std::memcmp(s.bytes, before.bytes, sizeof s.bytes), 0) << c.text;
  }
}
