#include "platform/framework/LCommander.h"

#include <gtest/gtest.h>

#include "FrameworkTestSupport.h"
#include "platform/framework/LAttachment.h"
#include "platform/framework/LUndoer.h"

namespace {

// A commander that handles one command and one key, and logs what reaches it.
class Node : public LCommander {
 public:
  Node(std::string name, Log& log, LCommander* super = nullptr, CommandT command = 0, char key = 0)
      : LCommander(super), mName(std::move(name)), mLog(log), mCommand(command), mKey(key) {}
  ~Node() override { mLog.push_back("~" + mName); }

  Boolean ObeyCommand(CommandT command, void* param) override {
    if (command == mCommand) {
      mLog.push_back(mName + " obeys " + std::to_string(command));
      return true;
    }
    return LCommander::ObeyCommand(command, param);
  }
  void FindCommandStatus(CommandT command, Boolean& enabled, Boolean& usesMark, UInt16& mark, Str255 name) override {
    if (command == mCommand) {
      enabled = true;
      PStr(name, mName + " item");
      return;
    }
    LCommander::FindCommandStatus(command, enabled, usesMark, mark, name);
  }
  Boolean HandleKeyPress(const EventRecord& e) override {
    if (char(e.message & charCodeMask) == mKey) {
      mLog.push_back(mName + " key");
      return true;
    }
    return LCommander::HandleKeyPress(e);
  }
  Boolean AllowSubRemoval(LCommander* sub) override { return sub != mKeep; }

 protected:
  void BeTarget() override { mLog.push_back(mName + " BeTarget"); }
  void DontBeTarget() override { mLog.push_back(mName + " DontBeTarget"); }
  void PutOnDuty(LCommander*) override { mLog.push_back(mName + " on duty"); }
  void TakeOffDuty() override { mLog.push_back(mName + " off duty"); }

