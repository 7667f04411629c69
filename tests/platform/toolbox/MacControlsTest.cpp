/*
 * Tests the toolbox control manager on a headless desktop. Each test builds controls in one
 * document window, posts mouse input through the host, then takes the press with FindControl and
 * TrackControl and checks the part returned, the value, the highlight or window pixels. SetUp
 * opens the window, Make fills it, and Track consumes the posted mouse-down and runs the tracking
 * loop. HoldFor posts the release from the present hook, so tracking sees virtual ticks pass
 * before the button comes up. RecordAndStep logs every action call in the shared gActions, which
 * tests clear before each tracked press so they can count repeats.
 */
#include "platform/toolbox/MacControls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "DialogTestSupport.h"
#include "platform/toolbox/MenusInternal.h"
#include "platform/toolbox/ToolboxLook.h"

namespace {

// Fixture whose tests share one window; controls made with Make belong to it and are addressed in
// its local coordinates.
class ControlsTest : public DialogDesktopTest {
 protected:
  // The window is visible, in front of all others (behind is -1), and spans 400 by 600 pixels,
  // room enough for the screenshot test's rows of controls.
  void SetUp() override {
    DialogDesktopTest::SetUp();
    Str255 title;
    PStr(title, "Controls");
    const Rect bounds = {60, 20, 460, 620};
    mWindow = NewCWindow(nullptr, &bounds, title, true, documentProc, reinterpret_cast<WindowPtr>(-1), true, 0);
    ASSERT_NE(mWindow, nullptr);
    // Drained before the test starts, so its first Next meets the test's own posted press rather
    // than anything left from opening the window.
    Drain();
  }

  // The default range 0…1 suits buttons and check boxes; scroll bars, sliders and pop-ups pass
  // their own. EXPECT rather than ASSERT is used because gtest's ASSERT macros only work in
  // functions returning void.
  ControlRef Make(Rect r, const char* title, SInt16 procID, SInt16 value = 0, SInt16 minimum = 0, SInt16 maximum = 1) {
    Str255 t;
    PStr(t, title);
    ControlRef c = NewControl(mWindow, &r, t, true, value, minimum, maximum, procID, 0);
    EXPECT_NE(c, nullptr);
    return c;
  }

  // Takes the press the script posted and tracks it.
  ControlPartCode Track(ControlRef control, ControlActionUPP action = nullptr) {
    // The press must be the next mouse-down queued, since Track takes whatever comes first.
    EventRecord e = Next(mDownMask);
    EXPECT_EQ(e.what, mouseDown);
    // GlobalToLocal converts by the current port's origin, so the window has to be the port before
    // the conversion.
    SetPort(mWindow);
    Point local = e.where;
    GlobalToLocal(&local);
    ControlRef hit = nullptr;
    // The hit control must be the one expected; only a non-zero part is required of FindControl,
    // because TrackControl's result can differ, as when the release lands outside.
    const ControlPartCode found = FindControl(local, mWindow, &hit);
    EXPECT_EQ(hit, control);
    const ControlPartCode part = TrackControl(control, local, action);
    EXPECT_TRUE(found != kControlNoPart);
    // Whatever input the script left after the release is cleared, so the next Track starts from
    // an empty queue.
    Drain();
    return part;
  }

  // Posts a press at a local point and releases it once `ticks` ticks passed, at `release` (local).
  void HoldFor(Point press, UInt32 ticks, Point release) {
    // The release is not posted with the press: the present hook, called while TrackControl runs,
    // posts the move and the up once `ticks` ticks have passed, and mHeld keeps it to a single
    // release. With ticks 5, the up goes out at the first present at least 5 ticks after the
    // press. The unsigned subtraction stays correct even if TickCount wraps.
    const Point g = Global(mWindow, press);
    mHost->PostMouseDown(g.h, g.v);
    const UInt32 start = TickCount();
    mHeld = false;
    desk::SetPresentHook([this, start, ticks, release] {
      if (mHeld || TickCount() - start < ticks) return;
      mHeld = true;
      const Point r = Global(mWindow, release);
      mHost->PostMouseMove(r.h, r.v);
      mHost->PostMouseUp(r.h, r.v);
    });
  }

