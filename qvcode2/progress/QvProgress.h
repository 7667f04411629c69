#pragma once
// The program-wide progress API. Every call goes to the one installed task (and through it to the
// application's progress dialog); without a task a built-in progress dialog shows the run, and its
// Cancel button, Escape, Return or Command-period cancel it.
//
// A QvProgress object is a scope: a run started inside it ends when the scope ends, also when an
// exception leaves it. Scopes nest. A run started in an inner scope while an outer scope's run is
// up takes over the display until it finishes; then the outer run's total and text come back. An
// inner scope's end, or a Finish inside it, never ends the outer run: ending it would close the
// dialog under the outer operation, whose next Update would then read as a cancel.

#include "qvcode2/progress/QvProgressTask.h"

class QvProgress {
 public:
  QvProgress();
  ~QvProgress();
  QvProgress(const QvProgress&) = delete;
  QvProgress& operator=(const QvProgress&) = delete;

  // Null: no task.
  static void SetProgressTask(QvProgressTask* task);
  static QvProgressTask* GetProgressTask();

  // A null text counts as empty.
  static void Start(u16 maximum, const char* text);
  // Starts a run when none of this scope is up, else gives the current one a new total and text.
  static void Restart(u16 maximum, const char* text);
  // True when the user asked to cancel; callers then stop with the quiet code 0.
  static bool Update(u16 value);
  // Ends the current scope's run; nothing when it has none.
  static void Finish();
  static bool IsUp();
};