 public:
  std::string mName;
  Log& mLog;
  CommandT mCommand;
  char mKey;
  LCommander* mKeep = nullptr;
};

class Blocker : public LAttachment {
 public:
  explicit Blocker(MessageT message) : LAttachment(message, false) {}
};

TEST(Commander, CommandsKeysAndStatusTravelUpTheChain) {
  Log log;
  Node app("app", log, nullptr, 1, 'a');
  Node* doc = new Node("doc", log, &app, 2, 'd');
  Node* win = new Node("win", log, doc, 3, 'w');
  LCommander::SwitchTarget(win);

  EXPECT_TRUE(win->ProcessCommand(1));
  EXPECT_TRUE(win->ProcessCommand(2));
  EXPECT_FALSE(win->ProcessCommand(99));  // nobody: unhandled
  EXPECT_EQ(log.back(), "doc obeys 2");

  EventRecord key{keyDown, 'a', 0, {0, 0}, 0};
  EXPECT_TRUE(win->ProcessKeyPress(key));
  EXPECT_EQ(log.back(), "app key");
  key.message = 'z';
  EXPECT_FALSE(win->ProcessKeyPress(key));  // dropped silently

  Boolean enabled = false, usesMark = false;
  UInt16 mark = 0;
  Str255 name = {0};
  win->ProcessCommandStatus(2, enabled, usesMark, mark, name);
  EXPECT_TRUE(enabled);
  EXPECT_EQ(FromPStr(name), "doc item");
  enabled = false;
  name[0] = 0;
  win->ProcessCommandStatus(77, enabled, usesMark, mark, name);
  EXPECT_FALSE(enabled);
  EXPECT_EQ(name[0], 0);

  // An attachment on the command's number that answers false handles the command itself.
  log.clear();
  doc->AddAttachment(new Blocker(2));
  EXPECT_TRUE(win->ProcessCommand(2));
  EXPECT_TRUE(log.empty());

  // Destroying the document destroys its window and hands the target up.
  delete doc;
  EXPECT_EQ(LCommander::GetTarget(), &app);
  LCommander::SwitchTarget(nullptr);
}

TEST(Commander, SwitchingTheTargetTellsBothChains) {
  Log log;
  Node app("app", log);
  Node a("a", log, &app), b("b", log, &app);
  Node a1("a1", log, &a);
  LCommander::SwitchTarget(&a1);
  EXPECT_EQ(log, (Log{"app on duty", "a on duty", "a1 on duty", "a1 BeTarget"}));
  log.clear();
  LCommander::SwitchTarget(&b);
  EXPECT_EQ(log, (Log{"a1 DontBeTarget", "a1 off duty", "a off duty", "b on duty", "b BeTarget"}));
  EXPECT_TRUE(app.IsOnDuty());
  EXPECT_FALSE(a.IsOnDuty());
  EXPECT_TRUE(LCommander::GetUpdateCommandStatus());
  LCommander::SwitchTarget(nullptr);
  LCommander::SetUpdateCommandStatus(false);

  // A commander cannot go below its own subcommander.
  a.SetSuperCommander(&a1);
  EXPECT_EQ(a.GetSuperCommander(), &app);
}

TEST(Undoer, PostUndoRedoAndReplace) {
  Log log;
  Node doc("doc", log);
  auto* undoer = new LUndoer;
  doc.AddAttachment(undoer);
  Node win("win", log, &doc);

  auto* first = new LoggedAction("first", log);
  win.PostAction(first);
  EXPECT_EQ(undoer->GetAction(), first);
  EXPECT_TRUE(first->IsDone());
  win.PostAction(first);  // again: nothing
  EXPECT_TRUE(win.ProcessCommand(cmd_Undo));
  EXPECT_TRUE(win.ProcessCommand(cmd_Undo));
  EXPECT_EQ(log, (Log{"redo first", "undo first", "redo first"}));

  // Replacing: the held action is finalised and deleted once, then the new one runs.
  log.clear();
  auto* second = new LoggedAction("second", log, 2);
  win.PostAction(second);
  EXPECT_EQ(log, (Log{"finalize first", "delete first", "redo second"}));

  // An action made as already done is held without running.
  log.clear();
  win.PostAction(new LoggedAction("done", log, 1, true));
  EXPECT_EQ(log, (Log{"finalize second", "delete second"}));

  // A failing Redo leaves the action held and not done; the exception passes on.
  log.clear();
  auto* failing = new LoggedAction("failing", log);
  failing->failRedo = true;
  EXPECT_THROW(win.PostAction(failing), ExceptionCode);
  EXPECT_EQ(undoer->GetAction(), failing);
  EXPECT_FALSE(failing->IsDone());

  // Null drops the held action.
  log.clear();
  win.PostAction(nullptr);
  EXPECT_EQ(log, (Log{"finalize failing", "delete failing"}));
  EXPECT_EQ(undoer->GetAction(), nullptr);

  // Destroying the undoer finalises and deletes what it holds.
  win.PostAction(new LoggedAction("last", log));
  log.clear();
  doc.RemoveAllAttachments();
  EXPECT_EQ(log, (Log{"finalize last", "delete last"}));
}

// An action that answers MergeWith as told and logs what it is offered.
class MergingAction : public LoggedAction {
 public:
  MergingAction(const std::string& name, Log& log, bool accept = true, bool postable = true)
      : LoggedAction(name, log), mName(name), mLog(log), mAccept(accept), mPostable(postable) {}
  bool MergeWith(LAction& next) override {
    auto* other = dynamic_cast<MergingAction*>(&next);
    mLog.push_back(mName + " offered " + (other != nullptr ? other->mName : "?"));
    if (failMerge) throw MakeExceptionCode(-128);
    return mAccept;
  }
  Boolean IsPostable() const override { return mPostable; }
  bool failMerge = false;

