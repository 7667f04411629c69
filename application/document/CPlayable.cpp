#include "application/document/CPlayable.h"

#include "platform/toolbox/MacTicks.h"

void CPlayable::StartPlaying() {
  mLastTick = TickCount();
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
  mLastTick = now;
  UpdateSelf();
}
