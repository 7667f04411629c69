#include "qvcode2/files/QvPrefFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>

#include "jqal/JqLog.h"
#include "platform/toolbox/FileTestFolder.h"
#include "platform/toolbox/MacFolders.h"
#include "qvcode2/base/QvErrorCode.h"
#include "support/NoPermissionOverride.h"

namespace {

constexpr const char* kPrefPath = ".config/kinoloop/Kinoloop Preferences";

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
    std::filesystem::create_directories(PathOf(".config/kinoloop"));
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

// A preference file the program cannot use never stops it: the thing in its place is renamed beside
// it (never deleted, never followed), the settings start empty in a new file, and no more than a
// small bound of it is ever read.
TEST_F(QvPrefFileTest, AnUnusableFileIsSetAsideAndTheSettingsStartEmpty) {
  const std::string pref = PathOf(kPrefPath);
  const std::string aside = pref + " (unusable)";
  struct Case {
    const char* what;
    std::function<void()> make;  // puts the unusable thing at the file's name
    std::function<void()> check;  // the thing as set aside
  };
  auto sparse = [&](off_t size) {
    const int fd = ::open(pref.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
  };
  auto sizeIs = [&](off_t size) {
    struct stat info;
    ASSERT_EQ(::lstat(aside.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_size, size);
  };
  const Case cases[] = {
      {"a folder", [&] { std::filesystem::create_directory(pref); },
       [&] { EXPECT_TRUE(std::filesystem::is_directory(aside)); }},
      {"a link leading nowhere", [&] { std::filesystem::create_symlink(PathOf("nowhere"), pref); },
       [&] {
         EXPECT_TRUE(std::filesystem::is_symlink(aside));
         EXPECT_EQ(std::filesystem::read_symlink(aside), PathOf("nowhere"));
         EXPECT_FALSE(std::filesystem::exists(PathOf("nowhere")));
       }},
      {"a link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", pref); },
       [&] { EXPECT_EQ(std::filesystem::read_symlink(aside), "/dev/zero"); }},
      {"a file over 4 GiB", [&] { sparse(off_t(4) << 30 | 5); }, [&] { sizeIs(off_t(4) << 30 | 5); }},
      {"a 1.5 GB file", [&] { sparse(1500000000); }, [&] { sizeIs(1500000000); }},
      {"a file just over the bound", [&] { sparse(QvPrefFile::kMaxFileSize + 1); },
       [&] { sizeIs(QvPrefFile::kMaxFileSize + 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(PathOf(".config"));
    std::filesystem::create_directories(PathOf(".config/kinoloop"));
    c.make();
    std::unique_ptr<QvPrefFile> prefs;
    ASSERT_NO_THROW(prefs = std::make_unique<QvPrefFile>());
    EXPECT_TRUE(prefs->Empty());
    EXPECT_TRUE(prefs->FoundUnusable());
    EXPECT_EQ(prefs->SetAsideName(), "Kinoloop Preferences (unusable)");
    c.check();
    // The settings go to a new, ordinary file.
    const u8 one[4] = {1, 0, 0, 0};
    prefs->SetPref(FourCC("abcd"), one, 4);
    prefs->Write();
    EXPECT_EQ(ReadFile(kPrefPath), std::string("abcd\0\0\0\x04\x01\0\0\0", 12));
  }

  // A second unusable file never takes the place of the first one set aside.
  std::filesystem::remove(pref);
  std::filesystem::create_directory(pref);
  QvPrefFile again;
  EXPECT_EQ(again.SetAsideName(), "Kinoloop Preferences (unusable 2)");
  EXPECT_TRUE(std::filesystem::is_directory(pref + " (unusable 2)"));
  EXPECT_TRUE(std::filesystem::exists(aside));
  EXPECT_TRUE(std::filesystem::is_regular_file(pref));
}

TEST_F(QvPrefFileTest, AnUnreadableFileIsSetAsideWithItsContents) {
  WritePrefs(kTwoRecords);
  const std::string pref = PathOf(kPrefPath);
  ASSERT_EQ(::chmod(pref.c_str(), 0), 0);
  {
    NoPermissionOverride asAnyUser;
    QvPrefFile prefs;
    EXPECT_TRUE(prefs.Empty());
    EXPECT_TRUE(prefs.FoundUnusable());
    EXPECT_EQ(prefs.SetAsideName(), "Kinoloop Preferences (unusable)");
  }
  ::chmod((pref + " (unusable)").c_str(), 0600);
  EXPECT_EQ(ReadFile(std::string(kPrefPath) + " (unusable)"), kTwoRecords);
  EXPECT_EQ(ReadFile(kPrefPath), "");
}

// When the unusable file cannot even be renamed, the settings live in memory only: nothing is
// written over it.
TEST_F(QvPrefFileTest, AnUnusableFileThatCannotBeMovedIsLeftAlone) {
  WritePrefs(kTwoRecords);
  const std::string folder = PathOf(".config/kinoloop"), pref = PathOf(kPrefPath);
  ASSERT_EQ(::chmod(pref.c_str(), 0), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 0500), 0);
  {
    NoPermissionOverride asAnyUser;
    QvPrefFile prefs;
    EXPECT_TRUE(prefs.FoundUnusable());
    EXPECT_EQ(prefs.SetAsideName(), "");
    const u8 one[4] = {1, 0, 0, 0};
    prefs.SetPref(FourCC("abcd"), one, 4);
    EXPECT_NO_THROW(prefs.Write());
  }
  ::chmod(folder.c_str(), 0700);
  ::chmod(pref.c_str(), 0600);
  EXPECT_EQ(ReadFile(kPrefPath), kTwoRecords);
  EXPECT_EQ(std::filesystem::directory_iterator(folder)->path().filename(), "Kinoloop Preferences");
}

// Earlier versions kept the file straight in <home>/.config: its settings carry over to the first
// file made in the program's own folder, and it stays where it was.
TEST_F(QvPrefFileTest, TheSettingsOfTheEarlierPlaceAreTakenOverOnce) {
  std::filesystem::create_directories(PathOf(".config"));
  WriteFile(".config/Kinoloop Preferences", kTwoRecords);
  {
    QvPrefFile prefs;
    EXPECT_FALSE(prefs.Empty());
    EXPECT_FALSE(prefs.FoundUnusable());
    u32 value = 0;
    EXPECT_TRUE(prefs.GetPref(FourCC("abcd"), &value, 4));
    EXPECT_EQ(value, 1u);
    prefs.Write();
  }
  EXPECT_EQ(ReadFile(kPrefPath), kTwoRecords);
  EXPECT_EQ(ReadFile(".config/Kinoloop Preferences"), kTwoRecords);

  // Once there is a file of its own, the earlier one is not looked at again.
  WriteFile(".config/Kinoloop Preferences", std::string("zzzz\0\0\0\x01\x07", 9));
  QvPrefFile again;
  u32 size = 0;
  EXPECT_FALSE(again.GetPrefSize(FourCC("zzzz"), &size));
  EXPECT_TRUE(again.GetPrefSize(FourCC("abcd"), &size));

  // An earlier place holding something unreadable gives empty settings, as having none does.
  std::filesystem::remove(PathOf(kPrefPath));
  std::filesystem::remove(PathOf(".config/Kinoloop Preferences"));
  std::filesystem::create_directory(PathOf(".config/Kinoloop Preferences"));
  QvPrefFile fresh;
  EXPECT_TRUE(fresh.Empty());
  EXPECT_FALSE(fresh.FoundUnusable());
}

// A settings folder that cannot be had (here: a home that does not exist, which is never made) leaves
// the settings in memory: nothing raised, nothing written, and the folder named for the alert.
TEST_F(QvPrefFileTest, AFolderThatCannotBeHadKeepsTheSettingsInMemoryOnly) {
  SetHomeFolderForTesting(PathOf("gone").c_str());
  QvPrefFile prefs;
  EXPECT_TRUE(prefs.FolderUnusable());
  EXPECT_FALSE(prefs.FoundUnusable());
  EXPECT_EQ(prefs.FolderPath(), PathOf("gone") + "/.config/kinoloop");
  EXPECT_TRUE(prefs.Empty());
  const i32 value = 7;
  prefs.SetPref(FourCC("test"), &value, sizeof value);
  i32 read = 0;
  EXPECT_TRUE(prefs.GetPref(FourCC("test"), &read, sizeof read));
  EXPECT_EQ(read, 7);
  prefs.Write();
  prefs.Read();
  EXPECT_TRUE(prefs.GetPref(FourCC("test"), &read, sizeof read)) << "still in memory";
  EXPECT_FALSE(std::filesystem::exists(PathOf("gone")));
}

}  // namespace
