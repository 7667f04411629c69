#include "platform/toolbox/MacFolders.h"

#include <sys/stat.h>

#include "platform/toolbox/FileTestFolder.h"

namespace {

class MacFolders : public FileTestFolder {
 protected:
  void TearDown() override {
    SetHomeFolderForTesting(nullptr);
    FileTestFolder::TearDown();
  }
};

TEST_F(MacFolders, PreferencesFolderIsDotConfigInTheHomeFolder) {
  SetHomeFolderForTesting(mPath.c_str());
  SInt16 vRef = 0;
  SInt32 dirID = 0;
  EXPECT_EQ(FindFolder(kOnSystemDisk, kPreferencesFolderType, kDontCreateFolder, &vRef, &dirID), fnfErr);
  EXPECT_FALSE(std::filesystem::exists(PathOf(".config")));

  ASSERT_EQ(FindFolder(kOnSystemDisk, kPreferencesFolderType, kCreateFolder, &vRef, &dirID), noErr);
  EXPECT_EQ(vRef, kRootVolume);
  struct stat info;
  ASSERT_EQ(::stat(PathOf(".config").c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // The answer names the folder: a file created there lands in <home>/.config.
  Str63 name = {5, 'p', 'r', 'e', 'f', 's'};
  ASSERT_EQ(HCreate(vRef, dirID, name, FourCC("vUda"), FourCC("pref")), noErr);
  EXPECT_TRUE(std::filesystem::exists(PathOf(".config/prefs")));

  // An existing folder is found again with the same id.
  SInt32 again = 0;
  ASSERT_EQ(FindFolder(kOnSystemDisk, kPreferencesFolderType, kCreateFolder, &vRef, &again), noErr);
  EXPECT_EQ(again, dirID);
}

TEST_F(MacFolders, FailuresAreReported) {
  SInt16 vRef = 0;
  SInt32 dirID = 0;
  SetHomeFolderForTesting(PathOf("no-such-home").c_str());
  EXPECT_EQ(FindFolder(kOnSystemDisk, kPreferencesFolderType, kCreateFolder, &vRef, &dirID), fnfErr);
  SetHomeFolderForTesting(mPath.c_str());
  EXPECT_EQ(FindFolder(kOnSystemDisk, FourCC("desk"), kCreateFolder, &vRef, &dirID), fnfErr);
  EXPECT_EQ(FindFolder(3, kPreferencesFolderType, kCreateFolder, &vRef, &dirID), nsvErr);
  // Something other than a folder in the way.
  WriteFile(".config", "not a folder");
  EXPECT_EQ(FindFolder(kOnSystemDisk, kPreferencesFolderType, kCreateFolder, &vRef, &dirID), fnfErr);
}

TEST_F(MacFolders, HomeComesFromTheUserDatabaseUnlessATestSetsIt) {
  SetHomeFolderForTesting(mPath.c_str());
  std::string home;
  ASSERT_EQ(GetHomeFolderPath(&home), noErr);
  EXPECT_EQ(home, mPath);
  SetHomeFolderForTesting(nullptr);
  ASSERT_EQ(GetHomeFolderPath(&home), noErr);
  EXPECT_NE(home, mPath);
  EXPECT_EQ(home.front(), '/');
}

}  // namespace
