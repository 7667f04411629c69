/*
 * Checks QvProgressTask on its own and the static QvProgress run API by logging each indicator
 * callback as a line of text and comparing whole logs. RecordingIndicator writes each start and
 * reset as kind, type, amount/total and description, and Take hands back the log gathered since
 * the last call. The QvProgressApi fixture installs a task wired to that indicator and removes it
 * afterwards. Nested QvProgress scopes then show in the log as starts of new runs, and as resets
 * that bring an outer run back.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "qvcode2/progress/QvProgress.h"

namespace {

// Records every event as text, and behaves like a progress dialog: an update while no dialog is up
// answers cancel.
class RecordingIndicator : public QvProgressIndicator {
 public:
  void TaskStart(QvProgressTask* task) override {
    mUp = true;
    Record("start", task);
  }
  void TaskReset(QvProgressTask* task) override { Record("reset", task); }
  void TaskDone(QvProgressTask*) override {
    mUp = false;
    mEvents.push_back("done");
  }
  bool TaskUpdate(QvProgressTask* task) override {
    mEvents.push_back("update " + std::to_string(task->GetAmountCompleted()));
    // Answers cancel when asked to, or once a done or abort has cleared mUp; a reset leaves mUp
    // unchanged.
    return mCancel || !mUp;
  }
  void TaskAbort(QvProgressTask*, QvErrorCode error) override {
    mUp = false;
    mEvents.push_back("abort " + std::to_string(error.GetErrorCode()) + " " + std::to_string(error.GetPlatformCode()));
  }

  // std::exchange returns the log and leaves it empty, so each check sees only the events since
  // the last Take.
  std::vector<std::string> Take() { return std::exchange(mEvents, {}); }
  bool mCancel = false;
  bool mUp = false;

 private:
  void Record(const char* what, QvProgressTask* task) {
    // The type prints as a number: the expected logs show 0 for a determinate run and 1 for an
    // indeterminate one.
    mEvents.push_back(std::string(what) + " " + std::to_string(task->GetTaskType()) + " " +
                      std::to_string(task->GetAmountCompleted()) + "/" + std::to_string(task->GetTotalAmount()) + " " +
                      task->GetDescStr());
  }
  std::vector<std::string> mEvents;
};

using Events = std::vector<std::string>;

}  // namespace

TEST(QvProgressTask, WithoutIndicatorKeepsNumbersAndNeverCancels) {
  QvProgressTask first;
  QvProgressTask second;
  // Each new task takes the next ID, and GetNewTaskID returns the ID after that of the last task
  // made.
  EXPECT_EQ(second.GetTaskID(), first.GetTaskID() + 1);
  EXPECT_EQ(QvProgressTask::GetNewTaskID(), second.GetTaskID() + 1);

  first.StartProgress(kQvProgressIndeterminate, 10, "Reading");
  EXPECT_FALSE(first.UpdateProgress(7));
  EXPECT_EQ(first.GetAmountCompleted(), 7u);
  // IncProgress adds one to the amount, so 7 becomes 8.
  EXPECT_FALSE(first.IncProgress());
  EXPECT_EQ(first.GetAmountCompleted(), 8u);
  EXPECT_EQ(first.GetTaskType(), kQvProgressIndeterminate);
  EXPECT_EQ(first.GetTotalAmount(), 10u);
  EXPECT_STREQ(first.GetDescStr(), "Reading");
  first.EndProgress();
  // With no indicator, ending the task and then aborting it are both accepted.
  first.AbortProgress(QvErrorCode(3, __FILE__, __LINE__));
}

TEST(QvProgressTask, DescriptionIsCutAt255AndNullIsEmpty) {
  QvProgressTask task;
  const std::string longText(300, 'd');
  task.SetDescStr(longText.c_str());
  // A 300-character text comes back as its first 255 characters.
  EXPECT_EQ(std::string(task.GetDescStr()), longText.substr(0, 255));
  task.StartProgress(kQvProgressDeterminate, 1, nullptr);
  EXPECT_STREQ(task.GetDescStr(), "");
  task.SetDescStr("x");
  // A null description on reset also clears the earlier "x".
  task.ResetProgress(kQvProgressDeterminate, 1, nullptr);
  EXPECT_STREQ(task.GetDescStr(), "");
}

TEST(QvProgressTask, ForwardsEveryEventToItsIndicator) {
  RecordingIndicator indicator;
  QvProgressTask task(&indicator);
  task.StartProgress(kQvProgressDeterminate, 100, "Remapping");
  EXPECT_FALSE(task.UpdateProgress(57));
  EXPECT_FALSE(task.IncProgress());
  indicator.mCancel = true;
  EXPECT_TRUE(task.UpdateProgress(60));
  task.StartProgress(kQvProgressDeterminate, 5, "Again");  // a new run shows amount 0, not 60
  task.ResetProgress(kQvProgressIndeterminate, 0, "Reset");
  // The abort logs both codes, 3 and the platform code -128. The end that follows is still
  // forwarded as done.
  task.AbortProgress(QvErrorCode(3, -128, __FILE__, __LINE__));
  task.EndProgress();
  EXPECT_EQ(indicator.Take(), (Events{"start 0 0/100 Remapping", "update 57", "update 58", "update 60",
                                      "start 0 0/5 Again", "reset 1 0/0 Reset", "abort 3 -128", "done"}));

  task.SetIndicatorPtr(nullptr);
  // With the indicator removed, the update neither cancels nor reaches the old indicator.
  EXPECT_FALSE(task.UpdateProgress(1));
  EXPECT_TRUE(indicator.Take().empty());
}

class QvProgressApi : public ::testing::Test {
 protected:
  // SetUp routes QvProgress through mTask. TearDown ends any runs left up and unsets the task, so
  // no later test reaches this fixture's task after it has been destroyed.
  void SetUp() override { QvProgress::SetProgressTask(&mTask); }
  void TearDown() override {
    while (QvProgress::IsUp()) QvProgress::Finish();
    QvProgress::SetProgressTask(nullptr);
  }
  RecordingIndicator mIndicator;
  // Declared after mIndicator, so the indicator is constructed before the task takes its address.
  QvProgressTask mTask{&mIndicator};
};

TEST_F(QvProgressApi, RunLifecycle) {
  QvProgress::Finish();  // no run: nothing
  EXPECT_FALSE(QvProgress::IsUp());
  QvProgress::Start(10, "Reading GIF file...");
  EXPECT_TRUE(QvProgress::IsUp());
  EXPECT_FALSE(QvProgress::Update(3));
  mIndicator.mCancel = true;
  EXPECT_TRUE(QvProgress::Update(4));
  // A restart while a run is up logs a reset; the null text leaves a trailing space after "0/20".
  QvProgress::Restart(20, nullptr);
  QvProgress::Start(30, "Again");  // a second start while up starts the display over
  QvProgress::Finish();
  EXPECT_FALSE(QvProgress::IsUp());
  QvProgress::Finish();             // a second finish does nothing
  QvProgress::Restart(5, "Fresh");  // without a run: a start
  QvProgress::Finish();
  EXPECT_EQ(mIndicator.Take(), (Events{"start 0 0/10 Reading GIF file...", "update 3", "update 4", "reset 0 0/20 ",
                                       "start 0 0/30 Again", "done", "start 0 0/5 Fresh", "done"}));
}

TEST_F(QvProgressApi, ScopeEndsItsRunAlsoOnAnException) {
  {
    QvProgress scope;
    QvProgress::Start(3, "Writing");
    QvProgress::Update(1);
  }
  EXPECT_FALSE(QvProgress::IsUp());
  try {
    QvProgress scope;
    QvProgress::Start(3, "Writing");
    // The throw unwinds the scope, and the scope's end still logs done.
    QV_THROW(kQvErrDiskFull);
  } catch (const QvErrorCode&) {
  }
  EXPECT_FALSE(QvProgress::IsUp());
  EXPECT_EQ(mIndicator.Take(), (Events{"start 0 0/3 Writing", "update 1", "done", "start 0 0/3 Writing", "done"}));
}

TEST_F(QvProgressApi, InnerScopesNeverEndOrCancelTheOuterRun) {
  QvProgress outer;
  QvProgress::Start(300, "Reading GIF file...");
  EXPECT_FALSE(QvProgress::Update(1));
  {
    QvProgress quiet;  // an inner scope that reports nothing of its own
    // This scope started nothing, so its Finish leaves the outer run up and logs nothing.
    QvProgress::Finish();
  }
  {
    QvProgress inner;
    QvProgress::Start(100, "Remapping...");
    EXPECT_FALSE(QvProgress::Update(50));
    QvProgress::Finish();  // the outer run comes back
    QvProgress::Finish();  // and is not this scope's to end
  }
  try {
    QvProgress inner;
    QvProgress::Restart(8, "Quantising...");  // this scope has no run yet: a start of its own
    {
      QvProgress innermost;
      QvProgress::Start(2, "Deepest");
      // Unwinding logs a reset to 0/8 when innermost ends, then a reset to 0/300 when inner ends.
      // The outer run comes back with amount 0, not the 1 it had reached.
      QV_THROW(kQvErrMemory);
    }
  } catch (const QvErrorCode&) {
  }
  EXPECT_TRUE(QvProgress::IsUp());
  EXPECT_FALSE(QvProgress::Update(2));  // the dialog is still up: no cancel
  QvProgress::Finish();
  EXPECT_FALSE(QvProgress::IsUp());
  EXPECT_EQ(mIndicator.Take(),
            (Events{"start 0 0/300 Reading GIF file...", "update 1", "start 0 0/100 Remapping...", "update 50",
                    "reset 0 0/300 Reading GIF file...", "start 0 0/8 Quantising...", "start 0 0/2 Deepest",
                    "reset 0 0/8 Quantising...", "reset 0 0/300 Reading GIF file...", "update 2", "done"}));
}

// Without a task and without the dialog's resource (no resource file is open here) a run is only
// counted: nothing shows and nothing cancels.
TEST(QvProgressWithoutTask, ReportsNothingAndNeverCancels) {
  RecordingIndicator indicator;
  // This indicator belongs to a task that is never installed, so its empty log shows that
  // QvProgress reached no indicator.
  QvProgressTask unused(&indicator);
  QvProgress::SetProgressTask(nullptr);
  {
    QvProgress scope;
    QvProgress::Start(4, nullptr);
    // The run counts as up even though nothing is shown.
    EXPECT_TRUE(QvProgress::IsUp());
    EXPECT_FALSE(QvProgress::Update(1));
    QvProgress::Restart(9, "x");
    EXPECT_FALSE(QvProgress::Update(9));
  }
  EXPECT_FALSE(QvProgress::IsUp());
  EXPECT_TRUE(indicator.Take().empty());
}
