#include "platform/toolbox/MacWindows.h"

#include <gtest/gtest.h>

#include "ToolboxTestSupport.h"
#include "platform/toolbox/QDOffscreen.h"
#include "platform/toolbox/Quickdraw.h"
#include "platform/toolbox/ToolboxLook.h"
#include "support/Screenshot.h"

namespace {

class WindowsTest : public DesktopTest {
 protected:
  void TearDown() override {
    while (WindowPtr w = GetWindowList()) DisposeWindow(w);
    DesktopTest::TearDown();
  }

  WindowPtr NewWindow(Rect content, const char* title = "Doc", SInt16 procID = zoomDocProc, bool visible = true,
                      WindowPtr behind = reinterpret_cast<WindowPtr>(-1)) {
    Str255 t;
    PStr(t, title);
    WindowPtr w = NewCWindow(nullptr, &content, t, visible, procID, behind, true, 0);
    EXPECT_NE(w, nullptr);
    return w;
  }

  static Rect Content(WindowPtr w) {
    Rect r{};
    GetWindowBounds(w, kWindowContentRgn, &r);
    return r;
  }
  static Rect Bounds(WindowPtr w, WindowRegionCode code) {
    Rect r{};
    GetWindowBounds(w, code, &r);
    return r;
  }
  static Point Centre(const Rect& r) { return Pt(SInt16((r.left + r.right) / 2), SInt16((r.top + r.bottom) / 2)); }

  std::vector<WindowPtr> List() {
    std::vector<WindowPtr> all;
    for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w)) all.push_back(w);
    return all;
  }

  // The activate events queued so far as (window, active) pairs; other events are dropped.
  std::vector<std::pair<WindowPtr, bool>> Activations() {
    std::vector<std::pair<WindowPtr, bool>> out;
    for (const EventRecord& e : Drain(activMask)) {
      out.push_back({WindowFromEventMessage(e.message), (e.modifiers & activeFlag) != 0});
    }
    return out;
  }

  // Clicks on a window part: answers what FindWindow saw for the press.
  WindowPartCode Press(WindowPtr* window) {
    EventRecord e = Next(mDownMask);
    EXPECT_EQ(e.what, mouseDown);
    mPress = e.where;
    return FindWindow(e.where, window);
  }
  Point mPress{};
};

TEST_F(WindowsTest, DragByTheTitleBarMovesTheWindow) {
  WindowPtr back = NewWindow({100, 100, 300, 400}, "Back");
  WindowPtr front = NewWindow({150, 300, 250, 500}, "Front");
  Drain();
  const Point grab = Centre(Bounds(back, kWindowTitleBarRgn));
  PostDrag({grab, Pt(grab.h + 20, grab.v + 10), Pt(grab.h + 60, grab.v + 40)});
  WindowPtr hit = nullptr;
  ASSERT_EQ(Press(&hit), inDrag);
  ASSERT_EQ(hit, back);
  DragWindow(hit, mPress, nullptr);
  EXPECT_EQ(Content(back).left, 160);
  EXPECT_EQ(Content(back).top, 140);
  EXPECT_EQ(Content(back).right, 460);
  // The drag brought it to the front and made it the active window.
  EXPECT_EQ(FrontWindow(), back);
  EXPECT_TRUE(IsWindowHilited(back));
  EXPECT_FALSE(IsWindowHilited(front));
  // The outline is gone and the window shows at its new place.
  EXPECT_EQ(ScreenPixel(161, 141), Rgb(look::kBody));
  EXPECT_EQ(ScreenPixel(161, 130), Rgb(look::kTitleBarActive));
  // The mouse-up stays for the application.
  EventRecord e;
  EXPECT_TRUE(EventAvail(mUpMask, &e));
}

