// What the desktop sends the display: only what changed since the last pass, nothing for a pass
// that changed nothing, and never less than what changed; and the pace it keeps while a long
// operation reports.

#include <gtest/gtest.h>

#include <functional>

#include "ToolboxTestSupport.h"
#include "platform/toolbox/DesktopPacing.h"
#include "platform/toolbox/MacMenus.h"
#include "platform/toolbox/Quickdraw.h"
#include "platform/toolbox/WindowsInternal.h"

namespace {

class DesktopPresentTest : public DesktopTest {
 protected:
  void TearDown() override {
    HiliteMenu(0);
    ClearMenuBar();
    while (WindowPtr w = GetWindowList()) DisposeWindow(w);
    desk::SetTrackingOutline(nullptr);
    DesktopTest::TearDown();
  }

  WindowPtr NewWindow(Rect content, const char* title) {
    Str255 t;
    PStr(t, title);
    WindowPtr w = NewCWindow(nullptr, &content, t, true, documentProc, reinterpret_cast<WindowPtr>(-1), true, 0);
    EXPECT_NE(w, nullptr);
    return w;
  }

  static void Paint(WindowPtr w, Rect local, UInt16 red) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(w);
    const RGBColor colour{red, 0x2000, 0x4000};
    RGBForeColor(&colour);
    PaintRect(&local);
    SetPort(saved);
  }

  // The display shows exactly the composite, and composing afresh finds nothing left to send:
  // whatever the pass skipped had not changed.
  void ExpectNothingMissed(const std::string& what) {
    host::Image shown;
    ASSERT_TRUE(mHost->ReadPresented(shown)) << what;
    EXPECT_TRUE(shown.pixels == mHost->Snapshot().pixels) << what << ": the display differs from the composite";
    const UInt64 presents = mHost->PresentCount();
    desk::Invalidate();
    desk::Present();
    EXPECT_EQ(mHost->PresentCount(), presents) << what << ": a full composite still found changes";
  }

  static UInt64 Area(const std::vector<host::HostRect>& rects) {
    UInt64 area = 0;
    for (const host::HostRect& r : rects) area += UInt64(r.right - r.left) * UInt64(r.bottom - r.top);
    return area;
  }
};

TEST_F(DesktopPresentTest, APassThatChangedNothingSendsNothing) {
  WindowPtr w = NewWindow({60, 40, 260, 340}, "Walk");
  desk::Present();
  const UInt64 presents = mHost->PresentCount();
  const UInt64 pixels = mHost->PresentedPixels();
  for (int pass = 0; pass < 10; ++pass) {
    EventRecord e;
    WaitNextEvent(everyEvent, &e, 1, nullptr);
    BeginUpdate(w);
    EndUpdate(w);
  }
  desk::Present();
  EXPECT_EQ(mHost->PresentCount(), presents) << "idle passes present nothing";
  EXPECT_EQ(mHost->PresentedPixels(), pixels);
}

TEST_F(DesktopPresentTest, ASmallDrawingSendsOnlyTheTilesAroundIt) {
  WindowPtr w = NewWindow({60, 40, 460, 640}, "Walk");
  desk::Present();
  Paint(w, {100, 100, 110, 110}, 0xFFFF);
  desk::Present();
  const std::vector<host::HostRect> rects = mHost->LastPresentedRects();
  ASSERT_FALSE(rects.empty());
  // A 10 x 10 square meets at most four 64 x 16 tiles.
  EXPECT_LE(Area(rects), 4u * 64 * 16);
  Rect content{};
  GetWindowBounds(w, kWindowContentRgn, &content);
  const SInt32 left = content.left + 100, top = content.top + 100;
  for (const host::HostRect& r : rects) {
    EXPECT_TRUE(r.left < left + 10 && left < r.right && r.top < top + 10 && top < r.bottom)
        << "a rectangle away from the drawing: " << r.left << "," << r.top << " " << r.right << "," << r.bottom;
  }
  ExpectNothingMissed("a small drawing");
}

TEST_F(DesktopPresentTest, EveryKindOfChangeReachesTheDisplay) {
  WindowPtr back = NewWindow({60, 40, 260, 340}, "Back");
  WindowPtr front = NewWindow({120, 200, 320, 500}, "Front");
  MenuHandle menu = NewMenu(300, reinterpret_cast<ConstStr255Param>("\x04" "File"));
  desk::Present();
  struct Change {
    const char* what;
    std::function<void()> make;
  };
  const Change changes[] = {
      {"drawing in a window", [&] { Paint(back, {10, 10, 60, 40}, 0x8000); }},
      {"moving a window", [&] { MoveWindow(front, 300, 220, false); }},
      {"bringing a window forward", [&] { SelectWindow(back); }},
      {"renaming a window", [&] { SetWTitle(back, reinterpret_cast<ConstStr255Param>("\x07" "Renamed")); }},
      {"resizing a window", [&] { SizeWindow(back, 150, 120, true); }},
      {"hiding a window", [&] { HideWindow(front); }},
      {"showing it again", [&] { ShowWindow(front); }},
      {"a menu in the bar", [&] { InsertMenu(menu, 0); }},
      {"its title highlighted", [&] { HiliteMenu(300); }},
      {"and plain again", [&] { HiliteMenu(0); }},
      {"a tracking outline", [&] {
         const Rect outline{100, 100, 200, 300};
         desk::SetTrackingOutline(&outline);
       }},
      {"the outline gone", [&] { desk::SetTrackingOutline(nullptr); }},
      {"the desktop resized", [&] { mHost->Resize(600, 440); }},
      {"closing a window", [&] { DisposeWindow(front); }},
  };
  for (const Change& c : changes) {
    c.make();
    const UInt64 presents = mHost->PresentCount();
    desk::Present();
    EXPECT_GT(mHost->PresentCount(), presents) << c.what << " sent nothing";
    ExpectNothingMissed(c.what);
  }
  DisposeMenu(menu);
}

TEST_F(DesktopPresentTest, WhilePacedPresentsKeepTheScreensPaceAndTheLastStateShows) {
  WindowPtr w = NewWindow({60, 40, 260, 340}, "Progress");
  desk::Present();
  const UInt64 before = mHost->PresentCount();
  {
    const StPacedPresents pace(30);
    // A report every 5 ms for a virtual second, each drawing something new.
    for (int step = 0; step < 200; ++step) {
      Paint(w, {10, SInt16(step % 150), 20, SInt16(step % 150 + 1)}, UInt16(0x100 * step));
      desk::Present();
      mHost->AdvanceNanoseconds(5'000'000);
    }
  }
  const UInt64 during = mHost->PresentCount() - before;
  EXPECT_GE(during, 25u) << "the progress still shows";
  EXPECT_LE(during, 31u) << "no more than about 30 a second";
  desk::Present();
  ExpectNothingMissed("the last report");
}

}  // namespace
