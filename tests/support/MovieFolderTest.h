#pragma once
// A test that writes movies: a fresh folder for them, a small headless desktop and the movie layer
// entered, all of it undone when the test ends.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/host/HeadlessHost.h"
#include "qvcode2/quicktime/QvQuickTime.h"

namespace movietest {

class MovieFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::StartHeadless(64, 48);
    std::string pattern = (std::filesystem::temp_directory_path() / "kinoloop-movies-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    mFolder = pattern;
    QvQuickTime::EnterQuickTime();
  }
  void TearDown() override {
    QvQuickTime::ExitQuickTime();
    std::filesystem::remove_all(mFolder);
    host::StopHost();
  }

  std::filesystem::path mFolder;
};

}  // namespace movietest
