#include "application/dialogs/KLProgressIndicator.h"

#include <vector>

#include "application/dialogs/CheckForIdle.h"
#include "platform/framework/LCommander.h"
#include "platform/framework/LProgressBar.h"
#include "platform/framework/LView.h"
#include "platform/framework/LWindow.h"
#include "platform/framework/StDialogHandler.h"
#include "platform/framework/StSuspendPeriodicals.h"
#include "platform/framework/UDesktop.h"
#include "platform/toolbox/DesktopPacing.h"
#include "platform/toolbox/MacEvents.h"
#include "platform/toolbox/MacWindows.h"
#include "platform/toolbox/MacTicks.h"
#include "qvcode2/progress/QvProgress.h"
#include "qvcode2/progress/QvProgressTask.h"
#include "qvcode2/text/QvString.h"

namespace {

// Far more passes than any real queue holds; a queue that never empties (a window whose update is
// never served) must not hang the operation reporting progress.
constexpr int kMaxPassesPerUpdate = 1000;

// How often at most the dialog is brought to the screen while a run reports.
constexpr double kRedrawsPerSecond = 30;

// The periodicals of the dialog's own panes (an indeterminate bar's stripes), which keep running.
void CollectPeriodicals(LPane* pane, std::vector<const LPeriodical*>& out) {
  if (auto* periodical = dynamic_cast<const LPeriodical*>(pane)) out.push_back(periodical);
  if (auto* view = dynamic_cast<LView*>(pane)) {
    for (LPane* sub : view->GetSubPanes()) CollectPeriodicals(sub, out);
  }
}

LProgressBar* BarOf(LWindow* dialog) {
  return dynamic_cast<LProgressBar*>(dialog->FindPaneByID(KLProgressIndicator::kBarPaneID));
}

}  // namespace

KLProgressIndicator::~KLProgressIndicator() { KillDialog(); }

void KLProgressIndicator::KillDialog() {
  if (mDialogHandler) {
    // Only a dialog that came up deactivated the desktop.
    if (mDialogHandler->GetDialog()) UDesktop::Activate();
    delete mDialogHandler;
    mDialogHandler = nullptr;
  }
  if (mInputSetAside) {
    mInputSetAside = false;
    RestoreSetAsideInput();
  }
}

void KLProgressIndicator::TaskStart(QvProgressTask* task) {
  KillDialog();
  // A click or key made before the dialog came up (say the moment a chooser closed, while the
  // file was about to be read) is for whatever is in front once the run is over; so is one made
  // during the run that is not for the dialog: a run of milliseconds is over before anyone sees it.
  SetAsideQueuedInput([this](const EventRecord& event) { return TakesInput(event); });
  mInputSetAside = true;
  mDialogHandler = new StDialogHandler(kDialogID, LCommander::GetTopCommander());
  LWindow* dialog = mDialogHandler->GetDialog();
  if (!dialog) QV_THROW(kQvErrInternal);
  // A long run may pump the dialog for minutes without any input: that is no cancel.
  mDialogHandler->SetGivesUp(false);
  // Each report handles what is waiting and returns to the work at once.
  mDialogHandler->SetSleepsWhenIdle(false);
  UDesktop::Deactivate();
  dialog->Show();
  UDesktop::SelectDeskWindow(dialog);
  TaskReset(task);
}

bool KLProgressIndicator::TakesInput(const EventRecord& event) const {
  if (event.what == mouseDown) {
    LWindow* dialog = mDialogHandler ? mDialogHandler->GetDialog() : nullptr;
    WindowPtr window = nullptr;
    FindWindow(event.where, &window);
    return dialog && window && window == dialog->GetMacWindow();
  }
  // Only its Cancel keys: Escape and Command-period.
  const char ch = char(event.message & charCodeMask);
  return (event.modifiers & cmdKey) ? ch == '.' : ch == 27;
}

void KLProgressIndicator::TaskReset(QvProgressTask* task) {
  LWindow* dialog = mDialogHandler ? mDialogHandler->GetDialog() : nullptr;
  if (!dialog) QV_THROW(kQvErrInternal);
  if (LPane* text = dialog->FindPaneByID(kTextPaneID)) text->SetDescriptor(QvString(task->GetDescStr()));
  if (LProgressBar* bar = BarOf(dialog)) {
    bar->SetMaxValue(i32(task->GetTotalAmount()));
    bar->SetValue(i32(task->GetAmountCompleted()));
    bar->SetIndeterminateFlag(task->GetTaskType() == kQvProgressIndeterminate);
    bar->Draw(nullptr);
  }
  mHandledEvents = false;
}

bool KLProgressIndicator::TaskUpdate(QvProgressTask* task) {
  if (!mDialogHandler) return true;
  LWindow* dialog = mDialogHandler->GetDialog();
  if (!dialog) QV_THROW(kQvErrInternal);
  if (LProgressBar* bar = BarOf(dialog)) bar->SetValue(i32(task->GetAmountCompleted()));
  // Within the tick the events were last handled in, no one can have clicked anything new.
  const UInt32 now = TickCount();
  if (mHandledEvents && now == mHandledAt) return false;

  CheckForIdle idler;
  idler.StartIdling();
  std::vector<const LPeriodical*> allowed{&idler};
  CollectPeriodicals(dialog, allowed);
  const StSuspendPeriodicals onlyTheDialog(std::move(allowed));

  // The dialog shows the run at the screen's pace, whatever the caller's grain: a read reporting
  // each of hundreds of frames is not held up by presenting each of them.
  const StPacedPresents screenPace(kRedrawsPerSecond);

  // Every waiting event is handled; a click on Cancel is remembered but does not end the loop.
  bool cancelled = false;
  for (int pass = 0; pass < kMaxPassesPerUpdate && !idler.Called(); ++pass) {
    if (mDialogHandler->DoDialog() == msg_Cancel) cancelled = true;
  }
  mHandledEvents = true;
  mHandledAt = now;
  return cancelled;
}

void KLProgressIndicator::TaskDone(QvProgressTask*) { KillDialog(); }

void KLProgressIndicator::TaskAbort(QvProgressTask*, QvErrorCode) { KillDialog(); }

KLProgressIndicator& KLProgressIndicator::GetProgressIndicator() {
  // Never destroyed: a dialog still up at exit must not be taken down after the window manager.
  static KLProgressIndicator& indicator = *new KLProgressIndicator;
  return indicator;
}

QvProgressTask& KLProgressIndicator::GetProgressTask() {
  static QvProgressTask& task = *new QvProgressTask(&GetProgressIndicator());
  return task;
}

void KLInstallProgressTask() { QvProgress::SetProgressTask(&KLProgressIndicator::GetProgressTask()); }
