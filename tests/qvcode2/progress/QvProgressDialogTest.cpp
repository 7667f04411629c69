// The built-in progress dialog: shown by QvProgress without a task and by QvModalProgress.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/host/HeadlessHost.h"
#include "platform/toolbox/EventsInternal.h"
#include "platform/toolbox/MacDialogs.h"
#include "platform/toolbox/MacResources.h"
#include "qvcode2/progress/QvModalProgress.h"
#include "qvcode2/progress/QvProgress.h"
#include "support/Screenshot.h"

namespace {

class ProgressDialogTest : public ::testing::Test {
 protected:
  // Starts a 640 x 480 headless screen and opens the application's resource file; a positive
  // reference number means it opened. Clearing the progress task makes QvProgress fall back to the
  // built-in dialog.
  void SetUp() override {
    mHost = &host::StartHeadless(640, 480);
    mRes = OpenResFileAtPath(KINO_APP_RSRC);
    ASSERT_GT(mRes, 0);
    QvProgress::SetProgressTask(nullptr);
  }
  // The present hook is removed first, so a hook that captures a test's locals by reference never
  // runs during cleanup. Then every run still up is ended, however nested, and all windows are
  // disposed of before the resource file and the host go.
  void TearDown() override {
    desk::SetPresentHook(nullptr);
    while (QvProgress::IsUp()) QvProgress::Finish();
    while (WindowPtr w = GetWindowList()) DisposeWindow(w);
    CloseResFile(mRes);
    host::StopHost();
  }

  // Returns the front window as a dialog, or null when no window is open. The helpers below read
  // item 1 (Cancel), item 2 (the bar) and item 3 (the text) from it.
  static DialogRef Dialog() {
    WindowPtr w = FrontWindow();
    return w ? GetDialogFromWindow(w) : nullptr;
  }
  static Handle Item(DialogItemIndex item) {
    DialogItemType type;
    Handle handle = nullptr;
    Rect box;
    GetDialogItem(Dialog(), item, &type, &handle, &box);
    return handle;
  }
  static ControlRef Bar() { return reinterpret_cast<ControlRef>(Item(2)); }
  static ControlRef CancelButton() { return reinterpret_cast<ControlRef>(Item(1)); }
  // The item text is a Pascal string: byte 0 holds the length and the characters follow it, so s +
  // 1 with s[0] bytes gives the text.
  static std::string Text() {
    Str255 s;
    GetDialogItemText(Item(3), s);
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
  }
  // A click at the centre of an item of the front dialog.
  void Click(DialogItemIndex item) {
    DialogItemType type;
    Handle handle;
    Rect box;
    GetDialogItem(Dialog(), item, &type, &handle, &box);
    Rect content;
    GetWindowBounds(Dialog(), kWindowContentRgn, &content);
    // Item boxes are in window-local coordinates, so adding the content region's top-left corner
    // turns the centre into a screen point. Posting both down and up queues a whole click before
    // the next update reads events.
    const int32_t x = content.left + (box.left + box.right) / 2, y = content.top + (box.top + box.bottom) / 2;
    mHost->PostMouseDown(x, y);
    mHost->PostMouseUp(x, y);
  }

