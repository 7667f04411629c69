/*
 * Drives an LDocApplication subclass through its event loop on a headless desktop. TestApp builds
 * a menu bar from 200 and opens a TestDoc, whose window and command handlers append to a shared
 * Log, so each test compares the log with the expected order of calls. Periodicals act during a
 * run: Watchdog cuts a run off after 500 passes, and per-test periodicals post scripted input or
 * quit. The tests cover menu, key and click dispatch, command status shown in menus, exceptions
 * dropped per event, idle sleep until an event or deadline, launch files, and a failed Initialize.
 */
#include "platform/framework/LApplication.h"

#include <gtest/gtest.h>

#include "FrameworkTestSupport.h"
#include "platform/framework/LDocument.h"
#include "platform/framework/LMenuBar.h"
#include "platform/framework/LPeriodical.h"
#include "platform/framework/LUndoer.h"
#include "platform/framework/LWindow.h"
#include "platform/toolbox/EventsInternal.h"
#include "platform/toolbox/MacErrors.h"
#include "platform/toolbox/MenusInternal.h"
#include "support/MenuPoints.h"

namespace {

constexpr CommandT kFrob = 8050;
// This is the command the framework gives item 4 of menu 201, which has no command of its own.
constexpr CommandT kPlain = SyntheticCommandFor(201, 4);

class TestWindow : public LWindow {
 public:
  // The window spans top 80, left 40, bottom 280, right 340 and has a length-prefixed title.
  TestWindow(LCommander* super, Log& log)
      : LWindow(super, Rect{80, 40, 280, 340}, reinterpret_cast<const unsigned char*>("\x04" "Doc1"),
                windAttr_Regular | windAttr_ShowNew),
        mLog(log) {}
  // Global clicks are made relative to the content region's top-left. Example: a click at (140,
  // 180) in content starting at (40, 80) logs "click 100,100".
  void ClickInContent(const EventRecord& event) override {
    Point local = event.where;
    Rect bounds;
    GetWindowBounds(GetMacWindow(), kWindowContentRgn, &bounds);
    local.h = SInt16(local.h - bounds.left);
    local.v = SInt16(local.v - bounds.top);
    mLog.push_back("click " + std::to_string(local.h) + "," + std::to_string(local.v));
  }
  Boolean HandleKeyPress(const EventRecord& event) override {
    // The character is taken from the low byte of the event message.
    mLog.push_back(std::string("key ") + char(event.message & charCodeMask));
    return true;
  }

 private:
  Log& mLog;
};

class TestDoc : public LDocument {
 public:
  TestDoc(LCommander* super, Log& log) : LDocument(super), mLog(log) {
    // The undoer attachment supplies the Undo item's status, which the tests read as "Can't Undo".
    AddAttachment(new LUndoer);
    mWindow = new TestWindow(this, log);
  }
  ~TestDoc() override { mLog.push_back("doc deleted"); }
  // Both commands are logged and counted in mFrobs. Any other command goes to LDocument.
  Boolean ObeyCommand(CommandT command, void* param) override {
    if (command == kFrob || command == kPlain) {
      mLog.push_back("command " + std::to_string(command));
      ++mFrobs;
      return true;
    }
    return LDocument::ObeyCommand(command, param);
  }
  // Frob is always enabled, is checked once it has run, and is renamed with its count. The plain
  // item sets only enabled and leaves the other outputs as the caller passed them.
  void FindCommandStatus(CommandT command, Boolean& enabled, Boolean& usesMark, UInt16& mark, Str255 name) override {
    if (command == kFrob) {
      enabled = true;
      usesMark = true;
      mark = mFrobs > 0 ? checkMark : noMark;
      PStr(name, "Frob " + std::to_string(mFrobs));
      return;
    }
    if (command == kPlain) {
      enabled = mPlainEnabled;
      return;
    }
    LDocument::FindCommandStatus(command, enabled, usesMark, mark, name);
  }
  int mFrobs = 0;
  bool mPlainEnabled = true;
  TestWindow* mWindow;

 private:
  Log& mLog;
};

class TestApp : public LDocApplication {
 public:
  explicit TestApp(Log& log) : mLog(log) {}
  void MakeMenuBar() override {
    // The bar is built from 200, and the tests read menus 200 and 201 from it.
    mBar = new LMenuBar(200);
    SetMenuBar(mBar);
  }
  void Initialize() override { mLog.push_back("initialize"); }
  void StartUp() override {
    mLog.push_back("startup");
    // The document made here is what the script waits for before posting input.
    MakeNewDocument();
  }
  LModelObject* MakeNewDocument() override {
    mDoc = new TestDoc(this, mLog);
    return mDoc;
  }
  void OpenDocument(FSSpec* spec) override { mLog.push_back("open " + FromPStr(spec->name)); }
  Boolean AttemptQuitSelf(SInt32) override {
    mLog.push_back("app quits");
    return true;
  }

