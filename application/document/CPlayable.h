#pragma once
// The playing and paused state of something that plays frame by frame, with the timing of its next
// step in ticks (1/60 s). The subclass does the work of starting, stopping, pausing and stepping;
// a CPlayManager drives Update from the event loop.

#include "qvcode2/base/QvTypes.h"

class CPlayable {
 public:
  CPlayable() = default;
  virtual ~CPlayable() = default;
  CPlayable(const CPlayable&) = delete;
  CPlayable& operator=(const CPlayable&) = delete;

  // Playing is set only once StartPlayingSelf returned; a throw leaves the playable stopped.
  void StartPlaying();
  void StopPlaying();
  // PauseSelf sees the paused flag before it toggles.
  void Pause();
  // Steps once the deadline has come (a signed tick difference, so the tick count may wrap).
  void Update();

  u8 IsPlaying() const { return mPlaying; }
  u8 IsPaused() const { return mPaused; }

 protected:
  virtual void StartPlayingSelf() = 0;
  virtual void StopPlayingSelf() = 0;
  virtual void PauseSelf() = 0;
  virtual void UpdateSelf() = 0;

  u8 mPlaying = 0;
  u8 mPaused = 0;
  u32 mLastTick = 0;
  u32 mDeadline = 0;
};
