/*
 * Tests QvString, which gives a null-terminated char view and a length-prefixed unsigned char view
 * of one buffer. After each operation ExpectText checks that both views hold the text, that the
 * char view starts one byte after the length byte, and that the length byte stops at 255 while the
 * char view keeps the whole text and its terminator. The cases cover construction, number
 * formatting, comparison, assignment and append, bounds on fill, search and substrings, case and
 * space handling, splitting, and loading from a string list resource. Loading needs the test
 * resource file to be open, and a failed load still leaves a usable empty string.
 */
#include "qvcode2/text/QvString.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "platform/toolbox/MacResources.h"
#include "qvcode2/base/QvErrorCode.h"

namespace {

// This reads through the char view, so it stops at the first zero byte; text with embedded zeros
// has to be checked with GetLength.
std::string CText(const QvString& s) { return static_cast<const char*>(s); }

// This reads through the length byte, so a text longer than 255 shows only its first 255
// characters.
std::string PText(const QvString& s) {
  const unsigned char* p = s;
  return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// Both views agree with the expected text and the buffer's invariants hold.
void ExpectText(const QvString& s, const std::string& text) {
  // The length is asserted first so that the memcmp below never reads past a shorter buffer.
  ASSERT_EQ(s.GetLength(), text.size());
  const unsigned char* p = s;
  const char* c = s;
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(reinterpret_cast<const unsigned char*>(c), p + 1);
  // The length byte saturates, so a 300-character text stores 255.
  EXPECT_EQ(p[0], text.size() < 255 ? text.size() : 255);
  EXPECT_EQ(std::memcmp(c, text.data(), text.size()), 0);
  EXPECT_EQ(c[text.size()], '\0');
}

// The length is passed explicitly, so embedded zero bytes are kept, as the a\0b case shows.
QvString FromBytes(const std::string& text) {
  return QvString(u32(text.size()), reinterpret_cast<const unsigned char*>(text.data()));
}

}  // namespace

TEST(QvString, ConstructorsGiveBothViews) {
  ExpectText(QvString(), "");
  ExpectText(QvString("hello"), "hello");
  ExpectText(QvString(static_cast<const char*>(nullptr)), "");
  // Only the count in the first byte, 3, is read, so "def" is ignored.
  ExpectText(QvString(reinterpret_cast<const unsigned char*>("\x03" "abcdef")), "abc");
  ExpectText(FromBytes(std::string("a\0b", 3)), std::string("a\0b", 3));
  const QvString original("copy me");
  ExpectText(QvString(original), "copy me");

  // Longer than a length byte can say: the length-prefixed view shows the first 255.
  const std::string text300 = std::string(255, 'p') + std::string(45, 'q');
  QvString s300(text300.c_str());
  ExpectText(s300, text300);
  EXPECT_EQ(PText(s300), std::string(255, 'p'));
  EXPECT_EQ(CText(s300), text300);
}

TEST(QvString, NumbersToText) {
  struct UCase {
    u32 value;
    const char* text;
  } const unsignedCases[] = {{0, "0"}, {7, "7"}, {10, "10"}, {1000000000, "1000000000"}, {UINT32_MAX, "4294967295"}};
  for (const UCase& c : unsignedCases) {
    ExpectText(QvString(c.value), c.text);
    unsigned char out[16];
    // The return value is the number of characters written; the output is compared only over that
    // length, with no terminator checked.
    EXPECT_EQ(QvString::ULongToString(c.value, out), std::strlen(c.text));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), std::strlen(c.text)), c.text);
  }
  struct SCase {
    i32 value;
    const char* text;
  } const signedCases[] = {
      {0, "0"}, {-12, "-12"}, {12, "12"}, {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"}, {-1, "-1"},
  };
  // INT32_MIN has no positive counterpart in i32, so this case shows the sign and all ten digits
  // come out, 11 characters.
  for (const SCase& c : signedCases) {
    ExpectText(QvString(c.value), c.text);
    unsigned char out[16];
    EXPECT_EQ(QvString::SLongToString(c.value, out), std::strlen(c.text));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), std::strlen(c.text)), c.text);
  }
}

