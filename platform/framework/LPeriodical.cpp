#include "platform/framework/LPeriodical.h"

#include <algorithm>
#include <vector>

namespace {

// Membership lives in the two lists. Each entry keeps the
// serial number it was added with, so a walk never calls an object that was deleted and whose
// address a new periodical, started during the walk, happens to reuse.
struct Member {
  LPeriodical* periodical;
  UInt64 serial;
};

struct Lists {
  std::vector<Member> idlers;
  std::vector<Member> repeaters;
  UInt64 nextSerial = 1;
};

Lists& TheLists() {
  static Lists lists;
  return lists;
}

std::vector<Member>::iterator Find(std::vector<Member>& list, const LPeriodical* p) {
  return std::find_if(list.begin(), list.end(), [p](const Member& m) { return m.periodical == p; });
}

void Add(std::vector<Member>& list, LPeriodical* p) {
  if (Find(list, p) == list.end()) list.push_back({p, TheLists().nextSerial++});
}

void Remove(std::vector<Member>& list, const LPeriodical* p) {
  const auto it = Find(list, p);
  if (it != list.end()) list.erase(it);
}

void Walk(std::vector<Member>& list, const EventRecord& event) {
  const std::vector<Member> snapshot = list;
  for (const Member& m : snapshot) {
    const auto it = Find(list, m.periodical);
    if (it == list.end() || it->serial != m.serial) continue;
    m.periodical->SpendTime(event);
  }
}

}  // namespace

LPeriodical::~LPeriodical() {
  Remove(TheLists().idlers, this);
  Remove(TheLists().repeaters, this);
}

void LPeriodical::StartIdling() { Add(TheLists().idlers, this); }
void LPeriodical::StopIdling() { Remove(TheLists().idlers, this); }
Boolean LPeriodical::IsIdling() const { return Find(TheLists().idlers, this) != TheLists().idlers.end(); }
void LPeriodical::StartRepeating() { Add(TheLists().repeaters, this); }
void LPeriodical::StopRepeating() { Remove(TheLists().repeaters, this); }
Boolean LPeriodical::IsRepeating() const { return Find(TheLists().repeaters, this) != TheLists().repeaters.end(); }

void LPeriodical::DevoteTimeToIdlers(const EventRecord& event) { Walk(TheLists().idlers, event); }
void LPeriodical::DevoteTimeToRepeaters(const EventRecord& event) { Walk(TheLists().repeaters, event); }