  // The fixture's window, set to null by a test that disposes it.
  WindowPtr mWindow = nullptr;
  // Set by the hook once the release is posted, so later presents post nothing more.
  bool mHeld = false;
};

// Global because action procedures are plain function pointers with no context to carry a vector.
std::vector<ControlPartCode> gActions;

// The down arrow adds 1 and the page-down area adds 10; every other part is only recorded. A held
// arrow therefore leaves the value raised by exactly the number of calls.
void RecordAndStep(ControlRef control, ControlPartCode part) {
  gActions.push_back(part);
  if (part == kControlDownButtonPart) SetControlValue(control, SInt16(GetControlValue(control) + 1));
  if (part == kControlPageDownPart) SetControlValue(control, SInt16(GetControlValue(control) + 10));
}

TEST_F(ControlsTest, ButtonsTrackThePressAndTheAutoToggleKindsChangeTheirValue) {
  ControlRef button = Make({20, 20, 40, 110}, "Push", pushButProc);
  ControlRef check = Make({60, 20, 78, 160}, "Check", checkBoxProc);
  ControlRef autoCheck = Make({90, 20, 108, 160}, "Auto check", kControlCheckBoxAutoToggleProc);
  ControlRef autoRadio = Make({120, 20, 138, 160}, "Auto radio", kControlRadioButtonAutoToggleProc);

  // The button shows pressed while the mouse is over it, and released outside it reports nothing.
  std::vector<ControlPartCode> seen;
  // The hook samples the highlight at each present; finding both the button part and no part shows
  // the highlight followed the drag in, out and back in.
  desk::SetPresentHook([&] { seen.push_back(GetControlHilite(button)); });
  const Point in = Global(mWindow, Pt(60, 30)), out = Global(mWindow, Pt(60, 200));
  PostDrag({in, out, in});
  EXPECT_EQ(Track(button), kControlButtonPart);
  desk::SetPresentHook(nullptr);
  EXPECT_NE(std::find(seen.begin(), seen.end(), kControlButtonPart), seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), kControlNoPart), seen.end());
  EXPECT_EQ(GetControlHilite(button), 0);
  // This drag ends outside, so tracking reports no part.
  PostDrag({in, out});
  EXPECT_EQ(Track(button), kControlNoPart);

  struct Case {
    ControlRef control;
    SInt16 after;  // value after one click
  };
  // A plain check box does not change its own value, while both auto-toggle kinds go from 0 to 1.
  const Case cases[] = {{check, 0}, {autoCheck, 1}, {autoRadio, 1}};
  for (const Case& c : cases) {
    Rect r;
    GetControlBounds(c.control, &r);
    PostClick(mWindow, Pt(SInt16(r.left + 5), SInt16(r.top + 9)));
    EXPECT_EQ(Track(c.control), kControlCheckBoxPart);
    EXPECT_EQ(GetControlValue(c.control), c.after);
  }
  // A second click turns an auto check box off; a radio button stays on.
  PostClick(mWindow, Pt(25, 99));
  // The second click at (25, 99) falls in the auto check box's bounds, 90…108 down and 20…160
  // across.
  Track(autoCheck);
  EXPECT_EQ(GetControlValue(autoCheck), 0);
  PostClick(mWindow, Pt(25, 129));
  Track(autoRadio);
  EXPECT_EQ(GetControlValue(autoRadio), 1);
}

