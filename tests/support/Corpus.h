#pragma once
// The third-party corpus (real and hostile files with their expected results) lives beside the
// checkout. Tests over it skip, saying so, on a machine that lacks it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace corpus {

inline std::filesystem::path Root() { return std::filesystem::path(KINO_CORPUS); }

// The folder under the corpus, e.g. Folder("bmp/pillow/g"); empty when the corpus is missing.
inline std::filesystem::path Folder(const std::string& relative) {
  const auto folder = Root() / relative;
  return std::filesystem::is_directory(folder) ? folder : std::filesystem::path();
}

}  // namespace corpus

// Use at the top of a corpus test: GTEST_SKIP with a message when the folder is missing.
#define KINO_REQUIRE_CORPUS(relative)                                                    \
  do {                                                                                   \
    if (corpus::Folder(relative).empty()) GTEST_SKIP() << "corpus folder missing: " << (relative); \
  } while (0)
