/*
 * Gives each File Manager test a fresh temporary folder, records its directory ID through
 * DirIDFromPath, and removes it recursively afterwards. Files in it are written and read as raw
 * bytes. PName turns a std::string into a length-prefixed Str255 for name arguments.
 */
#pragma once
// A temporary folder for File Manager tests, removed with everything in it afterwards.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/toolbox/MacFiles.h"

class FileTestFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "kinoloop-files-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, hence the mutable buffer.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    mPath = pattern;
    ASSERT_EQ(DirIDFromPath(mPath.c_str(), &mDirID), noErr);
  }
  void TearDown() override { std::filesystem::remove_all(mPath); }

  std::string PathOf(const std::string& name) const { return mPath + "/" + name; }

  void WriteFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(PathOf(name), std::ios::binary) << bytes;
  }
  std::string ReadFile(const std::string& name) const {
    std::ifstream in(PathOf(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::string mPath;
  SInt32 mDirID = 0;
};

// A length-prefixed copy of a byte string, for names in calls.
struct PName {
  explicit PName(const std::string& text) {
    // Longer names are cut to 255 bytes, the most a length byte holds.
    bytes[0] = UInt8(text.size() > 255 ? 255 : text.size());
    text.copy(reinterpret_cast<char*>(bytes + 1), bytes[0]);
  }
  operator StringPtr() { return bytes; }
  Str255 bytes = {};
};
