#pragma once
// Drives one CPlayable from the event loop as a repeater. Deleting the manager stops a playable that
// is still playing, so a document stops playing by deleting its manager.

#include "application/document/CPlayable.h"
#include "platform/framework/LPeriodical.h"

class CPlayManager : public LPeriodical {
 public:
  // Not owned; neither idling nor repeating until StartPlaying.
  explicit CPlayManager(CPlayable* playable) : mPlayable(playable) {}
  ~CPlayManager() override;
  CPlayManager(const CPlayManager&) = delete;
  CPlayManager& operator=(const CPlayManager&) = delete;

  // Repeats only when the playable started.
  void StartPlaying();
  void StopPlaying();
  void Pause();
  void SpendTime(const EventRecord& event) override;
  // The loops sleep until the next frame is due.
  UInt32 TicksUntilDue() const override;

 private:
  CPlayable* mPlayable;
};