TEST_F(ControlsTest, ScrollBarArrowsRepeatWhileHeldAndPagesFollowTheThumb) {
  // A vertical bar 16 wide and 200 tall; local (308, 212) lies in its bottom arrow, the last 16
  // pixels.
  ControlRef bar = Make({20, 300, 220, 316}, "", scrollBarProc, 0, 0, 100);
  // Held for less than the repeat delay: one step, at the press.
  gActions.clear();
  // Five ticks is shorter than the repeat delay, so the action runs once, at the press.
  HoldFor(Pt(308, 212), 5, Pt(308, 212));
  EXPECT_EQ(Track(bar, &RecordAndStep), kControlDownButtonPart);
  EXPECT_EQ(gActions, std::vector<ControlPartCode>{kControlDownButtonPart});
  EXPECT_EQ(GetControlValue(bar), 1);

  // Held for 60 ticks: the press, then repeats every few ticks after the delay.
  gActions.clear();
  HoldFor(Pt(308, 212), 60, Pt(308, 212));
  EXPECT_EQ(Track(bar, &RecordAndStep), kControlDownButtonPart);
  // The range allows for where the delay ends and how often presents run within the 60 ticks.
  EXPECT_GE(gActions.size(), 12u);
  EXPECT_LE(gActions.size(), 18u);
  // The 1 is the step left by the first hold; each call since then added 1.
  EXPECT_EQ(GetControlValue(bar), 1 + SInt16(gActions.size()));

  // Sliding off the arrow stops the repeats; back on, they go on.
  gActions.clear();
  const Point arrow = Global(mWindow, Pt(308, 212));
  mHost->PostMouseDown(arrow.h, arrow.v);
  // The mouse leaves the bar right after the press and is released there 40 ticks later, so only
  // the call made at the press is recorded.
  mHost->PostMouseMove(arrow.h - 100, arrow.v);
  const UInt32 start = TickCount();
  bool released = false;
  desk::SetPresentHook([&] {
    if (!released && TickCount() - start >= 40) {
      released = true;
      mHost->PostMouseUp(arrow.h - 100, arrow.v);
    }
  });
  EXPECT_EQ(Track(bar, &RecordAndStep), kControlNoPart);
  EXPECT_EQ(gActions.size(), 1u);

  // A page press below the thumb pages until the thumb reaches the mouse.
  SetControlValue(bar, 0);
  gActions.clear();
  // With the value at 0 the thumb is near the top, so v 150 is in the page-down area; each page
  // adds 10, and paging stops with the value between 50 and 100.
  HoldFor(Pt(308, 150), 120, Pt(308, 150));
  EXPECT_EQ(Track(bar, &RecordAndStep), kControlNoPart);  // the thumb came under the mouse
  ASSERT_FALSE(gActions.empty());
  EXPECT_EQ(gActions.front(), kControlPageDownPart);
  desk::SetPresentHook(nullptr);
  EXPECT_GT(GetControlValue(bar), 50);
  EXPECT_LT(GetControlValue(bar), 100);
}