TEST_F(WindowsTest, DragWithCommandKeepsOrderAndTheTitleBarStaysBelowTheMenuBar) {
  WindowPtr back = NewWindow({100, 100, 300, 400}, "Back");
  WindowPtr front = NewWindow({150, 300, 250, 500}, "Front");
  Drain();
  const Point grab = Centre(Bounds(back, kWindowTitleBarRgn));
  PostDrag({grab, Pt(grab.h, 0)}, host::kModControl);
  WindowPtr hit = nullptr;
  ASSERT_EQ(Press(&hit), inDrag);
  DragWindow(hit, mPress, nullptr);
  EXPECT_EQ(FrontWindow(), front);
  EXPECT_EQ(Bounds(back, kWindowStructureRgn).top, look::kMenuBarHeight);

  // The mouse is held inside the bounds rectangle.
  const Rect limit = {0, 0, 480, 200};
  const Point grab2 = Centre(Bounds(front, kWindowTitleBarRgn));
  PostDrag({grab2, Pt(600, grab2.v)});
  ASSERT_EQ(Press(&hit), inDrag);
  const SInt16 before = Content(front).left;
  DragWindow(hit, mPress, &limit);
  EXPECT_EQ(Content(front).left, before + (199 - grab2.h));
}

TEST_F(WindowsTest, CloseBoxAnswersWhetherReleasedInside) {
  WindowPtr w = NewWindow({100, 100, 300, 400});
  Drain();
  const Rect box = Bounds(w, kWindowCloseBoxRgn);
  ASSERT_FALSE(EmptyRect(&box));
  PostDrag({Centre(box), Pt(box.left - 20, box.top), Centre(box)});
  WindowPtr hit = nullptr;
  ASSERT_EQ(Press(&hit), inGoAway);
  EXPECT_TRUE(TrackGoAway(hit, mPress));

  PostDrag({Centre(box), Pt(box.left + 1, box.top + 1), Pt(box.right + 30, box.top)});
  ASSERT_EQ(Press(&hit), inGoAway);
  EXPECT_FALSE(TrackGoAway(hit, mPress));
}

TEST_F(WindowsTest, ZoomBoxTogglesBetweenUserAndStandardState) {
  WindowPtr w = NewWindow({100, 100, 300, 400});
  Drain();
  const Rect user = Content(w);
  const Rect standard = {60, 20, 900, 1000};  // larger than the screen: clamped
  SetWindowStandardState(w, &standard);
  PostDrag({Centre(Bounds(w, kWindowZoomBoxRgn))});
  WindowPtr hit = nullptr;
  WindowPartCode part = Press(&hit);
  ASSERT_EQ(part, inZoomOut);
  ASSERT_TRUE(TrackBox(hit, mPress, part));
  ZoomWindow(hit, part, true);
  Rect usable;
  GetAvailableWindowPositioningBounds(GetMainDevice(), &usable);
  const Rect zoomed = Content(w);
  EXPECT_GE(Bounds(w, kWindowStructureRgn).top, usable.top);
  EXPECT_LE(Bounds(w, kWindowStructureRgn).bottom, usable.bottom);
  EXPECT_LE(Bounds(w, kWindowStructureRgn).right, usable.right);
  EXPECT_GT(zoomed.right - zoomed.left, user.right - user.left);
  // The whole content is to be redrawn.
  Drain();
  EventRecord e;
  ASSERT_TRUE(GetNextEvent(updateMask, &e));
  EXPECT_EQ(WindowFromEventMessage(e.message), w);

  PostDrag({Centre(Bounds(w, kWindowZoomBoxRgn))});
  part = Press(&hit);
  ASSERT_EQ(part, inZoomIn);
  ASSERT_TRUE(TrackBox(hit, mPress, part));
  ZoomWindow(hit, part, true);
  const Rect back = Content(w);
  EXPECT_TRUE(EqualRect(&user, &back));
}

