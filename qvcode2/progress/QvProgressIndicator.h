#pragma once
// The receiver of a progress run's events: the application's progress dialog implements it. It
// reads the run's numbers and text back from the task it is handed.

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/base/QvTypes.h"

class QvProgressTask;

enum QvProgressTaskType : u8 {
  kQvProgressDeterminate = 0,    // an amount done out of a known total
  kQvProgressIndeterminate = 1,  // no known end
};

class QvProgressIndicator {
 public:
  virtual ~QvProgressIndicator() = default;
  virtual void TaskStart(QvProgressTask* task) = 0;
  virtual void TaskReset(QvProgressTask* task) = 0;
  virtual void TaskDone(QvProgressTask* task) = 0;
  // True when the user asked to cancel.
  virtual bool TaskUpdate(QvProgressTask* task) = 0;
  virtual void TaskAbort(QvProgressTask* task, QvErrorCode error) = 0;
};
