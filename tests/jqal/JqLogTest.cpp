/*
 * Tests JqLog: level masks and prefixes, the formatting shortcuts, time stamps, cutting long text,
 * the capture buffer, callbacks, and the line builder jqlog/JqLogStream. LogCaptureTest sends
 * output to the capture buffer with a warning-and-error mask and no time stamp, and restores the
 * earlier global state afterwards, so each test starts from that baseline. Tests that need the
 * file callback write to a tmpfile and read it back with Contents.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "LogCapture.h"
#include "jqal/JqLog.h"

namespace {

// A fixed clock makes the time-stamp prefix predictable.
long ClockAt1000() { return 1000; }

// Everything written to a temporary stream, read back from the start.
std::string Contents(FILE* stream) {
  // Writing left the position at the end, so reading has to start again from the start.
  std::rewind(stream);
  std::string text;
  for (int c; (c = std::fgetc(stream)) != EOF;) text += char(c);
  return text;
}

void LogThroughFileCallback(FILE* stream, int level, const char* message) {
  // Replaces the capture callback; the fixture's TearDown puts the earlier one back.
  JqSetLogCallback(JqFileLogCallback, stream);
  JqLog(level, "%s", message);
}

}  // namespace

using JqLogLine = LogCaptureTest;

TEST_F(JqLogLine, MaskAndPrefixes) {
  struct Case {
    int mask, level;
    const char* expected;
  };
  // Levels are single bits (1 trace, 2 dbg, 4 info, 8 mem, 16 warning, 32 error, 64 assert); 48 is
  // warning plus error, -1 sets every bit and -2 every bit except trace.
  const Case cases[] = {
      {48, 2, ""},  // debug is not in the default mask
      {48, 32, "error: x\n"},
      {48, 16, "warning: x\n"},
      {-1, 1, "trace: x\n"},
      {-1, 2, "dbg: x\n"},
      {-1, 4, "info: x\n"},
      {-1, 8, "mem: x\n"},
      {-1, 64, "assert: x\n"},
      {2, 3, "x\n"},  // two bits: passes on either one, and has no prefix of its own
      {1, 3, "x\n"},
      {48, 3, ""},
      {0, 32, ""},  // mask 0 switches the log off
      {-2, 1, ""},  // every level but trace
      {-2, 2, "dbg: x\n"},
  };
  for (const Case& c : cases) {
    // Emptied before each case so the capture holds only that case's line.
    JqLogCaptureReset();
    JqSetLogMask(c.mask);
    JqLog(c.level, "x");
    EXPECT_EQ(Captured(), c.expected) << "mask " << c.mask << " level " << c.level;
  }
}

TEST_F(JqLogLine, LevelShortcutsAndFormatting) {
  JqSetLogMask(-1);
  JqDebug("d%d", 1);
  JqInfo("i%s", "2");
  JqWarning("w%c", '3');
  JqLogError("e%04x", 0x4a);
  EXPECT_EQ(Captured(), "dbg: d1\ninfo: i2\nwarning: w3\nerror: e004a\n");
}

TEST_F(JqLogLine, TimeStampGoesFirst) {
  JqSetLogMask(-1);
  JqSetTimeCallback(ClockAt1000);
  // The setter answers the earlier setting, false as the fixture left it.
  EXPECT_FALSE(JqSetLogTime(true));
  EXPECT_TRUE(JqGetLogTime());
  JqLog(kJqLogInfo, "Log begins");
  EXPECT_EQ(Captured(), "1000: info: Log begins\n");

  FILE* stream = std::tmpfile();
  ASSERT_NE(stream, nullptr);
  LogThroughFileCallback(stream, kJqLogInfo, "Log begins");
  // The file callback writes the same line, time stamp included.
  EXPECT_EQ(Contents(stream), "1000: info: Log begins\n");
  std::fclose(stream);
}

TEST_F(JqLogLine, MessagesAreCutAt510Characters) {
  const std::string longText(600, 'a');
  const std::string cut(510, 'a');
  JqLog(kJqLogError, "%s", longText.c_str());
  // 600 characters are cut to 510 before the prefix and newline are added.
  EXPECT_EQ(Captured(), "error: " + cut + "\n");

  FILE* stream = std::tmpfile();
  ASSERT_NE(stream, nullptr);
  LogThroughFileCallback(stream, kJqLogWarning, longText.c_str());
  EXPECT_EQ(Contents(stream), "warning: " + cut + "\n");
  std::fclose(stream);
}

TEST_F(JqLogLine, CaptureBufferHoldsAtMost8095Characters) {
  // Fifteen lines take 7605 characters; the sixteenth has 490 left, so it keeps "error: " and 483
  // b's and loses its newline.
  const std::string line(499, 'b');  // "error: " + 499 + "\n" = 507 characters a line
  for (int i = 0; i < 15; ++i) JqLog(kJqLogError, "%s", line.c_str());
  EXPECT_EQ(Captured().size(), 15u * 507u);
  JqLog(kJqLogError, "%s", line.c_str());  // the sixteenth line only partly fits
  const std::string full = Captured();
  EXPECT_EQ(full.size(), 8095u);
  EXPECT_EQ(full.substr(15 * 507), "error: " + std::string(8095 - 15 * 507 - 7, 'b'));
  JqLog(kJqLogError, "more");
  EXPECT_EQ(Captured(), full);  // once full, text is dropped
  JqLogCaptureReset();
  EXPECT_EQ(Captured(), "");
  JqLog(kJqLogError, "again");
  EXPECT_EQ(Captured(), "error: again\n");
}

// The entry point leaves the file callback installed when the log file failed to open.
TEST_F(JqLogLine, FileCallbackWithoutStreamWritesNothing) {
  // A null stream writes nothing, and logging through it must not crash.
  JqSetLogCallback(JqFileLogCallback, nullptr);
  JqLog(kJqLogError, "%s", "nowhere");
  JqSetLogCallback(nullptr, nullptr);
  JqLog(kJqLogError, "%s", "no callback at all");
  // Clearing the callback also clears its data pointer.
  EXPECT_EQ(JqLogCallbackData(), nullptr);
}

TEST_F(JqLogLine, DefaultCallbackWritesToStandardOutput) {
  JqSetLogCallback(JqDefaultLogCallback, nullptr);
  testing::internal::CaptureStdout();
  JqLog(kJqLogWarning, "%s", "on stdout");
  // Flushed so the text reaches the captured stdout before it is read.
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "warning: on stdout\n");
}

TEST_F(JqLogLine, SettersAnswerThePreviousValues) {
  // 48 is the warning-and-error mask the fixture installed.
  EXPECT_EQ(JqSetLogMask(7), 48);
  EXPECT_EQ(JqSetLogMask(48), 7);
  int marker = 0;
  // The fixture had installed the capture callback.
  EXPECT_EQ(JqSetLogCallback(JqFileLogCallback, &marker), JqLogCaptureCallback);
  EXPECT_EQ(JqLogCallbackData(), &marker);
  EXPECT_EQ(JqSetLogCallback(JqLogCaptureCallback, nullptr), JqFileLogCallback);
  // The fixture passed nullptr, yet the earlier value reads as JqDefaultTimeCallback, so a null
  // clock is stored as the default one.
  EXPECT_EQ(JqSetTimeCallback(ClockAt1000), JqDefaultTimeCallback);
  EXPECT_EQ(JqSetTimeCallback(nullptr), ClockAt1000);
  JqSetLogTime(true);
  JqLog(kJqLogError, "t");
  EXPECT_NE(Captured().find(": error: t\n"), std::string::npos);  // the standard clock again
}

using JqLogStreamTest = LogCaptureTest;

TEST_F(JqLogStreamTest, BuildsOneLineFromEveryKindOfValue) {
  JqSetLogMask(-1);
  // An unsigned long above the 32-bit signed range checks for no truncation; bools are written as
  // words.
  jqlog(kJqLogInfo) << 4000000000ul << ' ' << -5l << ' ' << 7u << ' ' << -8 << ' ' << true << ' ' << false << ' '
                    << std::string("std") << ' ' << "text";
  EXPECT_EQ(Captured(), "info: 4000000000 -5 7 -8 true false std text\n");
}

TEST_F(JqLogStreamTest, EmptyStreamLogsNothingAndMaskApplies) {
  { JqLogStream silent = jqlog(kJqLogError); }
  // Empty and null pieces add nothing, and an empty line is not logged.
  jqlog(kJqLogError) << "" << static_cast<const char*>(nullptr);
  jqlog(kJqLogDebug) << "masked out";
  EXPECT_EQ(Captured(), "");
}

TEST_F(JqLogStreamTest, GrowsAcrossManyAppends) {
  // The line is only sent when the stream is destroyed.
  JqLogStream stream(kJqLogError);
  std::string expected;
  for (int i = 0; i < 200; ++i) {  // 690 characters, past the cut too
    stream << i << ',';
    expected += std::to_string(i) + ",";
  }
  JqLogStream moved(std::move(stream));  // the moved-from stream must not log a second time
  { JqLogStream gone(std::move(moved)); }
  // A line built piece by piece is cut at the same 510 characters as a formatted one.
  EXPECT_EQ(Captured(), "error: " + expected.substr(0, 510) + "\n");
}

// Text with conversion characters is written as it is, never interpreted.
TEST_F(JqLogStreamTest, OutsideTextIsNeverAFormat) {
  // The text passes through unchanged where a format call would read its conversion sequences.
  jqlog(kJqLogError) << "100% %s %n %d";
  EXPECT_EQ(Captured(), "error: 100% %s %n %d\n");
}
