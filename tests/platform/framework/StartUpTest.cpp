/*
 * Starts a headless desktop, builds the heap and toolbox on it, and checks that the toolbox kept
 * that same host, shows the arrow cursor and filled the QuickDraw globals; a second test checks
 * which environment features are reported.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/framework/UEnvironment.h"
#include "platform/framework/UQDGlobals.h"
#include "platform/host/HeadlessHost.h"

TEST(StartUp, InitializeToolboxKeepsATestsHeadlessDesktop) {
  host::HeadlessHost& desktop = host::StartHeadless(320, 200);
  InitializeHeap(3);
  UQDGlobals::InitializeToolbox();
  ASSERT_TRUE(host::HostStarted());
  EXPECT_EQ(&host::CurrentHost(), &desktop);
  EXPECT_EQ(CurrentCursorID(), 0);  // the arrow

  QDGlobals* globals = UQDGlobals::GetQDGlobals();
  ASSERT_EQ(globals, &qd);
  const UInt8 checkerboard[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
  EXPECT_EQ(std::memcmp(globals->gray.pat, checkerboard, 8), 0);
  host::StopHost();
}

TEST(StartUp, EnvironmentFeatures) {
  EXPECT_TRUE(UEnvironment::HasFeature(env_HasAppearance));
  EXPECT_TRUE(UEnvironment::HasFeature(env_SupportsColor));
  EXPECT_TRUE(UEnvironment::HasFeature(env_HasDragManager));
  // A feature bit outside those checked answers false.
  EXPECT_FALSE(UEnvironment::HasFeature(1u << 30));
}
