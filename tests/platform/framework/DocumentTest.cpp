/*
 * Checks how a document decides between closing, saving and staying open when its window is
 * closed, when the program quits, when a close event arrives and when the real save alert is
 * answered. ScriptedDoc answers the save question from mAnswer and logs each question, save,
 * save-as and deletion. The tests compare that log with the expected sequence. Alive tells whether
 * a document still exists by looking it up in the global document list. SetUp installs Chooser as
 * the save-file chooser for the save-as path, and gChooserCancels makes it refuse.
 */
#include "platform/framework/LDocument.h"

#include <gtest/gtest.h>

#include "FrameworkTestSupport.h"
#include "platform/framework/LApplication.h"
#include "platform/framework/LWindow.h"
#include "platform/framework/SaveQuestion.h"
#include "platform/framework/UDesktop.h"
#include "platform/toolbox/EventsInternal.h"
#include "platform/toolbox/MacDialogs.h"
#include "platform/toolbox/MacErrors.h"

namespace {

// A document whose question is answered from a script and whose saves are logged; a save can be
// made to fail (it then leaves the document modified, as a save reporting its own error does).
class ScriptedDoc : public LDocument {
 public:
  // The window's super commander is this document, so AttemptClose on the window reaches the
  // document's own close logic.
  ScriptedDoc(LCommander* super, Log& log, std::string name) : LDocument(super), mLog(log), mName(std::move(name)) {
    mWindow = new LWindow(this, Rect{60, 20, 200, 220}, nullptr, LWindow::windAttr_Regular | LWindow::windAttr_ShowNew);
  }
  // The "delete" entry is how the tests see that a close went through and the document was
  // destroyed.
  ~ScriptedDoc() override { mLog.push_back("delete " + mName); }
  // The answer comes from mAnswer, so no alert is shown. The log records whether the question was
  // of the quit kind or the close kind.
  SaveAnswer AskSaveChanges(SaveQuestionKind kind) override {
    mLog.push_back(std::string(kind == question_Quitting ? "ask quit " : "ask close ") + mName);
    return mAnswer;
  }
  // With mFailSave set the document stays modified; the close test expects that case to keep the
  // document open.
  void DoSave() override {
    mLog.push_back("save " + mName);
    if (!mFailSave) SetModified(false);
  }
  // Used for documents with no file yet. It marks the document specified and unmodified, so the
  // close can go on; the file spec and type are ignored.
  void DoAESave(FSSpec&, OSType) override {
    mLog.push_back("save as " + mName);
    SetSpecified(true);
    SetModified(false);
  }
  void GetDescriptor(Str255 out) const override { PStr(out, mName); }

