/*
 * Keeps two process-wide lists of periodicals, idlers and repeaters, and hands each event-loop
 * pass to their members. Start and Stop calls add or remove `this` in one list, and the destructor
 * removes it from both so neither list keeps a destroyed object. Both the walks and SleepWithin
 * skip members that StSuspendPeriodicals does not allow.
 */
#include "platform/framework/LPeriodical.h"

#include <algorithm>
#include <vector>

#include "platform/framework/MemberList.h"
#include "platform/framework/StSuspendPeriodicals.h"

namespace {

struct Lists {
  MemberList<LPeriodical> idlers;
  MemberList<LPeriodical> repeaters;
};

Lists& TheLists() {
  // Built on first use, so a periodical that starts during static initialisation still finds the
  // lists.
  static Lists lists;
  return lists;
}

void Walk(const MemberList<LPeriodical>& list, const EventRecord& event) {
  list.Walk([&event](const MemberList<LPeriodical>::Member& m) {
    if (StSuspendPeriodicals::Allows(m.item)) m.item->SpendTime(event);
    return true;
  });
}

}  // namespace

LPeriodical::~LPeriodical() {
  TheLists().idlers.Remove(this);
  TheLists().repeaters.Remove(this);
}

void LPeriodical::StartIdling() { TheLists().idlers.Add(this); }
void LPeriodical::StopIdling() { TheLists().idlers.Remove(this); }
Boolean LPeriodical::IsIdling() const { return TheLists().idlers.Contains(this); }
void LPeriodical::StartRepeating() { TheLists().repeaters.Add(this); }
void LPeriodical::StopRepeating() { TheLists().repeaters.Remove(this); }
Boolean LPeriodical::IsRepeating() const { return TheLists().repeaters.Contains(this); }

UInt32 LPeriodical::SleepWithin(UInt32 loopSleep) {
  UInt32 least = kNoDeadline;
  for (const MemberList<LPeriodical>* list : {&TheLists().idlers, &TheLists().repeaters}) {
    for (const auto& m : list->Members()) {
      if (!StSuspendPeriodicals::Allows(m.item)) continue;
      const UInt32 due = m.item->TicksUntilDue();
      // Example: with loopSleep 30, one member at loop pace and one due in 4 ticks, the result is
      // 4. With no allowed member, the result stays kNoDeadline.
      least = std::min(least, due == kAtLoopPace ? loopSleep : due);
    }
  }
  return least;
}

void LPeriodical::DevoteTimeToIdlers(const EventRecord& event) { Walk(TheLists().idlers, event); }
void LPeriodical::DevoteTimeToRepeaters(const EventRecord& event) { Walk(TheLists().repeaters, event); }
