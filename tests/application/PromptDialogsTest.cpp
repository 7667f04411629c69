// The number and text prompts answered by keys and by mouse, and the one-line alert.

#include "AppDialogTestSupport.h"
#include "application/dialogs/QvAlertString.h"
#include "application/dialogs/QvNumberDialog.h"
#include "application/dialogs/QvStringDialog.h"
#include "platform/framework/LEditField.h"
#include "qvcode2/base/QvErrorCode.h"

namespace {

// The pane IDs that ClickInFrontDialog clicks in both prompts.
enum : PaneIDT { kOK = 900, kCancel = 901 };

// Keys are posted to the host before a prompt runs, and the prompt's own loop then reads them as
// if typed.
class PromptDialogTest : public AppDialogTest {
 public:
  void Return() { mHost->PostSpecialKey(host::kCharReturn); }
  void Escape() { mHost->PostSpecialKey(host::kCharEscape); }
  void SelectAll() { mHost->PostKey("a", host::kModControl); }
  // Reads pane 2 of the front dialog. Gives an empty string when no dialog is open, because text
  // starts at length 0.
  static std::string FieldText() {
    Str255 text{0};
    if (LWindow* dialog = FrontDialog()) dynamic_cast<LEditField*>(dialog->FindPaneByID(2))->GetDescriptor(text);
    return FromPStr(text);
  }
};

// Each case posts its keys first and then runs the prompt with bounds min to 10, starting from
// value 4. Beeps are counted as a difference from before the case. For example, 0 is below the
// minimum of 1 and 11 is above 10: that is two beeps, and Escape leaves 4. In the corrected case,
// 12 beeps, Backspace leaves "1", and that is accepted.
TEST_F(PromptDialogTest, TheNumberDialogTakesOnlyNumbersWithinItsBounds) {
  struct Case {
    const char* what;
    std::function<void()> keys;
    i32 min;
    bool confirmed;
    i32 value;
    u64 beeps;
  };
  const Case cases[] = {
      {"1 is the lower bound", [&] { Type("1"), Return(); }, 1, true, 1, 0},
      {"10 is the upper bound", [&] { Type("10"), Return(); }, 1, true, 10, 0},
      {"0 and 11 beep; Escape cancels", [&] { Type("0"), Return(), SelectAll(), Type("11"), Return(), Escape(); }, 1,
       false, 4, 2},
      {"an empty field is no number", [&] { mHost->PostSpecialKey(host::kCharBackspace), Return(), Escape(); }, 1,
       false, 4, 1},
      {"a refused number corrected",
       [&] { Type("12"), Return(), mHost->PostSpecialKey(host::kCharBackspace), Return(); }, 1, true, 1, 1},
      {"Enter is OK too", [&] { Type("-3"), mHost->PostSpecialKey(host::kCharEnter); }, -5, true, -3, 0},
  };
  for (const Case& c : cases) {
    i32 value = 4;
    const u64 beeps = mHost->BeepCount();
    c.keys();
    EXPECT_EQ(QvNumberDialog("Go To Frame", "Frame number:", c.min, 10, value), c.confirmed) << c.what;
    EXPECT_EQ(value, c.value) << c.what;
    EXPECT_EQ(mHost->BeepCount() - beeps, c.beeps) << c.what;
    // Each case must leave no window behind and no deactivation still counted.
    EXPECT_EQ(FrontWindow(), nullptr) << c.what << ": the dialog is closed";
    EXPECT_EQ(UDesktop::GetDeactivateCount(), 0) << c.what;
  }
}

// The first script step reads the dialog while it is up. The initial value shows selected, so
// typing "3" replaces it. OK then returns 3, while Cancel keeps 7.
TEST_F(PromptDialogTest, TheNumberDialogByMouseShowsTheValueAndItsTexts) {
  for (const PaneIDT button : {kOK, kCancel}) {
    i32 value = 7;
    std::string shown, title, prompt;
    DialogScript script;
    script.Then([&] {
      LWindow* dialog = FrontDialog();
      ASSERT_NE(dialog, nullptr);
      Str255 text;
      dialog->GetDescriptor(text);
      title = FromPStr(text);
      dialog->FindPaneByID(1)->GetDescriptor(text);
      prompt = FromPStr(text);
      shown = FieldText();
      Type("3");  // replaces the selected value
    });
    // Keys come before the update that draws the dialog whole.
    for (int i = 0; i < 6; ++i) script.Then([] {});
    script.Then([&] {
      if (button == kOK) SaveScreen("number_dialog");
      ClickInFrontDialog(button);
    });
    EXPECT_EQ(QvNumberDialog("Set Position", "Position:", 1, 10, value), button == kOK);
    EXPECT_EQ(title, "Set Position");
    EXPECT_EQ(prompt, "Position:");
    EXPECT_EQ(shown, "7");
    EXPECT_EQ(value, button == kOK ? 3 : 7);
  }
}

// A validator that refuses exactly "bad".
bool NotBad(const char* text) { return std::strcmp(text, "bad") != 0; }

// With no validator, an empty text is accepted. Escape leaves the caller's buffer as it was, even
// after typing.
TEST_F(PromptDialogTest, TheStringDialogByKeys) {
  struct Case {
    const char* what;
    std::function<void()> keys;
    QvStringValidator validator;
    bool confirmed;
    std::string text;
    std::vector<std::string> alerts;
  };
  const Case cases[] = {
      {"typed text replaces the initial one", [&] { Type("Sunset"), Return(); }, nullptr, true, "Sunset", {}},
      {"empty text is accepted without a validator",
       [&] { mHost->PostSpecialKey(host::kCharBackspace), Return(); },
       nullptr,
       true,
       "",
       {}},
      {"Escape keeps the caller's text", [&] { Type("Other"), Escape(); }, nullptr, false, "Palette 1", {}},
      // The rejection alert takes the second Return; the field still holds "bad" to be corrected.
      {"a refused text is corrected",
       [&] { Type("bad"), Return(), Return(), SelectAll(), Type("good"), Return(); },
       &NotBad,
       true,
       "good",
       {"That name is taken."}},
  };
  for (const Case& c : cases) {
    ClearShownAlerts();
    char text[256] = "Palette 1";
    c.keys();
    EXPECT_EQ(QvStringDialog("Save Palette", "Name:", text, c.validator, "That name is taken."), c.confirmed) << c.what;
    EXPECT_EQ(std::string(text), c.text) << c.what;
    std::vector<std::string> alerts;
    for (const ShownAlert& a : ShownAlerts()) {
      EXPECT_EQ(a.alertID, kQvAlertStringID);
      alerts.push_back(a.texts.empty() ? "" : a.texts[0]);
    }
    EXPECT_EQ(alerts, c.alerts) << c.what;
    EXPECT_EQ(FrontWindow(), nullptr) << c.what;
  }
}

TEST_F(PromptDialogTest, TheStringDialogByMouseKeepsARefusedTextInTheField) {
  char text[256] = "bad";
  std::string afterRefusal;
  DialogScript script;
  for (int i = 0; i < 6; ++i) script.Then([] {});
  script.Then([&] { ClickInFrontDialog(kOK); });
  // The click is handled on the next pass, whose repeaters run before the refusal's alert comes up;
  // the alert is answered as it comes up.
  script.Then([] {});
  // The refused "bad" must still be in the field here, ready to be selected and replaced.
  script.Then([&] {
    afterRefusal = FieldText();
    SaveScreen("string_dialog");
    SelectAll();
    Type("fine");
    Return();
  });
  ShootAlertOnce("alert_string");
  EXPECT_TRUE(QvStringDialog("Save Palette", "Name:", text, &NotBad, "That name is taken."));
  EXPECT_EQ(afterRefusal, "bad");
  EXPECT_EQ(std::string(text), "fine");
  ASSERT_EQ(ShownAlerts().size(), 1u);
}

// Closing mRes takes away the dialogs' resources. Both prompts must then throw 27 and leave no
// window and no deactivation behind.
TEST_F(PromptDialogTest, MissingDialogsRaise27AndLeaveNothingBehind) {
  CloseResFile(mRes);
  mRes = 0;
  i32 value = 1;
  char text[256] = "";
  for (const std::function<void()>& f : std::vector<std::function<void()>>{
           [&] { QvNumberDialog("t", "p", 0, 1, value); }, [&] { QvStringDialog("t", "p", text, nullptr, ""); }}) {
    try {
      f();
      ADD_FAILURE() << "no error";
    } catch (const QvErrorCode& e) {
      EXPECT_EQ(e.GetErrorCode(), 27u);
    }
    EXPECT_EQ(FrontWindow(), nullptr);
    EXPECT_EQ(UDesktop::GetDeactivateCount(), 0);
  }
}

// The Return is posted before the alert so that it dismisses the alert. The 300 bytes are cut to
// 255.
TEST_F(PromptDialogTest, TheOneLineAlertShowsItsFirst255Bytes) {
  Return();
  QvAlertString(std::string(300, 'x').c_str());
  ASSERT_EQ(ShownAlerts().size(), 1u);
  EXPECT_EQ(ShownAlerts()[0].alertID, kQvAlertStringID);
  EXPECT_FALSE(ShownAlerts()[0].builtIn);
  EXPECT_EQ(ShownAlerts()[0].texts, std::vector<std::string>{std::string(255, 'x')});
  EXPECT_EQ(UDesktop::GetDeactivateCount(), 0);
}

}  // namespace
