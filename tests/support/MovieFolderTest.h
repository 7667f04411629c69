#pragma once
// A test that writes movies: a fresh folder for them and a small headless desktop, both undone when
// the test ends. Each layer's tests enter their own movie layer on top (QuickTimeFolderTest.h for the
// library's).

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/host/HeadlessHost.h"

namespace movietest {

class MovieFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::StartHeadless(64, 48);
    std::string pattern = (std::filesystem::temp_directory_path() / "kinoloop-movies-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    mFolder = pattern;
  }
  void TearDown() override {
    std::filesystem::remove_all(mFolder);
    host::StopHost();
  }

  std::filesystem::path mFolder;
};

}  // namespace movietest
