#include "qvcode2/progress/QvProgress.h"

#include <cstring>

#include "qvcode2/progress/QvProgressDialog.h"

namespace {

// One progress run per scope level. A run started from a deeper scope than the run below it keeps
// what that run showed, to put it back when it ends.
struct Run {
  u32 depth;  // the number of scopes open when it started
  bool nested;
  QvProgressTaskType outerType;
  u32 outerTotal;
  char outerText[QvProgressTask::kMaxDescLength + 1];
};

// Deeper nesting than this shares the innermost run instead of stacking.
constexpr int kMaxRuns = 16;

QvProgressTask* sTaskPtr = nullptr;
// Shown for runs while no task is installed. Never destroyed: a dialog still up at exit must not be
// taken down after the window manager is gone.
QvProgressDialog& sDialog = *new QvProgressDialog;
Run sRuns[kMaxRuns];
int sRunCount = 0;
u32 sScopeDepth = 0;

const Run* Top() { return sRunCount > 0 ? &sRuns[sRunCount - 1] : nullptr; }

// The current run was started by an enclosing scope, so this scope has none of its own.
bool RunBelongsToOuterScope() { return Top() != nullptr && Top()->depth < sScopeDepth; }

void ShowStart(u16 maximum, const char* text) {
  if (sTaskPtr) {
    sTaskPtr->StartProgress(kQvProgressDeterminate, maximum, text);
  } else if (!sDialog.IsShown()) {
    sDialog.Show(maximum, text);
  } else {
    sDialog.SetValue(0);
    sDialog.SetMaximum(maximum);
    sDialog.SetText(text);
  }
}

void ShowReset(QvProgressTaskType type, u32 total, const char* text) {
  if (sTaskPtr) {
    sTaskPtr->ResetProgress(type, total, text);
  } else if (sDialog.IsShown()) {
    sDialog.SetValue(0);
    sDialog.SetMaximum(total);
    sDialog.SetText(text);
  }
}

}  // namespace

QvProgress::QvProgress() { ++sScopeDepth; }

QvProgress::~QvProgress() {
  while (Top() != nullptr && Top()->depth >= sScopeDepth) {
    // A destructor cannot pass an indicator's error on; the run is off the stack either way.
    try {
      Finish();
    } catch (...) {
    }
  }
  --sScopeDepth;
}

void QvProgress::SetProgressTask(QvProgressTask* task) { sTaskPtr = task; }

QvProgressTask* QvProgress::GetProgressTask() { return sTaskPtr; }

void QvProgress::Start(u16 maximum, const char* text) {
  const bool push = sRunCount == 0 || (RunBelongsToOuterScope() && sRunCount < kMaxRuns);
  if (push) {
    Run& run = sRuns[sRunCount];
    run.depth = sScopeDepth;
    run.nested = sRunCount > 0 && (sTaskPtr != nullptr || sDialog.IsShown());
    if (run.nested && sTaskPtr) {
      run.outerType = sTaskPtr->GetTaskType();
      run.outerTotal = sTaskPtr->GetTotalAmount();
      std::memcpy(run.outerText, sTaskPtr->GetDescStr(), sizeof run.outerText);
    } else if (run.nested) {
      run.outerType = kQvProgressDeterminate;
      run.outerTotal = sDialog.GetMaximum();
      std::memcpy(run.outerText, sDialog.GetText(), sizeof run.outerText);
    }
    ++sRunCount;
  }
  ShowStart(maximum, text);
}

void QvProgress::Restart(u16 maximum, const char* text) {
  if (sRunCount == 0 || RunBelongsToOuterScope()) {
    Start(maximum, text);
    return;
  }
  ShowReset(kQvProgressDeterminate, maximum, text);
}

bool QvProgress::Update(u16 value) {
  if (sTaskPtr) return sTaskPtr->UpdateProgress(value);
  if (sRunCount == 0) return false;
  sDialog.SetValue(value);
  return sDialog.PollForCancel();
}

void QvProgress::Finish() {
  if (sRunCount == 0 || RunBelongsToOuterScope()) return;
  --sRunCount;
  if (sRunCount > 0) {
    const Run& run = sRuns[sRunCount];
    if (run.nested) ShowReset(run.outerType, run.outerTotal, run.outerText);
  } else if (sTaskPtr) {
    sTaskPtr->EndProgress();
  } else {
    // The bar shows the whole before the dialog goes.
    sDialog.SetValue(sDialog.GetMaximum());
    sDialog.PollForCancel();
    sDialog.Hide();
  }
}

bool QvProgress::IsUp() { return sRunCount > 0; }
