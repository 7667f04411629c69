#include <gtest/gtest.h>

#include "mccode2/McGestalt.h"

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
  EXPECT_TRUE(McGestalt::InternetConfigPresent());  // by way of OSX(), though 'ICAp' is not answered
}