TEST_F(ControlsTest, ThumbsAndSlidersFollowTheMouse) {
  ControlRef bar = Make({20, 300, 220, 316}, "", scrollBarProc, 0, 0, 100);
  gActions.clear();
  // The thumb starts just below the up arrow; dragging it half its travel gives half the range.
  const Point grab = Global(mWindow, Pt(308, 44));
  // Travel is 152 pixels: 200 less two 16-pixel arrows and the 16-pixel thumb. The grab at v 44 is
  // 8 pixels into a thumb starting at 36, and a 76-pixel drag covers half the travel, so the value
  // becomes 50. The two moves make two indicator calls.
  const SInt32 travel = 200 - 3 * 16;
  PostDrag({grab, Pt(grab.h, SInt16(grab.v + travel / 4)), Pt(grab.h, SInt16(grab.v + travel / 2))});
  EXPECT_EQ(Track(bar, &RecordAndStep), kControlIndicatorPart);
  EXPECT_EQ(GetControlValue(bar), 50);
  EXPECT_EQ(gActions, (std::vector<ControlPartCode>{kControlIndicatorPart, kControlIndicatorPart}));
  // Dragged far off the bar, the thumb goes back where it was.
  const Point grab2 = Global(mWindow, Pt(308, SInt16(36 + travel / 2 + 8)));
  PostDrag({grab2, Pt(SInt16(grab2.h + 200), SInt16(grab2.v + 40))});
  EXPECT_EQ(Track(bar), kControlNoPart);
  EXPECT_EQ(GetControlValue(bar), 50);
  // A viewSize makes the thumb proportional: a 100-unit view of 0…100 fills half the track.
  SetControlViewSize(bar, 100);
  // (its 84 pixels now start 42 pixels down the track, at 50 of 0…100)
  PostClick(mWindow, Pt(308, 120));
  EXPECT_EQ(Track(bar), kControlIndicatorPart);
  PostClick(mWindow, Pt(308, 70));
  EXPECT_EQ(Track(bar), kControlPageUpPart);

  // A slider takes its thumb to the press and follows the drag.
  ControlRef slider = Make({260, 20, 280, 231}, "", kControlSliderProc, 0, 0, 200);
  // The slider's bounds run from 20 to 231 across; at one unit a pixel, the press at the middle
  // gives 100, and the 50-pixel drag gives 150.
  const Point s = Global(mWindow, Pt(125, 270));  // the middle of the 200-pixel travel
  PostDrag({s, Pt(SInt16(s.h + 50), s.v)});
  EXPECT_EQ(Track(slider), kControlIndicatorPart);
  EXPECT_EQ(GetControlValue(slider), 150);
}

TEST_F(ControlsTest, TrackingWithTheOwnActionUsesTheActionTheControlWasGiven) {
  ControlRef bar = Make({20, 300, 220, 316}, "", scrollBarProc, 0, 0, 100);
  // Without an action of its own the arrow just tracks.
  gActions.clear();
  HoldFor(Pt(308, 212), 5, Pt(308, 212));
  // kControlUseOwnAction with no action set on the control means no calls and no value change.
  EXPECT_EQ(Track(bar, kControlUseOwnAction), kControlDownButtonPart);
  EXPECT_TRUE(gActions.empty());
  EXPECT_EQ(GetControlValue(bar), 0);
  // With one, the arrow and the thumb call it as if it had been passed.
  SetControlAction(bar, &RecordAndStep);
  HoldFor(Pt(308, 212), 5, Pt(308, 212));
  EXPECT_EQ(Track(bar, kControlUseOwnAction), kControlDownButtonPart);
  EXPECT_EQ(gActions, std::vector<ControlPartCode>{kControlDownButtonPart});
  EXPECT_EQ(GetControlValue(bar), 1);
  const Point grab = Global(mWindow, Pt(308, 38));
  PostDrag({grab, Pt(grab.h, SInt16(grab.v + 76))});
  EXPECT_EQ(Track(bar, kControlUseOwnAction), kControlIndicatorPart);
  EXPECT_EQ(gActions.back(), kControlIndicatorPart);
  // Clears the hook HoldFor installed, so no later present posts a release.
  desk::SetPresentHook(nullptr);
}

