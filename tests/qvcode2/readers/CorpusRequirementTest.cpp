/*
 * Checks how KINO_REQUIRE_CORPUS treats a missing folder. When CI is "true" or "1" it fails
 * fatally and names the folder. When CI is unset, empty, "false" or "0" it skips. ScopedCI sets
 * the variable for one case and puts the old value back. A fake result reporter captures the one
 * outcome, so the failing cases don't fail this test.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "support/Corpus.h"

namespace {

// Sets CI (or removes it) for a scope and puts back what was there.
class ScopedCI {
 public:
  // The old value is saved before any change. A null value removes the variable.
  explicit ScopedCI(const char* value) {
    if (const char* old = std::getenv("CI")) mOld = old;
    if (value)
      setenv("CI", value, 1);
    else
      unsetenv("CI");
  }
  // Restores the saved value, or unsets CI if it was unset before.
  ~ScopedCI() {
    if (mOld)
      setenv("CI", mOld->c_str(), 1);
    else
      unsetenv("CI");
  }
  // Copies are deleted so the old value is restored only once.
  ScopedCI(const ScopedCI&) = delete;
  ScopedCI& operator=(const ScopedCI&) = delete;

 private:
  // Empty means CI was unset on entry.
  std::optional<std::string> mOld;
};

void RequireMissingFolder() { KINO_REQUIRE_CORPUS("no-such-folder/anywhere"); }

// What a corpus test over a missing folder reports under the given CI value.
void Outcome(const char* ci, testing::TestPartResultArray* results) {
  // The reporter is made after CI is set and destroyed before it is restored. The macro's result
  // goes into results instead of the running test.
  ScopedCI env(ci);
  testing::ScopedFakeTestPartResultReporter reporter(
      testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, results);
  RequireMissingFolder();
}

}  // namespace

TEST(CorpusRequirement, MissingFolderFailsUnderCIAndSkipsElsewhere) {
  struct Case {
    const char* ci;  // null: not set
    bool fails;
  } const cases[] = {
      {"true", true}, {"1", true}, {nullptr, false}, {"", false}, {"false", false}, {"0", false},
  };
  // The table fixes the split: only "true" and "1" make a missing corpus fatal.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ci ? c.ci : "(unset)");
    // The predicate and the macro must agree for every value.
    EXPECT_EQ(corpus::MissingFails(c.ci), c.fails);
    testing::TestPartResultArray results;
    Outcome(c.ci, &results);
    // Each run records exactly one result: a fatal failure or a skip.
    ASSERT_EQ(results.size(), 1);
    const testing::TestPartResult& r = results.GetTestPartResult(0);
    if (c.fails) {
      EXPECT_TRUE(r.fatally_failed());
      // The failure message must name the folder it looked for.
      EXPECT_NE(std::string(r.message()).find("no-such-folder/anywhere"), std::string::npos) << r.message();
    } else {
      EXPECT_TRUE(r.skipped());
    }
  }
}