TEST_F(WindowsTest, GrowBoxTracksWithinTheLimits) {
  WindowPtr w = NewWindow({100, 100, 300, 400}, "Doc", documentProc);
  Drain();
  const Rect grow = Bounds(w, kWindowGrowRgn);
  PostDrag({Centre(grow), Pt(Centre(grow).h + 50, Centre(grow).v + 30)});
  WindowPtr hit = nullptr;
  ASSERT_EQ(Press(&hit), inGrow);
  const Rect limits = {50, 50, 1000, 1000};
  const SInt32 size = GrowWindow(hit, mPress, &limits);
  EXPECT_EQ(size >> 16, 230);
  EXPECT_EQ(size & 0xFFFF, 350);
  SizeWindow(w, SInt16(size & 0xFFFF), SInt16(size >> 16), true);
  EXPECT_EQ(Content(w).right, 450);
  EXPECT_EQ(Content(w).bottom, 330);

  // The maximum holds; a release where it started answers 0.
  const Rect small = {50, 50, 240, 360};
  PostDrag({Centre(Bounds(w, kWindowGrowRgn)), Pt(600, 470)});
  ASSERT_EQ(Press(&hit), inGrow);
  const SInt32 capped = GrowWindow(hit, mPress, &small);
  EXPECT_EQ(capped >> 16, 240);
  EXPECT_EQ(capped & 0xFFFF, 360);
  PostDrag({Centre(Bounds(w, kWindowGrowRgn))});
  ASSERT_EQ(Press(&hit), inGrow);
  EXPECT_EQ(GrowWindow(hit, mPress, &limits), 0);
}

TEST_F(WindowsTest, FindWindowParts) {
  WindowPtr w = NewWindow({100, 100, 300, 400}, "Doc", zoomDocProc);
  WindowPtr other = NewWindow({350, 450, 420, 600}, "Other", zoomDocProc, true, nullptr);  // behind: inactive
  WindowPtr dialog = NewWindow({100, 450, 200, 600}, "", dBoxProc, false);
  struct Case {
    Point where;
    WindowPartCode part;
    WindowPtr window;
  };
  const Case cases[] = {
      {Pt(5, 5), inMenuBar, nullptr},
      {Pt(5, 470), inDesk, nullptr},
      {Pt(200, 200), inContent, w},
      {Centre(Bounds(w, kWindowTitleBarRgn)), inDrag, w},
      {Centre(Bounds(w, kWindowCloseBoxRgn)), inGoAway, w},
      {Centre(Bounds(w, kWindowZoomBoxRgn)), inZoomOut, w},
      {Centre(Bounds(w, kWindowGrowRgn)), inGrow, w},
      {Pt(100, 299), inContent, w},   // bottom-left corner of the content
      {Pt(99, 200), inDrag, w},       // the frame line
      // Boxes of an inactive window only bring it forward.
      {Centre(Bounds(other, kWindowCloseBoxRgn)), inDrag, other},
      {Centre(Bounds(other, kWindowGrowRgn)), inContent, other},
      // A hidden window is not there.
      {Pt(500, 150), inDesk, nullptr},
  };
  for (const Case& c : cases) {
    WindowPtr hit = reinterpret_cast<WindowPtr>(1);
    EXPECT_EQ(FindWindow(c.where, &hit), c.part) << c.where.h << "," << c.where.v;
    EXPECT_EQ(hit, c.window) << c.where.h << "," << c.where.v;
  }
  ShowWindow(dialog);
  WindowPtr hit = nullptr;
  EXPECT_EQ(FindWindow(Pt(450, 100), &hit), inContent);  // a dialog's frame cannot be dragged
  EXPECT_EQ(hit, dialog);
}