TEST_F(ControlsTest, PopupMenuButtonTakesTheChosenItem) {
  // Under the classic pop-up convention the minimum names menu 128 and the maximum is the title's
  // width; the control then holds 1…the item count, here 1…5, with item 1 chosen.
  ControlRef popup = Make({20, 20, 40, 220}, "Open:", popupMenuProc, 0, 128, 60);
  EXPECT_EQ(GetControlMinimum(popup), 1);
  EXPECT_EQ(GetControlMaximum(popup), 5);
  EXPECT_EQ(GetControlValue(popup), 1);
  MenuRef menu = GetControlPopupMenuHandle(popup);
  ASSERT_NE(menu, nullptr);
  // Press, then move onto the menu's fifth item once it is open, and release there.
  const Point press = Global(mWindow, Pt(150, 30));
  mHost->PostMouseDown(press.h, press.v);
  bool moved = false;
  desk::SetPresentHook([&] {
    // Waits until a menu is open, then moves to the fifth item of the first open menu and releases
    // there.
    if (moved || mnu::OpenMenus().empty()) return;
    moved = true;
    const Rect item = mnu::ItemRect(mnu::OpenMenus().front(), 5);
    mHost->PostMouseMove(Centre(item).h, Centre(item).v);
    mHost->PostMouseUp(Centre(item).h, Centre(item).v);
  });
  EXPECT_EQ(Track(popup), kControlMenuPart);
  desk::SetPresentHook(nullptr);
  EXPECT_EQ(GetControlValue(popup), 5);
  // Released away from the menu: nothing chosen, the value stays.
  PostDrag({press, Pt(600, 470)});
  EXPECT_EQ(Track(popup), kControlNoPart);
  EXPECT_EQ(GetControlValue(popup), 5);
}

TEST_F(ControlsTest, ValuesStayInRangeAndStatesDecideWhatIsHit) {
  // The cases run in order on one control, each starting from the state the one before left: 40
  // clamps to 10, -3 to 0, raising the minimum to 4 lifts the value to 4, and a maximum of 2 ends
  // up at the minimum, 4.
  ControlRef c = Make({20, 20, 40, 110}, "OK", pushButProc, 5, 0, 10);
  struct Case {
    const char* what;
    std::function<void()> change;
    SInt32 value, minimum, maximum;
  };
  const Case cases[] = {
      {"value above the maximum", [&] { SetControlValue(c, 40); }, 10, 0, 10},
      {"value below the minimum", [&] { SetControlValue(c, -3); }, 0, 0, 10},
      {"minimum raised over the value", [&] { SetControlMinimum(c, 4); }, 4, 4, 10},
      {"maximum below the minimum", [&] { SetControlMaximum(c, 2); }, 4, 4, 4},
      {"32-bit values", [&] { SetControl32BitMaximum(c, 100000), SetControl32BitValue(c, 70000); }, 70000, 4, 100000},
  };
  for (const Case& k : cases) {
    k.change();
    EXPECT_EQ(GetControl32BitValue(c), k.value) << k.what;
    EXPECT_EQ(GetControl32BitMinimum(c), k.minimum) << k.what;
    EXPECT_EQ(GetControl32BitMaximum(c), k.maximum) << k.what;
  }
  // The 16-bit value saturates at 32767 rather than wrapping.
  EXPECT_EQ(GetControlValue(c), 32767);  // the 16-bit view of 70000

  ControlRef found = nullptr;
  EXPECT_EQ(FindControl(Pt(30, 30), mWindow, &found), kControlButtonPart);
  EXPECT_EQ(found, c);
  // An inactive control is not found, and FindControl nulls the out parameter.
  HiliteControl(c, kControlInactivePart);
  EXPECT_FALSE(IsControlActive(c));
  EXPECT_EQ(FindControl(Pt(30, 30), mWindow, &found), kControlNoPart);
  EXPECT_EQ(found, nullptr);
  HiliteControl(c, 0);
  HideControl(c);
  EXPECT_EQ(FindControl(Pt(30, 30), mWindow, &found), kControlNoPart);
  // Hiding erases the button, leaving the window's body colour at its place.
  EXPECT_EQ(WindowPixel(mWindow, Pt(30, 30)), Rgb(look::kBody));
  ShowControl(c);
  // The button's top-left moves to h 200, v 100, so (205, 105) is inside it; after SizeControl its
  // right edge is 210, leaving (215, 105) outside.
  MoveControl(c, 200, 100);
  EXPECT_EQ(FindControl(Pt(30, 30), mWindow, &found), kControlNoPart);
  EXPECT_EQ(FindControl(Pt(205, 105), mWindow, &found), kControlButtonPart);
  SizeControl(c, 10, 10);
  EXPECT_EQ(FindControl(Pt(215, 105), mWindow, &found), kControlNoPart);

  // Controls go with their window.
  ControlRef other = GetNewControl(500, mWindow);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(GetControlValue(other), 5);
  EXPECT_EQ(GetNewControl(4242, mWindow), nullptr);
  DisposeWindow(mWindow);
  EXPECT_FALSE(IsValidControlHandle(c));
  EXPECT_FALSE(IsValidControlHandle(other));
  // Cleared because DisposeWindow has already freed the window.
  mWindow = nullptr;
}

