/*
 * Runs one test function, printing its name and verdict to standard output. A test fails if it
 * answers false, throws a JqError, or trips an assertion while it runs. An AssertionScope swaps in
 * a recording callback and restores the outer callback and flag, so nested runs keep their
 * failures apart.
 */
#include "jqal/JqUnitTest.h"

#include <cstdio>

#include "jqal/JqAssert.h"
#include "jqal/JqError.h"
#include "jqal/JqLog.h"

namespace {

bool sAssertionFailed = false;

void RecordAssertion(const char*, int, const char*, const char*) { sAssertionFailed = true; }

// Puts the caller's assertion callback and state back however the test ends.
class AssertionScope {
 public:
  AssertionScope() : mPrevious(JqSetAssertCallback(RecordAssertion)), mOuterFailed(sAssertionFailed) {
    sAssertionFailed = false;
  }
  ~AssertionScope() {
    JqSetAssertCallback(mPrevious);
    sAssertionFailed = mOuterFailed;
  }
  AssertionScope(const AssertionScope&) = delete;
  AssertionScope& operator=(const AssertionScope&) = delete;

 private:
  JqAssertCallback mPrevious;
  bool mOuterFailed;
};

}  // namespace

bool JqUnitTest(const char* name, bool (*test)()) {
  const char* shown = name ? name : "";
  std::printf("Testing %s...", shown);
  std::fflush(stdout);
  bool passed = false;
  {
    AssertionScope scope;
    try {
      passed = test();
    } catch (const JqError& error) {
      JqLog(kJqLogError, "Test %s failed with error: %s", shown, error.Message());
      passed = false;
    }
    // Read inside the scope, before its destructor restores the outer flag.
    passed = passed && !sAssertionFailed;
  }
  std::fputs(passed ? "Passed.\n" : "Failed.\n", stdout);
  std::fflush(stdout);
  return passed;
}
