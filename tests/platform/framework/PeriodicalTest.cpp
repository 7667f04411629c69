#include "platform/framework/LPeriodical.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/StSuspendPeriodicals.h"

namespace {

using Log = std::vector<std::string>;

class Task : public LPeriodical {
 public:
  Task(std::string name, Log& log) : mName(std::move(name)), mLog(log) {}
  void SpendTime(const EventRecord&) override {
    mLog.push_back(mName);
    if (mReaction) mReaction();
  }
  std::string mName;
  Log& mLog;
  std::function<void()> mReaction;
};

const EventRecord kNull{};

TEST(Periodical, MembershipIsIdempotentAndIndependent) {
  Log log;
  Task t("t", log);
  t.StartIdling();
  t.StartIdling();
  t.StartRepeating();
  EXPECT_TRUE(t.IsIdling());
  EXPECT_TRUE(t.IsRepeating());
  // In both lists: called once by each walk, so twice on a pass without an event.
  LPeriodical::DevoteTimeToIdlers(kNull);
  LPeriodical::DevoteTimeToRepeaters(kNull);
  EXPECT_EQ(log, (Log{"t", "t"}));
  t.StopIdling();
  LPeriodical::DevoteTimeToIdlers(kNull);
  EXPECT_EQ(log.size(), 2u);
  t.StopRepeating();
  EXPECT_FALSE(t.IsRepeating());
}

TEST(Periodical, MembersStartStopAndDeleteThemselvesAndEachOther) {
  Log log;
  Task a("a", log), c("c", log), late("late", log);
  auto* self = new Task("self", log);
  auto* victim = new Task("victim", log);
  for (Task* t : {&a, self, victim, &c}) t->StartRepeating();
  // a deletes the victim (not yet called) and starts a new member; self deletes itself.
  a.mReaction = [&] {
    if (victim) {
      delete victim;
      victim = nullptr;
      late.StartRepeating();
    }
  };
  self->mReaction = [&] { delete self; };
  LPeriodical::DevoteTimeToRepeaters(kNull);
  EXPECT_EQ(log, (Log{"a", "self", "c"}));
  log.clear();
  LPeriodical::DevoteTimeToRepeaters(kNull);
  EXPECT_EQ(log, (Log{"a", "c", "late"}));

  // A member that stops the next one before it runs: that one is skipped on this pass.
  log.clear();
  a.mReaction = [&] { c.StopRepeating(); };
  LPeriodical::DevoteTimeToRepeaters(kNull);
  EXPECT_EQ(log, (Log{"a", "late"}));
  a.StopRepeating();
  late.StopRepeating();
}

}  // namespace

namespace {

TEST(Periodical, ASuspendingScopeLetsOnlyTheNamedPeriodicalsRunAndScopesNest) {
  Log log;
  Task dialog("dialog", log), bar("bar", log), playback("playback", log);
  dialog.StartIdling();
  bar.StartRepeating();
  playback.StartRepeating();
  playback.StartIdling();
  {
    StSuspendPeriodicals outer{&dialog, &bar};
    LPeriodical::DevoteTimeToIdlers(kNull);
    LPeriodical::DevoteTimeToRepeaters(kNull);
    EXPECT_EQ(log, (Log{"dialog", "bar"}));
    {
      // A periodical runs only when every live scope names it.
      StSuspendPeriodicals inner{&bar, &playback};
      LPeriodical::DevoteTimeToRepeaters(kNull);
      EXPECT_EQ(log, (Log{"dialog", "bar", "bar"}));
    }
    EXPECT_TRUE(playback.IsRepeating()) << "held back, not removed";
  }
  log.clear();
  LPeriodical::DevoteTimeToRepeaters(kNull);
  EXPECT_EQ(log, (Log{"bar", "playback"}));
}

// Due in a given number of ticks, or at the loop's pace when it does not say.
class Timed : public LPeriodical {
 public:
  explicit Timed(UInt32 due) : mDue(due) {}
  void SpendTime(const EventRecord&) override {}
  UInt32 TicksUntilDue() const override { return mDue == kAtLoopPace ? LPeriodical::TicksUntilDue() : mDue; }
  UInt32 mDue;
};

TEST(Periodical, ALoopSleepsUntilThePeriodicalDueFirstOrUntilAnEvent) {
  constexpr UInt32 kLoopSleep = 5;
  constexpr UInt32 kPace = LPeriodical::kAtLoopPace, kNever = LPeriodical::kNoDeadline;
  struct Case {
    const char* what;
    std::vector<UInt32> idlers, repeaters;
    UInt32 sleep;
  };
  const Case cases[] = {
      {"no periodical at all", {}, {}, kSleepUntilEvent},
      {"none with anything to do", {kNever}, {kNever, kNever}, kSleepUntilEvent},
      {"one that does not say: the loop's own pace", {kNever}, {kPace}, kLoopSleep},
      {"an idler due later than the loop's pace", {40}, {}, 40},
      {"the earliest of idlers and repeaters", {40, kNever}, {12, 30}, 12},
      {"one due sooner than the pace of another", {3}, {kPace}, 3},
      {"one that is late", {0}, {kPace}, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::unique_ptr<Timed>> all;
    for (UInt32 due : c.idlers) all.emplace_back(std::make_unique<Timed>(due))->StartIdling();
    for (UInt32 due : c.repeaters) all.emplace_back(std::make_unique<Timed>(due))->StartRepeating();
    EXPECT_EQ(LPeriodical::SleepWithin(kLoopSleep), c.sleep) << c.what;
  }
  // One held back by a modal scope does not wake the loop.
  Timed playback(2), dialog(kNever);
  playback.StartRepeating();
  dialog.StartIdling();
  const StSuspendPeriodicals onlyTheDialog{&dialog};
  EXPECT_EQ(LPeriodical::SleepWithin(kLoopSleep), kSleepUntilEvent);
}

}  // namespace
