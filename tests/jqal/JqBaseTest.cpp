/*
 * Tests the jqal base layer: assertion reporting, the thrown error type, the byte and string
 * helper loops, and the unit-test runner. The assertion tests install RecordAssert through
 * JqSetAssertCallback. It stores the arguments of the latest failure in sLastAssert and counts
 * calls, so a test can check both the log line that LogCaptureTest captured and what the callback
 * received. The callback is global state: each test that installs one clears it again, and the
 * runner test checks that JqUnitTest puts back whatever was installed before each run.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "LogCapture.h"
#include "jqal/JqAssert.h"
#include "jqal/JqError.h"
#include "jqal/JqMemUtil.h"
#include "jqal/JqUnitTest.h"

namespace {

// Arguments of the latest assertion failure; count totals every call since the last reset, so a
// test can tell that an assertion which held made no call.
struct AssertCall {
  std::string file, function, expression;
  int line = 0;
  int count = 0;
};
AssertCall sLastAssert;

void RecordAssert(const char* file, int line, const char* function, const char* expression) {
  sLastAssert.file = file;
  sLastAssert.line = line;
  // A null function name is stored as "(none)" so the std::string assignment is never handed a
  // null pointer.
  sLastAssert.function = function ? function : "(none)";
  sLastAssert.expression = expression;
  ++sLastAssert.count;
}

}  // namespace

using JqAssertTest = LogCaptureTest;

TEST_F(JqAssertTest, LogsAndCallsTheInstalledCallback) {
  // A mask of -1 lets every level through, including the assert level, which the fixture's
  // warning-and-error mask would drop.
  JqSetLogMask(-1);
  // The setter answers the callback it replaces, so nullptr here shows that no earlier test left
  // one installed.
  EXPECT_EQ(JqSetAssertCallback(RecordAssert), nullptr);
  sLastAssert = {};
  _JqAssertFailed("lib/a.cpp", 12, "Draw", "x > 0");
  // The expression holds conversion characters; the expected log shows it printed as text, and
  // without a function the "in ...()" part is left out.
  _JqAssertFailed("lib/b.cpp", 7, nullptr, "%s%n");
  EXPECT_EQ(Captured(),
            "assert: Assertion x > 0 failed in Draw() at lib/a.cpp:12\n"
            "assert: Assertion %s%n failed at lib/b.cpp:7\n");
  EXPECT_EQ(sLastAssert.count, 2);
  EXPECT_EQ(sLastAssert.function, "(none)");

  // Taken on the line just before the failing JqAssert, so it equals the line the macro records;
  // moving either line apart breaks the check.
  const int line = __LINE__ + 1;
  JqAssert(1 + 1 == 3);
  JqAssert(2 + 2 == 4);  // holds: nothing happens
  EXPECT_EQ(sLastAssert.count, 3);
  EXPECT_EQ(sLastAssert.expression, "1 + 1 == 3");
  EXPECT_EQ(sLastAssert.line, line);
  // The expectation depends on the path under which the build hands this file to the compiler.
  EXPECT_EQ(sLastAssert.file, "tests/jqal/JqBaseTest.cpp");
  // Clearing answers RecordAssert, which confirms the earlier install took effect.
  EXPECT_EQ(JqSetAssertCallback(nullptr), RecordAssert);
  _JqAssertFailed("c", 1, nullptr, "y");  // without a callback it is only logged
  EXPECT_EQ(sLastAssert.count, 3);
}

using JqErrorTest = LogCaptureTest;

TEST_F(JqErrorTest, ThrowLogsAndCarriesItsData) {
  try {
    // The message holds % sequences to show it is stored and logged as given, never used as a
    // format.
    JqError::Throw(42, 99, "lib/x.cpp", "bad 100% %s");
    FAIL() << "nothing thrown";
  } catch (const JqError& error) {
    EXPECT_EQ(error.Code(), 42);
    EXPECT_EQ(error.Line(), 99);
    EXPECT_STREQ(error.FileName(), "lib/x.cpp");
    EXPECT_STREQ(error.Message(), "bad 100% %s");
    // A copy keeps the code and the message text.
    const JqError copy(error);
    EXPECT_EQ(copy.Code(), 42);
    EXPECT_STREQ(copy.Message(), "bad 100% %s");
  }
  // The log line has the form "message (# code) @ file:line".
  EXPECT_EQ(Captured(), "error: bad 100% %s (# 42) @ lib/x.cpp:99\n");
}

TEST_F(JqErrorTest, TextsAreCutAt256AndNullIsEmpty) {
  JqError error(5);
  EXPECT_EQ(error.Line(), 0);
  EXPECT_STREQ(error.Message(), "");
  const std::string longText(300, 'm');
  // A null file name reads back as empty, and the 300-character message keeps only its first 256.
  error.SetErrorData(3, nullptr, longText.c_str());
  EXPECT_STREQ(error.FileName(), "");
  EXPECT_EQ(std::string(error.Message()), longText.substr(0, 256));
}

TEST(JqMemUtil, MemoryLoops) {
  unsigned char bytes[12];
  _JqMemSet8(bytes, 0xAB, 12);
  EXPECT_EQ(_JqMemCompare(bytes, "\xAB\xAB\xAB", 3), 0);
  // Two 16-bit values starting at byte 1 cover bytes 1 to 4, so the copy from byte 3 reads the
  // second one and byte 5 keeps its old value.
  _JqMemSet16(bytes + 1, 0x1234, 2);  // unaligned on purpose
  std::uint16_t word = 0;
  std::memcpy(&word, bytes + 3, 2);
  EXPECT_EQ(word, 0x1234);
  EXPECT_EQ(bytes[5], 0xAB);  // nothing past the count
  // The count is in elements: three 32-bit values fill all 12 bytes.
  JqMemSet32(bytes, 0xDEADBEEF, 3);
  std::uint32_t longs[3];
  std::memcpy(longs, bytes, 12);
  EXPECT_EQ(longs[2], 0xDEADBEEFu);
  JqMemSet16(bytes, 0, 0);  // a zero count touches nothing
  EXPECT_EQ(longs[0], 0xDEADBEEFu);

  char overlap[] = "abcdef";
  // Copying "abcd" one place to the right gives "aabcdf", so the source is read before it is
  // overwritten; a plain forward byte loop would give "aaaaaf".
  _JqMemCopy(overlap + 1, overlap, 4);
  EXPECT_STREQ(overlap, "aabcdf");

  const unsigned char a[] = {1, 2, 0x80}, b[] = {1, 2, 0x01};
  // The result is the difference of the first differing bytes as unsigned: 0x80 - 0x01 = 0x7F.
  EXPECT_EQ(_JqMemCompare(a, b, 3), 0x7F);  // bytes compare as unsigned
  EXPECT_EQ(_JqMemCompare(b, a, 3), -0x7F);
  EXPECT_EQ(_JqMemCompare(a, b, 2), 0);
}

TEST(JqMemUtil, StringLoops) {
  char text[32] = "";
  EXPECT_EQ(_JqStrLen(text), 0);
  // Both the copy and the concatenation answer a pointer to the terminating null, not to the
  // start.
  char* end = _JqStrCopy(text, "Kino");
  EXPECT_EQ(end, text + 4);
  end = _JqStrCat(text, "loop");
  EXPECT_EQ(end, text + 8);
  EXPECT_STREQ(text, "Kinoloop");
  EXPECT_EQ(_JqStrLen(text), 8);

  struct Case {
    const char* a;
    const char* b;
    int cmp, caseCmp;  // signs only
  };
  // "abc" against "ABC" is positive when case matters because 'a' sorts above 'A'; "Zeta" against
  // "alpha" flips sign once case is folded, since 'z' sorts above 'a'.
  const Case cases[] = {
      {"", "", 0, 0},           {"abc", "abc", 0, 0}, {"abc", "ABC", 1, 0},   {"abc", "abd", -1, -1},
      {"ab", "abc", -1, -1},    {"abc", "ab", 1, 1},  {"a\x80", "a", -1, -1},  // bytes compare as signed
      {"Zeta", "alpha", -1, 1},
  };
  // Reduces any magnitude to -1, 0 or 1, because only the signs are specified.
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const Case& c : cases) {
    EXPECT_EQ(sign(_JqStrCmp(c.a, c.b)), c.cmp) << c.a << " / " << c.b;
    EXPECT_EQ(sign(_JqStrCaseCmp(c.a, c.b)), c.caseCmp) << c.a << " / " << c.b;
  }
  EXPECT_EQ(_JqStrCaseNCmp("HELLO world", "hello WORLD!", 11), 0);
  // With a count of 12 the comparison reaches the first string's terminator against '!', which is
  // lower.
  EXPECT_LT(_JqStrCaseNCmp("HELLO world", "hello WORLD!", 12), 0);
  EXPECT_EQ(_JqStrCaseNCmp("abc", "abd", 2), 0);
  // '[' and '{' differ by the same 32 as an upper- and lower-case letter pair, yet they are
  // compared unfolded.
  EXPECT_EQ(_JqStrCaseNCmp("[", "{", 1), '[' - '{');  // only letters are folded
}

namespace {

// One helper per outcome the runner must tell apart: pass, false result, failed assertion, thrown
// error.
bool Passes() { return true; }
bool ReturnsFalse() { return false; }
bool Asserts() {
  JqAssert(false);
  return true;
}
bool Throws() { JqError::Throw(9, 1, "t.cpp", "broken %d"); }

}  // namespace

using JqUnitTestRunner = LogCaptureTest;

TEST_F(JqUnitTestRunner, ReportsEachOutcome) {
  struct Case {
    const char* name;
    bool (*test)();
    bool passed;
  };
  const Case cases[] = {
      {"passes", Passes, true},
      {"returns false", ReturnsFalse, false},
      {"asserts", Asserts, false},
      {"throws", Throws, false},
  };
  // Installed before the runs so each iteration can check that the runner restores it afterwards.
  JqSetAssertCallback(RecordAssert);
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    const bool result = JqUnitTest(c.name, c.test);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, c.passed) << c.name;
    // The runner prints the name, then "Passed." or "Failed." on the same line.
    EXPECT_EQ(out, std::string("Testing ") + c.name + "..." + (c.passed ? "Passed.\n" : "Failed.\n"));
    EXPECT_EQ(JqSetAssertCallback(RecordAssert), RecordAssert) << "callback not restored after " << c.name;
  }
  JqSetAssertCallback(nullptr);
  // A thrown error is logged with the test's name and the error's message.
  EXPECT_NE(Captured().find("error: Test throws failed with error: broken %d\n"), std::string::npos);
}
