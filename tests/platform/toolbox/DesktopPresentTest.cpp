// What the desktop sends the display: only what changed since the last pass, nothing for a pass
// that changed nothing, and never less than what changed; what it composites again for a change
// in one window; and the pace it keeps while a long operation reports.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "ToolboxTestSupport.h"
#include "platform/toolbox/DesktopPacing.h"
#include "platform/toolbox/MacMenus.h"
#include "platform/toolbox/QDOffscreen.h"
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

// Each tile is compared with a copy of what was presented. The least change of one pixel anywhere in
// a tile, the screen's last and narrower column of tiles included, is sent, on the tile's first
// redraw after the screen's first present and on later ones; so are two rows of a tile that trade
// places (a line moved down a row: the same pixels, in other places).
TEST_F(DesktopPresentTest, TheLeastChangeOfOnePixelAnywhereInATileIsSent) {
  mHost->Resize(630, 480);  // 9 tiles of 64 and one of 54 pixels across
  WindowPtr w = NewWindow({40, 4, 470, 630}, "Tiles");
  desk::Present();
  Rect content{};
  GetWindowBounds(w, kWindowContentRgn, &content);
  const auto local = [&](SInt16 h, SInt16 v, SInt16 width) {
    return Rect{SInt16(v - content.top), SInt16(h - content.left), SInt16(v - content.top + 1),
                SInt16(h - content.left + width)};
  };
  const auto expectSent = [&](const std::string& what, SInt16 h, SInt16 v) {
    const UInt64 presents = mHost->PresentCount();
    desk::Present();
    ASSERT_GT(mHost->PresentCount(), presents) << what << " was not sent";
    bool covered = false;
    for (const host::HostRect& r : mHost->LastPresentedRects()) {
      covered = covered || (r.left <= h && h < r.right && r.top <= v && v < r.bottom);
    }
    EXPECT_TRUE(covered) << what;
    ExpectNothingMissed(what);
  };
  struct Place {
    const char* what;
    SInt16 h, v;  // global
  };
  const Place places[] = {
      {"a tile's first pixel", 128, 64},     {"the end of its first row", 191, 64},
      {"its last pixel", 191, 79},           {"its middle", 150, 71},
      {"the narrow tile's first pixel", 576, 96}, {"the narrow tile's last pixel", 629, 111},
      {"within the narrow tile's last words", 622, 100},
  };
  SInt16 height = 480;
  for (const Place& p : places) {
    Paint(w, local(p.h, p.v, 1), 0x8000);
    desk::Present();
    // A new screen size makes a first present again.
    height = SInt16(height == 480 ? 481 : 480);
    mHost->Resize(630, height);
    desk::Present();
    for (const char* when : {"first redraw", "a later redraw"}) {
      Paint(w, local(p.h, p.v, 1), std::string(when) == "first redraw" ? 0x8100 : 0x8200);  // one step of red
      expectSent(std::string(p.what) + ", " + when, p.h, p.v);
    }
  }
  // A line across a tile moved down a row, and back up.
  Paint(w, local(256, 144, 64), 0x8000);
  Paint(w, local(256, 145, 64), 0xFFFF);
  desk::Present();
  for (const SInt16 row : {145, 144}) {
    Paint(w, local(256, row, 64), 0x8000);
    Paint(w, local(256, SInt16(289 - row), 64), 0xFFFF);
    expectSent("a line moved to row " + std::to_string(row), 256, 144);
  }
}

