#include "platform/toolbox/MacTicks.h"

#include <gtest/gtest.h>

#include "platform/host/HeadlessHost.h"

TEST(MacTicks, FollowTheVirtualClockAndWrap) {
  host::HeadlessHost& h = host::StartHeadless(8, 8);
  EXPECT_EQ(TickCount(), 0u);
  h.AdvanceNanoseconds(16'666'666);  // just short of one tick
  EXPECT_EQ(TickCount(), 0u);
  h.AdvanceNanoseconds(1);
  EXPECT_EQ(TickCount(), 1u);
  h.AdvanceTicks(59);
  EXPECT_EQ(TickCount(), 60u);
  // 2^32 ticks later the count has wrapped; a deadline compared by signed difference still holds.
  const UInt32 before = TickCount();
  const UInt32 deadline = before + 30;
  h.AdvanceTicks(0xFFFFFFFFu);
  h.AdvanceTicks(1);
  EXPECT_EQ(TickCount(), before);
  h.AdvanceTicks(31);
  EXPECT_GT(SInt32(TickCount() - deadline), 0);
  host::StopHost();
}
