#include "qvcode2/files/QvPrefFile.h"

#include <sys/xattr.h>

#include <chrono>
#include <cstring>
#include <filesystem>

#include "jqal/JqLog.h"
#include "platform/toolbox/FileTestFolder.h"
#include "platform/toolbox/MacFolders.h"
#include "qvcode2/base/QvErrorCode.h"

namespace {

constexpr const char* kPrefPath = ".config/Kinoloop Preferences";

// Two records: 'abcd' = 01 00 00 00 and 'wxyz' = 05 06.
const std::string kTwoRecords("abcd\0\0\0\x04\x01\0\0\0wxyz\0\0\0\x02\x05\x06", 22);

class QvPrefFileTest : public FileTestFolder {
 protected:
  void SetUp() override {
    FileTestFolder::SetUp();
    SetHomeFolderForTesting(mPath.c_str());
    mPreviousCallback = JqSetLogCallback(JqLogCaptureCallback, nullptr);
    JqLogCaptureReset();
  }
  void TearDown() override {
    JqSetLogCallback(mPreviousCallback, nullptr);
    SetHomeFolderForTesting(nullptr);
    FileTestFolder::TearDown();
  }
  void WritePrefs(const std::string& bytes) {
    std::filesystem::create_directories(PathOf(".config"));
    WriteFile(kPrefPath, bytes);
  }

