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
  // Steps once the deadline has come (a signed tick difference, so the tick count may wrap). The
  // step is timed from when it was due, not from the pass that came for it, so a pass that comes
  // late does not push every later step back; a pass more than kResyncTicks late (after a pause, a
  // long modal wait) times the steps afresh from now rather than rushing through the backlog.
  void Update();
  // Ticks until the next step is due: 0 when it is due now, LPeriodical's kNoDeadline when no step
  // will come (stopped or paused).
  u32 TicksUntilStep() const;

  static constexpr u32 kResyncTicks = 60;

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
  // Fifths of a tick by which the last step and the next were due after their ticks: delays come
  // in hundredths of a second, which the 1/60 s tick count holds only to a fifth, and what one
  // step's tick leaves out is carried into the next so the steps keep to the delays' sum.
  u8 mLastTickLag = 0;
  u8 mDeadlineLag = 0;
};