 private:
  std::string mName;
  Log& mLog;
  bool mAccept;
  bool mPostable;
};

TEST(Undoer, AHeldActionThatTakesTheNextOneStaysTheOneUndoStep) {
  Log log;
  Node doc("doc", log);
  auto* undoer = new LUndoer;
  doc.AddAttachment(undoer);
  auto* run = new MergingAction("run", log);
  doc.PostAction(run);

  // Taken: the held action stays, done; the new one is deleted, neither run nor finalised.
  log.clear();
  doc.PostAction(new MergingAction("step", log));
  doc.PostAction(new MergingAction("step2", log));
  EXPECT_EQ(log, (Log{"run offered step", "delete step", "run offered step2", "delete step2"}));
  EXPECT_EQ(undoer->GetAction(), run);
  EXPECT_TRUE(run->IsDone());
  doc.PostAction(run);  // the held action again: not offered to itself
  EXPECT_EQ(log.size(), 4u);

  // One undo takes back the whole run; an undone action is offered nothing.
  log.clear();
  EXPECT_TRUE(doc.ProcessCommand(cmd_Undo));
  auto* refusing = new MergingAction("refusing", log, false);
  doc.PostAction(refusing);
  EXPECT_EQ(log, (Log{"undo run", "finalize run", "delete run", "redo refusing"}));

  // Refused: the new action is posted as usual.
  log.clear();
  auto* next = new MergingAction("next", log);
  doc.PostAction(next);
  EXPECT_EQ(log, (Log{"refusing offered next", "finalize refusing", "delete refusing", "redo next"}));
  EXPECT_EQ(undoer->GetAction(), next);

  // An action that is not postable is never offered: it runs once, and the held action stays.
  log.clear();
  doc.PostAction(new MergingAction("once", log, true, false));
  EXPECT_EQ(log, (Log{"redo once", "delete once"}));
  EXPECT_EQ(undoer->GetAction(), next);

  // A merge that fails deletes the new action; the held one stays and the exception passes on.
  log.clear();
  next->failMerge = true;
  EXPECT_THROW(doc.PostAction(new MergingAction("failed", log)), ExceptionCode);
  EXPECT_EQ(log, (Log{"next offered failed", "delete failed"}));
  EXPECT_EQ(undoer->GetAction(), next);
  EXPECT_TRUE(next->IsDone());
}

TEST(Undoer, ActionsNobodyTakesRunOnce) {
  Log log;
  Node top("top", log);
  top.PostAction(new LoggedAction("orphan", log));
  EXPECT_EQ(log, (Log{"redo orphan", "delete orphan"}));
  log.clear();
  LCommander::SwitchTarget(nullptr);
  LCommander::PostAnAction(new LoggedAction("static", log));
  EXPECT_EQ(log, (Log{"redo static", "delete static"}));
  // A failing action is deleted all the same.
  log.clear();
  auto* failing = new LoggedAction("failing", log);
  failing->failRedo = true;
  EXPECT_THROW(LCommander::PostAnAction(failing), ExceptionCode);
  EXPECT_EQ(log, (Log{"delete failing"}));
}

class UndoTextTest : public FrameworkTest {};

TEST_F(UndoTextTest, TheUndoItemNamesTheHeldActionOrSaysNothingIsHeld) {
  Log log;
  Node doc("doc", log);
  doc.AddAttachment(new LUndoer);
  auto status = [&](Boolean& enabled) {
    Boolean usesMark = false;
    UInt16 mark = 0;
    Str255 name = {0};
    enabled = false;
    doc.ProcessCommandStatus(cmd_Undo, enabled, usesMark, mark, name);
    return FromPStr(name);
  };
  Boolean enabled;
  EXPECT_EQ(status(enabled), "Can't Undo");
  EXPECT_FALSE(enabled);
  doc.PostAction(new LoggedAction("move", log, 2));
  EXPECT_EQ(status(enabled), "Undo Move");
  EXPECT_TRUE(enabled);
  doc.ProcessCommand(cmd_Undo);
  EXPECT_EQ(status(enabled), "Redo Move");
  // Item 0: empty texts.
  doc.PostAction(new LoggedAction("silent", log, 0));
  EXPECT_EQ(status(enabled), "");
  EXPECT_TRUE(enabled);
}

}  // namespace
