// Panes, views and scrollers built from a view resource: lookup, clicks, scrolling, bindings and
// drawing.

#include <gtest/gtest.h>

#include "ViewsTestSupport.h"
#include "platform/framework/LAttachment.h"
#include "platform/framework/UDrawingState.h"

namespace {

struct Place {
  SInt32 h, v;
};

Place PortLocation(LPane* pane) {
  SPoint32 p;
  pane->GetFrameLocation(p);
  return {p.h, p.v};
}

Place Scroll(LView* view) {
  SPoint32 p;
  view->GetScrollPosition(p);
  return {p.h, p.v};
}

SDimension16 Size(LPane* pane) {
  SDimension16 s;
  pane->GetFrameSize(s);
  return s;
}

// A point of the bar that hits `part`, searching along its middle line; (-1, -1) when none.
Point PartPoint(ControlRef bar, ControlPartCode part, bool fromEnd = false) {
  Rect r;
  GetControlBounds(bar, &r);
  const bool vertical = r.bottom - r.top > r.right - r.left;
  const SInt16 length = SInt16(vertical ? r.bottom - r.top : r.right - r.left);
  for (SInt16 i = 0; i < length; ++i) {
    const SInt16 at = SInt16(fromEnd ? length - 1 - i : i);
    const Point p = vertical ? Pt(SInt16((r.left + r.right) / 2), SInt16(r.top + at))
                             : Pt(SInt16(r.left + at), SInt16((r.top + r.bottom) / 2));
    if (TestControl(bar, p) == part) return p;
  }
  return Pt(-1, -1);
}

// Records the last pane clicked as its host's click message arrives, and answers as told.
class ClickWatcher : public LAttachment {
 public:
  ClickWatcher(Boolean answer, LPane*& seen) : LAttachment(msg_Click, answer), mSeen(seen) {}

 protected:
  void ExecuteSelf(MessageT, void*) override { mSeen = LPane::GetLastPaneClicked(); }

 private:
  LPane*& mSeen;
};

TEST_F(ViewsTest, AWindowWithNestedViewsAndAScrollerIsBuiltFromItsResource) {
  LWindow* window = BuildWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->IsVisible());
  EXPECT_TRUE(window->IsActive());

  // The first pane 30 in subpane order is the one inside view 20.
  LPane* thirty = window->FindPaneByID(30);
  ASSERT_NE(thirty, nullptr);
  EXPECT_EQ(thirty->GetSuperView(), window->FindPaneByID(20));
  EXPECT_EQ(window->FindPaneByID(12345), nullptr);

  auto* scroller = dynamic_cast<LActiveScroller*>(window->FindPaneByID(50));
  ASSERT_NE(scroller, nullptr);
  LView* view = scroller->GetScrollingView();
  ASSERT_EQ(view, window->FindPaneByID(51));
  // Locations in the resource are inside the superview's image; kept in port coordinates.
  EXPECT_EQ(PortLocation(view).h, 180);
  EXPECT_EQ(PortLocation(window->FindPaneByID(52)).h, 480);
  EXPECT_EQ(PortLocation(window->FindPaneByID(52)).v, 240);

  // The erase attachment that follows pane 41 in the resource is pane 41's, on the draw message.
  const std::vector<LAttachment*> attachments = window->FindPaneByID(41)->GetAttachments();
  ASSERT_EQ(attachments.size(), 1u);
  EXPECT_NE(dynamic_cast<LEraseAttachment*>(attachments[0]), nullptr);
  EXPECT_EQ(attachments[0]->GetMessage(), msg_DrawOrPrint);

  // The bars range over what of the image the frame does not show.
  ASSERT_NE(scroller->GetVerticalBar(), nullptr);
  ASSERT_NE(scroller->GetHorizontalBar(), nullptr);
  EXPECT_EQ(GetControl32BitMaximum(scroller->GetHorizontalBar()), 800 - 184);
  EXPECT_EQ(GetControl32BitMaximum(scroller->GetVerticalBar()), 600 - 184);
  EXPECT_TRUE(IsControlActive(scroller->GetVerticalBar()));
  Rect bar;
  GetControlBounds(scroller->GetVerticalBar(), &bar);
  EXPECT_EQ(bar.right, 380);
  EXPECT_EQ(bar.left, 364);
  EXPECT_EQ(bar.bottom, 225);
  delete window;
}

