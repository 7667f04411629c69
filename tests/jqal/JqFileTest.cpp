/*
 * Tests JqFile, a file wrapper that reports failures by throwing JqError and logging them. The
 * fixture makes a fresh temporary folder for each test with mkdtemp and removes it in TearDown;
 * Path names files inside it. ErrorOf runs an operation and returns the JqError it raises,
 * recording a test failure when none is raised, so the table-driven cases can compare codes and
 * messages. The cases cover byte orders, positioning, failed opens, permissions, a full device and
 * use after close; the last test covers splitting a file name off a path.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "LogCapture.h"
#include "jqal/JqError.h"
#include "jqal/JqFile.h"
#include "support/NoPermissionOverride.h"

namespace fs = std::filesystem;

namespace {

class JqFileTest : public LogCaptureTest {
 protected:
  void SetUp() override {
    LogCaptureTest::SetUp();
    // mkdtemp replaces the XXXXXX in place, so it needs a writable buffer; data() of a non-const
    // string provides one.
    std::string pattern = (fs::temp_directory_path() / "jqfile-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    mFolder = pattern;
  }
  void TearDown() override {
    // Removes whatever a test left behind, including files from a test that failed half-way.
    fs::remove_all(mFolder);
    LogCaptureTest::TearDown();
  }
  std::string Path(const char* name) const { return (mFolder / name).string(); }

  // The error an operation raises; fails the test when it raises none.
  template <typename Operation>
  static JqError ErrorOf(Operation operation) {
    try {
      operation();
    } catch (const JqError& error) {
      // Returned by value, so the caller holds its own copy after the handler ends.
      return error;
    }
    ADD_FAILURE() << "no JqError";
    // After the failure is recorded, a code of -1 makes any later code check fail as well, unless
    // it expects -1.
    return JqError(-1);
  }

  fs::path mFolder;
};

}  // namespace

TEST_F(JqFileTest, ByteOrdersRoundTrip) {
  const std::string path = Path("values.bin");
  JqFile file;
  file.OpenForWriting(path.c_str(), false);
  file.WriteByte(0x7F);
  file.WriteWordBE(0x1234);
  file.WriteWordLE(0x1234);
  file.WriteLongBE(0x11223344);
  file.WriteLongLE(0x11223344);
  file.Close();
  EXPECT_FALSE(file.IsOpen());

  std::ifstream raw(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
  // 0x7F, then 0x1234 big-endian (12 34) and little-endian (34 12), then 0x11223344 both ways: 13
  // bytes in all.
  EXPECT_EQ(bytes, std::string("\x7F\x12\x34\x34\x12\x11\x22\x33\x44\x44\x33\x22\x11", 13));

  file.OpenForRead(path.c_str());
  EXPECT_EQ(file.ReadByte(), 0x7F);
  EXPECT_EQ(file.ReadWordBE(), 0x1234);
  EXPECT_EQ(file.ReadWordLE(), 0x1234);
  EXPECT_EQ(file.ReadLongBE(), 0x11223344u);
  EXPECT_EQ(file.ReadLongLE(), 0x11223344u);
  // Reads past the end answer 0 without throwing or logging.
  EXPECT_EQ(file.ReadWordBE(), 0);  // past the end: a short read is not reported
  file.Close();
  // An empty capture shows that none of these calls logged an error.
  EXPECT_EQ(Captured(), "");
}

TEST_F(JqFileTest, PositionsAndUpdateMode) {
  const std::string path = Path("positions.bin");
  JqFile file;
  file.OpenForWriting(path.c_str(), false);
  file.Write("0123456789", 10);
  file.Close();

  file.OpenForWriting(path.c_str(), true);  // keeps the contents, starts at 0
  EXPECT_EQ(file.Tell(), 0);
  // Two bytes back from the end of a ten-byte file is position 8.
  file.Seek(kJqSeekFromEnd, -2);
  EXPECT_EQ(file.Tell(), 8);
  file.Seek(kJqSeekFromStart, 3);
  // Start plus 3, then 2 further from there, gives position 5.
  file.Seek(kJqSeekFromCurrent, 2);
  EXPECT_EQ(file.Tell(), 5);
  // Overwrites positions 5 and 6, so the file becomes "01234ab789".
  file.Write("ab", 2);
  file.Seek(JqSeekFrom(7), 0);  // any other value counts from the end
  EXPECT_EQ(file.Tell(), 10);
  char buffer[16] = {};
  file.Seek(kJqSeekFromStart, 6);
  // Asking for 16 bytes from position 6 returns the 4 that remain.
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 4);  // only what is left
  EXPECT_EQ(std::string(buffer, 4), "b789");
  file.Close();
}

TEST_F(JqFileTest, OpenFailuresTable) {
  const std::string plain = Path("plain");
  std::ofstream(plain) << "x";
  struct Case {
    std::string path;
    bool forWriting, update;
    int code;
    const char* message;
  };
  // Opening a missing file answers a different code for reading than for writing; a folder, or a
  // path below a plain file, gets its own code.
  const Case cases[] = {
      {Path("missing"), false, false, 3, "Unable to open file"},
      {Path("missing"), true, true, 1, "Error opening file"},  // update needs an existing file
      {Path("no/such/folder"), true, false, 1, "Error opening file"},
      {mFolder.string(), true, false, 8, "Error writing file: Invalid file path"},  // a folder
      {plain + "/below", true, false, 8, "Error writing file: Invalid file path"},  // below a plain file
  };
  for (const Case& c : cases) {
    JqFile file;
    const JqError error = ErrorOf([&] {
      if (c.forWriting)
        file.OpenForWriting(c.path.c_str(), c.update);
      else
        file.OpenForRead(c.path.c_str());
    });
    EXPECT_EQ(error.Code(), c.code) << c.path;
    EXPECT_STREQ(error.Message(), c.message) << c.path;
    // FileName names the source that raised the error, not the path that failed to open.
    EXPECT_STREQ(error.FileName(), "jqal/JqFile.cpp");
    // A failed open leaves the object closed.
    EXPECT_FALSE(file.IsOpen());
  }
}

TEST_F(JqFileTest, FailuresAreLoggedWithThePathAsText) {
  // A name full of conversion sequences checks that the path is inserted into the log as text.
  const std::string path = Path("100%s%n%d");
  JqFile file;
  const JqError error = ErrorOf([&] { file.OpenForRead(path.c_str()); });
  // Two lines: one from the failed open, then the thrown error's own line; the line number is read
  // from the error, so the expectation follows edits to JqFile.cpp.
  EXPECT_EQ(Captured(), "error: Error # 2 opening " + path + " for reading\n" +
                            "error: Unable to open file (# 3) @ jqal/JqFile.cpp:" + std::to_string(error.Line()) +
                            "\n");
}

TEST_F(JqFileTest, PermissionDenied) {
  const std::string path = Path("locked");
  std::ofstream(path) << "x";
  // Read-only for the owner, so opening it for writing must fail.
  fs::permissions(path, fs::perms::owner_read);
  // As any user, the superuser too (as tests are run in CI).
  NoPermissionOverride asAnyUser;
  JqFile file;
  const JqError error = ErrorOf([&] { file.OpenForWriting(path.c_str(), false); });
  EXPECT_EQ(error.Code(), 7);
  EXPECT_STREQ(error.Message(), "Error writing file: permission denied");
}

TEST_F(JqFileTest, PositioningAndClosedFileErrors) {
  const std::string path = Path("short");
  JqFile file;
  file.OpenForWriting(path.c_str(), false);
  // A negative offset is refused while the file is open, with the same code a seek on a closed
  // file gets.
  EXPECT_EQ(ErrorOf([&] { file.Seek(kJqSeekFromStart, -1); }).Code(), 12);
  file.Close();
  // Closing twice raises nothing.
  file.Close();  // closing twice does nothing
  EXPECT_EQ(ErrorOf([&] { file.Tell(); }).Code(), 11);
  EXPECT_EQ(ErrorOf([&] { file.Seek(kJqSeekFromStart, 0); }).Code(), 12);
  EXPECT_EQ(ErrorOf([&] { file.Write("x", 1); }).Code(), 10);
  char byte = 0;
  // Unlike Tell, Seek and Write, Read on a closed file answers 0 instead of throwing.
  EXPECT_EQ(file.Read(&byte, 1), 0);
}

// A full device: a write that reaches it fails at once, one left in the buffer fails on Close.
TEST_F(JqFileTest, FullDisk) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no full device";
  JqFile file;
  file.OpenForWriting("/dev/full", false);
  // 64 KiB, so that the write reaches the device instead of staying in the buffer.
  const std::string big(1 << 16, 'z');
  const JqError write = ErrorOf([&] { file.Write(big.data(), long(big.size())); });
  EXPECT_EQ(write.Code(), 6);
  EXPECT_STREQ(write.Message(), "Not enough disk space");
  try {
    file.Close();  // whether anything of the failed write is still buffered is the library's affair
  } catch (const JqError&) {
  }
  // Whether or not Close threw, the file counts as closed afterwards.
  EXPECT_FALSE(file.IsOpen());

  file.OpenForWriting("/dev/full", false);
  // One byte stays buffered, so the failure only shows when Close flushes it.
  file.Write("a", 1);
  const JqError close = ErrorOf([&] { file.Close(); });
  EXPECT_EQ(close.Code(), 4);
  EXPECT_STREQ(close.Message(), "Error closing file");
  EXPECT_FALSE(file.IsOpen());
}

TEST(JqFileName, LastComponentOfColonOrBackslashPaths) {
  struct Case {
    const char* path;
    const char* name;
  };
  // The name is what follows the last ':' or '\\'; a trailing separator gives an empty name.
  const Case cases[] = {
      {"a:b:c", "c"},     {"a:b:", ""},       {"disk\\folder\\file.gif", "file.gif"},
      {"a:b\\c", "c"},    {"a/b/c", "a/b/c"},  // '/' is not a separator
      {"plain", "plain"}, {"", ""},           {":", ""},
  };
  for (const Case& c : cases) {
    const char* name = JqFile::GetFileNameFromFullPath(c.path);
    EXPECT_STREQ(name, c.name) << c.path;
    // The answer points into the given string, so it is valid only as long as the path is.
    EXPECT_GE(name, c.path);  // a pointer into the path itself
    EXPECT_LE(name, c.path + std::strlen(c.path));
  }
}