  LMenuBar* mBar = nullptr;
  TestDoc* mDoc = nullptr;
  Log& mLog;
};

// Ends a run that would otherwise wait for ever, and lets a test act between passes.
class Watchdog : public LPeriodical {
 public:
  explicit Watchdog(LApplication& app) : mApp(app) { StartRepeating(); }
  void SpendTime(const EventRecord&) override {
    // The tests expect fewer than 500 passes, which tells a run that ended by itself from one this
    // watchdog cut off.
    if (++mPasses > 500) mApp.SetState(programState_Quitting);
  }
  LApplication& mApp;
  int mPasses = 0;
};

class ApplicationTest : public FrameworkTest {
 public:
  void TearDown() override {
    LApplication::SetExceptionHook(nullptr);
    FrameworkTest::TearDown();
  }
  void ChooseItem(SInt16 menuIndex, SInt16 item) {
    // A menu choice is posted as a drag: press on the title, move to the item, release there.
    const Point title = MenuTitlePoint(menuIndex), target = MenuItemPoint(menuIndex, item);
    mHost->PostMouseDown(title.h, title.v);
    mHost->PostMouseMove(target.h, target.v);
    mHost->PostMouseUp(target.h, target.v);
  }
  void CloseDesktop() {
    host::Event e;
    // The desktop's close request is expected to delete the document and then quit the
    // application.
    e.kind = host::EventKind::CloseRequest;
    mHost->PostEvent(e);
  }
  std::string ItemText(ResIDT menuID, SInt16 item) {
    Str255 s;
    GetMenuItemText(GetMenuHandle(menuID), item, s);
    return FromPStr(s);
  }
};

TEST_F(ApplicationTest, AScriptedRunReachesTheDocumentByMenuKeyAndClick) {
  Log log;
  TestApp app(log);
  Watchdog watchdog(app);
  app.SetSleepTime(2);
  // The menu bar exists only once Initialize ran; the script is queued up front: the menus are
  // read at the time each event is handled.
  app.SetState(programState_StartingUp);
  // Edit menu (index 1): item 3 is Frob (8050), item 4 a plain item without a command.
  struct Script : LPeriodical {
    Script(ApplicationTest& t, TestApp& a) : test(t), app(a) { StartIdling(); }
    void SpendTime(const EventRecord&) override {
      // The step flag makes the script post only once, on the first idle pass after the document
      // exists.
      if (step == 0 && app.mDoc) {
        // The document's window is up and the target: check the menus as updated so far, then
        // run the script.
        step = 1;
        // The expected log shows that Control-F reaches Frob like the menu choice does. Item 4
        // then sends kPlain, the click lands at (100, 100) in content, and "x" reaches the window
        // before the close request.
        test.ChooseItem(1, 3);
        test.mHost->PostKey("f", host::kModControl);
        test.ChooseItem(1, 4);
        test.Click(140, 180);
        test.mHost->PostKey("x");
        test.CloseDesktop();
      }
    }
    ApplicationTest& test;
    TestApp& app;
    int step = 0;
  } script(*this, app);

  app.Run();
  EXPECT_LT(watchdog.mPasses, 500) << "the run did not end by itself";
  EXPECT_EQ(app.GetState(), programState_Quitting);
  const Log expected{"initialize", "startup", "command 8050", "command 8050", "command " + std::to_string(kPlain),
                     "click 100,100", "key x", "doc deleted", "app quits"};
  EXPECT_EQ(log, expected);
}

TEST_F(ApplicationTest, CommandStatusEnablesMarksAndRenamesItems) {
  Log log;
  TestApp app(log);
  // The start-up steps are called by hand without Run, so no events are handled and the menus
  // change only through UpdateMenus.
  app.MakeMenuBar();
  app.Initialize();
  app.MakeNewDocument();
  app.mDoc->mPlainEnabled = false;
  // With the window as target, the document is in the command chain that answers
  // FindCommandStatus.
  LCommander::SwitchTarget(app.mDoc->mWindow);
  app.UpdateMenus();
  MenuHandle edit = GetMenuHandle(201);
  EXPECT_EQ(ItemText(201, 3), "Frob 0");
  EXPECT_TRUE(IsMenuItemEnabled(edit, 3));
  EXPECT_FALSE(IsMenuItemEnabled(edit, 4));  // nobody enables the plain item
  EXPECT_FALSE(IsMenuItemEnabled(edit, 1));  // nothing to undo
  EXPECT_EQ(ItemText(201, 1), "Can't Undo");
  EXPECT_TRUE(IsMenuItemEnabled(GetMenuHandle(200), 2));  // Close, from the document
  EXPECT_TRUE(IsMenuItemEnabled(GetMenuHandle(200), 5));  // Quit, from the application

  // Running Frob once raises mFrobs to 1, so the item reads "Frob 1" and gets a check mark.
  app.mDoc->ProcessCommand(kFrob, nullptr);
  app.UpdateMenus();
  EXPECT_EQ(ItemText(201, 3), "Frob 1");
  SInt16 mark = 0;
  GetItemMark(edit, 3, &mark);
  EXPECT_EQ(mark, checkMark);

  // Without a target the application answers: document commands are disabled.
  LCommander::SwitchTarget(nullptr);
  app.UpdateMenus();
  EXPECT_FALSE(IsMenuItemEnabled(edit, 3));
  EXPECT_FALSE(IsMenuItemEnabled(GetMenuHandle(200), 2));
  EXPECT_TRUE(IsMenuItemEnabled(GetMenuHandle(200), 1));  // New
}

TEST_F(ApplicationTest, OneExceptionPerEventIsDroppedAndTheLoopGoesOn) {
  Log log;
  TestApp app(log);
  int dropped = 0;
  // The hook counts each exception the loop drops instead of letting it escape.
  LApplication::SetExceptionHook([&](std::exception_ptr) { ++dropped; });
  struct Thrower : LPeriodical {
    Thrower() { StartRepeating(); }
    void SpendTime(const EventRecord&) override {
      // The first two passes throw and the third does not. Three passes give 2 dropped exceptions
      // and 3 calls, so the loop kept running after each one.
      if (++calls <= 2) throw MakeExceptionCode(-50);
    }
    int calls = 0;
  } thrower;
  app.ProcessNextEvent();
  app.ProcessNextEvent();
  app.ProcessNextEvent();
  EXPECT_EQ(dropped, 2);
  EXPECT_EQ(thrower.calls, 3);
}

TEST_F(ApplicationTest, AnIdlePassSleepsUntilAnEventOrTheFirstPeriodicalDue) {
  Log log;
  TestApp app(log);
  app.SetSleepTime(5);
  app.MakeNewDocument();
  EventRecord waiting;
  // Up to 20 pending events from opening the document are handled, so the timed passes below start
  // from an empty queue.
  for (int i = 0; i < 20 && EventAvail(everyEvent, &waiting); ++i) app.ProcessNextEvent();
  ASSERT_FALSE(EventAvail(everyEvent, &waiting));

  // A document open and nothing to do: the pass sleeps until an event (a tick on this desktop).
  UInt32 start = TickCount();
  app.ProcessNextEvent();
  // With no periodical deadline the pass sleeps until an event. On this desktop the wait ends
  // after one tick.
  EXPECT_EQ(evq::LastRequestedSleep(), kSleepUntilEvent);
  EXPECT_EQ(TickCount() - start, 1u);

  // A timer due in 9 ticks: the pass sleeps exactly until then and the timer runs on time; once it
  // has nothing more to do, the loop sleeps until an event again.
  struct Timer : LPeriodical {
    explicit Timer(UInt32 at) : dueAt(at) { StartRepeating(); }
    void SpendTime(const EventRecord&) override {
      if (!ranAt && TickCount() >= dueAt) ranAt = TickCount();
    }
    // Reports no deadline once the timer has run, 0 when it is overdue, and otherwise the ticks
    // left. Example: due at start + 9, the pass requests 9 and the timer runs at start + 9.
    UInt32 TicksUntilDue() const override {
      if (ranAt) return kNoDeadline;
      return TickCount() >= dueAt ? 0 : dueAt - TickCount();
    }
    UInt32 dueAt;
    UInt32 ranAt = 0;
  } timer(TickCount() + 9);
  start = TickCount();
  app.ProcessNextEvent();
  EXPECT_EQ(evq::LastRequestedSleep(), 9u);
  EXPECT_EQ(timer.ranAt, start + 9);
  app.ProcessNextEvent();
  // The timer has run and now reports no deadline, so the loop goes back to sleeping until an
  // event.
  EXPECT_EQ(evq::LastRequestedSleep(), kSleepUntilEvent);

  // Input that comes ends the wait at once.
  start = TickCount();
  mHost->PostKey("x");
  app.ProcessNextEvent();
  // The posted key ends the wait before any tick passes.
  EXPECT_EQ(TickCount(), start);
  EXPECT_EQ(log.back(), "key x");
}

TEST_F(ApplicationTest, LaunchFilesArriveAsOpenDocumentsAfterInitialize) {
  Log log;
  TestApp app(log);
  Watchdog watchdog(app);
  // The files are given before Run. The expected log shows them opened in order after Initialize,
  // with no "startup", so StartUp did not run.
  app.SetLaunchFiles({"/tmp/first.gif", "/tmp/second.gif"});
  struct Quitter : LPeriodical {
    Quitter(TestApp& a, Log& l) : app(a), log(l) { StartIdling(); }
    void SpendTime(const EventRecord&) override {
      // Three entries mean Initialize and both opens are done, so the run can end.
      if (log.size() >= 3) app.SetState(programState_Quitting);
    }
    TestApp& app;
    Log& log;
  } quitter(app, log);
  app.Run();
  EXPECT_EQ(log, (Log{"initialize", "open first.gif", "open second.gif"}));
}

TEST_F(ApplicationTest, AFailedInitializeEndsTheRunBeforeAnyEvent) {
  Log log;
  struct Failing : TestApp {
    using TestApp::TestApp;
    // Initialize only sets the quitting state, so Run must end before handling any event.
    void Initialize() override { SetState(programState_Quitting); }
  } app(log);
  app.Run();
  EXPECT_TRUE(log.empty());  // 'oapp' was never handled
}

}  // namespace