TEST(QvString, Comparisons) {
  struct Case {
    const char* a;
    const char* b;
    i16 result;
  } const cases[] = {
      {"abc", "abd", -1}, {"ab", "abc", -1}, {"abc", "ab", 1}, {"", "", 0},
      {"abc", "abc", 0},  {"b", "abc", 1},   {"\xC8", "a", 200 - 97},  // bytes compare unsigned
  };
  // Compare returns the difference of the first unequal bytes taken unsigned, so 0xC8 against 'a'
  // gives 200 - 97 = 103 rather than a negative value. When one text is a prefix of the other, the
  // result is -1 or 1.
  for (const Case& c : cases) {
    const QvString a(c.a), b(c.b);
    EXPECT_EQ(a.Compare(b), c.result) << c.a << "/" << c.b;
    EXPECT_EQ(a == b, c.result == 0);
    EXPECT_EQ(a != b, c.result != 0);
    EXPECT_EQ(a < b, c.result < 0);
    EXPECT_EQ(a <= b, c.result <= 0);
    EXPECT_EQ(a > b, c.result > 0);
    EXPECT_EQ(a >= b, c.result >= 0);
  }
  EXPECT_EQ(QvString("abcx").CompareFirstN(3, QvString("abcy")), 0);
  EXPECT_EQ(QvString("abcx").CompareFirstN(4, QvString("abcy")), -1);
  EXPECT_EQ(QvString("ab").CompareFirstN(10, QvString("abc")), 0);  // never past the shorter text
  // CompareN works on raw bytes for the given count: 'z' - 'b' = 24.
  EXPECT_EQ(QvString::CompareN(2, reinterpret_cast<const unsigned char*>("az"),
                               reinterpret_cast<const unsigned char*>("ab")),
            'z' - 'b');
}

TEST(QvString, AssignAppendAndSetLength) {
  QvString s("abc");
  // Assigning a string to itself must keep "abc", and appending it to itself must give "abcabc".
  s = s;
  ExpectText(s, "abc");
  s += s;
  ExpectText(s, "abcabc");
  s = QvString("x");
  ExpectText(s, "x");
  ExpectText(QvString("ab") + QvString("cd"), "abcd");
  ExpectText(QvString() + QvString(), "");

  QvString grown("abc");
  // Growing pads with zero bytes and shrinking cuts the text; in both cases the char view still
  // ends in a terminator.
  grown.SetLength(6);
  ExpectText(grown, std::string("abc\0\0\0", 6));
  grown.SetLength(2);
  ExpectText(grown, "ab");
  grown.SetLength(0);
  ExpectText(grown, "");

  // Appending across the 255 boundary keeps the whole text; only the length byte stops at 255.
  QvString big(std::string(200, 'a').c_str());
  big += QvString(std::string(100, 'b').c_str());
  ExpectText(big, std::string(200, 'a') + std::string(100, 'b'));
}

TEST(QvString, FillSearchAndSubStringsStayInsideTheText) {
  struct FillCase {
    u32 start, count;
    const char* expected;
  } const fills[] = {
      {1, 2, "hxxlo"}, {3, 10, "helxx"}, {5, 1, "hello"}, {UINT32_MAX - 1, 5, "hello"}, {0, UINT32_MAX, "xxxxx"},
  };
  // Fill covers count bytes from start, cut at the text's end, so 3 with 10 changes only indexes 3
  // and 4. A start near UINT32_MAX, where start plus count would wrap past zero, changes nothing.
  for (const FillCase& c : fills) {
    QvString s("hello");
    s.Fill(c.start, c.count, 'x');
    ExpectText(s, c.expected);
  }
  QvString all("abc");
  all.Fill('z');
  ExpectText(all, "zzz");

  const QvString text("abcabc");
  struct SearchCase {
    bool last;
    u32 start;
    u8 c;
    bool found;
    u32 position;
  } const searches[] = {
      {false, 0, 'b', true, 1}, {false, 2, 'b', true, 4},   {false, 5, 'b', false, 99}, {false, 6, 'a', false, 99},
      {true, 3, 'b', true, 1},  {true, 100, 'b', true, 4},  {true, 0, 'a', true, 0},    {true, 0, 'b', false, 99},
      {true, 5, 'z', false, 99},
  };
  // NextInstanceOf searches forward from start inclusive. LastInstanceOf searches backward from
  // start inclusive, with a start past the end taken as the last byte, so 'b' from 100 is found at
  // 4. A miss leaves position at 99.
  for (const SearchCase& c : searches) {
    u32 position = 99;
    const bool found = c.last ? text.LastInstanceOf(c.start, c.c, position) : text.NextInstanceOf(c.start, c.c, position);
    EXPECT_EQ(found, c.found) << (c.last ? "last " : "next ") << c.c << " from " << c.start;
    EXPECT_EQ(position, c.position) << (c.last ? "last " : "next ") << c.c << " from " << c.start;
  }
  u32 position = 99;
  // An empty string finds nothing from any start, even UINT32_MAX.
  EXPECT_FALSE(QvString().LastInstanceOf(0, 'a', position));
  EXPECT_FALSE(QvString().LastInstanceOf(UINT32_MAX, 'a', position));

  struct SubCase {
    u32 first, last;
    const char* expected;
  } const subs[] = {
      {1, 3, "bca"}, {0, 5, "abcabc"}, {3, 100, "abc"}, {5, UINT32_MAX, "c"}, {6, 8, ""}, {3, 1, ""}, {2, 2, "c"},
  };
  // Both indexes are inclusive, so 1..3 gives "bca"; last is cut to the end, and a first past the
  // end or after last gives an empty string.
  for (const SubCase& c : subs) ExpectText(text.GetSubString(c.first, c.last), c.expected);
}

