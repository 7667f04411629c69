#include "qvcode2/progress/QvProgress.h"

#include <cstring>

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
Run sRuns[kMaxRuns];
int sRunCount = 0;
u32 sScopeDepth = 0;

const Run* Top() { return sRunCount > 0 ? &sRuns[sRunCount - 1] : nullptr; }

// The current run was started by an enclosing scope, so this scope has none of its own.
bool RunBelongsToOuterScope() { return Top() != nullptr && Top()->depth < sScopeDepth; }

void ShowStart(u16 maximum, const char* text) {
  if (sTaskPtr) sTaskPtr->StartProgress(kQvProgressDeterminate, maximum, text);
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
    run.nested = sRunCount > 0 && sTaskPtr != nullptr;
    if (run.nested) {
      run.outerType = sTaskPtr->GetTaskType();
      run.outerTotal = sTaskPtr->GetTotalAmount();
      std::memcpy(run.outerText, sTaskPtr->GetDescStr(), sizeof run.outerText);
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
  if (sTaskPtr) sTaskPtr->ResetProgress(kQvProgressDeterminate, maximum, text);
}

bool QvProgress::Update(u16 value) { return sTaskPtr ? sTaskPtr->UpdateProgress(value) : false; }

void QvProgress::Finish() {
  if (sRunCount == 0 || RunBelongsToOuterScope()) return;
  const Run& run = sRuns[--sRunCount];
  if (sTaskPtr == nullptr) return;
  if (sRunCount == 0)
    sTaskPtr->EndProgress();
  else if (run.nested)
    sTaskPtr->ResetProgress(run.outerType, run.outerTotal, run.outerText);
}

bool QvProgress::IsUp() { return sRunCount > 0; }