TEST_F(ViewsTest, ClicksReachTheDeepestVisibleEnabledPaneWithItsLocalPoint) {
  LWindow* window = BuildWindow();
  ASSERT_NE(window, nullptr);
  auto* view = dynamic_cast<LView*>(window->FindPaneByID(51));
  view->ScrollImageTo(250, 150, false);

  struct Case {
    SInt16 h, v;
    const char* logged;  // null: the click reaches no test pane
    PaneIDT lastClicked;
  };
  const Case cases[] = {
      {15, 15, "click 10 at 15,15", 10},
      {20, 50, "click 21 at 10,10", 21},  // view 20's image starts at port (10, 40)
      {55, 50, "click 30 at 45,10", 30},
      {45, 155, nullptr, 0},                 // hidden pane 31: the window gets the click
      {75, 155, nullptr, 0},                 // disabled pane 32
      {235, 95, "click 52 at 305,205", 52},  // deep in the scrolled image
      {200, 60, nullptr, 51},                // the scrolled view itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.h) + "," + std::to_string(c.v));
    mLog.clear();
    ClickAt(window, c.h, c.v);
    EXPECT_EQ(mLog, c.logged ? Log{c.logged} : Log{});
    LPane* expected = c.lastClicked ? window->FindPaneByID(c.lastClicked) : window;
    EXPECT_EQ(LPane::GetLastPaneClicked(), expected);
  }
  delete window;
}

TEST_F(ViewsTest, TheClickMessageComesFirstAndCanKeepThePaneFromTheClick) {
  LWindow* window = BuildWindow();
  ASSERT_NE(window, nullptr);
  LPane* ten = window->FindPaneByID(10);
  LPane* seen = nullptr;
  auto* watcher = new ClickWatcher(true, seen);
  ten->AddAttachment(watcher);
  ClickAt(window, 15, 15);
  EXPECT_EQ(seen, ten);  // the last pane clicked is set before the message goes out
  EXPECT_EQ(mLog, Log{"click 10 at 15,15"});

  mLog.clear();
  watcher->SetExecuteHost(false);
  ClickAt(window, 15, 15);
  EXPECT_TRUE(mLog.empty());
  delete window;
}

TEST_F(ViewsTest, PinnedScrollingKeepsThePositionInsideTheImage) {
  LWindow* window = BuildWindow();
  ASSERT_NE(window, nullptr);
  auto* scroller = dynamic_cast<LScroller*>(window->FindPaneByID(50));
  LView* view = scroller->GetScrollingView();
  // The frame is 184 × 184 over an 800 × 600 image: positions 0 … 616 and 0 … 416.
  struct Case {
    Place start, step, end;
    bool scrolled;
  };
  const Case cases[] = {
      {{0, 0}, {-10, -10}, {0, 0}, false},     {{0, 0}, {50, 30}, {50, 30}, true},
      {{10, 5}, {-50, 0}, {0, 5}, true},       {{600, 400}, {100, 100}, {616, 416}, true},
      {{616, 416}, {5, 5}, {616, 416}, false}, {{300, 200}, {0x7FFFFFFF, -0x7FFFFFFF}, {616, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start.h) + "," + std::to_string(c.start.v) + " by " + std::to_string(c.step.h) + "," +
                 std::to_string(c.step.v));
    view->ScrollImageTo(c.start.h, c.start.v, false);
    EXPECT_EQ(view->ScrollPinnedImageBy(c.step.h, c.step.v, false), c.scrolled);
    EXPECT_EQ(Scroll(view).h, c.end.h);
    EXPECT_EQ(Scroll(view).v, c.end.v);
    // The bars follow.
    EXPECT_EQ(GetControl32BitValue(scroller->GetHorizontalBar()), c.end.h);
    EXPECT_EQ(GetControl32BitValue(scroller->GetVerticalBar()), c.end.v);
  }

  // A smaller image pins the position; an image smaller than the frame leaves nothing to scroll.
  view->ScrollImageTo(600, 400, false);
  view->ResizeImageTo(300, 300, false);
  EXPECT_EQ(Scroll(view).h, 300 - 184);
  EXPECT_EQ(Scroll(view).v, 300 - 184);
  view->ResizeImageTo(100, 50, false);
  EXPECT_EQ(Scroll(view).h, 0);
  EXPECT_EQ(Scroll(view).v, 0);
  EXPECT_FALSE(view->ScrollPinnedImageBy(20, 20, false));
  EXPECT_FALSE(IsControlActive(scroller->GetVerticalBar()));

  // A position left outside the image by an unpinned scroll never moves farther out.
  view->ScrollImageTo(-20, 0, false);
  EXPECT_FALSE(view->ScrollPinnedImageBy(-5, 0, false));
  EXPECT_TRUE(view->ScrollPinnedImageBy(30, 0, false));
  EXPECT_EQ(Scroll(view).h, 0);
  delete window;
}

