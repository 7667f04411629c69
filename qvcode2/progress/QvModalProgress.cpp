/*
 * Drives the built-in progress dialog from the task it is handed, using one dialog kept for the
 * program's life. Start and reset copy the task's type, total, amount done and text onto that
 * dialog, and each hands over to the other depending on whether the dialog is already up. Update
 * does the same copy and polls once for a cancel; done and abort hide the dialog.
 */
#include "qvcode2/progress/QvModalProgress.h"

#include "qvcode2/progress/QvProgressDialog.h"
#include "qvcode2/progress/QvProgressTask.h"

namespace {

// One dialog for every modal indicator, never destroyed (see QvProgress.cpp).
QvProgressDialog& sDialog = *new QvProgressDialog;

void ShowTask(const QvProgressTask& task) {
  sDialog.SetIndeterminate(task.GetTaskType() == kQvProgressIndeterminate);
  sDialog.SetMaximum(task.GetTotalAmount());
  sDialog.SetValue(task.GetAmountCompleted());
}

}  // namespace

void QvModalProgress::TaskStart(QvProgressTask* task) {
  if (!task) return;
  if (sDialog.IsShown()) {
    TaskReset(task);
    return;
  }
  // Show puts the bar at 0, so ShowTask follows to set the moving-bar flag and the task's amount
  // done.
  sDialog.Show(task->GetTotalAmount(), task->GetDescStr());
  ShowTask(*task);
}

void QvModalProgress::TaskReset(QvProgressTask* task) {
  if (!task) return;
  if (!sDialog.IsShown()) {
    TaskStart(task);
    return;
  }
  ShowTask(*task);
  sDialog.SetText(task->GetDescStr());
}

void QvModalProgress::TaskDone(QvProgressTask*) { sDialog.Hide(); }

bool QvModalProgress::TaskUpdate(QvProgressTask* task) {
  if (!task) return false;
  ShowTask(*task);
  return sDialog.PollForCancel();
}

void QvModalProgress::TaskAbort(QvProgressTask* task, QvErrorCode) { TaskDone(task); }

bool QvModalProgress::IsUp() { return sDialog.IsShown(); }