TEST_F(WindowsTest, LayersKeepFloatingWindowsAboveDocuments) {
  WindowPtr a = NewWindow({100, 20, 200, 200}, "A");
  WindowPtr b = NewWindow({120, 40, 220, 220}, "B");
  WindowPtr f = NewWindow({60, 400, 200, 500}, "Tools", floatProc);
  WindowPtr c = NewWindow({140, 60, 240, 240}, "C");
  EXPECT_EQ(List(), (std::vector<WindowPtr>{f, c, b, a}));
  EXPECT_EQ(FrontWindow(), f);
  EXPECT_EQ(FrontNonFloatingWindow(), c);
  EXPECT_TRUE(IsWindowHilited(f));
  EXPECT_TRUE(IsWindowHilited(c));
  EXPECT_FALSE(IsWindowHilited(b));

  Drain();
  SelectWindow(a);
  EXPECT_EQ(List(), (std::vector<WindowPtr>{f, a, c, b}));
  EXPECT_EQ(Activations(), (std::vector<std::pair<WindowPtr, bool>>{{c, false}, {a, true}}));

  // Selecting the floating window changes nothing for the documents.
  SelectWindow(f);
  EXPECT_TRUE(Activations().empty());
  EXPECT_TRUE(IsWindowHilited(a));

  // No document can go above the floating layer, nor the floating window below a document.
  SendBehind(f, a);
  EXPECT_EQ(List().front(), f);
  SendBehind(a, nullptr);
  EXPECT_EQ(List(), (std::vector<WindowPtr>{f, c, b, a}));
  EXPECT_EQ(Activations(), (std::vector<std::pair<WindowPtr, bool>>{{a, false}, {c, true}}));

  // Hiding keeps the window in the list and passes activation on.
  HideWindow(c);
  EXPECT_EQ(List().size(), 4u);
  EXPECT_EQ(FrontNonFloatingWindow(), b);
  EXPECT_EQ(Activations(), (std::vector<std::pair<WindowPtr, bool>>{{c, false}, {b, true}}));
  WindowClass cls = 0;
  EXPECT_EQ(GetWindowClass(f, &cls), noErr);
  EXPECT_EQ(cls, kFloatingWindowClass);
}

TEST_F(WindowsTest, FloatingWindowsDeactivateWithTheApplication) {
  WindowPtr doc = NewWindow({100, 20, 200, 200}, "Doc");
  WindowPtr tools = NewWindow({60, 400, 200, 500}, "Tools", floatGrowProc);
  Drain();
  const Rect bar = Bounds(tools, kWindowTitleBarRgn);
  EXPECT_EQ(ScreenPixel(SInt16(bar.left + 2), SInt16(bar.top + 1)), Rgb(look::kTitleBarActive));

  host::Event focus;
  focus.kind = host::EventKind::FocusOut;
  mHost->PostEvent(focus);
  std::vector<EventRecord> events = Drain();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].what, activateEvt);
  EXPECT_EQ(events[1].what, activateEvt);
  EXPECT_EQ(events[0].modifiers & activeFlag, 0);
  EXPECT_EQ(events[2].what, osEvt);
  EXPECT_EQ(events[2].message, 0x01000000u);
  EXPECT_FALSE(IsWindowHilited(doc));
  EXPECT_FALSE(IsWindowHilited(tools));
  EXPECT_EQ(ScreenPixel(SInt16(bar.left + 2), SInt16(bar.top + 1)), Rgb(look::kTitleBarInactive));

  // A window selected in the background becomes active only when the application comes back.
  focus.kind = host::EventKind::FocusIn;
  mHost->PostEvent(focus);
  EXPECT_EQ(Activations().size(), 2u);
  EXPECT_TRUE(IsWindowHilited(doc));
  EXPECT_TRUE(IsWindowHilited(tools));
}

TEST_F(WindowsTest, AModalWindowIsTheOnlyActiveWindow) {
  WindowPtr doc = NewWindow({100, 20, 200, 200}, "Doc");
  WindowPtr tools = NewWindow({60, 400, 200, 500}, "Tools", floatProc);
  WindowPtr dialog = NewWindow({150, 150, 250, 350}, "", dBoxProc, true, nullptr);
  EXPECT_EQ(List().front(), dialog);  // "at the back" of the modal layer is still above the rest
  EXPECT_TRUE(IsWindowHilited(dialog));
  EXPECT_FALSE(IsWindowHilited(doc));
  EXPECT_FALSE(IsWindowHilited(tools));
  SelectWindow(doc);
  EXPECT_FALSE(IsWindowHilited(doc));
  Drain();
  DisposeWindow(dialog);
  EXPECT_TRUE(IsWindowHilited(doc));
  EXPECT_TRUE(IsWindowHilited(tools));
  EXPECT_EQ(Activations().size(), 2u);
}

