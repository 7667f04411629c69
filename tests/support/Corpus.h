#pragma once
// The third-party corpus (real and hostile files with their expected results) lives beside the
// checkout. Tests over it skip, saying so, on a developer's machine that lacks it; under CI (CI=true)
// the corpus is part of the set-up, so a missing folder fails the test instead of passing unseen.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace corpus {

inline std::filesystem::path Root() { return std::filesystem::path(KINO_CORPUS); }

// The folder under the corpus, e.g. Folder("bmp/pillow/g"); empty when the corpus is missing.
inline std::filesystem::path Folder(const std::string& relative) {
  const auto folder = Root() / relative;
  return std::filesystem::is_directory(folder) ? folder : std::filesystem::path();
}

// Whether a missing folder fails rather than skips, by the CI variable's value ("true" or "1";
// null when it is not set).
inline bool MissingFails(const char* ci) {
  if (!ci) return false;
  const std::string value(ci);
  return value == "true" || value == "1";
}

inline bool MissingFails() { return MissingFails(std::getenv("CI")); }

}  // namespace corpus

// Use at the top of a corpus test: when the folder is missing, GTEST_SKIP with a message, or under
// CI a failure with the same message.
#define KINO_REQUIRE_CORPUS(relative)                                                                                \
  do {                                                                                                               \
    if (corpus::Folder(relative).empty()) {                                                                          \
      if (corpus::MissingFails()) GTEST_FAIL() << "corpus folder missing under CI: " << corpus::Root() / (relative); \
      GTEST_SKIP() << "corpus folder missing: " << (relative);                                                       \
    }                                                                                                                \
  } while (0)
