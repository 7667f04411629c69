#pragma once
// The application's progress dialog (view resource 18): the run's text, a bar and a Cancel button.
// Once installed as the progress task's indicator, every QvProgress run of the program shows it.
//
// Each update moves the bar; at most once a tick it also lets the dialog handle the events already
// waiting, so that it redraws and its Cancel button is noticed, and returns as soon as the queue is
// empty (a read reporting each of thousands of frames is not held up looking for events each time).
// While it does, only the dialog's own periodicals run: playback, thumbnails and every other idler
// or repeater are held back, because they would read the document that the operation reporting
// progress is half-way through changing.

#include "qvcode2/progress/QvProgressIndicator.h"

struct EventRecord;
class StDialogHandler;
class QvProgressTask;

class KLProgressIndicator : public QvProgressIndicator {
 public:
  // The dialog's view resource and the panes it fills.
  static constexpr i16 kDialogID = 18;
  static constexpr i32 kTextPaneID = 3;
  static constexpr i32 kBarPaneID = 4;

  KLProgressIndicator() = default;
  ~KLProgressIndicator() override;
  KLProgressIndicator(const KLProgressIndicator&) = delete;
  KLProgressIndicator& operator=(const KLProgressIndicator&) = delete;

  // Raises 27 when the dialog cannot be built; updates and resets then raise 27 too, until the run
  // ends or the next one starts.
  void TaskStart(QvProgressTask* task) override;
  void TaskReset(QvProgressTask* task) override;
  void TaskDone(QvProgressTask* task) override;
  // True when the user cancelled, and when no dialog is up.
  bool TaskUpdate(QvProgressTask* task) override;
  // The caller reports the error; this only closes the dialog.
  void TaskAbort(QvProgressTask* task, QvErrorCode error) override;

  bool IsUp() const { return mDialogHandler != nullptr; }
  StDialogHandler* GetDialogHandler() const { return mDialogHandler; }

  // The program's one indicator and the task bound to it.
  static KLProgressIndicator& GetProgressIndicator();
  static QvProgressTask& GetProgressTask();

 private:
  void KillDialog();
  // The input made during a run that the dialog takes: a press on it and its Cancel keys. The rest
  // waits for the run's end.
  bool TakesInput(const EventRecord& event) const;

  StDialogHandler* mDialogHandler = nullptr;  // owned; owns the dialog
  bool mHandledEvents = false;                // since the run started or was reset
  u32 mHandledAt = 0;                         // the tick the dialog last began to handle events
  bool mInputSetAside = false;                // the input queued before the run waits for its end
};

// Makes every QvProgress run show the application's progress dialog; start-up calls it once.
void KLInstallProgressTask();