// A tile's copy of what was presented is taken from the screen when the tile is first redrawn; a
// drawing made straight on the screen before then is never taken for what was presented, even where
// the composite comes out the same as that drawing.
TEST_F(DesktopPresentTest, DrawingStraightOnTheScreenIsNeverTakenForWhatWasPresented) {
  GrafPtr screen = nullptr;
  GetPort(&screen);
  WindowPtr w = NewWindow({40, 4, 470, 630}, "Tiles");
  desk::Present();
  Rect content{};
  GetWindowBounds(w, kWindowContentRgn, &content);
  const Rect local{20, 20, 30, 90};
  Rect global = local;
  OffsetRect(&global, content.left, content.top);
  SetPort(screen);
  const RGBColor colour{0x8000, 0x2000, 0x4000};  // Paint's
  RGBForeColor(&colour);
  PaintRect(&global);
  Paint(w, local, 0x8000);
  desk::Present();
  ExpectNothingMissed("the same drawing straight on the screen and in a window");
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
      {"the menu disabled and the bar drawn again", [&] {
         DisableMenuItem(menu, 0);
         DrawMenuBar();
       }},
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

// A resize taken in while WaitNextEvent looks for an event becomes no event; the desktop at its new
// size, with the windows brought back within reach, is shown before the wait, which nothing else
// might end.
TEST_F(DesktopPresentTest, AResizeTakenInWhileLookingForAnEventIsShownBeforeTheWait) {
  WindowPtr w = NewWindow({300, 420, 440, 620}, "Far");
  EventRecord e;
  for (int i = 0; i < 20 && WaitNextEvent(everyEvent, &e, 0, nullptr); ++i) {
    if (e.what == updateEvt) {
      BeginUpdate(w);
      EndUpdate(w);
    }
  }
  mHost->Resize(400, 260);
  EXPECT_FALSE(WaitNextEvent(everyEvent, &e, 1, nullptr));
  ExpectNothingMissed("a resize with no event to hand out");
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

// What a pass redraws: the content of a window drawn into, or where a window was and where it is
// now; never the whole screen for a change in one window, and nothing for drawing offscreen.
class DesktopDamageTest : public DesktopPresentTest {
 protected:
  static Rect Structure(WindowPtr w) {
    Rect r{};
    GetWindowBounds(w, kWindowStructureRgn, &r);
    return r;
  }
  static Rect Content(WindowPtr w) {
    Rect r{};
    GetWindowBounds(w, kWindowContentRgn, &r);
    return r;
  }
  static UInt64 AreaOf(const Rect& r) { return UInt64(std::max(0, r.right - r.left)) * UInt64(std::max(0, r.bottom - r.top)); }
  // How much of `r` (within the screen) the last composite redrew; its areas never overlap.
  static UInt64 Redrawn(const Rect& r) {
    UInt64 area = 0;
    for (const Rect& a : desk::LastCompositedAreas()) {
      Rect both{};
      if (SectRect(&a, &r, &both)) area += AreaOf(both);
    }
    return area;
  }
  static Rect OnScreen(Rect r) {
    const Rect screen{0, 0, 480, 640};
    SectRect(&r, &screen, &r);
    return r;
  }
};

TEST_F(DesktopDamageTest, ADrawingInOneWindowRedrawsAndSendsOnlyThatWindowsContent) {
  WindowPtr left = NewWindow({60, 20, 260, 260}, "Left");
  WindowPtr right = NewWindow({60, 380, 260, 620}, "Right");
  desk::Present();
  const UInt64 before = desk::CompositedPixels();
  Paint(right, {10, 10, 60, 80}, 0xC000);
  desk::Present();
  const Rect content = Content(right);
  ASSERT_EQ(desk::LastCompositedAreas().size(), 1u);
  EXPECT_TRUE(EqualRect(&desk::LastCompositedAreas()[0], &content));
  EXPECT_EQ(desk::CompositedPixels() - before, AreaOf(content)) << "not the whole screen";
  const Rect other = Structure(left);
  for (const host::HostRect& r : mHost->LastPresentedRects()) {
    EXPECT_FALSE(r.left < other.right && other.left < r.right && r.top < other.bottom && other.top < r.bottom)
        << "the other window was sent: " << r.left << "," << r.top << " " << r.right << "," << r.bottom;
  }
  ExpectNothingMissed("a drawing in one window");
}

TEST_F(DesktopDamageTest, DrawingOffscreenAndIdlePassesRedrawNothing) {
  WindowPtr w = NewWindow({60, 40, 260, 340}, "Walk");
  desk::Present();
  const UInt64 composited = desk::CompositedPixels();
  const UInt64 presents = mHost->PresentCount();
  GWorldPtr world = nullptr;
  const Rect frame{0, 0, 64, 64};
  ASSERT_EQ(NewGWorld(&world, 32, &frame, nullptr, nullptr, 0), noErr);
  CGrafPtr port = nullptr;
  GDHandle device = nullptr;
  GetGWorld(&port, &device);
  for (int i = 0; i < 20; ++i) {
    SetGWorld(world, nullptr);
    const RGBColor colour{UInt16(0x1000 * i), 0, 0};
    RGBForeColor(&colour);
    PaintRect(&frame);
    SetGWorld(port, device);
    GetPixBaseAddr(GetGWorldPixMap(world));
    Next();
    BeginUpdate(w);
    EndUpdate(w);
  }
  desk::Present();
  EXPECT_EQ(desk::CompositedPixels(), composited) << "a thumbnail made offscreen is no change on the screen";
  EXPECT_EQ(mHost->PresentCount(), presents);
  DisposeGWorld(world);
}

// The application draws the menu bar again whenever it may have changed: unchanged, that redraws
// nothing.
TEST_F(DesktopDamageTest, TheMenuBarDrawnAgainUnchangedRedrawsNothing) {
  NewWindow({60, 40, 260, 340}, "Walk");
  MenuHandle menu = NewMenu(300, reinterpret_cast<ConstStr255Param>("\x04" "File"));
  InsertMenu(menu, 0);
  DrawMenuBar();
  desk::Present();
  const UInt64 composited = desk::CompositedPixels();
  const UInt64 presents = mHost->PresentCount();
  DrawMenuBar();
  InvalMenuBar();
  desk::Present();
  EXPECT_EQ(desk::CompositedPixels(), composited);
  EXPECT_EQ(mHost->PresentCount(), presents);
  ClearMenuBar();
  DisposeMenu(menu);
}

TEST_F(DesktopDamageTest, AWindowThatChangesRedrawsWhereItWasAndWhereItIs) {
  // Made first, so that it is never the window that becomes active when another goes.
  WindowPtr aside = NewWindow({380, 500, 460, 630}, "Aside");
  WindowPtr back = NewWindow({60, 20, 260, 300}, "Back");
  WindowPtr front = NewWindow({120, 200, 320, 460}, "Front");
  SelectWindow(front);
  desk::Present();
  struct Change {
    const char* what;
    WindowPtr window;  // the window that changes; only where it was and is may be redrawn
    std::function<void()> make;
  };
  const Change changes[] = {
      {"moved", front, [&] { MoveWindow(front, 150, 150, false); }},
      {"resized", front, [&] { SizeWindow(front, 120, 90, true); }},
      {"hidden", front, [&] { HideWindow(front); }},
      {"shown", front, [&] { ShowWindow(front); }},
      {"brought forward", back, [&] { SelectWindow(back); }},
      {"renamed", back, [&] { SetWTitle(back, reinterpret_cast<ConstStr255Param>("\x07" "Renamed")); }},
      {"closed", front, [&] { DisposeWindow(front); }},
  };
  for (const Change& c : changes) {
    const Rect was = OnScreen(Structure(c.window));
    const bool wasVisible = IsWindowVisible(c.window);
    const bool closing = c.window == front && std::string(c.what) == "closed";
    const UInt64 before = desk::CompositedPixels();
    c.make();
    desk::Present();
    if (wasVisible) {
      EXPECT_EQ(Redrawn(was), AreaOf(was)) << c.what << ": where it was";
    }
    if (!closing && IsWindowVisible(c.window)) {
      const Rect is = OnScreen(Structure(c.window));
      EXPECT_EQ(Redrawn(is), AreaOf(is)) << c.what << ": where it is";
    }
    EXPECT_EQ(Redrawn(Structure(aside)), 0u) << c.what << ": a window apart from it";
    EXPECT_LT(desk::CompositedPixels() - before, UInt64(640) * 480 / 2) << c.what << ": not the whole screen";
    ExpectNothingMissed(c.what);
  }
}

TEST_F(DesktopDamageTest, ARedrawnWindowStaysUnderWhatIsInFrontOfIt) {
  WindowPtr back = NewWindow({60, 20, 300, 360}, "Back");
  WindowPtr front = NewWindow({140, 200, 380, 560}, "Front");
  SelectWindow(front);
  const Rect outline{100, 100, 240, 420};
  desk::SetTrackingOutline(&outline);
  desk::Present();
  const UInt32 frontBody = ScreenPixel(400, 300);
  // All of the back window's content, which the front window and the outline partly cover.
  Paint(back, {0, 0, 240, 340}, 0xFFFF);
  desk::Present();
  EXPECT_EQ(desk::LastCompositedAreas().size(), 1u);
  EXPECT_EQ(ScreenPixel(250, 200), frontBody) << "the front window is still in front";
  ExpectNothingMissed("drawing in a covered window");
  // And a drawing in the front window over the back one.
  Paint(front, {0, 0, 40, 40}, 0x4000);
  desk::Present();
  ExpectNothingMissed("drawing in the front window");
  desk::SetTrackingOutline(nullptr);
}

}  // namespace