TEST_F(WindowsTest, UpdateEventsFollowInvalidation) {
  WindowPtr w = NewWindow({100, 100, 200, 300});
  WindowPtr hidden = NewWindow({300, 100, 400, 300}, "Hidden", zoomDocProc, false);
  Drain();
  // A new window asks for its whole content, once per pass until it is updated.
  EventRecord e;
  ASSERT_TRUE(GetNextEvent(everyEvent, &e));
  EXPECT_EQ(e.what, updateEvt);
  EXPECT_EQ(WindowFromEventMessage(e.message), w);
  ASSERT_TRUE(GetNextEvent(everyEvent, &e));
  EXPECT_EQ(e.what, updateEvt);
  BeginUpdate(w);
  EndUpdate(w);
  EXPECT_FALSE(GetNextEvent(everyEvent, &e));

  // Invalidation is in the port's local coordinates, whatever its origin.
  SetPort(w);
  SetOrigin(1000, 1000);
  const Rect local = {1010, 1020, 1030, 1060};
  InvalWindowRect(w, &local);
  RgnHandle rgn = NewRgn();
  GetWindowUpdateRgn(w, rgn);
  Rect box;
  GetRegionBounds(rgn, &box);
  EXPECT_TRUE(EqualRect(&box, &local));

  // Drawing during the update reaches only the update region.
  ASSERT_TRUE(GetNextEvent(updateMask, &e));
  BeginUpdate(w);
  Rect all;
  GetWindowPortBounds(w, &all);
  PaintRect(&all);
  EndUpdate(w);
  SetOrigin(0, 0);
  EXPECT_EQ(ScreenPixel(100 + 25, 100 + 15), 0x000000u);
  EXPECT_EQ(ScreenPixel(100 + 5, 100 + 5), Rgb(look::kBody));
  EXPECT_FALSE(GetNextEvent(updateMask, &e));

  // Validation removes what was invalidated; a hidden window gets no update until shown.
  const Rect part = {0, 0, 10, 10};
  InvalWindowRect(w, &part);
  ValidWindowRect(w, &part);
  EXPECT_FALSE(GetNextEvent(updateMask, &e));
  ShowWindow(hidden);
  Drain();
  ASSERT_TRUE(GetNextEvent(updateMask, &e));
  EXPECT_EQ(WindowFromEventMessage(e.message), hidden);
  DisposeRgn(rgn);
}

TEST_F(WindowsTest, BackingStoreKeepsCoveredContent) {
  WindowPtr under = NewWindow({100, 100, 200, 300}, "Under");
  SetPort(under);
  RGBColor red = {0xFFFF, 0, 0};
  RGBForeColor(&red);
  Rect r = {0, 0, 100, 200};
  PaintRect(&r);
  WindowPtr over = NewWindow({120, 120, 180, 280}, "Over");
  EXPECT_EQ(ScreenPixel(150, 150), Rgb(look::kBody));
  MoveWindow(over, 400, 300, false);
  // Uncovered without an update: the window's own pixels show again.
  EXPECT_EQ(ScreenPixel(150, 150), 0xFF0000u);
  Point p = {0, 0};
  LocalToGlobal(&p);
  EXPECT_EQ(p.h, 100);
  EXPECT_EQ(p.v, 100);
  MoveWindow(under, 10, 60, true);
  p = {5, 5};
  LocalToGlobal(&p);
  EXPECT_EQ(p.h, 15);
  EXPECT_EQ(p.v, 65);
  GlobalToLocal(&p);
  EXPECT_EQ(p.h, 5);
}

