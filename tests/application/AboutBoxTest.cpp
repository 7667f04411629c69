// The about box: what closes it, what does not, the credit strip and a damaged resource file.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "application/app/CKinoloopApp.h"
#include "platform/host/Host.h"
#include "platform/toolbox/EventsInternal.h"
#include "platform/toolbox/MacDialogs.h"
#include "platform/toolbox/MacResources.h"
#include "platform/toolbox/MacWindows.h"
#include "RunningAppTest.h"
#include "support/AppHarness.h"
#include "support/Screenshot.h"

namespace {

// The about box once it is drawn (its credit record is in place), else null.
WindowPtr AboutWindow() {
  WindowPtr front = FrontWindow();
  // A nonzero refcon is taken as the sign that the credit record is in place; a front window that
  // is not a dialog answers null before its title is read.
  if (front == nullptr || GetDialogFromWindow(front) == nullptr || GetWRefCon(front) == 0) return nullptr;
  Str255 title;
  GetWTitle(front, title);
  // The title is length-prefixed, so the string is built from its length byte and the characters
  // that follow.
  return std::string(reinterpret_cast<const char*>(title + 1), title[0]) == "About Kinoloop" ? front : nullptr;
}

// A rectangle of the dialog, global.
Rect GlobalRect(WindowPtr window, const Rect& local) {
  Rect content{};
  GetWindowBounds(window, kWindowContentRgn, &content);
  return Rect{SInt16(content.top + local.top), SInt16(content.left + local.left), SInt16(content.top + local.bottom),
              SInt16(content.left + local.right)};
}

// Each pixel is four bytes, so columns left..right - 1 are bytes left * 4 up to right * 4 of the
// row; rows are appended top down.
std::vector<uint8_t> Pixels(const host::Image& image, const Rect& r) {
  std::vector<uint8_t> out;
  for (int y = r.top; y < r.bottom; ++y) {
    const uint8_t* row = image.Row(y);
    out.insert(out.end(), row + r.left * 4, row + r.right * 4);
  }
  return out;
}

bool AllOneColour(const std::vector<uint8_t>& pixels) {
  // Each byte is compared with the same channel of the first pixel; fewer than two pixels answer
  // true.
  for (size_t i = 4; i < pixels.size(); ++i) {
    if (pixels[i] != pixels[i % 4]) return false;
  }
  return true;
}

constexpr Rect kCreditStrip = {217, 139, 233, 319};

}  // namespace

class AboutBoxTest : public RunningAppTest {
 protected:
  void TearDown() override {
    // Cleared so that no hook holding a test's locals by reference outlives the test.
    desk::SetPresentHook(nullptr);
    RunningAppTest::TearDown();
  }

  // Runs the About command; `whileUp` is called on every screen update while the box is up and
  // gives it the box's window. Answers whether the box was ever seen.
  bool RunAbout(std::function<void(WindowPtr)> whileUp) {
    bool seen = false;
    // ObeyCommand does not return while the box is up, so every check and key press must happen
    // inside this hook, on a screen update.
    desk::SetPresentHook([&] {
      if (WindowPtr about = AboutWindow()) {
        seen = true;
        whileUp(about);
      }
    });
    mApp->ObeyCommand(cmd_About, nullptr);
    desk::SetPresentHook(nullptr);
    return seen;
  }

  void ClickAt(WindowPtr about, const Rect& local) {
    const Rect r = GlobalRect(about, local);
    // Clicks the centre of the rectangle, moved to global coordinates.
    Click(Point{SInt16((r.top + r.bottom) / 2), SInt16((r.left + r.right) / 2)});
  }
  Rect ItemRect(WindowPtr about, DialogItemIndex item) {
    DialogItemType type = 0;
    Handle handle = nullptr;
    Rect box{};
    GetDialogItem(GetDialogFromWindow(about), item, &type, &handle, &box);
    return box;
  }
};

TEST_F(AboutBoxTest, ReturnEnterEscapeCommandPeriodAndItsButtonCloseIt) {
  struct Case {
    const char* name;
    std::function<void(WindowPtr)> close;
  };
  const Case cases[] = {
      {"Return", [this](WindowPtr) { Desktop().PostSpecialKey(host::kCharReturn); }},
      {"Enter", [this](WindowPtr) { Desktop().PostSpecialKey(host::kCharEnter); }},
      {"Escape", [this](WindowPtr) { Desktop().PostSpecialKey(host::kCharEscape); }},
      {"Ctrl+.", [this](WindowPtr) { Desktop().PostKey(".", host::kModControl); }},
      {"click", [this](WindowPtr w) { ClickAt(w, ItemRect(w, 1)); }},
  };
  for (const Case& c : cases) {
    // posted keeps each case to one close action, since the hook fires on every update until the
    // box goes.
    bool posted = false;
    EXPECT_TRUE(RunAbout([&](WindowPtr about) {
      if (!posted) c.close(about);
      posted = true;
    })) << c.name;
    EXPECT_EQ(AboutWindow(), nullptr) << c.name;
    EXPECT_TRUE(Running()) << c.name;
  }
  // A plain period is no Command-period: the box stays until Return.
  int period = 0;
  RunAbout([&](WindowPtr) {
    if (++period == 1) Desktop().PostKey(".");
    // Once the period has been handled and the queue is empty, the box still being up shows the
    // period did not close it; period becomes 100 so that Return is posted only once.
    if (period > 1 && Desktop().PendingEvents() == 0 && period < 100) {
      period = 100;
      Desktop().PostSpecialKey(host::kCharReturn);
    }
  });
  EXPECT_EQ(period, 100);
  EXPECT_TRUE(ShownAlerts().empty());
}

