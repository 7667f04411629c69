// Windows on the desktop: floating layering and activation, deactivation around modal work,
// suspend and resume, zoom, and closing.

#include <gtest/gtest.h>

#include "ViewsTestSupport.h"
#include "platform/framework/UDesktop.h"
#include "platform/framework/UWindows.h"
#include "platform/toolbox/AppleEvents.h"

namespace {

class DeskWindowsTest : public ViewsTest {
 public:
  LWindow* NewWindow(const char* title, UInt32 attributes, const Rect& bounds = Rect{80, 40, 280, 340}) {
    Str255 name;
    PStr(name, title);
    auto* window = new LWindow(mApp, bounds, name, attributes | LWindow::windAttr_ShowNew);
    Pump();
    return window;
  }
  LWindow* NewFloater(const char* title) {
    return NewWindow(title, LWindow::windAttr_Floating | LWindow::windAttr_CloseBox | LWindow::windAttr_TitleBar,
                     Rect{100, 450, 200, 600});
  }
  void PostFocus(bool in) {
    host::Event e;
    e.kind = in ? host::EventKind::FocusIn : host::EventKind::FocusOut;
    mHost->PostEvent(e);
    Pump();
  }
  static Point TitleBarPoint(LWindow* window) {
    Rect content;
    window->GetGlobalBounds(content);
    return Pt(SInt16((content.left + content.right) / 2), SInt16(content.top - 5));
  }
};

// Which windows are active, as "doc floater" with a dash for inactive ones.
std::string Activity(std::initializer_list<LWindow*> windows) {
  std::string text;
  for (LWindow* w : windows) {
    Str255 title;
    w->GetDescriptor(title);
    if (!text.empty()) text += ' ';
    text += (w->IsActive() ? "" : "-") + FromPStr(title);
  }
  return text;
}

TEST_F(DeskWindowsTest, FloatingWindowsStayAboveAndActiveWithoutTakingTheTarget) {
  LWindow* doc = NewWindow("doc", LWindow::windAttr_Regular);
  LWindow* floater = NewFloater("float");
  LWindow* second = NewWindow("second", LWindow::windAttr_Regular);
  // The newest document comes forward, yet below the floating window.
  EXPECT_EQ(FrontWindow(), floater->GetMacWindow());
  EXPECT_EQ(UDesktop::FetchTopRegular(), second);
  EXPECT_EQ(UDesktop::FetchTopFloater(), floater);
  EXPECT_FALSE(UDesktop::FrontWindowIsModal());
  EXPECT_EQ(Activity({doc, floater, second}), "-doc float second");
  EXPECT_EQ(LCommander::GetTarget(), second);

  // A click in the floating window leaves the document active and the target.
  Rect content;
  floater->GetGlobalBounds(content);
  Click(SInt16(content.left + 5), SInt16(content.top + 5));
  Pump();
  EXPECT_EQ(Activity({doc, floater, second}), "-doc float second");
  EXPECT_EQ(LCommander::GetTarget(), second);

  // Selecting the other document swaps the documents only.
  UDesktop::SelectDeskWindow(doc);
  Pump();
  EXPECT_EQ(Activity({doc, floater, second}), "doc float -second");
  EXPECT_EQ(LCommander::GetTarget(), doc);
  EXPECT_EQ(FrontWindow(), floater->GetMacWindow());

  // A window's descriptor, reached as a pane's, is its title.
  LPane* asPane = second;
  Str255 title;
  PStr(title, "renamed");
  asPane->SetDescriptor(title);
  GetWTitle(second->GetMacWindow(), title);
  EXPECT_EQ(FromPStr(title), "renamed");
  delete second;
  delete floater;
  delete doc;
}

TEST_F(DeskWindowsTest, AClickInAnInactiveWindowSelectsItAndReachesThePanesOnlyWhenAskedTo) {
  for (const bool getSelectClick : {false, true}) {
    SCOPED_TRACE(getSelectClick ? "get-select-click" : "plain");
    const UInt32 extra = getSelectClick ? UInt32(LWindow::windAttr_GetSelectClick) : 0u;
    LWindow* back = NewWindow("back", LWindow::windAttr_Regular | extra);
    new ColorPane(SPaneInfo{7, 40, 40, true, true, {}, 0, 0, 0xFF, back}, &mLog);
    LWindow* front = NewWindow("front", LWindow::windAttr_Regular, Rect{300, 300, 400, 400});
    mLog.clear();
    ClickAt(back, 5, 5);
    EXPECT_EQ(Activity({back, front}), "back -front");
    EXPECT_EQ(mLog, getSelectClick ? Log{"click 7 at 5,5"} : Log{});
    mLog.clear();
    ClickAt(back, 6, 6);  // now active: every click goes through
    EXPECT_EQ(mLog, Log{"click 7 at 6,6"});
    delete front;
    delete back;
  }
}

TEST_F(DeskWindowsTest, ModalWorkDeactivatesEveryWindowAndTheCallsNest) {
  LWindow* doc = NewWindow("doc", LWindow::windAttr_Regular);
  LWindow* floater = NewFloater("float");
  LPane* pane = new LPane(SPaneInfo{1, 10, 10, true, true, {}, 0, 0, 0, doc});

  UDesktop::Deactivate();
  UDesktop::Deactivate();
  EXPECT_EQ(Activity({doc, floater}), "-doc -float");
  EXPECT_FALSE(pane->IsActive());
  EXPECT_EQ(LCommander::GetTarget(), mApp);
  // While deactivated, only modal windows activate: a queued activate event changes nothing.
  doc->Activate();
  EXPECT_FALSE(doc->IsActive());
  LWindow* modal = NewWindow("modal", LWindow::windAttr_Modal | LWindow::windAttr_TitleBar);
  EXPECT_TRUE(modal->IsActive());
  EXPECT_TRUE(UDesktop::FrontWindowIsModal());
  delete modal;
  Pump();

  UDesktop::Activate();
  EXPECT_EQ(Activity({doc, floater}), "-doc -float");
  UDesktop::Activate();
  EXPECT_EQ(Activity({doc, floater}), "doc float");
  EXPECT_TRUE(pane->IsActive());
  EXPECT_EQ(LCommander::GetTarget(), doc);
  // One Activate too many is ignored: the next Deactivate still deactivates.
  UDesktop::Activate();
  EXPECT_EQ(UDesktop::GetDeactivateCount(), 0);
  UDesktop::Deactivate();
  EXPECT_EQ(Activity({doc, floater}), "-doc -float");
  UDesktop::Activate();
  EXPECT_EQ(Activity({doc, floater}), "doc float");
  delete floater;
  delete doc;
}

TEST_F(DeskWindowsTest, FloatingWindowsHideInTheBackgroundAndComeBackOnResume) {
  LWindow* doc = NewWindow("doc", LWindow::windAttr_Regular);
  LWindow* floater = NewFloater("float");
  LWindow* hiddenFloater = NewFloater("hidden");
  hiddenFloater->Hide();
  Pump();

  PostFocus(false);
  EXPECT_FALSE(floater->IsVisible());
  EXPECT_TRUE(doc->IsVisible());
  EXPECT_EQ(Activity({doc}), "-doc");

  PostFocus(true);
  EXPECT_TRUE(floater->IsVisible());
  EXPECT_FALSE(hiddenFloater->IsVisible());  // it was hidden before: it stays hidden
  EXPECT_EQ(Activity({doc, floater}), "doc float");

  // A floating window closed while the application is in the background is simply gone.
  PostFocus(false);
  delete floater;
  PostFocus(true);
  EXPECT_TRUE(doc->IsActive());
  delete hiddenFloater;
  delete doc;
}

TEST_F(DeskWindowsTest, TheCloseBoxHidesAFloatingWindowAndClosesAnotherThroughItsSuperCommander) {
  LWindow* doc = NewWindow("doc", LWindow::windAttr_Regular);
  LWindow* floater = NewFloater("float");
  WindowPtr floaterMac = floater->GetMacWindow();
  floater->ObeyCommand(cmd_Close, nullptr);
  EXPECT_EQ(LWindow::FetchWindowObject(floaterMac), floater);
  EXPECT_FALSE(floater->IsVisible());

  WindowPtr docMac = doc->GetMacWindow();
  Boolean enabled = false, usesMark = false;
  UInt16 mark = 0;
  Str255 name;
  doc->FindCommandStatus(cmd_Close, enabled, usesMark, mark, name);
  EXPECT_TRUE(enabled);
  doc->ObeyCommand(cmd_Close, nullptr);
  EXPECT_EQ(LWindow::FetchWindowObject(docMac), nullptr);
  delete floater;
}

TEST_F(DeskWindowsTest, ACloseAppleEventWithoutDocumentsClosesTheFrontRegularWindow) {
  LWindow* back = NewWindow("back", LWindow::windAttr_Regular);
  LWindow* front = NewWindow("front", LWindow::windAttr_Regular);
  LWindow* floater = NewFloater("float");
  WindowPtr frontMac = front->GetMacWindow();
  AppleEvent event{typeNull, nullptr}, reply{typeNull, nullptr};
  EXPECT_EQ(mApp->HandleAppleEvent(event, reply, kAECoreSuite, kAEClose), noErr);
  EXPECT_EQ(LWindow::FetchWindowObject(frontMac), nullptr);
  EXPECT_TRUE(floater->IsVisible());
  delete floater;
  delete back;
}

TEST_F(DeskWindowsTest, ZoomTogglesBetweenTheUserAndTheStandardState) {
  LWindow* window = BuildWindow();
  ASSERT_NE(window, nullptr);
  Rect user;
  window->GetGlobalBounds(user);
  window->SetStandardSize(SDimension16{300, 200});
  window->SendAESetZoom();
  Rect bounds;
  window->GetGlobalBounds(bounds);
  EXPECT_EQ(bounds.right - bounds.left, 300);
  EXPECT_EQ(bounds.bottom - bounds.top, 200);
  EXPECT_EQ(bounds.left, user.left);
  SDimension16 frame;
  window->GetFrameSize(frame);
  EXPECT_EQ(frame.width, 300);
  // The panes followed: the scroller is bound to every edge.
  SDimension16 scroller;
  window->FindPaneByID(50)->GetFrameSize(scroller);
  EXPECT_EQ(scroller.width, 100);

  window->DoSetZoom(true);  // already there
  window->GetGlobalBounds(bounds);
  EXPECT_EQ(bounds.right - bounds.left, 300);
  window->SendAESetZoom();
  window->GetGlobalBounds(bounds);
  EXPECT_TRUE(EqualRect(&bounds, &user));

  // A standard size larger than the screen is kept on it, title bar included.
  window->SetStandardSize(SDimension16{2000, 2000});
  window->DoSetZoom(true);
  window->GetGlobalBounds(bounds);
  Rect usable;
  GetAvailableWindowPositioningBounds(nullptr, &usable);
  Rect structure;
  GetWindowBounds(window->GetMacWindow(), kWindowStructureRgn, &structure);
  EXPECT_GE(structure.top, usable.top);
  EXPECT_LE(structure.bottom, usable.bottom);
  EXPECT_LE(structure.right, usable.right);
  EXPECT_LE(bounds.right - bounds.left, 1000);  // the window's maximum size
  Rect std;
  EXPECT_TRUE(window->CalcStandardBounds(std));
  window->DoSetZoom(false);
  window->GetGlobalBounds(bounds);
  EXPECT_TRUE(EqualRect(&bounds, &user));
  delete window;
}

// A window the program moves or sizes zooms back to its new place; one moved while zoomed keeps the
// user state it had.
TEST_F(DeskWindowsTest, AWindowPlacedByTheProgramZoomsBackToItsNewPlace) {
  LWindow* window = BuildWindow();
  ASSERT_NE(window, nullptr);
  window->SetStandardSize(SDimension16{300, 200});
  Rect moved, bounds;
  window->MoveWindowTo(60, 90);
  window->GetGlobalBounds(moved);
  window->DoSetZoom(true);
  window->DoSetZoom(false);
  window->GetGlobalBounds(bounds);
  EXPECT_TRUE(EqualRect(&bounds, &moved));

  const Rect placed{100, 40, 220, 250};
  window->DoSetBounds(placed);
  window->DoSetZoom(true);
  window->DoSetZoom(false);
  window->GetGlobalBounds(bounds);
  EXPECT_TRUE(EqualRect(&bounds, &placed));

  // Zoomed, then moved: zooming back still returns to the place before the zoom.
  window->DoSetZoom(true);
  Rect standard;
  ASSERT_TRUE(window->CalcStandardBounds(standard));
  window->MoveWindowTo(SInt16(standard.left + 10), standard.top);
  window->DoSetZoom(false);
  window->GetGlobalBounds(bounds);
  EXPECT_TRUE(EqualRect(&bounds, &placed));
  delete window;
}

TEST_F(DeskWindowsTest, TheZoomAndGrowBoxesResizeTheWindowAndItsPanes) {
  LWindow* window = BuildWindow();
  ASSERT_NE(window, nullptr);
  window->SetStandardSize(SDimension16{300, 200});
  Rect structure;
  GetWindowBounds(window->GetMacWindow(), kWindowStructureRgn, &structure);
  Rect zoomBox;
  GetWindowBounds(window->GetMacWindow(), kWindowContentRgn, &zoomBox);
  // The zoom box sits at the right of the title bar.
  RgnHandle box = NewRgn();
  GetWindowRegion(window->GetMacWindow(), kWindowZoomBoxRgn, box);
  GetRegionBounds(box, &zoomBox);
  DisposeRgn(box);
  Click(SInt16((zoomBox.left + zoomBox.right) / 2), SInt16((zoomBox.top + zoomBox.bottom) / 2));
  Pump();
  SDimension16 frame;
  window->GetFrameSize(frame);
  EXPECT_EQ(frame.width, 300);

  // Growing by the box at the bottom right corner.
  Rect content;
  window->GetGlobalBounds(content);
  PostDragPath(Pt(SInt16(content.right - 3), SInt16(content.bottom - 3)), {10, 20});
  Pump();
  window->GetFrameSize(frame);
  EXPECT_EQ(frame.height, 220);
  SDimension16 scroller;
  window->FindPaneByID(50)->GetFrameSize(scroller);
  EXPECT_EQ(scroller.height, 200 - 100 + 20);
  delete window;
}

TEST_F(DeskWindowsTest, FindNthWindowCountsEveryLayerFromTheFront) {
  NewWindow("doc", LWindow::windAttr_Regular);
  NewFloater("float");
  NewWindow("second", LWindow::windAttr_Regular);
  Str255 hiddenTitle;
  PStr(hiddenTitle, "hidden");
  new LWindow(mApp, Rect{120, 60, 220, 260}, hiddenTitle, LWindow::windAttr_Regular);
  NewWindow("modal", LWindow::windAttr_Modal | LWindow::windAttr_TitleBar, Rect{150, 150, 250, 350});
  // Modal above floating above regular; a hidden window keeps its place in the list.
  std::string order;
  for (SInt16 i = 1; WindowPtr w = UWindows::FindNthWindow(i); ++i) {
    LWindow* window = LWindow::FetchWindowObject(w);
    ASSERT_NE(window, nullptr);
    Str255 title;
    window->GetDescriptor(title);
    order += FromPStr(title) + " ";
  }
  EXPECT_EQ(order, "modal float hidden second doc ");
  for (SInt16 outside : {SInt16(0), SInt16(-1), SInt16(6), SInt16(32767)}) {
    EXPECT_EQ(UWindows::FindNthWindow(outside), nullptr) << outside;
  }
}

}  // namespace