TEST_F(ControlsTest, ProgressBarsFillAndStripesMove) {
  ControlRef bar = Make({20, 20, 34, 220}, "", kControlProgressBarProc, 0, 0, 200);
  // Inside the one-pixel frame: 198 pixels for 200 units.
  SetControlValue(bar, 100);
  EXPECT_EQ(WindowPixel(mWindow, Pt(21 + 98, 27)), Rgb(look::kProgressFill));
  EXPECT_EQ(WindowPixel(mWindow, Pt(21 + 100, 27)), Rgb(look::kProgressTrack));
  const Boolean on = true;
  ASSERT_EQ(SetControlData(bar, 0, kControlProgressBarIndeterminateTag, sizeof on, &on), noErr);
  Boolean got = false;
  Size size = 0;
  ASSERT_EQ(GetControlData(bar, 0, kControlProgressBarIndeterminateTag, sizeof got, &got, &size), noErr);
  EXPECT_TRUE(got);
  // A tag the control does not know is refused rather than ignored.
  EXPECT_EQ(SetControlData(bar, 0, FourCC("what"), sizeof on, &on), errDataNotSupported);
  std::vector<UInt32> row;
  for (int i = 0; i < 3; ++i) {
    mHost->AdvanceTicks(2);
    IdleControls(mWindow);
    UInt32 sum = 0;
    // Each frame's pixels along row 27 fold into one hash; consecutive differing hashes show the
    // stripes moved between idles.
    for (SInt16 x = 22; x < 60; ++x) sum = sum * 31 + WindowPixel(mWindow, Pt(x, 27));
    row.push_back(sum);
  }
  EXPECT_NE(row[0], row[1]);
  EXPECT_NE(row[1], row[2]);
}

// A pop-up button may show a text of its owner's in place of its item's: the value and the menu
// stay as they are, and no text shows the item again.
TEST_F(ControlsTest, APopupButtonShowsAGivenTextInPlaceOfItsItem) {
  ControlRef popup = Make({20, 20, 40, 220}, "", popupMenuProc, 0, 128, 0);
  // Captures the button's inside, one pixel in from its bounds on every side, for comparing what
  // it shows.
  const auto pixels = [&] {
    std::vector<UInt32> shown;
    for (SInt16 v = 21; v < 39; ++v) {
      for (SInt16 h = 21; h < 219; ++h) shown.push_back(WindowPixel(mWindow, Pt(h, v)));
    }
    return shown;
  };
  const std::vector<UInt32> item = pixels();
  const std::string custom = "Custom";
  ASSERT_EQ(
      SetControlData(popup, kControlMenuPart, kControlPopupButtonShownTextTag, Size(custom.size()), custom.data()),
      noErr);
  EXPECT_NE(pixels(), item);
  char got[16] = {};
  Size size = 0;
  ASSERT_EQ(GetControlData(popup, kControlMenuPart, kControlPopupButtonShownTextTag, sizeof got, got, &size), noErr);
  EXPECT_EQ(std::string(got, size_t(size)), custom);
  EXPECT_EQ(GetControlValue(popup), 1);
  EXPECT_EQ(CountMenuItems(GetControlPopupMenuHandle(popup)), 5);
  // Zero bytes with a null pointer removes the shown text.
  ASSERT_EQ(SetControlData(popup, kControlMenuPart, kControlPopupButtonShownTextTag, 0, nullptr), noErr);
  EXPECT_EQ(pixels(), item) << "no text shows the item again";
  // A 256-byte text is refused with paramErr.
  EXPECT_EQ(SetControlData(popup, kControlMenuPart, kControlPopupButtonShownTextTag, 256, std::string(256, 'x').data()),
            paramErr);
  ControlRef button = Make({60, 20, 80, 110}, "Push", pushButProc);
  // Other kinds of control refuse the pop-up's tag.
  EXPECT_EQ(SetControlData(button, 0, kControlPopupButtonShownTextTag, Size(custom.size()), custom.data()),
            errDataNotSupported);
}

