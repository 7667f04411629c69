#include "platform/framework/LAttachment.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/framework/LAttachable.h"

namespace {

using Log = std::vector<std::string>;

class Probe : public LAttachment {
 public:
  Probe(std::string name, Log& log, MessageT trigger, Boolean executeHost = true)
      : LAttachment(trigger, executeHost), mName(std::move(name)), mLog(log) {}
  ~Probe() override { mLog.push_back("~" + mName); }
  std::function<void()> mReaction;

 protected:
  void ExecuteSelf(MessageT message, void*) override {
    mLog.push_back(mName + ":" + std::to_string(message));
    if (mReaction) mReaction();
  }

 private:
  std::string mName;
  Log& mLog;
};

class Host : public LAttachable {};

TEST(Attachment, TriggersAndAnswers) {
  Log log;
  struct Case {
    MessageT trigger;
    MessageT sent;
    Boolean executeHost;
    bool runs;
    Boolean answer;
  };
  const Case cases[] = {
      {812, 812, true, true, true},  {812, 812, false, true, false}, {812, 813, false, false, true},
      {msg_AnyMessage, 813, false, true, false}, {msg_Nothing, msg_Nothing, false, false, true},
      {msg_Nothing, 812, false, false, true},
  };
  for (const Case& c : cases) {
    log.clear();
    Probe p("p", log, c.trigger, c.executeHost);
    EXPECT_EQ(p.Execute(c.sent, nullptr), c.answer) << c.trigger << " " << c.sent;
    EXPECT_EQ(log.size(), c.runs ? 1u : 0u) << c.trigger << " " << c.sent;
  }

  // The answer is read after ExecuteSelf, which may change it.
  Probe changer("c", log, 810, true);
  changer.mReaction = [&] { changer.SetExecuteHost(false); };
  EXPECT_FALSE(changer.Execute(810, nullptr));
}

TEST(Attachment, EveryAttachmentRunsInOrderAndTheAnswersAreAnded) {
  Log log;
  Host host;
  auto* a = new Probe("a", log, 812, true);
  auto* b = new Probe("b", log, 812, false);
  auto* c = new Probe("c", log, msg_AnyMessage, true);
  auto* first = new Probe("first", log, 812, true);
  host.AddAttachment(a);
  host.AddAttachment(b);
  host.AddAttachment(c);
  host.AddAttachment(first, a);
  host.AddAttachment(a);  // already there: stays where it is
  EXPECT_FALSE(host.ExecuteAttachments(812, nullptr));
  EXPECT_EQ(log, (Log{"first:812", "a:812", "b:812", "c:812"}));
  log.clear();
  EXPECT_TRUE(host.ExecuteAttachments(813, nullptr));
  EXPECT_EQ(log, (Log{"c:813"}));
}

TEST(Attachment, ChangesDuringTheWalk) {
  Log log;
  Host host;
  auto* a = new Probe("a", log, 1);
  auto* doomed = new Probe("doomed", log, 1);
  auto* removed = new Probe("removed", log, 1);
  auto* late = new Probe("late", log, 1);
  host.AddAttachment(a);
  host.AddAttachment(doomed);
  host.AddAttachment(removed);
  a->mReaction = [&] {
    delete doomed;
    host.RemoveAttachment(removed);
    host.AddAttachment(late);
  };
  EXPECT_TRUE(host.ExecuteAttachments(1, nullptr));
  EXPECT_EQ(log, (Log{"a:1", "~doomed"}));
  a->mReaction = nullptr;
  log.clear();
  host.ExecuteAttachments(1, nullptr);
  EXPECT_EQ(log, (Log{"a:1", "late:1"}));
  delete removed;  // no longer owned by the host
}

TEST(Attachment, AHostDestroyedDuringItsWalkEndsIt) {
  Log log;
  auto* host = new Host;
  auto* killer = new Probe("killer", log, 1);
  host->AddAttachment(killer);
  host->AddAttachment(new Probe("after", log, 1));
  killer->mReaction = [&] { delete host; };
  // The host deletes its owned attachments (the running one among them: it must not be touched
  // again) and the walk stops, answering false so the dead host handles nothing.
  EXPECT_FALSE(host->ExecuteAttachments(1, nullptr));
  EXPECT_EQ(log, (Log{"killer:1", "~killer", "~after"}));
}

TEST(Attachment, SharedAttachmentsBelongToNoHost) {
  Log log;
  Probe shared("shared", log, 1);
  {
    Host h1, h2;
    h1.AddAttachment(&shared, nullptr, false);
    h2.AddAttachment(&shared, nullptr, false);
    h1.ExecuteAttachments(1, nullptr);
    h2.ExecuteAttachments(1, nullptr);
    EXPECT_EQ(shared.GetOwnerHost(), nullptr);
  }
  // Both hosts died and forgot the attachment without deleting it.
  EXPECT_EQ(log, (Log{"shared:1", "shared:1"}));

  // An attachment destroyed first leaves every host.
  Host h1, h2;
  auto* owned = new Probe("owned", log, 2);
  h1.AddAttachment(owned, nullptr, true);
  h2.AddAttachment(owned, nullptr, false);
  EXPECT_EQ(owned->GetOwnerHost(), &h1);
  delete owned;
  EXPECT_TRUE(h1.GetAttachments().empty());
  EXPECT_TRUE(h2.GetAttachments().empty());
}

// An owned attachment that, while being deleted with its host, hangs another attachment on that
// host: the late one is unlinked too, so it can outlive the host and still be destroyed safely.
TEST(Attachment, AnAttachmentAddedWhileTheHostDiesIsUnlinked) {
  Log log;
  Probe late("late", log, 1);
  {
    auto* host = new Host;
    class Hanger : public Probe {
     public:
      Hanger(Log& log, Host* host, Probe* late) : Probe("hanger", log, 1), mHost(host), mLate(late) {}
      ~Hanger() override { mHost->AddAttachment(mLate, nullptr, false); }
      Host* mHost;
      Probe* mLate;
    };
    host->AddAttachment(new Hanger(log, host, &late));
    delete host;
  }
  Host other;
  other.AddAttachment(&late, nullptr, false);
  EXPECT_TRUE(other.ExecuteAttachments(1, nullptr));
  EXPECT_EQ(log, (Log{"~hanger", "late:1"}));
}

}  // namespace