TEST_F(AboutBoxTest, ClicksOnThePicturesLeaveItOpen) {
  int phase = 0;
  bool openAfterClicks = false;
  RunAbout([&](WindowPtr about) {
    if (phase == 0) {
      // The three clicks are posted in one update; the box counts as still open only when its hook
      // runs again with no events pending.
      for (DialogItemIndex item = 2; item <= 4; ++item) ClickAt(about, ItemRect(about, item));
      phase = 1;
    } else if (phase == 1 && Desktop().PendingEvents() == 0) {
      openAfterClicks = true;
      phase = 2;
      Desktop().PostSpecialKey(host::kCharReturn);
    }
  });
  EXPECT_TRUE(openAfterClicks);
}

TEST_F(AboutBoxTest, TheCreditStripMovesOnAfterMoreThanSixtyTicks) {
  std::vector<uint8_t> before, after;
  int phase = 0, waited = 0;
  ASSERT_TRUE(RunAbout([&](WindowPtr about) {
    const Rect strip = GlobalRect(about, kCreditStrip);
    if (phase == 0) {
      SaveScreenshot("about_box", Desktop().Snapshot());
      before = Pixels(Desktop().Snapshot(), strip);
      // Exactly the interval is not yet more than it.
      Desktop().AdvanceTicks(60);
      phase = 1;
    } else if (phase == 1) {
      // Several updates pass at exactly 60 ticks, so the box has its chance to move the strip
      // before the comparison.
      if (++waited < 5) return;
      EXPECT_EQ(Pixels(Desktop().Snapshot(), strip), before) << "changed at 60 ticks";
      // Two more ticks take it past 60; up to 50 updates are then allowed for the strip to change.
      Desktop().AdvanceTicks(2);
      phase = 2;
      waited = 0;
    } else if (phase == 2) {
      after = Pixels(Desktop().Snapshot(), strip);
      if (after == before && ++waited < 50) return;
      SaveScreenshot("about_box_credits_moved", Desktop().Snapshot());
      phase = 3;
      Desktop().PostSpecialKey(host::kCharReturn);
    }
  }));
  EXPECT_EQ(phase, 3);
  // A strip of one colour would mean no credits were drawn, so any change would prove nothing.
  EXPECT_FALSE(AllOneColour(after));
  EXPECT_NE(after, before) << "the strip did not move on";
}

TEST_F(AboutBoxTest, AMissingPictureLeavesItsFrameBlankAndAMissingDialogIsReportedWithoutEndingTheProgram) {
  // Renumbered in memory only: the file on disk stays whole.
  Handle picture = GetResource(FourCC("PICT"), 1112);
  ASSERT_NE(picture, nullptr);
  // The test takes item 3 to be the frame of the picture this resource supplies.
  SetResInfo(picture, 1997, nullptr);
  bool blank = false;
  ASSERT_TRUE(RunAbout([&](WindowPtr about) {
    blank = AllOneColour(Pixels(Desktop().Snapshot(), GlobalRect(about, ItemRect(about, 3))));
    Desktop().PostSpecialKey(host::kCharReturn);
  }));
  // Restored before the expectations, so the dialog part below runs with the picture in place.
  SetResInfo(picture, 1112, nullptr);
  EXPECT_TRUE(blank);
  EXPECT_TRUE(ShownAlerts().empty());

  Handle dialog = GetResource(FourCC("DLOG"), 1111);
  ASSERT_NE(dialog, nullptr);
  SetResInfo(dialog, 1998, nullptr);
  // seen is a mutable capture, so Return is posted once, on the first update after an alert shows,
  // to close it.
  desk::SetPresentHook([&, seen = false]() mutable {
    if (seen || ShownAlerts().empty()) return;
    seen = true;
    SaveScreen("about_box_missing");
    Desktop().PostSpecialKey(host::kCharReturn);
  });
  mApp->ObeyCommand(cmd_About, nullptr);
  desk::SetPresentHook(nullptr);
  SetResInfo(dialog, 1111, nullptr);
  // Exactly one alert, 2600, with the program still running, shows the missing DLOG was reported
  // and not fatal.
  ASSERT_EQ(ShownAlerts().size(), 1u);
  EXPECT_EQ(ShownAlerts().front().alertID, 2600);
  EXPECT_TRUE(Running());
}
