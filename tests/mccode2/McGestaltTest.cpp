#include <gtest/gtest.h>

#include "mccode2/McGestalt.h"
#include "platform/toolbox/MacInternetConfig.h"

// The layer's answers put every presence test on the branch that works here.
TEST(McGestalt, QueriesFollowTheSystemsAnswers) {
  i32 version = -1;
  EXPECT_TRUE(McGestalt::QuickTimePresent(&version));
  EXPECT_GE(version, 0x03000000);
  EXPECT_TRUE(McGestalt::QuickTimePresent(nullptr));

  version = -1;
  EXPECT_TRUE(McGestalt::AppearanceMgrPresent(&version));
  EXPECT_EQ(version, 0x0110);
  EXPECT_TRUE(McGestalt::AppearanceMgrPresent(nullptr));

  EXPECT_FALSE(McGestalt::ThreadMgrPresent());
  EXPECT_TRUE(McGestalt::NavMgrPresent());
  EXPECT_EQ(McGestalt::ScriptCount(), 1);
  EXPECT_EQ(McGestalt::SystemVersion(), 0x1000);
  EXPECT_TRUE(McGestalt::OSX());
}

// Internet Config stands for the desktop's URL opener, so its presence follows the opener's.
TEST(McGestalt, InternetConfigFollowsTheURLOpener) {
  EXPECT_TRUE(McGestalt::InternetConfigPresent());  // headless: addresses are kept, nothing is opened
  ICSetURLOpenerForTesting("");
  EXPECT_FALSE(McGestalt::InternetConfigPresent());
  ICSetURLOpenerForTesting("/bin/sh");
  EXPECT_TRUE(McGestalt::InternetConfigPresent());
  ICSetURLOpenerForTesting("/nonexistent/xdg-open");
  EXPECT_FALSE(McGestalt::InternetConfigPresent());
  ICSetURLOpenerForTesting(nullptr);
}
