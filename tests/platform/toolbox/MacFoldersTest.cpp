#include "platform/toolbox/MacFolders.h"

#include <sys/stat.h>

#include "platform/toolbox/FileTestFolder.h"
#include "support/ScopedEnvironment.h"

namespace {

class MacFolders : public FileTestFolder {
 protected:
  void TearDown() override {
    SetHomeFolderForTesting(nullptr);
    FileTestFolder::TearDown();
  }
};

TEST_F(MacFolders, PreferencesFolderIsTheProgramsFolderInDotConfig) {
  SetHomeFolderForTesting(mPath.c_str());
  SInt16 vRef = 0;
  SInt32 dirID = 0;
  EXPECT_EQ(FindFolder(kOnSystemDisk, kPreferencesFolderType, kDontCreateFolder, &vRef, &dirID), fnfErr);
  EXPECT_FALSE(std::filesystem::exists(PathOf(".config")));

  ASSERT_EQ(FindFolder(kOnSystemDisk, kPreferencesFolderType, kCreateFolder, &vRef, &dirID), noErr);
  EXPECT_EQ(vRef, kRootVolume);
  for (const char* made : {".config", ".config/kinoloop"}) {
    struct stat info;
    ASSERT_EQ(::stat(PathOf(made).c_str(), &info), 0) << made;
    EXPECT_TRUE(S_ISDIR(info.st_mode)) << made;
    EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
  }

  // The answer names the folder: a file created there lands in <home>/.config/kinoloop.
  Str63 name = {5, 'p', 'r', 'e', 'f', 's'};
  ASSERT_EQ(HCreate(vRef, dirID, name, FourCC("vUda"), FourCC("pref")), noErr);
  EXPECT_TRUE(std::filesystem::exists(PathOf(".config/kinoloop/prefs")));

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

// Where the home and the Preferences folder come from: $HOME and $XDG_CONFIG_HOME when they hold
// absolute paths, the user database and <home>/.config otherwise.
TEST_F(MacFolders, HomeAndPreferencesFolderFollowTheEnvironment) {
  const std::string home = PathOf("home"), slashed = home + "/", config = PathOf("config");
  std::filesystem::create_directory(home);
  struct Case {
    const char* home;  // $HOME; null: unset
    const char* config;  // $XDG_CONFIG_HOME; null: unset
    std::string wantHome;  // empty: the user database's
    std::string wantFolder;  // empty: <user database home>/.config/kinoloop
  };
  const Case cases[] = {
      {home.c_str(), nullptr, home, home + "/.config/kinoloop"},
      {slashed.c_str(), nullptr, slashed, home + "/.config/kinoloop"},
      {home.c_str(), config.c_str(), home, config + "/kinoloop"},
      {home.c_str(), "", home, home + "/.config/kinoloop"},
      {home.c_str(), "relative/config", home, home + "/.config/kinoloop"},
      {"relative/home", nullptr, "", ""},
      {"", nullptr, "", ""},
      {nullptr, nullptr, "", ""},
  };
  ScopedEnvironment environment;
  environment.Set("HOME", nullptr);
  environment.Set("XDG_CONFIG_HOME", nullptr);
  std::string database;
  ASSERT_EQ(GetHomeFolderPath(&database), noErr);
  ASSERT_EQ(database.front(), '/');
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("HOME=") + (c.home ? c.home : "(unset)") +
                 " XDG_CONFIG_HOME=" + (c.config ? c.config : "(unset)"));
    environment.Set("HOME", c.home);
    environment.Set("XDG_CONFIG_HOME", c.config);
    std::string found, folder;
    ASSERT_EQ(GetHomeFolderPath(&found), noErr);
    EXPECT_EQ(found, c.wantHome.empty() ? database : c.wantHome);
    ASSERT_EQ(GetPreferencesFolderPath(&folder), noErr);
    EXPECT_EQ(folder, c.wantFolder.empty() ? database + "/.config/kinoloop" : c.wantFolder);
  }

  // A folder named by $XDG_CONFIG_HOME is made with everything missing on its way.
  environment.Set("HOME", home.c_str());
  environment.Set("XDG_CONFIG_HOME", (config + "/deeper").c_str());
  SInt16 vRef = 0;
  SInt32 dirID = 0;
  ASSERT_EQ(FindFolder(kOnSystemDisk, kPreferencesFolderType, kCreateFolder, &vRef, &dirID), noErr);
  EXPECT_TRUE(std::filesystem::is_directory(config + "/deeper/kinoloop"));
  EXPECT_FALSE(std::filesystem::exists(home + "/.config"));

  // A home folder that does not exist is never made.
  environment.Set("HOME", PathOf("no-such-home").c_str());
  environment.Set("XDG_CONFIG_HOME", nullptr);
  EXPECT_EQ(FindFolder(kOnSystemDisk, kPreferencesFolderType, kCreateFolder, &vRef, &dirID), fnfErr);
  EXPECT_FALSE(std::filesystem::exists(PathOf("no-such-home")));
}

// A test's own home shuts the environment out, so no test writes into the user's folders.
TEST_F(MacFolders, ATestsHomeFolderOverridesTheEnvironment) {
  ScopedEnvironment environment;
  environment.Set("HOME", PathOf("elsewhere").c_str());
  environment.Set("XDG_CONFIG_HOME", PathOf("elsewhere/config").c_str());
  SetHomeFolderForTesting(mPath.c_str());
  std::string home, folder;
  ASSERT_EQ(GetHomeFolderPath(&home), noErr);
  EXPECT_EQ(home, mPath);
  ASSERT_EQ(GetPreferencesFolderPath(&folder), noErr);
  EXPECT_EQ(folder, mPath + "/.config/kinoloop");
}

}  // namespace
