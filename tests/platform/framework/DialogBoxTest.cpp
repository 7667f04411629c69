// Modal dialogs from view resources run by StDialogHandler to OK and Cancel, by mouse and by keys.

#include "ControlTestSupport.h"
#include "platform/framework/LDialogBox.h"
#include "platform/framework/LEditField.h"
#include "platform/framework/LStdControl.h"
#include "platform/framework/StDialogHandler.h"
#include "platform/framework/UDesktop.h"
#include "platform/toolbox/AppleEvents.h"
#include "platform/toolbox/MacTicks.h"
#include "platform/toolbox/MacWindows.h"

#include <cstdlib>

namespace {

// Character codes posted as special keys: Return and Enter press the default button, Escape the
// cancel button, and Tab moves between fields.
enum : UInt16 { kEnter = 3, kTab = 9, kReturn = 13, kEscape = 27 };

// Each test makes its own StDialogHandler, from layout 401 or the missing 4040, and drives it one
// DoDialog pass at a time, so posted input is only handled inside those passes.
class DialogBoxTest : public ControlTest {
 public:
  // Runs the handler until OK or Cancel (or a pass limit) and answers the last message.
  MessageT RunToEnd(StDialogHandler& handler) {
    // The pass limit keeps a dialog that never ends from hanging the test; msg_Nothing is then
    // returned, which fails any expectation of OK or Cancel.
    for (int pass = 0; pass < 2000; ++pass) {
      const MessageT message = handler.DoDialog();
      // Any other message, such as a control's value message, is dropped here; tests that want one
      // call DoDialog themselves.
      if (message == msg_OK || message == msg_Cancel) return message;
    }
    return msg_Nothing;
  }
  // The handler's dialog, shown and active.
  LDialogBox* ShowDialog(StDialogHandler& handler) {
    // The cast yields null both when the handler has no dialog and when its window is not an
    // LDialogBox; the EXPECT records the failure and the null return lets callers ASSERT and stop.
    auto* dialog = dynamic_cast<LDialogBox*>(handler.GetDialog());
    EXPECT_NE(dialog, nullptr);
    if (!dialog) return nullptr;
    dialog->Show();
    // Ten passes let the show, activate and update events be handled before a test posts input, so
    // clicks and keys meet a drawn, active dialog.
    for (int i = 0; i < 10; ++i) handler.DoDialog();
    return dialog;
  }
  // With the default type a test gets a plain pane to click; a wrong type casts to null and fails
  // the EXPECT below.
  template <class T = LPane>
  static T* In(LWindow* dialog, PaneIDT id) {
    T* pane = dynamic_cast<T*>(dialog->FindPaneByID(id));
    EXPECT_NE(pane, nullptr) << "pane " << id;
    return pane;
  }
  static std::string TextOf(LEditField* field) {
    Str255 text;
    field->GetDescriptor(text);
    return FromPStr(text);
  }
};

TEST_F(DialogBoxTest, TheDialogRunsToOKOrCancelByMouse) {
  // In layout 401 pane 1 is the OK button and pane 2 the Cancel button; a fresh handler for each
  // button keeps the second run clear of the first dialog.
  for (const PaneIDT button : {1, 2}) {
    StDialogHandler handler(401, mApp.get());
    LDialogBox* dialog = ShowDialog(handler);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsActive());
    // The handler is the dialog's super commander, which is how the dialog's messages come back as
    // DoDialog's result.
    EXPECT_EQ(dialog->GetSuperCommander(), &handler);
    PostClickOn(In(dialog, button));
    EXPECT_EQ(RunToEnd(handler), button == 1 ? msg_OK : msg_Cancel);
  }
}

