/*
 * Wraps each subclass hook with its flag changes and, in Update, picks the tick and lag from which
 * the subclass times its step.
 */
#include "application/document/CPlayable.h"

#include "platform/toolbox/MacTicks.h"

void CPlayable::StartPlaying() {
  mLastTick = TickCount();
  mLastTickLag = 0;
  StartPlayingSelf();
  mPlaying = 1;
}

void CPlayable::StopPlaying() {
  StopPlayingSelf();
  mPlaying = 0;
  mPaused = 0;
}

void CPlayable::Pause() {
  PauseSelf();
  mPaused = u8(1 - mPaused);
}

void CPlayable::Update() {
  const u32 now = TickCount();
  if (static_cast<i32>(mDeadline - now) > 0) return;
  // Deadline 1000: a pass at 1030 times the step from 1000 with its lag; a pass at 1100 restarts
  // from 1100.
  if (now - mDeadline < kResyncTicks) {
    mLastTick = mDeadline;
    mLastTickLag = mDeadlineLag;
  } else {
    mLastTick = now;
    mLastTickLag = 0;
  }
  UpdateSelf();
}

u32 CPlayable::TicksUntilStep() const {
  if (!mPlaying || mPaused) return 0xFFFFFFFF;
  const i32 left = static_cast<i32>(mDeadline - TickCount());
  return left > 0 ? u32(left) : 0;
}
