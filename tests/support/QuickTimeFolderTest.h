#pragma once
// A movie-writing test (MovieFolderTest) with the library's movie layer entered.

#include "qvcode2/quicktime/QvQuickTime.h"
#include "support/MovieFolderTest.h"

namespace movietest {

class QuickTimeFolderTest : public MovieFolderTest {
 protected:
  void SetUp() override {
    MovieFolderTest::SetUp();
    QvQuickTime::EnterQuickTime();
  }
  void TearDown() override {
    QvQuickTime::ExitQuickTime();
    MovieFolderTest::TearDown();
  }
};

}  // namespace movietest