  Log& mLog;
  std::string mName;
  // Cancel by default, so a modified document stays open unless a test sets another answer.
  SaveAnswer mAnswer = answer_Cancel;
  bool mFailSave = false;
  LWindow* mWindow;
};

bool gChooserCancels = false;
// Clears the spec and the replacing flag. It returns false when gChooserCancels is set, which
// abandons the save-as; in the close test that case logs only the question.
Boolean Chooser(ConstStr255Param, OSType, FSSpec& spec, Boolean& replacing, const FSSpec*) {
  spec = FSSpec{};
  replacing = false;
  return !gChooserCancels;
}

class DocumentTest : public FrameworkTest {
 public:
  // The flag is reset for every test so a cancelling chooser cannot leak from one test into the
  // next.
  void SetUp() override {
    FrameworkTest::SetUp();
    LDocument::SetSaveFileChooser(Chooser);
    gChooserCancels = false;
  }
  // The chooser is removed before the base class stops the host.
  void TearDown() override {
    LDocument::SetSaveFileChooser(nullptr);
    FrameworkTest::TearDown();
  }
  // Only compares the pointer with list entries, so it can be called after the document was
  // deleted.
  bool Alive(LDocument* doc) {
    const auto& list = LDocument::GetDocumentList();
    return std::find(list.begin(), list.end(), doc) != list.end();
  }
};

TEST_F(DocumentTest, ClosingAsksOnlyWhenModifiedAndFollowsTheAnswer) {
  Log log;
  LApplication app;
  struct Case {
    bool modified;
    bool specified;
    LDocument::SaveAnswer answer;
    bool chooserCancels;
    bool failSave;
    bool closes;
    Log expected;
  };
  // Each row is one scenario traced through a window close. For example, row five is modified,
  // unspecified and answered Save, so it logs the question, then "save as", then the deletion.
  const Case cases[] = {
      {false, false, LDocument::answer_Cancel, false, false, true, {"delete d"}},
      {true, true, LDocument::answer_Cancel, false, false, false, {"ask close d"}},
      {true, true, LDocument::answer_DontSave, false, false, true, {"ask close d", "delete d"}},
      {true, true, LDocument::answer_Save, false, false, true, {"ask close d", "save d", "delete d"}},
      {true, false, LDocument::answer_Save, false, false, true, {"ask close d", "save as d", "delete d"}},
      {true, false, LDocument::answer_Save, true, false, false, {"ask close d"}},
      // A save that fails keeps the document, and its changes, open.
      {true, true, LDocument::answer_Save, false, true, false, {"ask close d", "save d"}},
  };
  for (const Case& c : cases) {
    log.clear();
    auto* doc = new ScriptedDoc(&app, log, "d");
    doc->SetModified(c.modified);
    doc->SetSpecified(c.specified);
    doc->mAnswer = c.answer;
    doc->mFailSave = c.failSave;
    gChooserCancels = c.chooserCancels;
    // Through the window's close box path: the window asks its document, which closes itself.
    doc->mWindow->AttemptClose();
    // Streaming the pointer difference reports the index of the failing case.
    EXPECT_EQ(log, c.expected) << &c - cases;
    EXPECT_EQ(Alive(doc), !c.closes) << &c - cases;
    // A document that stayed open is deleted here, so the next case starts with only its own
    // document; the log is cleared at the top of the loop.
    if (Alive(doc)) delete doc;
  }
}

TEST_F(DocumentTest, QuittingAsksFrontToBackAndCancelStopsIt) {
  Log log;
  LApplication app;
  auto* back = new ScriptedDoc(&app, log, "back");
  auto* front = new ScriptedDoc(&app, log, "front");
  // Makes the later-created window frontmost explicitly, so the quit asks "front" first.
  SelectWindow(front->mWindow->GetMacWindow());
  back->SetModified(true);
  front->SetModified(true);
  front->SetSpecified(true);
  front->mAnswer = LDocument::answer_Save;
  back->mAnswer = LDocument::answer_Cancel;
  // Front is asked, saved and deleted before back is asked. Back's Cancel stops the quit, so
  // AttemptQuit returns false and the state stays StartingUp.
  EXPECT_FALSE(app.AttemptQuit(kAEAsk));
  EXPECT_EQ(log, (Log{"ask quit front", "save front", "delete front", "ask quit back"}));
  EXPECT_EQ(app.GetState(), programState_StartingUp);

  // 'no  ' discards without asking.
  log.clear();
  // With the no-save option the remaining document is deleted without being asked, so its Cancel
  // answer is never used.
  EXPECT_TRUE(app.AttemptQuit(kAENo));
  EXPECT_EQ(log, (Log{"delete back"}));
  EXPECT_EQ(app.GetState(), programState_Quitting);
}

TEST_F(DocumentTest, TheCloseEventFollowsItsSaveOption) {
  Log log;
  LApplication app;
  // With kAEYes the document is saved without a question; with kAENo it is closed without saving.
  // Neither case logs a question.
  for (AEEnumeration option : {kAEYes, kAENo}) {
    log.clear();
    auto* doc = new ScriptedDoc(&app, log, "d");
    doc->SetModified(true);
    doc->SetSpecified(true);
    AppleEvent event;
    AECreateAppleEvent(kAECoreSuite, kAEClose, nullptr, -1, 0, &event);
    AEPutParamPtr(&event, keyAESaveOptions, typeEnumerated, &option, sizeof option);
    // The event is sent with no reply, then fetched as a high-level event and dispatched through
    // the application, the same route an incoming close event takes.
    AESend(&event, nullptr, kAENoReply, kAENormalPriority, -1, nullptr, nullptr);
    AEDisposeDesc(&event);
    EventRecord e;
    ASSERT_TRUE(GetNextEvent(highLevelEventMask, &e));
    app.DispatchEvent(e);
    EXPECT_EQ(log, option == kAEYes ? (Log{"save d", "delete d"}) : (Log{"delete d"}));
  }
}

// The question itself: the caution alert of the quit or close kind, showing the string list's
// question and the document's name, answered by keys or by a click on Don't Save.
TEST_F(DocumentTest, TheSaveQuestionIsACautionAlertAnsweredByItsButtons) {
  enum Input { kReturn, kEscape, kClickDontSave };
  struct Case {
    bool quitting;
    Input input;
    SInt16 expectedAlert;
    SInt16 expectedItem;
  };
  // Per row: quitting shows alert 401 and closing shows 402. Return gives item 1, Escape gives
  // item 2, and a click on Don't Save gives item 3.
  const Case cases[] = {
      {false, kReturn, 402, 1},
      {true, kEscape, 401, 2},
      {false, kClickDontSave, 402, 3},
  };
  for (const Case& c : cases) {
    ClearShownAlerts();
    bool clicked = false;
    // Keys are posted before the question is asked, so the alert finds them waiting in the queue.
    if (c.input == kReturn) mHost->PostSpecialKey(host::kCharReturn);
    if (c.input == kEscape) mHost->PostSpecialKey(host::kCharEscape);
    bool deactivatedWhileAsking = false;
    if (c.input == kClickDontSave) {
      // The alert places itself, so the click waits until it is on the screen.
      desk::SetPresentHook([&] {
        WindowPtr front = FrontWindow();
        if (clicked || !front || !GetDialogFromWindow(front)) return;
        deactivatedWhileAsking = UDesktop::IsDeactivated();
        DialogItemType type;
        Handle handle;
        Rect box, content;
        GetDialogItem(GetDialogFromWindow(front), 3, &type, &handle, &box);
        GetWindowBounds(front, kWindowContentRgn, &content);
        Click(SInt16(content.left + (box.left + box.right) / 2), SInt16(content.top + (box.top + box.bottom) / 2));
        clicked = true;
      });
    }
    Str255 name;
    PStr(name, "Animation 1");
    EXPECT_EQ(AskSaveQuestion(c.quitting, name), c.expectedItem);
    // Cleared so the next case's alert is not clicked.
    desk::SetPresentHook(nullptr);
    EXPECT_FALSE(UDesktop::IsDeactivated());
    if (c.input == kClickDontSave) {
      EXPECT_TRUE(deactivatedWhileAsking);
    }
    ASSERT_EQ(ShownAlerts().size(), 1u);
    const ShownAlert& shown = ShownAlerts().front();
    EXPECT_EQ(shown.alertID, c.expectedAlert);
    EXPECT_FALSE(shown.builtIn);
    // The alert text must contain the question with the document's name in curly quotes.
    EXPECT_NE(std::find(shown.texts.begin(), shown.texts.end(), "Save changes? “Animation 1”"), shown.texts.end());
  }
  ClearShownAlerts();
}

// Through the document: Cancel in the alert keeps it, Save saves and closes it.
TEST_F(DocumentTest, TheAlertsAnswerDecidesTheClose) {
  // No AskSaveChanges override, so closing shows the real save alert.
  class PlainDoc : public LDocument {
   public:
    PlainDoc(LCommander* super, Log& log) : LDocument(super), mLog(log) {}
    ~PlainDoc() override { mLog.push_back("delete"); }
    void DoSave() override {
      mLog.push_back("save");
      SetModified(false);
    }
    void GetDescriptor(Str255 out) const override { PStr(out, "doc"); }
    Log& mLog;
  };
  Log log;
  LApplication app;
  auto* doc = new PlainDoc(&app, log);
  doc->SetModified(true);
  doc->SetSpecified(true);
  // Escape first: Cancel keeps the document; then Return: Save, then close.
  mHost->PostSpecialKey(host::kCharEscape);
  // The Escape waiting in the queue answers the alert with Cancel, so nothing is saved or deleted.
  doc->AttemptClose(false);
  EXPECT_TRUE(Alive(doc));
  EXPECT_TRUE(log.empty());
  mHost->PostSpecialKey(host::kCharReturn);
  doc->AttemptClose(false);
  EXPECT_EQ(log, (Log{"save", "delete"}));
  // Clears the alert records so they do not carry into the next test.
  ClearShownAlerts();
}

}  // namespace