// The view scrolls just far enough to show the panes, top-left first when they do not fit.
TEST_F(ViewsTest, ScrollingToPanesShowsThemWithTheLeastMove) {
  LWindow* window = BuildWindow();
  ASSERT_NE(window, nullptr);
  auto* scroller = dynamic_cast<LScroller*>(window->FindPaneByID(50));
  LView* view = scroller->GetScrollingView();
  view->ScrollImageTo(0, 0, false);
  // The frame is 184 × 184 over an 800 × 600 image.
  const auto make = [&](SInt32 left, SInt32 top, SInt16 width, SInt16 height) {
    SPaneInfo info;
    info.left = left;
    info.top = top;
    info.width = width;
    info.height = height;
    info.superView = view;
    return new LPane(info);
  };
  LPane* far = make(700, 500, 40, 30);
  LPane* near = make(10, 10, 20, 20);
  LPane* wide = make(100, 100, 300, 20);

  EXPECT_TRUE(view->ScrollToPanes({far}, false));
  EXPECT_EQ(Scroll(view).h, 740 - 184);
  EXPECT_EQ(Scroll(view).v, 530 - 184);
  EXPECT_FALSE(view->ScrollToPanes({far, nullptr}, false)) << "already in view";
  EXPECT_TRUE(view->ScrollToPanes({near}, false));
  EXPECT_EQ(Scroll(view).h, 10);
  EXPECT_EQ(Scroll(view).v, 10);
  EXPECT_TRUE(view->ScrollToPanes({wide}, false));
  EXPECT_EQ(Scroll(view).h, 100) << "too wide: its left edge is shown";
  EXPECT_EQ(Scroll(view).v, 10);
  // Two panes together: their combined frame, pinned to the image.
  EXPECT_TRUE(view->ScrollToPanes({near, far}, false));
  EXPECT_EQ(Scroll(view).h, 10);
  EXPECT_EQ(Scroll(view).v, 10);
  EXPECT_FALSE(view->ScrollToPanes({}, false));
  delete window;
}

TEST_F(ViewsTest, PanesFollowTheEdgesTheyAreBoundToWhenTheWindowResizes) {
  LWindow* window = BuildWindow();
  ASSERT_NE(window, nullptr);
  auto* scroller = dynamic_cast<LScroller*>(window->FindPaneByID(50));
  LView* view = scroller->GetScrollingView();
  view->ScrollImageTo(616, 416, false);

  window->ResizeWindowBy(60, 40);
  SDimension16 frame;
  window->GetFrameSize(frame);
  EXPECT_EQ(frame.width, 460);
  EXPECT_EQ(frame.height, 340);
  // Left and top: unchanged. Right only: moves. Left and right: grows. Bottom only: moves.
  EXPECT_EQ(PortLocation(window->FindPaneByID(10)).h, 10);
  EXPECT_EQ(PortLocation(window->FindPaneByID(40)).h, 400);
  EXPECT_EQ(Size(window->FindPaneByID(40)).width, 50);
  EXPECT_EQ(Size(window->FindPaneByID(41)).width, 440);
  EXPECT_EQ(PortLocation(window->FindPaneByID(41)).v, 310);
  EXPECT_EQ(Size(scroller).width, 260);
  EXPECT_EQ(Size(view).height, 224);
  // The view reconciles its grown frame with the image, and the bars follow the frame.
  EXPECT_EQ(Scroll(view).h, 800 - 244);
  EXPECT_EQ(Scroll(view).v, 600 - 224);
  Rect bar;
  GetControlBounds(scroller->GetVerticalBar(), &bar);
  EXPECT_EQ(bar.right, 440);
  EXPECT_EQ(bar.bottom, 265);
  EXPECT_EQ(GetControl32BitMaximum(scroller->GetVerticalBar()), 600 - 224);
  delete window;
}