TEST_F(DialogBoxTest, ReturnAndEnterPressTheDefaultButtonEscapeAndCommandPeriodTheCancelButton) {
  struct Case {
    const char* what;
    std::function<void()> post;
    MessageT message;
  };
  // Command-period is posted with the host's Control modifier standing for Command.
  const Case cases[] = {
      {"Return", [&] { mHost->PostSpecialKey(kReturn); }, msg_OK},
      {"Enter", [&] { mHost->PostSpecialKey(kEnter); }, msg_OK},
      {"Escape", [&] { mHost->PostSpecialKey(kEscape); }, msg_Cancel},
      {"Command-period", [&] { mHost->PostKey(".", host::kModControl); }, msg_Cancel},
  };
  for (const Case& c : cases) {
    StDialogHandler handler(401, mApp.get());
    ASSERT_NE(ShowDialog(handler), nullptr);
    c.post();
    EXPECT_EQ(RunToEnd(handler), c.message) << c.what;
  }
}

TEST_F(DialogBoxTest, AnotherDefaultButtonTakesTheRingAndReturn) {
  StDialogHandler handler(401, mApp.get());
  LDialogBox* dialog = ShowDialog(handler);
  ASSERT_NE(dialog, nullptr);
  // The ring lies inside the default button's frame, along its edges; a plain button shows its face
  // there.
  auto ringPixel = [&](PaneIDT id) { return ScreenPixel(GlobalPoint(In(dialog, id), 2)); };
  // Each sample lies 2 pixels inside the button's frame; the ring and the face must differ or the
  // swap below proves nothing.
  const UInt32 ring = ringPixel(1), face = ringPixel(2);
  EXPECT_NE(ring, face);
  dialog->SetDefaultButton(2);
  // Five passes let both buttons redraw before they are sampled again.
  for (int i = 0; i < 5; ++i) handler.DoDialog();
  EXPECT_EQ(ringPixel(1), face) << "no trace of the old ring";
  EXPECT_EQ(ringPixel(2), ring);
  mHost->PostSpecialKey(kReturn);
  // Return now presses button 2, the cancel button, so the run ends as a cancel.
  EXPECT_EQ(RunToEnd(handler), msg_Cancel);
}

TEST_F(DialogBoxTest, KeysGoToTheFieldsAndTabMovesBetweenThem) {
  StDialogHandler handler(401, mApp.get());
  LDialogBox* dialog = ShowDialog(handler);
  ASSERT_NE(dialog, nullptr);
  auto* name = In<LEditField>(dialog, 4);
  auto* count = In<LEditField>(dialog, 5);
  EXPECT_TRUE(name->IsTarget()) << "the first field takes the keys when the dialog comes up";
  Type("Clip");
  mHost->PostSpecialKey(kTab);
  Type("7a");
  // Twenty passes handle all the queued keys; the letter a in "7a" is refused by the integer
  // field's filter.
  for (int i = 0; i < 20; ++i) handler.DoDialog();
  EXPECT_EQ(TextOf(name), "Clip") << "the selected text was replaced";
  EXPECT_EQ(TextOf(count), "7") << "the integer field refused the letter";
  EXPECT_TRUE(count->IsTarget());
  // Shift-Tab goes back; Command-A and Command-X edit the field; other Command-keys beep.
  mHost->PostSpecialKey(kTab, host::kModShift);
  mHost->PostKey("a", host::kModControl);
  mHost->PostKey("x", host::kModControl);
  // Taken before any of these keys is handled, so the single expected beep also shows that
  // Shift-Tab, Command-A and Command-X did not beep.
  const UInt64 beeps = mHost->BeepCount();
  mHost->PostKey("q", host::kModControl);
  for (int i = 0; i < 20; ++i) handler.DoDialog();
  EXPECT_TRUE(name->IsTarget());
  // Command-A selected the whole name and Command-X cut it, leaving the field empty.
  EXPECT_EQ(TextOf(name), "");
  EXPECT_EQ(mHost->BeepCount() - beeps, 1u);
  mHost->PostSpecialKey(kReturn);
  EXPECT_EQ(RunToEnd(handler), msg_OK);
}