  JqLogCallback mPreviousCallback = nullptr;
};

TEST_F(QvPrefFileTest, MissingFileIsCreatedEmpty) {
  QvPrefFile prefs;
  EXPECT_TRUE(prefs.Empty());
  EXPECT_FALSE(prefs.IsOpen());
  ASSERT_TRUE(std::filesystem::exists(PathOf(kPrefPath)));
  EXPECT_EQ(std::filesystem::file_size(PathOf(kPrefPath)), 0u);
  unsigned char finfo[8];
  ASSERT_EQ(::getxattr(PathOf(kPrefPath).c_str(), "user.kinoloop.finfo", finfo, 8), 8);
  EXPECT_EQ(std::memcmp(finfo, "prefvUda", 8), 0);  // type, then creator

  // Nothing to write without records.
  prefs.Write();
  EXPECT_EQ(std::filesystem::file_size(PathOf(kPrefPath)), 0u);
  EXPECT_TRUE(JqLogCapture()[0] == 0);
}

TEST_F(QvPrefFileTest, RecordFormatByteForByte) {
  {
    QvPrefFile prefs;
    const u8 one[4] = {1, 0, 0, 0};
    prefs.SetPref(FourCC("abcd"), one, 4);
    const u8 two[2] = {5, 6};
    prefs.SetPref(FourCC("wxyz"), two, 2);
    EXPECT_FALSE(prefs.Empty());
    prefs.Write();
    EXPECT_FALSE(prefs.IsOpen());
  }
  EXPECT_EQ(ReadFile(kPrefPath), kTwoRecords);

  QvPrefFile again;
  u32 value = 0;
  EXPECT_TRUE(again.GetPref(FourCC("abcd"), &value, 4));
  EXPECT_EQ(value, 1u);
  u8 last[2] = {};
  EXPECT_TRUE(again.GetPref(FourCC("wxyz"), last, 2));
  EXPECT_EQ(last[0], 5);
  EXPECT_EQ(last[1], 6);
}

TEST_F(QvPrefFileTest, ReadsOfMissingShorterAndLongerValues) {
  WritePrefs(kTwoRecords);
  QvPrefFile prefs;

  u8 buffer[8];
  std::memset(buffer, 0xEE, sizeof buffer);
  EXPECT_FALSE(prefs.GetPref(FourCC("none"), buffer, 8));
  EXPECT_EQ(std::memcmp(buffer, "\0\0\0\0\0\0\0\0", 8), 0);
  u32 size = 99;
  EXPECT_FALSE(prefs.GetPrefSize(FourCC("none"), &size));
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(prefs.FindPrefKey(FourCC("none")), nullptr);

  std::memset(buffer, 0xEE, sizeof buffer);
  EXPECT_TRUE(prefs.GetPref(FourCC("abcd"), buffer, 2));
  EXPECT_EQ(std::memcmp(buffer, "\x01\x00\xEE", 3), 0);
  std::memset(buffer, 0xEE, sizeof buffer);
  EXPECT_TRUE(prefs.GetPref(FourCC("abcd"), buffer, 8));
  EXPECT_EQ(std::memcmp(buffer, "\x01\0\0\0\xEE\xEE\xEE\xEE", 8), 0);
  EXPECT_TRUE(prefs.GetPrefSize(FourCC("abcd"), &size));
  EXPECT_EQ(size, 4u);

  // A later, shorter or longer value keeps the stored length.
  const u8 nine = 9;
  prefs.SetPref(FourCC("abcd"), &nine, 1);
  const u8 wide[4] = {7, 7, 7, 7};
  prefs.SetPref(FourCC("wxyz"), wide, 4);
  prefs.Write();
  EXPECT_EQ(ReadFile(kPrefPath), std::string("abcd\0\0\0\x04\x09\0\0\0wxyz\0\0\0\x02\x07\x07", 22));
}

TEST_F(QvPrefFileTest, DamagedFilesKeepTheirCompleteRecords) {
  struct Case {
    const char* what;
    std::string bytes;
    bool hasFirst;
    bool hasSecond;
    bool warned;
  };
  const Case cases[] = {
      {"whole", kTwoRecords, true, true, false},
      {"cut inside the second value", kTwoRecords.substr(0, 21), true, false, true},
      {"cut inside the second header", kTwoRecords.substr(0, 15), true, false, true},
      {"cut right after the first record", kTwoRecords.substr(0, 12), true, false, false},
      {"first length past the end", std::string("abcd\x7F\xFF\xFF\xFF\x01\x02", 10), false, false, true},
      {"length that would wrap", std::string("abcd\xFF\xFF\xFF\xF9", 8) + kTwoRecords, false, false, true},
      {"three stray bytes", std::string("abc", 3), false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WritePrefs(c.bytes);
    JqLogCaptureReset();
    QvPrefFile prefs;
    u32 size = 0;
    EXPECT_EQ(prefs.GetPrefSize(FourCC("abcd"), &size), c.hasFirst);
    EXPECT_EQ(prefs.GetPrefSize(FourCC("wxyz"), &size), c.hasSecond);
    EXPECT_EQ(std::string(JqLogCapture()).find("preference file") != std::string::npos, c.warned);
  }
}

TEST_F(QvPrefFileTest, EveryTruncationLoadsWithoutError) {
  for (size_t length = 0; length <= kTwoRecords.size(); ++length) {
    SCOPED_TRACE(length);
    WritePrefs(kTwoRecords.substr(0, length));
    QvPrefFile prefs;
    u32 size = 0;
    EXPECT_EQ(prefs.GetPrefSize(FourCC("abcd"), &size), length >= 12);
    EXPECT_EQ(prefs.GetPrefSize(FourCC("wxyz"), &size), length == kTwoRecords.size());
  }
}

TEST_F(QvPrefFileTest, WritingDropsAStaleTail) {
  WritePrefs(kTwoRecords.substr(0, 18));  // the second record is cut short
  QvPrefFile prefs;
  const u8 two = 2;
  prefs.SetPref(FourCC("abcd"), &two, 1);
  prefs.Write();
  EXPECT_EQ(ReadFile(kPrefPath), std::string("abcd\0\0\0\x04\x02\0\0\0", 12));

  // The file removed while the program ran is written again.
  std::filesystem::remove(PathOf(kPrefPath));
  prefs.Write();
  EXPECT_EQ(ReadFile(kPrefPath), std::string("abcd\0\0\0\x04\x02\0\0\0", 12));
}

TEST_F(QvPrefFileTest, WritingUnchangedRecordsLeavesTheFileAlone) {
  WritePrefs(kTwoRecords);
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
  std::filesystem::last_write_time(PathOf(kPrefPath), old);
  QvPrefFile prefs;
  const u8 same[4] = {1, 0, 0, 0};
  prefs.SetPref(FourCC("abcd"), same, 4);  // set, but to what it was
  prefs.Write();
  EXPECT_EQ(std::filesystem::last_write_time(PathOf(kPrefPath)), old) << "nothing changed: no write";

  const u8 changed[4] = {9, 0, 0, 0};
  prefs.SetPref(FourCC("abcd"), changed, 4);
  prefs.Write();
  EXPECT_EQ(ReadFile(kPrefPath), std::string("abcd\0\0\0\x04\x09\0\0\0wxyz\0\0\0\x02\x05\x06", 22));
  // Written once; the same records again need no second write.
  std::filesystem::last_write_time(PathOf(kPrefPath), old);
  prefs.Write();
  EXPECT_EQ(std::filesystem::last_write_time(PathOf(kPrefPath)), old);

  // Changed behind the program's back to another length: the records are written again.
  WritePrefs(kTwoRecords.substr(0, 12));
  prefs.Write();
  EXPECT_EQ(ReadFile(kPrefPath).size(), kTwoRecords.size());
}

TEST_F(QvPrefFileTest, DestroyingDoesNotWrite) {
  WritePrefs(kTwoRecords);
  {
    QvPrefFile prefs;
    const u8 zero[4] = {};
    prefs.SetPref(FourCC("abcd"), zero, 4);
    prefs.SetPref(FourCC("newk"), zero, 4);
  }
  EXPECT_EQ(ReadFile(kPrefPath), kTwoRecords);
}

TEST_F(QvPrefFileTest, MissingHomeFolderRaisesTheMappedError) {
  SetHomeFolderForTesting(PathOf("gone").c_str());
  u32 code = 0;
  i32 platformCode = 0;
  try {
    QvPrefFile prefs;
  } catch (const QvErrorCode& error) {
    code = error.GetErrorCode();
    platformCode = error.GetPlatformCode();
  }
  EXPECT_EQ(code, u32(kQvErrFileNotFound));
  EXPECT_EQ(platformCode, fnfErr);
  EXPECT_FALSE(std::filesystem::exists(PathOf("gone")));
}

}  // namespace