TEST_F(ViewsTest, DrawingIsImmediateAndClippedToEachPanesFrame) {
  LWindow* window = BuildWindow();
  ASSERT_NE(window, nullptr);
  auto* view = dynamic_cast<LView*>(window->FindPaneByID(51));
  view->ScrollImageTo(250, 150, false);
  view->Draw(nullptr);

  EXPECT_EQ(Pixel(window, 15, 15), 0xFF0000u);   // pane 10, drawn by the update
  EXPECT_EQ(Pixel(window, 45, 155), kWindowBody);  // hidden pane 31 draws nothing
  EXPECT_EQ(Pixel(window, 75, 155), 0x00FFFFu);  // disabled panes still draw
  // In the scrolled view: image (300, 200) lies at port (230, 90), where pane 52 is.
  EXPECT_EQ(Pixel(window, 235, 95), 0xFF8000u);
  // Image (255, 155) is in the grey block (2, 1); image x = 300 carries a line.
  EXPECT_EQ(Pixel(window, 185, 45), GridView::kGrey);
  EXPECT_EQ(Pixel(window, 230, 150), GridView::kLine);
  SaveScreen("scrolled_view");

  // With a region only what lies in it is drawn (port coordinates).
  LPane* ten = window->FindPaneByID(10);
  ten->SetUserCon(0x0000FF);
  StRegion leftHalf(Rect{10, 10, 30, 35});
  ten->Draw(leftHalf);
  EXPECT_EQ(Pixel(window, 12, 15), 0x0000FFu);
  EXPECT_EQ(Pixel(window, 50, 15), 0xFF0000u);
  // A hidden window draws nothing, not even into its backing store.
  window->Hide();
  ten->SetUserCon(0x00FF00);
  ten->Draw(nullptr);
  PixMapHandle store = GetPortPixMap(window->GetMacWindow());
  const UInt8* p = reinterpret_cast<const UInt8*>(GetPixBaseAddr(store)) + 15 * GetPixRowBytes(store) + 50 * 4;
  EXPECT_EQ((UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | p[3], 0xFF0000u);
  window->Show();

  // Scrolled so that pane 52 runs under the bar: the pane is cut at the view's frame.
  view->ScrollImageTo(140, 100, false);
  window->Draw(nullptr);
  EXPECT_EQ(Pixel(window, 360, 150), 0xFF8000u);  // image (320, 210)
  EXPECT_NE(Pixel(window, 366, 150), 0xFF8000u);  // the bar, outside the view's frame
  delete window;
}

TEST_F(ViewsTest, RefreshWaitsForTheUpdateAndDontRefreshTakesItBack) {
  LWindow* window = BuildWindow();
  ASSERT_NE(window, nullptr);
  LPane* ten = window->FindPaneByID(10);
  EXPECT_EQ(Pixel(window, 15, 15), 0xFF0000u);

  ten->SetUserCon(0x0000FF);
  ten->Refresh();
  EXPECT_EQ(Pixel(window, 15, 15), 0xFF0000u);
  Pump();
  EXPECT_EQ(Pixel(window, 15, 15), 0x0000FFu);

  ten->SetUserCon(0x00FF00);
  ten->Refresh();
  ten->DontRefresh();
  Pump();
  EXPECT_EQ(Pixel(window, 15, 15), 0x0000FFu);

  // Hiding refreshes the area the pane leaves.
  ten->Hide();
  Pump();
  EXPECT_EQ(Pixel(window, 15, 15), kWindowBody);
  ten->Show();
  Pump();
  EXPECT_EQ(Pixel(window, 15, 15), 0x00FF00u);
  delete window;
}

TEST_F(ViewsTest, StatesCombineWithTheSuperviews) {
  LWindow* window = BuildWindow();
  ASSERT_NE(window, nullptr);
  LPane* twenty = window->FindPaneByID(20);
  LPane* inner = window->FindPaneByID(21);
  EXPECT_TRUE(inner->IsVisible());
  twenty->Hide();
  EXPECT_FALSE(inner->IsVisible());
  EXPECT_TRUE(inner->IsVisibleSelf());
  twenty->Disable();
  EXPECT_FALSE(inner->IsEnabled());
  twenty->Show();
  twenty->Enable();
  EXPECT_TRUE(inner->IsVisible());
  EXPECT_TRUE(inner->IsEnabled());
  EXPECT_TRUE(inner->IsActive());
  window->Deactivate();
  EXPECT_FALSE(inner->IsActive());
  delete window;
}

TEST_F(ViewsTest, CoordinatesConvertBetweenGlobalPortLocalAndImage) {
  LWindow* window = BuildWindow();
  ASSERT_NE(window, nullptr);
  auto* view = dynamic_cast<LView*>(window->FindPaneByID(51));
  view->ScrollImageTo(250, 150, false);
  Point p = Global(window, 235, 95);
  view->GlobalToPortPoint(p);
  EXPECT_EQ(p.h, 235);
  view->PortToLocalPoint(p);
  EXPECT_EQ(p.h, 305);
  EXPECT_EQ(p.v, 205);
  SPoint32 image;
  view->LocalToImagePoint(p, image);
  EXPECT_EQ(image.h, 305);
  EXPECT_TRUE(view->ImagePointIsInFrame(image.h, image.v));
  EXPECT_FALSE(view->ImagePointIsInFrame(100, 205));
  view->LocalToPortPoint(p);
  EXPECT_EQ(p.h, 235);
  Rect local;
  view->CalcLocalFrameRect(local);
  EXPECT_EQ(local.left, 250);  // a view's local frame sits at its scroll position
  EXPECT_EQ(local.bottom, 150 + 184);

  // An image beyond 16 bits: local points are the image's low 16 bits, and the image point is the
  // one near the frame.
  view->ResizeImageTo(100000, 600, false);
  view->ScrollImageTo(70000, 0, false);
  Point local16;
  view->ImageToLocalPoint(SPoint32{70005, 7}, local16);
  EXPECT_EQ(local16.h, SInt16(70005));
  view->LocalToImagePoint(local16, image);
  EXPECT_EQ(image.h, 70005);
  delete window;
}

TEST_F(ViewsTest, ScrollBarArrowsAndPagesScrollByUnitAndFrame) {
  LWindow* window = BuildWindow();
  ASSERT_NE(window, nullptr);
  auto* scroller = dynamic_cast<LScroller*>(window->FindPaneByID(50));
  LView* view = scroller->GetScrollingView();
  const Point down = PartPoint(scroller->GetVerticalBar(), kControlDownButtonPart);
  ASSERT_GE(down.h, 0);
  ClickAt(window, down.h, down.v);
  EXPECT_EQ(Scroll(view).v, 10);
  const Point pageDown = PartPoint(scroller->GetVerticalBar(), kControlPageDownPart, true);
  ASSERT_GE(pageDown.h, 0);
  ClickAt(window, pageDown.h, pageDown.v);
  EXPECT_EQ(Scroll(view).v, 10 + 184 - 10);
  const Point left = PartPoint(scroller->GetHorizontalBar(), kControlUpButtonPart);
  ClickAt(window, left.h, left.v);
  EXPECT_EQ(Scroll(view).h, 0);  // pinned at the edge
  delete window;
}

TEST_F(ViewsTest, TheActiveScrollerScrollsWhileTheThumbIsDraggedThePlainOneAtRelease) {
  for (const bool active : {true, false}) {
    SCOPED_TRACE(active ? "active" : "plain");
    LWindow* window =
        new LWindow(mApp, Rect{60, 20, 360, 420}, nullptr, LWindow::windAttr_Regular | LWindow::windAttr_ShowNew);
    SPaneInfo paneInfo;
    paneInfo.width = 200;
    paneInfo.height = 200;
    paneInfo.superView = window;
    SViewInfo none;
    LScroller::SScrollerInfo bars;
    LScroller* scroller = active ? new LActiveScroller(paneInfo, none, bars) : new LScroller(paneInfo, none, bars);
    SPaneInfo inner;
    inner.width = 184;
    inner.height = 184;
    inner.superView = scroller;
    SViewInfo image;
    image.imageSize = {800, 2000};
    auto* view = new GridView(inner, image);
    scroller->InstallView(view);
    Pump();

    std::vector<SInt32> seen;
    desk::SetPresentHook([&] {
      SPoint32 p;
      view->GetScrollPosition(p);
      if (seen.empty() || seen.back() != p.v) seen.push_back(p.v);
    });
    const Point thumb = PartPoint(scroller->GetVerticalBar(), kControlIndicatorPart);
    ASSERT_GE(thumb.h, 0);
    const Point g = Global(window, thumb.h, thumb.v);
    PostDragPath(g, {20, 40, 60});
    Pump();
    desk::SetPresentHook(nullptr);
    const SInt32 end = Scroll(view).v;
    EXPECT_GT(end, 0);
    EXPECT_EQ(GetControl32BitValue(scroller->GetVerticalBar()), end);
    if (active) {
      EXPECT_GE(seen.size(), 3u);  // several positions on the way
    } else {
      EXPECT_LE(seen.size(), 2u);  // from the start straight to the end
    }
    delete window;
  }
}

TEST_F(ViewsTest, AScrollerOutlivesItsScrollingView) {
  LWindow* window = BuildWindow();
  ASSERT_NE(window, nullptr);
  auto* scroller = dynamic_cast<LScroller*>(window->FindPaneByID(50));
  delete scroller->GetScrollingView();
  EXPECT_EQ(scroller->GetScrollingView(), nullptr);
  EXPECT_FALSE(IsControlActive(scroller->GetVerticalBar()));
  window->ResizeWindowBy(20, 20);
  scroller->WheelScroll(0, 1);
  window->Draw(nullptr);
  delete window;
}

TEST_F(ViewsTest, TheWheelScrollsTheScrollerUnderTheMouse) {
  LWindow* window = BuildWindow();
  ASSERT_NE(window, nullptr);
  auto* scroller = dynamic_cast<LScroller*>(window->FindPaneByID(50));
  EXPECT_EQ(LScroller::FindScrollerAt(Global(window, 235, 95)), scroller);  // over pane 52, inside it
  EXPECT_EQ(LScroller::FindScrollerAt(Global(window, 15, 15)), nullptr);
  EXPECT_EQ(LScroller::FindScrollerAt(Pt(630, 470)), nullptr);  // the desktop
  scroller->WheelScroll(1, 2);
  EXPECT_EQ(Scroll(scroller->GetScrollingView()).h, 30);
  EXPECT_EQ(Scroll(scroller->GetScrollingView()).v, 60);
  scroller->WheelScroll(0, -100);
  EXPECT_EQ(Scroll(scroller->GetScrollingView()).v, 0);

  // From the host through the event queue: one event per axis, sent to the scroller under the
  // mouse and drawn at once; over no scroller nothing happens.
  const Point over = Global(window, 200, 60);
  mHost->PostWheel(over.h, over.v, -1, 4);
  const Point elsewhere = Global(window, 15, 15);
  mHost->PostWheel(elsewhere.h, elsewhere.v, 0, 4);
  Pump();
  EXPECT_EQ(Scroll(scroller->GetScrollingView()).h, 0);
  EXPECT_EQ(Scroll(scroller->GetScrollingView()).v, 120);
  EXPECT_EQ(Pixel(window, 185, 45), GridView::kGrey);  // image (5, 125)
  delete window;
}

}  // namespace