TEST_F(DialogBoxTest, ControlMessagesReachTheHandlerAndClicksOutsideTheDialogBeep) {
  Build(400);  // a document window behind the dialog
  StDialogHandler handler(401, mApp.get());
  LDialogBox* dialog = ShowDialog(handler);
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(mWindow->IsActive()) << "the window behind is deactivated";
  // Showing the dialog deactivated the desktop once; the count falls back to 0 when the handler
  // goes.
  EXPECT_EQ(UDesktop::GetDeactivateCount(), 1);

  PostClickOn(In(dialog, 6));
  MessageT heard = msg_Nothing;
  // The loop stops at the first real message, which here is check box 6's value message passed
  // through by the handler.
  for (int i = 0; i < 20 && heard == msg_Nothing; ++i) heard = handler.DoDialog();
  EXPECT_EQ(heard, 1006) << "the check box's value message";
  EXPECT_EQ(In<LControl>(dialog, 6)->GetValue(), 1);

  // A click on the window behind beeps and changes nothing there.
  Recorder recorder;
  recorder.ListenTo(mWindow);
  const UInt64 beeps = mHost->BeepCount();
  const Point push = GlobalPoint(mWindow->FindPaneByID(1));
  Click(push.h, push.v);
  // Every pass must answer msg_Nothing: the click outside neither ends the dialog nor reaches the
  // button behind.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(handler.DoDialog(), msg_Nothing);
  EXPECT_EQ(mHost->BeepCount() - beeps, 1u);
  EXPECT_TRUE(recorder.heard.empty());
  EXPECT_TRUE(dialog->IsActive());
}

TEST_F(DialogBoxTest, AMovableModalDialogIsDraggedByItsTitleBar) {
  StDialogHandler handler(401, mApp.get());
  LDialogBox* dialog = ShowDialog(handler);
  ASSERT_NE(dialog, nullptr);
  Rect before, after;
  dialog->GetGlobalBounds(before);
  // Eight pixels above the content's top edge lies in the title bar.
  const SInt16 h = SInt16(before.left + 40), v = SInt16(before.top - 8);
  mHost->PostMouseDown(h, v);
  mHost->PostMouseMove(h + 20, v + 10);
  mHost->PostMouseMove(h + 40, v + 30);
  mHost->PostMouseUp(h + 40, v + 30);
  const UInt64 beeps = mHost->BeepCount();
  for (int i = 0; i < 20; ++i) EXPECT_EQ(handler.DoDialog(), msg_Nothing);
  dialog->GetGlobalBounds(after);
  EXPECT_EQ(after.left - before.left, 40);
  EXPECT_EQ(after.top - before.top, 30);
  // A title-bar drag counts as no click outside, so nothing beeps.
  EXPECT_EQ(mHost->BeepCount(), beeps);
  EXPECT_TRUE(dialog->IsActive());
}

// A dialog from a layout opens where alerts do, on any size of screen: across the middle, a third
// of the way down below the menu bar; one larger than the screen keeps its title bar on it.
TEST_F(DialogBoxTest, ADialogOpensAcrossTheMiddleOfAnyScreen) {
  struct Case {
    SInt16 width, height;
  } cases[] = {{640, 480}, {1280, 800}, {1920, 1200}, {200, 120}};
  for (const Case& c : cases) {
    // A fresh headless host is started at each screen size before the dialog is built.
    mHost = &host::StartHeadless(c.width, c.height);
    StDialogHandler handler(401, mApp.get());
    LDialogBox* dialog = ShowDialog(handler);
    ASSERT_NE(dialog, nullptr);
    Rect outer{}, usable{};
    GetWindowBounds(dialog->GetMacWindow(), kWindowStructureRgn, &outer);
    GetAvailableWindowPositioningBounds(GetMainDevice(), &usable);
    ASSERT_EQ(usable.right, c.width);
    const SInt32 width = outer.right - outer.left, height = outer.bottom - outer.top;
    // When the dialog fits it is centred across within 1 pixel, and the gap above is half the gap
    // below: e.g. 300 free pixels give 100 above and 200 below, so 2*100-200 is 0, allowing 2 for
    // rounding.
    if (width <= c.width && height <= usable.bottom - usable.top) {
      EXPECT_LE(std::abs(outer.left - (c.width - outer.right)), 1) << c.width;
      EXPECT_LE(std::abs(2 * (outer.top - usable.top) - (usable.bottom - outer.bottom)), 2) << c.width;
    } else {
      // Too large to fit, the dialog's title bar is kept at the top of the usable area and its
      // left edge on the screen.
      EXPECT_EQ(outer.top, usable.top) << c.width;
      EXPECT_GE(outer.left, 0) << c.width;
    }
  }
}