  host::HeadlessHost* mHost = nullptr;
  SInt16 mRes = 0;
};

TEST_F(ProgressDialogTest, WithoutATaskTheBuiltInDialogShowsTheRun) {
  {
    QvProgress scope;
    QvProgress::Start(200, "Reading GIF file...");
    ASSERT_NE(Dialog(), nullptr);
    // Centred across the screen, a third of the way down below the menu bar.
    Rect content;
    GetWindowBounds(Dialog(), kWindowContentRgn, &content);
    EXPECT_EQ(content.right - content.left, 320);
    EXPECT_EQ(content.left, (640 - 320) / 2);
    // With integer division this is (480 - 96 - 20) / 3 + 20 = 121 + 20 = 141, and the left edge
    // is 160.
    EXPECT_EQ(content.top, (480 - 96 - 20) / 3 + 20);
    EXPECT_EQ(Text(), "Reading GIF file...");
    EXPECT_EQ(GetControl32BitMaximum(Bar()), 200);
    EXPECT_EQ(GetControl32BitValue(Bar()), 0);
    // Update answers false while nothing asks to cancel, and it moves the bar to the given amount.
    EXPECT_FALSE(QvProgress::Update(50));
    EXPECT_EQ(GetControl32BitValue(Bar()), 50);
    EXPECT_FALSE(QvProgress::Update(120));
    // Presenting puts the bar at 120 of 200 on the host screen before the snapshot is taken.
    desk::Present();
    SaveScreenshot("progress", mHost->Snapshot());

    // A restart shows the new total and text from 0; a start while up does the same.
    QvProgress::Restart(10, "Writing");
    EXPECT_EQ(GetControl32BitValue(Bar()), 0);
    EXPECT_EQ(GetControl32BitMaximum(Bar()), 10);
    EXPECT_EQ(Text(), "Writing");
    QvProgress::Update(4);
    QvProgress::Start(30, nullptr);
    EXPECT_EQ(GetControl32BitValue(Bar()), 0);
    EXPECT_EQ(Text(), "");
  }
  // The scope's end took the dialog down.
  EXPECT_FALSE(QvProgress::IsUp());
  EXPECT_EQ(Dialog(), nullptr);
  QvProgress::Finish();  // nothing up: nothing happens
  EXPECT_EQ(GetWindowList(), nullptr);
}

TEST_F(ProgressDialogTest, ButtonEscapeReturnAndCommandPeriodCancel) {
  struct Case {
    const char* what;
    std::function<void()> post;
    bool cancels;
    bool flashes;
    UInt32 flashTicks;  // a key flashes the button this long
  };
  // The click expects no minimum time because the button is already drawn pressed while the click
  // is tracked. The keys that cancel must flash for at least 5 ticks, and nothing that doesn't
  // cancel may flash.
  const Case cases[] = {
      {"the Cancel button (pressed while tracked)", [&] { Click(1); }, true, true, 0},
      {"Escape", [&] { mHost->PostSpecialKey(host::kCharEscape); }, true, true, 5},
      {"Return", [&] { mHost->PostSpecialKey(host::kCharReturn); }, true, true, 5},
      {"Command-period", [&] { mHost->PostKey(".", host::kModControl); }, true, true, 5},
      {"another key", [&] { mHost->PostKey("a"); }, false, false, 0},
      {"a period without Command", [&] { mHost->PostKey("."); }, false, false, 0},
      {"a click on the bar", [&] { Click(2); }, false, false, 0},
  };
  for (const Case& c : cases) {
    // Each case has its own scope, so its run ends with the iteration and the next case starts a
    // fresh dialog.
    QvProgress scope;
    QvProgress::Start(100, "Remapping...");
    ASSERT_NE(Dialog(), nullptr);
    bool flashed = false;
    // Runs at each present and records whether the Cancel button was ever drawn pressed, which is
    // how the flash is seen.
    desk::SetPresentHook([&] {
      if (Dialog() && GetControlHilite(CancelButton()) == kControlButtonPart) flashed = true;
    });
    c.post();
    // Taken after the input is posted but before the update reads it, so the measured time covers
    // the flash.
    const UInt32 before = TickCount();
    EXPECT_EQ(QvProgress::Update(10), c.cancels) << c.what;
    desk::SetPresentHook(nullptr);
    EXPECT_EQ(flashed, c.flashes) << c.what;
    // The flash lasts 5 ticks and leaves the button as it was.
    EXPECT_GE(TickCount() - before, c.flashTicks) << c.what;
    EXPECT_EQ(GetControlHilite(CancelButton()), 0) << c.what;
    // Nothing else is waiting: the next update answers no.
    EventRecord e;
    // Drains any event the case left queued, except update events, so the second update has
    // nothing to react to.
    while (GetNextEvent(EventMask(everyEvent & ~updateMask), &e)) {
    }
    EXPECT_FALSE(QvProgress::Update(11)) << c.what;
  }
}

TEST_F(ProgressDialogTest, NestedRunsGiveTheOuterRunItsDisplayBack) {
  QvProgress outer;
  QvProgress::Start(300, "Reading GIF file...");
  {
    QvProgress inner;
    QvProgress::Start(100, "Remapping...");
    EXPECT_EQ(Text(), "Remapping...");
    EXPECT_EQ(GetControl32BitMaximum(Bar()), 100);
  }
  // The end of the inner scope gave the outer run back its text and total, and the dialog stayed
  // up.
  ASSERT_NE(Dialog(), nullptr);
  EXPECT_EQ(Text(), "Reading GIF file...");
  EXPECT_EQ(GetControl32BitMaximum(Bar()), 300);
  EXPECT_FALSE(QvProgress::Update(5));
  QvProgress::Finish();
  EXPECT_EQ(Dialog(), nullptr);
}

TEST_F(ProgressDialogTest, ADocumentWindowKeepsItsActivationAcrossARun) {
  Str255 title = {3, 'D', 'o', 'c'};
  const Rect bounds = {100, 100, 300, 400};
  // A behind value of -1 puts the new visible window in front, so its activate event is queued but
  // not yet handled.
  WindowPtr doc = NewCWindow(nullptr, &bounds, title, true, documentProc, reinterpret_cast<WindowPtr>(-1), true, 0);
  ASSERT_NE(doc, nullptr);
  // The window's activation is still pending when a long operation starts.
  {
    QvProgress scope;
    QvProgress::Start(10, "Opening");
    EXPECT_FALSE(IsWindowHilited(doc));
    QvProgress::Update(10);
  }
  EXPECT_TRUE(IsWindowHilited(doc));
  EventRecord e;
  // After the run, exactly one activate event for the document is queued, and it has the active
  // flag set.
  ASSERT_TRUE(GetNextEvent(activMask, &e));
  EXPECT_EQ(WindowFromEventMessage(e.message), doc);
  EXPECT_TRUE(e.modifiers & activeFlag);
  EXPECT_FALSE(GetNextEvent(activMask, &e));
}

TEST_F(ProgressDialogTest, ModalProgressShowsATaskAndCancels) {
  // QvModalProgress acts as the task's indicator, so task calls drive the same built-in dialog.
  QvModalProgress indicator;
  QvProgressTask task(&indicator);
  task.StartProgress(kQvProgressDeterminate, 1000, "Quantising");
  ASSERT_TRUE(QvModalProgress::IsUp());
  ASSERT_NE(Dialog(), nullptr);
  EXPECT_EQ(Text(), "Quantising");
  EXPECT_FALSE(task.UpdateProgress(400));
  EXPECT_EQ(GetControl32BitValue(Bar()), 400);
  // A second start while up resets the dialog; a reset changes the text and total.
  task.StartProgress(kQvProgressDeterminate, 50, "Again");
  EXPECT_EQ(GetControl32BitMaximum(Bar()), 50);
  EXPECT_EQ(GetControl32BitValue(Bar()), 0);
  task.ResetProgress(kQvProgressDeterminate, 60, "Reset");
  EXPECT_EQ(Text(), "Reset");
  // An Escape posted before the update makes the update answer cancel; the abort then takes the
  // dialog down.
  mHost->PostSpecialKey(host::kCharEscape);
  EXPECT_TRUE(task.UpdateProgress(10));
  task.AbortProgress(QvErrorCode());
  EXPECT_FALSE(QvModalProgress::IsUp());
  EXPECT_EQ(Dialog(), nullptr);

  // A run without a known end shows a moving bar.
  task.StartProgress(kQvProgressIndeterminate, 0, "Searching");
  Boolean indeterminate = false;
  // Reads the bar's indeterminate flag back as a Boolean so the test can check that it is set.
  ASSERT_EQ(GetControlData(Bar(), 0, kControlProgressBarIndeterminateTag, sizeof indeterminate, &indeterminate, nullptr),
            noErr);
  EXPECT_TRUE(indeterminate);
  task.EndProgress();
  EXPECT_EQ(Dialog(), nullptr);
  // A reset with no dialog up starts one.
  task.ResetProgress(kQvProgressDeterminate, 5, "Fresh");
  EXPECT_TRUE(QvModalProgress::IsUp());
  // Ends the last run so the dialog is gone before teardown.
  task.EndProgress();
}

}  // namespace