// Lays out every kind in each state for one saved screenshot; the final check is that (134, 30),
// inside the pressed button, has the pressed colour.
TEST_F(ControlsTest, EveryKindInEveryStateForTheScreenshot) {
  ControlRef def = Make({20, 20, 40, 110}, "Default", pushButProc);
  const Boolean yes = true;
  SetControlData(def, 0, kControlPushButtonDefaultTag, sizeof yes, &yes);
  HiliteControl(Make({20, 130, 40, 220}, "Pressed", pushButProc), kControlButtonPart);
  HiliteControl(Make({20, 240, 40, 330}, "Dimmed", pushButProc), kControlInactivePart);
  Make({60, 20, 78, 140}, "Unchecked", checkBoxProc, 0);
  Make({60, 150, 78, 270}, "Checked", checkBoxProc, 1);
  Make({60, 280, 78, 400}, "Mixed", checkBoxProc, 2, 0, 2);
  HiliteControl(Make({60, 410, 78, 530}, "Dimmed", checkBoxProc, 1), kControlInactivePart);
  Make({90, 20, 108, 140}, "Off", radioButProc, 0);
  Make({90, 150, 108, 270}, "On", radioButProc, 1);
  HiliteControl(Make({90, 280, 108, 400}, "Pressed", radioButProc, 0), kControlRadioButtonPart);
  ControlRef v = Make({130, 20, 330, 36}, "", scrollBarProc, 30, 0, 100);
  HiliteControl(v, kControlPageDownPart);
  // A 0…0 range leaves nothing to scroll.
  Make({130, 50, 330, 66}, "", scrollBarProc, 0, 0, 0);  // nothing to scroll
  ControlRef h = Make({130, 80, 146, 330}, "", scrollBarProc, 80, 0, 100);
  // A view of 50 in 0…100 gives a proportional thumb, here at 80.
  SetControlViewSize(h, 50);
  HiliteControl(Make({160, 80, 176, 330}, "", scrollBarProc, 10, 0, 100), kControlUpButtonPart);
  Make({190, 80, 210, 330}, "", kControlSliderProc, 25, 0, 100);
  Make({220, 80, 234, 330}, "", kControlProgressBarProc, 60, 0, 100);
  ControlRef ind = Make({244, 80, 258, 330}, "", kControlProgressBarProc, 0, 0, 100);
  SetControlData(ind, 0, kControlProgressBarIndeterminateTag, sizeof yes, &yes);
  Make({270, 80, 290, 330}, "Placard", kControlPlacardProc);
  Make({300, 80, 340, 330}, "Static text wraps onto a second line when it is long enough.", kControlStaticTextProc);
  Make({130, 360, 150, 560}, "Open:", popupMenuProc, 0, 128, 60);
  HiliteControl(Make({160, 360, 180, 560}, "", popupMenuProc, 0, 128, 0), kControlMenuPart);
  SaveScreen("controls");
  EXPECT_EQ(WindowPixel(mWindow, Pt(134, 30)), Rgb(look::kControlPressed));
}

}  // namespace