TEST_F(WindowsTest, SizeWindowKeepsPixelsAndUpdatesTheNewArea) {
  WindowPtr w = NewWindow({100, 100, 150, 200});
  SetPort(w);
  Rect r = {0, 0, 50, 100};
  PaintRect(&r);
  BeginUpdate(w);
  EndUpdate(w);
  SizeWindow(w, 150, 80, true);
  EXPECT_EQ(ScreenPixel(100 + 99, 100 + 49), 0x000000u);
  EXPECT_EQ(ScreenPixel(100 + 120, 100 + 70), Rgb(look::kBody));
  RgnHandle rgn = NewRgn();
  GetWindowUpdateRgn(w, rgn);
  const Rect oldArea = {0, 0, 50, 100};
  const Rect newCorner = {70, 140, 80, 150};
  EXPECT_FALSE(RectInRgn(&oldArea, rgn) && PtInRgn(Pt(10, 10), rgn));
  EXPECT_TRUE(RectInRgn(&newCorner, rgn));
  // Shrinking drops what lies outside.
  SizeWindow(w, 20, 20, false);
  GetWindowUpdateRgn(w, rgn);
  Rect box;
  GetRegionBounds(rgn, &box);
  EXPECT_LE(box.right, 20);
  EXPECT_LE(box.bottom, 20);
  SizeWindow(w, -5, 10, false);
  GetWindowPortBounds(w, &box);
  EXPECT_EQ(box.right - box.left, 0);
  // A store that cannot be had leaves the window as it was; no window is made that large.
  SizeWindow(w, 32000, 32000, true);
  GetWindowPortBounds(w, &box);
  EXPECT_EQ(box.right - box.left, 0);
  EXPECT_EQ(box.bottom - box.top, 10);
  const Rect huge = {0, 0, 32000, 32000};
  EXPECT_EQ(NewCWindow(nullptr, &huge, nullptr, true, documentProc, nullptr, false, 0), nullptr);
  DisposeRgn(rgn);
}

// A window made hidden has its store written with the body only when it shows or its pixels are
// first taken; whatever happens to it before then, it shows the body where nothing was drawn, and
// what was drawn where it was drawn.
TEST_F(WindowsTest, AHiddenWindowShowsTheBodyAndWhatWasDrawnBeforeItShowed) {
  const UInt32 body = Rgb(look::kBody);
  struct Case {
    const char* what;
    bool drawFirst;       // paints its top-left 20 x 30 red while hidden, before any sizing
    SInt16 width, height;  // sized to this while hidden (0: left as made, 100 x 50)
    bool readFirst;       // its pixels are copied out while hidden
  };
  const Case cases[] = {
      {"shown as made", false, 0, 0, false},
      {"grown, then shown", false, 160, 90, false},
      {"shrunk, then shown", false, 60, 30, false},
      {"drawn into, then shown", true, 0, 0, false},
      {"drawn into, grown, then shown", true, 160, 90, false},
      {"read, then shown", false, 0, 0, true},
  };
  for (const Case& c : cases) {
    WindowPtr w = NewWindow({100, 100, 150, 200}, c.what, noGrowDocProc, false);
    const RGBColor red{0xFFFF, 0, 0};
    if (c.drawFirst) {
      SetPort(w);
      RGBForeColor(&red);
      const Rect r{0, 0, 30, 20};
      PaintRect(&r);
    }
    if (c.width > 0) SizeWindow(w, c.width, c.height, true);
    if (c.readFirst) {
      GWorldPtr world = nullptr;
      const Rect frame{0, 0, 50, 100};
      ASSERT_EQ(NewGWorld(&world, 32, &frame, nullptr, nullptr, 0), noErr);
      CopyBits(GetPortBitMapForCopyBits(GetWindowPort(w)), GetPortBitMapForCopyBits(world), &frame, &frame, srcCopy,
               nullptr);
      const auto* p = reinterpret_cast<const UInt8*>(GetPixBaseAddr(GetGWorldPixMap(world))) + 10 * 4;
      EXPECT_EQ((UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | p[3], body) << c.what << ": read while hidden";
      DisposeGWorld(world);
    }
    ShowWindow(w);
    const Rect content = Content(w);
    const SInt16 right = SInt16(content.right - 1), bottom = SInt16(content.bottom - 1);
    EXPECT_EQ(ScreenPixel(right, bottom), body) << c.what << ": its last pixel";
    EXPECT_EQ(ScreenPixel(SInt16(content.left + 25), SInt16(content.top + 5)), body) << c.what;
    EXPECT_EQ(ScreenPixel(content.left, content.top), c.drawFirst ? 0xFF0000u : body) << c.what << ": its first pixel";
    EXPECT_EQ(ScreenPixel(SInt16(content.left + 19), SInt16(content.top + 29)), c.drawFirst ? 0xFF0000u : body)
        << c.what << ": the drawing's last pixel";
    DisposeWindow(w);
  }
}

TEST_F(WindowsTest, RecordsTitlesReferencesAndDisposal) {
  WindowPtr w = NewWindow({100, 100, 150, 200}, "Premier");
  int anchor = 0;
  SetWRefCon(w, reinterpret_cast<SRefCon>(&anchor));
  EXPECT_EQ(GetWRefCon(w), reinterpret_cast<SRefCon>(&anchor));
  Str255 title;
  PStr(title, "Ünïcode title");
  SetWTitle(w, title);
  Str255 back;
  GetWTitle(w, back);
  EXPECT_EQ(FromPStr(back), "Ünïcode title");
  EXPECT_EQ(GetWindowKind(w), userKind);
  SetWindowKind(w, dialogKind);
  EXPECT_EQ(GetWindowKind(w), dialogKind);
  EXPECT_EQ(GetWindowPort(w), w);

  const UInt32 number = EventMessageForWindow(w);
  EXPECT_NE(number, 0u);
  EXPECT_EQ(WindowFromEventMessage(number), w);
  SetPort(w);
  DisposeWindow(w);
  // Its pending events went with it, and the current port is no longer the window.
  EventRecord e;
  EXPECT_FALSE(GetNextEvent(everyEvent, &e));
  EXPECT_EQ(WindowFromEventMessage(number), nullptr);
  EXPECT_FALSE(IsValidWindowPtr(w));
  GrafPtr port;
  GetPort(&port);
  EXPECT_NE(port, w);
  // Calls on a window that is gone do nothing.
  DisposeWindow(w);
  SelectWindow(w);
  EXPECT_EQ(GetWRefCon(w), 0);
}

}  // namespace