TEST(QvString, CaseBlanksAndStripping) {
  // Only the ASCII letters change case; the digit and the two bytes of the accented letter stay as
  // they were.
  QvString s("Mixed 9 \xC3\xA9");
  s.ToUpper();
  ExpectText(s, "MIXED 9 \xC3\xA9");
  s.ToLower();
  ExpectText(s, "mixed 9 \xC3\xA9");

  EXPECT_TRUE(QvString().Blank());
  EXPECT_TRUE(QvString("   ").Blank());
  EXPECT_TRUE(QvString(" a ").NonBlank());

  struct StripCase {
    const char* text;
    const char* leading;
    const char* trailing;
  } const strips[] = {
      {"   ", "", ""}, {"  ab  ", "ab  ", "  ab"}, {"ab", "ab", "ab"}, {"", "", ""}, {" a b ", "a b ", " a b"},
  };
  // Only spaces at the chosen end go, so " a b " keeps its inner space.
  for (const StripCase& c : strips) {
    QvString leading(c.text), trailing(c.text);
    leading.StripLeadingSpaces();
    trailing.StripTrailingSpaces();
    ExpectText(leading, c.leading);
    ExpectText(trailing, c.trailing);
  }
  QvString x("xxaxbxx");
  x.StripLeading('x');
  ExpectText(x, "axbxx");
  x.StripTrailing('x');
  ExpectText(x, "axb");
}

TEST(QvString, Split) {
  struct Case {
    const char* text;
    u32 start;
    u8 skip;
    bool result;
    const char* piece;  // null: left as it was
    u32 next;
  } const cases[] = {
      {"a,,b", 0, 0, true, "a", 2},   {"a,,b", 2, 0, true, "", 3},     {"a,,b", 3, 0, true, "b", 4},
      {"a,,b", 4, 0, false, nullptr, 99}, {"a,,b", 9, 0, false, nullptr, 99}, {"a,,b", 1, 1, true, "b", 4},
      {",,b", 0, 1, true, "b", 3},    {",,b,c", 0, 1, true, "b", 4},  {"a,,", 1, 1, false, nullptr, 99},
      {"abc", 0, 0, true, "abc", 3},  {"abc", 1, 1, true, "bc", 3},   {"", 0, 0, false, nullptr, 99},
  };
  // A piece runs from start to the next comma, and next is one past that comma, or the length when
  // no comma follows. A skip of 1 first passes over commas. A start at or past the end, or only
  // commas left, returns false and leaves piece and next untouched.
  for (const Case& c : cases) {
    QvString piece("unchanged");
    u32 next = 99;
    EXPECT_EQ(QvString(c.text).Split(c.start, ',', c.skip, piece, next), c.result)
        << c.text << " from " << c.start << " skip " << int(c.skip);
    ExpectText(piece, c.piece ? c.piece : "unchanged");
    EXPECT_EQ(next, c.next) << c.text << " from " << c.start;
  }
  // The piece may be the string being split.
  QvString self("left,right");
  u32 next = 0;
  // The piece may be the string being split; it is replaced by "right" and next is the length, 10.
  EXPECT_TRUE(self.Split(5, ',', 0, self, next));
  ExpectText(self, "right");
  EXPECT_EQ(next, 10u);
}

TEST(QvString, LoadFromStringList) {
  // Load reads from open resource files, so the test resource file is opened first and closed at
  // the end.
  const SInt16 file = OpenResFileAtPath(KINO_TEST_RSRC);
  ASSERT_GT(file, 0) << "ResError " << ResError();

  QvString s;
  s.Load(QvStringResID(128, 1));
  ExpectText(s, "one");
  s.Load(QvStringResID(128, 4));
  ExpectText(s, std::string(255, 'x'));
  ExpectText(QvString(QvStringResID(128, 3)), "tr\xC3\xA8s");

  // Index 0 and index 5 lie outside list 128, and lists 129 and 4000 do not exist. Each throws
  // kQvErrResource carrying resNotFound.
  const QvStringResID missing[] = {{128, 0}, {128, 5}, {129, 1}, {4000, 1}};
  for (const QvStringResID& id : missing) {
    QvString loaded("previous text");
    try {
      loaded.Load(id);
      ADD_FAILURE() << id.GetStringResID() << "/" << id.GetStringIndex() << " loaded";
    } catch (const QvErrorCode& e) {
      EXPECT_EQ(e.GetErrorCode(), kQvErrResource);
      EXPECT_EQ(e.GetPlatformCode(), resNotFound);
    }
    // Still a usable string: empty, with both views.
    ExpectText(loaded, "");
    loaded += QvString("after");
    ExpectText(loaded, "after");

    // Building a string straight from a missing id throws as well.
    EXPECT_THROW({ QvString fromId(id); }, QvErrorCode);
  }
  CloseResFile(file);
}
