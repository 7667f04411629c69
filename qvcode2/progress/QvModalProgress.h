#pragma once
// A progress indicator that shows the built-in progress dialog for a task (with a dialog of its own,
// apart from the one QvProgress shows without a task). A run without a known end shows a moving bar.

#include "qvcode2/progress/QvProgressIndicator.h"

class QvModalProgress : public QvProgressIndicator {
 public:
  // Shows the dialog when it is not up (bar at the amount done of the total), else resets it.
  void TaskStart(QvProgressTask* task) override;
  // Updates the bar and text when the dialog is up, else starts.
  void TaskReset(QvProgressTask* task) override;
  void TaskDone(QvProgressTask* task) override;
  // Updates the bar and looks once for Cancel, Escape, Return or Command-period.
  bool TaskUpdate(QvProgressTask* task) override;
  void TaskAbort(QvProgressTask* task, QvErrorCode error) override;

  static bool IsUp();
};
