// The application's progress dialog through QvProgress: a run shown and moved on, Cancel, the
// periodicals held back during reports, nested runs and a dialog that cannot be built.

#include "AppDialogTestSupport.h"
#include "application/dialogs/KLProgressIndicator.h"
#include "platform/framework/LProgressBar.h"
#include "platform/framework/StDialogHandler.h"
#include "qvcode2/progress/QvProgress.h"
#include "qvcode2/progress/QvProgressTask.h"

namespace {

// A playback-like periodical that records every call.
class Recorder : public LPeriodical {
 public:
  void SpendTime(const EventRecord&) override { ++calls; }
  int calls = 0;
};

class ProgressDialogTest : public AppDialogTest {
 public:
  void SetUp() override {
    AppDialogTest::SetUp();
    KLInstallProgressTask();
  }
  void TearDown() override {
    QvProgress::SetProgressTask(nullptr);
    KLProgressIndicator::GetProgressIndicator().TaskDone(nullptr);
    AppDialogTest::TearDown();
  }
  static KLProgressIndicator& Indicator() { return KLProgressIndicator::GetProgressIndicator(); }
  static LWindow* Dialog() {
    StDialogHandler* handler = Indicator().GetDialogHandler();
    return handler ? handler->GetDialog() : nullptr;
  }
  static LProgressBar* Bar() {
    return Dialog() ? dynamic_cast<LProgressBar*>(Dialog()->FindPaneByID(KLProgressIndicator::kBarPaneID)) : nullptr;
  }
  static std::string Text() {
    Str255 text{0};
    if (Dialog()) Dialog()->FindPaneByID(KLProgressIndicator::kTextPaneID)->GetDescriptor(text);
    return FromPStr(text);
  }
};

TEST_F(ProgressDialogTest, ATenStepRunShowsOneDialogMovesTheBarAndHoldsPeriodicalsBack) {
  EXPECT_EQ(QvProgress::GetProgressTask(), &KLProgressIndicator::GetProgressTask());
  Recorder repeater, idler;
  repeater.StartRepeating();
  idler.StartIdling();
  {
    QvProgress progress;
    QvProgress::Start(10, "Saving “Walk cycle”");
    LWindow* dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(Bar(), nullptr);
    EXPECT_TRUE(dialog->IsVisible());
    EXPECT_EQ(Text(), "Saving “Walk cycle”");
    EXPECT_EQ(Bar()->GetMaxValue(), 10);
    EXPECT_EQ(Bar()->GetValue(), 0);
    EXPECT_FALSE(Bar()->IsIndeterminate());
    for (u16 step = 1; step <= 10; ++step) {
      EXPECT_FALSE(QvProgress::Update(step)) << step;
      EXPECT_EQ(Dialog(), dialog) << "the same dialog all along";
      EXPECT_EQ(Bar()->GetValue(), step);
      if (step == 5) SaveScreen("progress_dialog");
    }
    EXPECT_EQ(repeater.calls, 0) << "no repeater reads the document while it is being written";
    EXPECT_EQ(idler.calls, 0);
    QvProgress::Finish();
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_FALSE(Indicator().IsUp());
  }
  EXPECT_EQ(UDesktop::GetDeactivateCount(), 0);
  // Once the run is over they run again.
  LPeriodical::DevoteTimeToRepeaters(EventRecord{});
  EXPECT_EQ(repeater.calls, 1);
}

// A document window behind the dialog, counting its redraws.
class CountingWindow : public LWindow {
 public:
  explicit CountingWindow(LCommander* super)
      : LWindow(super, Rect{80, 40, 300, 400}, reinterpret_cast<const unsigned char*>("\x04Walk"),
                windAttr_Regular | windAttr_ShowNew) {}
  void DrawSelf() override {
    ++draws;
    LWindow::DrawSelf();
  }
  int draws = 0;
};

TEST_F(ProgressDialogTest, WindowsBehindAreStillRedrawnDuringAReport) {
  auto* window = new CountingWindow(mApp.get());
  QvProgress progress;
  QvProgress::Start(4, "Saving");
  EXPECT_FALSE(QvProgress::Update(1));
  const int before = window->draws;
  window->Refresh();
  EXPECT_FALSE(QvProgress::Update(2));
  EXPECT_GT(window->draws, before) << "its update event was served";
  QvProgress::Finish();
  delete window;
}

TEST_F(ProgressDialogTest, CancelByButtonOrKeyAnswersTheNextUpdateAndLeavesTheDialogUp) {
  struct Case {
    const char* what;
    std::function<void()> cancel;
  };
  const Case cases[] = {
      {"Cancel button", [&] { ClickPane(Dialog()->FindPaneByID(901)); }},
      {"Escape", [&] { mHost->PostSpecialKey(host::kCharEscape); }},
      {"Command-period", [&] { mHost->PostKey(".", host::kModControl); }},
  };
  for (const Case& c : cases) {
    QvProgress progress;
    QvProgress::Start(10, "Inserting frames");
    EXPECT_FALSE(QvProgress::Update(1)) << c.what;
    c.cancel();
    EXPECT_TRUE(QvProgress::Update(2)) << c.what;
    EXPECT_NE(Dialog(), nullptr) << c.what << ": the caller ends the run";
    EXPECT_FALSE(QvProgress::Update(3)) << c.what << ": the cancel was answered once";
    QvProgress::Finish();
    EXPECT_EQ(Dialog(), nullptr) << c.what;
  }
  // Return is no Cancel here.
  QvProgress progress;
  QvProgress::Start(10, "Inserting frames");
  mHost->PostSpecialKey(host::kCharReturn);
  EXPECT_FALSE(QvProgress::Update(1));
}

// A run of a few milliseconds (a small file opening) is over before anyone sees its dialog: a click
// or key made during it is aimed at what is on the screen, and comes back, in order, once the run is
// over. Only the dialog's own input (a click on it, its Cancel keys) is its.
TEST_F(ProgressDialogTest, InputNotForTheDialogDuringARunComesBackInOrderWhenItEnds) {
  const u64 beeps = mHost->BeepCount();
  {
    QvProgress progress;
    QvProgress::Start(10, "Reading GIF file...");
    EXPECT_FALSE(QvProgress::Update(1));
    mHost->PostMouseDown(6, 4);  // the menu bar
    mHost->PostMouseMove(30, 60);
    mHost->PostMouseUp(30, 60);
    mHost->PostKey("w", host::kModControl);
    // Input is looked at once a tick at most: each report below comes a tick after the last.
    mHost->AdvanceTicks(1);
    EXPECT_FALSE(QvProgress::Update(2)) << "nothing there was a cancel";
    ClickPane(Dialog()->FindPaneByID(901));
    mHost->PostKey("x");
    mHost->AdvanceTicks(1);
    EXPECT_TRUE(QvProgress::Update(3)) << "a click on Cancel is the dialog's";
    QvProgress::Finish();
  }
  EXPECT_EQ(mHost->BeepCount(), beeps) << "no input was refused";
  const EventMask input = mDownMask | mUpMask | keyDownMask;
  EventRecord e;
  ASSERT_TRUE(GetNextEvent(input, &e));
  EXPECT_EQ(e.what, mouseDown);
  EXPECT_EQ(e.where.h, 6);
  EXPECT_EQ(e.where.v, 4);
  ASSERT_TRUE(GetNextEvent(input, &e));
  EXPECT_EQ(e.what, mouseUp) << "the release goes with its press";
  EXPECT_EQ(e.where.h, 30);
  ASSERT_TRUE(GetNextEvent(input, &e));
  EXPECT_EQ(e.what, keyDown);
  EXPECT_EQ(char(e.message & charCodeMask), 'w');
  EXPECT_TRUE(e.modifiers & cmdKey);
  ASSERT_TRUE(GetNextEvent(input, &e));
  EXPECT_EQ(e.what, keyDown);
  EXPECT_EQ(char(e.message & charCodeMask), 'x');
  EXPECT_FALSE(GetNextEvent(input, &e)) << "the click on Cancel does not come back";
}

TEST_F(ProgressDialogTest, AReportingRunPresentsAtTheScreensPaceNotAtEachUpdate) {
  QvProgress progress;
  QvProgress::Start(600, "Reading GIF file...");
  const UInt64 before = mHost->PresentCount();
  const UInt32 start = TickCount();
  for (u16 step = 1; step <= 600; ++step) ASSERT_FALSE(QvProgress::Update(step)) << step;
  const double seconds = double(TickCount() - start) / 60;
  const UInt64 presents = mHost->PresentCount() - before;
  EXPECT_GE(presents, 2u) << "the dialog still shows the run";
  EXPECT_LE(double(presents), seconds * 30 + 2) << "over " << seconds << " s";
  EXPECT_EQ(Bar()->GetValue(), 600);
  QvProgress::Finish();
}

TEST_F(ProgressDialogTest, ALongRunWithoutInputIsNeverTakenForACancel) {
  // Each update costs at least a virtual tick; well past the minute after which a dialog that
  // waits for the user would give up.
  QvProgress progress;
  QvProgress::Start(5000, "Reading");
  for (u16 step = 1; step <= 5000; ++step) ASSERT_FALSE(QvProgress::Update(step)) << step;
  QvProgress::Finish();
}

TEST_F(ProgressDialogTest, AnUpdateWithoutARunAnswersCancel) { EXPECT_TRUE(QvProgress::Update(1)); }

TEST_F(ProgressDialogTest, ANestedStartReplacesTheDialogAndAnIndeterminateRunShowsStripes) {
  QvProgress progress;
  QvProgress::Start(10, "Outer");
  QvProgressTask& task = KLProgressIndicator::GetProgressTask();
  task.StartProgress(kQvProgressIndeterminate, 0, "Counting frames");
  ASSERT_NE(Dialog(), nullptr);
  EXPECT_EQ(Text(), "Counting frames");
  EXPECT_TRUE(Bar()->IsIndeterminate());
  EXPECT_FALSE(task.UpdateProgress(0));
  QvProgress::Finish();
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_EQ(UDesktop::GetDeactivateCount(), 0);
}

TEST_F(ProgressDialogTest, ADialogThatCannotBeBuiltRaises27UntilTheRunEnds) {
  CloseResFile(mRes);
  mRes = 0;
  QvProgressTask& task = KLProgressIndicator::GetProgressTask();
  auto codeOf = [](const std::function<void()>& f) -> i64 {
    try {
      f();
    } catch (const QvErrorCode& e) {
      return e.GetErrorCode();
    }
    return -1;
  };
  EXPECT_EQ(codeOf([&] { task.StartProgress(kQvProgressDeterminate, 5, "x"); }), 27);
  EXPECT_EQ(codeOf([&] { task.UpdateProgress(1); }), 27);
  EXPECT_EQ(codeOf([&] { task.ResetProgress(kQvProgressDeterminate, 5, "y"); }), 27);
  task.EndProgress();
  EXPECT_TRUE(task.UpdateProgress(2)) << "no dialog: cancel";
  EXPECT_EQ(UDesktop::GetDeactivateCount(), 0);
}

}  // namespace
