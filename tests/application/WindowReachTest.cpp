// The desktop made smaller, as a user resizing the program's window or a tiling window manager
// does: every window of the program is moved back within reach, its title bar in view.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "RunningAppTest.h"
#include "platform/host/HeadlessHost.h"
#include "platform/toolbox/MacWindows.h"

namespace {

class WindowReachTest : public RunningAppTest {};

TEST_F(WindowReachTest, ASmallerDesktopKeepsEveryWindowWithinReach) {
  ASSERT_TRUE(Settle());
  for (const auto& size : {std::pair{560, 420}, std::pair{300, 200}}) {
    SCOPED_TRACE(size.first);
    Desktop().Resize(size.first, size.second);
    ASSERT_TRUE(Settle());
    Rect room{};
    GetAvailableWindowPositioningBounds(nullptr, &room);
    ASSERT_EQ(room.right, size.first);
    int visible = 0;
    for (WindowPtr w = GetWindowList(); w != nullptr; w = GetNextWindow(w)) {
      if (!IsWindowVisible(w)) continue;
      ++visible;
      Rect r{};
      GetWindowBounds(w, kWindowStructureRgn, &r);
      // Wholly inside where it fits; its top-left corner, the title bar's start, always.
      EXPECT_GE(r.left, room.left);
      EXPECT_GE(r.top, room.top);
      if (r.right - r.left <= room.right - room.left) {
        EXPECT_LE(r.right, room.right);
      }
      if (r.bottom - r.top <= room.bottom - room.top) {
        EXPECT_LE(r.bottom, room.bottom);
      }
    }
    EXPECT_GE(visible, 4);
    SaveScreen("window_reach_" + std::to_string(size.first));
  }
  // Made larger again, nothing moves.
  Rect moved{};
  GetWindowBounds(GetWindowList(), kWindowStructureRgn, &moved);
  Desktop().Resize(800, 600);
  ASSERT_TRUE(Settle());
  Rect after{};
  GetWindowBounds(GetWindowList(), kWindowStructureRgn, &after);
  EXPECT_TRUE(EqualRect(&moved, &after));
}

}  // namespace
