// The framework's Pascal strings: construction, exact comparison, joining, numbers both ways.

#include <gtest/gtest.h>

#include <string>

#include "platform/framework/LString.h"

namespace {

template <class Left, class Right>
constexpr bool kJoins = requires(Left left, Right right) {
  left + right;
};

std::string Text(const LString& s) {
  return std::string(reinterpret_cast<const char*>(s.ConstTextPtr() + 1), s.Length());
}

TEST(LString, BuildsFromTextsAndNumbers) {
  const unsigned char pascal[] = {5, 'F', 'r', 'a', 'm', 'e'};
  EXPECT_EQ(Text(LStr255(pascal)), "Frame");
  EXPECT_EQ(Text(LStr255("Untitled")), "Untitled");
  EXPECT_EQ(Text(LStr255(static_cast<const char*>(nullptr))), "");
  EXPECT_EQ(Text(LStr255()), "");
  const struct {
    SInt32 number;
    const char* text;
  } numbers[] = {{0, "0"}, {7, "7"}, {-1, "-1"}, {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"}};
  for (const auto& n : numbers) EXPECT_EQ(Text(LStr255(n.number)), n.text) << n.number;
  // A copy is its own string.
  LStr255 original("one");
  LStr255 copy(original);
  original = "two";
  EXPECT_EQ(Text(copy), "one");
  // Written in place by a call that fills a Pascal string.
  LStr255 written;
  auto fill = [](StringPtr out) {
    out[0] = 3;
    out[1] = 'a';
    out[2] = 'b';
    out[3] = 'c';
  };
  fill(written);
  EXPECT_EQ(Text(written), "abc");
}

TEST(LString, EqualityIsExactByteEquality) {
  const LStr255 title("Untitled");
  const unsigned char same[] = "\x08Untitled";
  EXPECT_TRUE(title == LStr255("Untitled"));
  EXPECT_TRUE(title == same);
  EXPECT_TRUE(title == "Untitled");
  EXPECT_TRUE("Untitled" == title);
  for (const char* other : {"untitled", "Untitled ", "Untitle", "", "Untitled 1"}) {
    EXPECT_FALSE(title == other) << other;
    EXPECT_TRUE(title != LStr255(other)) << other;
  }
  // The same letter composed and decomposed are different bytes, so different titles.
  EXPECT_FALSE(LStr255("Caf\xC3\xA9") == LStr255("Cafe\xCC\x81"));
  EXPECT_TRUE(LStr255() == static_cast<ConstStringPtr>(nullptr));
}

TEST(LString, JoinsAndCutsAtWholeCharacters) {
  // A new document's numbered title. A bare number does not join (it would move the text pointer).
  EXPECT_EQ(Text(LStr255("Untitled ") + LStr255(2)), "Untitled 2");
  static_assert(kJoins<LStr255, const char*> && !kJoins<LStr255, SInt32> && !kJoins<LStr255, SInt16> &&
                !kJoins<LStr255, char>);
  LStr255 s("a");
  s += "b";
  s += LStr255("c");
  const unsigned char d[] = {1, 'd'};
  s += d;
  EXPECT_EQ(Text(s), "abcd");
  s += s;
  EXPECT_EQ(Text(s), "abcdabcd");

  // Text beyond 255 bytes is cut after the last character that fits whole.
  LStr255 full(std::string(254, 'x').c_str());
  full += "\xC3\xA9";
  EXPECT_EQ(full.Length(), 254) << "a two-byte character does not fit in one byte";
  full += "yz";
  EXPECT_EQ(full.Length(), 255);
  EXPECT_EQ(Text(full).back(), 'y');
  EXPECT_EQ(LStr255(std::string(300, 'q').c_str()).Length(), 255);
  EXPECT_EQ(LStr255((std::string(254, 'q') + "\xE2\x80\xA2").c_str()).Length(), 254);
}

TEST(LString, ReadsItsLeadingWholeNumber) {
  const struct {
    const char* text;
    SInt32 number;
  } cases[] = {{"42", 42},
               {"-17", -17},
               {"  8 frames", 8},
               {"12abc", 12},
               {"abc", 0},
               {"", 0},
               {"-", 0},
               {"99999999999", INT32_MAX},
               {"-99999999999", INT32_MIN}};
  for (const auto& c : cases) EXPECT_EQ(SInt32(LStr255(c.text)), c.number) << c.text;
}

}  // namespace
