#include "platform/framework/LBroadcaster.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "platform/framework/LListener.h"

namespace {

// A listener that logs what it hears and runs a scripted reaction.
class Recorder : public LListener {
 public:
  Recorder(std::string name, std::vector<std::string>& log) : mName(std::move(name)), mLog(log) {}
  void ListenToMessage(MessageT message, void* param) override {
    mLog.push_back(mName + ":" + std::to_string(message));
    mLastParam = param;
    if (mReaction) mReaction(message);
  }
  std::string mName;
  std::vector<std::string>& mLog;
  void* mLastParam = nullptr;
  std::function<void(MessageT)> mReaction;
};

using Log = std::vector<std::string>;

TEST(Broadcaster, ListenersHearInOrderAndAreAddedOnce) {
  Log log;
  LBroadcaster b;
  Recorder a("a", log), c("c", log);
  b.AddListener(&a);
  b.AddListener(&c);
  b.AddListener(&a);
  int value = 7;
  b.BroadcastMessage(1000, &value);
  EXPECT_EQ(log, (Log{"a:1000", "c:1000"}));
  EXPECT_EQ(a.mLastParam, &value);

  b.StopBroadcasting();
  b.BroadcastMessage(1001);
  c.StopListening();
  b.StartBroadcasting();
  b.BroadcastMessage(1002);
  EXPECT_EQ(log, (Log{"a:1000", "c:1000", "a:1002"}));
}

TEST(Broadcaster, ListenersChangeTheListDuringABroadcast) {
  Log log;
  LBroadcaster b;
  Recorder first("1", log), second("2", log), third("3", log), late("late", log);
  b.AddListener(&first);
  b.AddListener(&second);
  b.AddListener(&third);
  // The first removes the second and adds a new listener: the second is not called, the new one
  // waits for the next broadcast.
  first.mReaction = [&](MessageT m) {
    if (m == 1) {
      b.RemoveListener(&second);
      b.AddListener(&late);
    }
  };
  b.BroadcastMessage(1);
  EXPECT_EQ(log, (Log{"1:1", "3:1"}));
  log.clear();
  b.BroadcastMessage(2);
  EXPECT_EQ(log, (Log{"1:2", "3:2", "late:2"}));
}

TEST(Broadcaster, AListenerDestroyedDuringABroadcastIsSkipped) {
  Log log;
  LBroadcaster b;
  Recorder first("1", log);
  auto* doomed = new Recorder("doomed", log);
  Recorder last("last", log);
  b.AddListener(&first);
  b.AddListener(doomed);
  b.AddListener(&last);
  first.mReaction = [&](MessageT) { delete doomed; };
  b.BroadcastMessage(5);
  EXPECT_EQ(log, (Log{"1:5", "last:5"}));
}

TEST(Broadcaster, ABroadcasterDestroyedDuringItsBroadcastStopsAndSaysSo) {
  Log log;
  auto* b = new LBroadcaster;
  Recorder first("1", log), second("2", log);
  b->AddListener(&first);
  b->AddListener(&second);
  LBroadcaster* died = nullptr;
  first.mReaction = [&](MessageT m) {
    if (m == 9) delete b;
  };
  second.mReaction = [&](MessageT m) {
    if (m == msg_BroadcasterDied) died = static_cast<LBroadcaster*>(second.mLastParam);
  };
  b->BroadcastMessage(9);
  // The dying broadcaster told both listeners (202 with itself), then the interrupted broadcast
  // of 9 ended: the second listener never heard 9.
  EXPECT_EQ(log, (Log{"1:9", "1:202", "2:202"}));
  EXPECT_EQ(died, b);
  EXPECT_FALSE(first.HasBroadcaster(b));
  EXPECT_FALSE(second.HasBroadcaster(b));
}

TEST(Broadcaster, EitherSideMayDieFirst) {
  Log log;
  auto* b = new LBroadcaster;
  auto* l = new Recorder("l", log);
  b->AddListener(l);
  delete l;
  b->BroadcastMessage(3);
  EXPECT_TRUE(log.empty());
  delete b;

  b = new LBroadcaster;
  l = new Recorder("l", log);
  b->AddListener(l);
  delete b;
  EXPECT_EQ(log, (Log{"l:202"}));
  EXPECT_FALSE(l->HasBroadcaster(b));
  delete l;
}

// A listener deleted during a broadcast whose storage is reused at once by a new listener that
// joins the same broadcaster: the newcomer is a different member and waits for the next message.
TEST(Broadcaster, ANewcomerAtADeadListenersAddressWaitsForTheNextBroadcast) {
  Log log;
  LBroadcaster b;
  alignas(Recorder) unsigned char storage[sizeof(Recorder)];
  Recorder first("first", log);
  Recorder* victim = new (storage) Recorder("victim", log);
  b.AddListener(&first);
  b.AddListener(victim);
  Recorder* newcomer = nullptr;
  first.mReaction = [&](MessageT) {
    if (newcomer) return;
    victim->~Recorder();
    newcomer = new (storage) Recorder("newcomer", log);
    b.AddListener(newcomer);
  };
  b.BroadcastMessage(7);
  EXPECT_EQ(log, (Log{"first:7"}));
  b.BroadcastMessage(8);
  EXPECT_EQ(log, (Log{"first:7", "first:8", "newcomer:8"}));
  newcomer->~Recorder();
}

}  // namespace