TEST_F(DialogBoxTest, TheDesktopComesBackWhenTheHandlerGoes) {
  Build(400);
  {
    StDialogHandler handler(401, mApp.get());
    ShowDialog(handler);
    // Drawn with the window behind it, for the record.
    SaveScreen("framework_dialog");
    EXPECT_EQ(UDesktop::GetDeactivateCount(), 1);
  }
  EXPECT_EQ(UDesktop::GetDeactivateCount(), 0);
  // The pump handles the activate event left once the desktop is reactivated.
  Pump();
  EXPECT_TRUE(mWindow->IsActive());
}

TEST_F(DialogBoxTest, AppleEventsWaitForTheMainLoopWhileTheDialogIsUp) {
  StDialogHandler handler(401, mApp.get());
  ASSERT_NE(ShowDialog(handler), nullptr);
  AppleEvent quit;
  ASSERT_EQ(AECreateAppleEvent(kCoreEventClass, kAEQuitApplication, nullptr, -1, 0, &quit), noErr);
  ASSERT_EQ(AESend(&quit, nullptr, kAENoReply, kAENormalPriority, -1, nullptr, nullptr), noErr);
  AEDisposeDesc(&quit);
  // Dialog passes leave high-level events queued, so the quit is not acted on while the handler
  // runs.
  for (int i = 0; i < 10; ++i) handler.DoDialog();
  EXPECT_EQ(mApp->GetState(), programState_StartingUp) << "nothing quit under the dialog";
  EventRecord e;
  ASSERT_TRUE(GetNextEvent(highLevelEventMask, &e)) << "the event is still queued";
  EXPECT_EQ(AEProcessAppleEvent(&e), noErr);
}

TEST_F(DialogBoxTest, AMissingDialogLeavesTheHandlerWithoutOne) {
  StDialogHandler handler(4040, mApp.get());
  EXPECT_EQ(handler.GetDialog(), nullptr);
  mHost->PostSpecialKey(kReturn);
  Click(300, 300);
  // Input posted with no dialog is consumed without ever producing a message.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(handler.DoDialog(), msg_Nothing);
}

TEST_F(DialogBoxTest, ALoopWithNoInputLeftGivesUpAsACancelAfterOneVirtualMinute) {
  StDialogHandler handler(401, mApp.get());
  ASSERT_NE(ShowDialog(handler), nullptr);
  // A click outside the dialog is input too (it beeps): the minute starts again after it.
  Click(5, 470);
  const UInt32 start = TickCount();
  const UInt64 beeps = mHost->BeepCount();
  MessageT message = msg_Nothing;
  UInt32 passes = 0;
  // The pass cap stops the loop if the handler never gives up.
  while (message == msg_Nothing && passes < 100000) {
    message = handler.DoDialog();
    ++passes;
  }
  const UInt32 elapsed = TickCount() - start;
  EXPECT_EQ(message, msg_Cancel);
  // The elapsed ticks must just exceed HeadlessGiveUp::kTicks, within 10, showing the minute was
  // counted from the click made right before start.
  EXPECT_GT(elapsed, HeadlessGiveUp::kTicks);
  EXPECT_LE(elapsed, HeadlessGiveUp::kTicks + 10);
  EXPECT_EQ(mHost->BeepCount() - beeps, 2u) << "the click outside and the give-up";
  // A caller that goes on hears the cancel again until input comes.
  EXPECT_EQ(handler.DoDialog(), msg_Cancel);
  mHost->PostSpecialKey(kReturn);
  // Giving up leaves the dialog in place: a Return still ends it with OK.
  EXPECT_EQ(RunToEnd(handler), msg_OK);
}

}  // namespace
