#pragma once
// Periodical tasks: idlers get time on event-loop passes that found no event, repeaters on every
// pass. Both are called from the application's loop and from every loop that borrows its pass
// (modal dialogs, file choosers), so they keep running behind modal work.
//
// A periodical may start, stop or delete itself or any other periodical inside SpendTime: a walk
// calls only members that are still in the list, and a periodical is in a list at most once.
// One that is both an idler and a repeater is called twice on a pass without an event.
//
// StSuspendPeriodicals holds back all but the periodicals it names for as long as it lives.

#include "platform/toolbox/MacEvents.h"

class LPeriodical {
 public:
  LPeriodical() = default;
  // A copy starts neither idling nor repeating.
  LPeriodical(const LPeriodical&) {}
  LPeriodical& operator=(const LPeriodical&) = delete;
  virtual ~LPeriodical();

  virtual void SpendTime(const EventRecord& event) = 0;

  // Ticks from now until the periodical next has something to do, so that an event loop with no
  // input sleeps until then rather than waking to find nothing to do. 0 asks for the very next
  // pass; kNoDeadline says it has nothing to do until an event comes; kAtLoopPace (what a
  // periodical that does not say answers) asks to be called at the loop's own sleep time.
  static constexpr UInt32 kNoDeadline = kSleepUntilEvent;
  static constexpr UInt32 kAtLoopPace = kSleepUntilEvent - 1;
  virtual UInt32 TicksUntilDue() const { return kAtLoopPace; }
  // The sleep for a loop whose own sleep time is `loopSleep`: the least of TicksUntilDue over the
  // idlers and repeaters that may run now, loopSleep for those at the loop's pace, and
  // kSleepUntilEvent when none has anything to do before an event.
  static UInt32 SleepWithin(UInt32 loopSleep);

  virtual void StartIdling();
  virtual void StopIdling();
  Boolean IsIdling() const;
  virtual void StartRepeating();
  virtual void StopRepeating();
  Boolean IsRepeating() const;

  static void DevoteTimeToIdlers(const EventRecord& event);
  static void DevoteTimeToRepeaters(const EventRecord& event);
};
