/*
 * Checks on a headless host that every SysBeep call, whatever its duration, adds exactly one beep.
 */
#include "platform/toolbox/MacSound.h"

#include <gtest/gtest.h>

#include "platform/host/HeadlessHost.h"

TEST(MacSound, EachBeepIsCountedWhateverItsDuration) {
  host::HeadlessHost& h = host::StartHeadless(8, 8);
  EXPECT_EQ(h.BeepCount(), 0u);
  SysBeep(1);
  SysBeep(30);
  SysBeep(-1);
  EXPECT_EQ(h.BeepCount(), 3u);
  host::StopHost();
}