namespace {

TEST_F(WindowsTest, EveryKindOfFrameDrawn) {
  NewWindow({300, 20, 420, 250}, "No grow", noGrowDocProc);
  WindowPtr inactive = NewWindow({60, 20, 200, 250}, "Inactive document", zoomDocProc);
  WindowPtr active = NewWindow({100, 120, 260, 380}, "Active document", documentProc);
  NewWindow({60, 420, 220, 520}, "Palette", floatZoomGrowProc);
  WindowPtr plain = NewWindow({300, 300, 380, 500}, "", plainDBox, true, nullptr);
  WindowPtr dialog = NewWindow({300, 540, 400, 620}, "", dBoxProc, true, nullptr);
  WindowPtr movable = NewWindow({420, 300, 460, 500}, "Movable modal", movableDBoxProc);
  EXPECT_TRUE(IsWindowHilited(movable));
  EXPECT_FALSE(IsWindowHilited(active));  // a modal window is up
  desk::Present();
  SaveScreenshot("window_kinds", mHost->Snapshot());

  // With the dialogs gone, the active title bar and frame differ from the inactive ones.
  for (WindowPtr w : {plain, dialog, movable}) HideWindow(w);
  EXPECT_TRUE(IsWindowHilited(active));
  const Rect activeBar = Bounds(active, kWindowTitleBarRgn);
  const Rect inactiveBar = Bounds(inactive, kWindowTitleBarRgn);
  EXPECT_NE(ScreenPixel(SInt16(activeBar.left + 1), SInt16(activeBar.top + 1)),
            ScreenPixel(SInt16(inactiveBar.left + 1), SInt16(inactiveBar.top + 1)));
  EXPECT_NE(ScreenPixel(SInt16(activeBar.left - 1), SInt16(activeBar.top + 1)),
            ScreenPixel(SInt16(inactiveBar.left - 1), SInt16(inactiveBar.top + 1)));
}

}  // namespace
