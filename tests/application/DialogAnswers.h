#pragma once
// Answering a modal dialog from inside its own loop, as the user would: each step runs on a pass of
// the loop, with passes between so that the input a step queued is handled before the next step
// looks. Panes are those of the front dialog.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AppDialogTestSupport.h"
#include "application/dialogs/QvAlertString.h"
#include "platform/framework/LEditField.h"
#include "platform/host/HeadlessHost.h"
#include "qvcode2/text/QvString.h"

class DialogAnswers {
 public:
  using Step = std::function<void()>;

  void Answer(const std::vector<Step>& steps) {
    mScript = std::make_unique<DialogScript>();
    for (int i = 0; i < kPassesBetween; ++i) mScript->Then([] {});
    for (const Step& step : steps) {
      mScript->Then(step);
      for (int i = 0; i < kPassesBetween; ++i) mScript->Then([] {});
    }
    mBeeps = Host().BeepCount();
    ClearShownAlerts();
  }

  // Types into the fields and presses OK; when OK is to be refused with an alert, answers the alert
  // and then cancels.
  void AnswerFields(const std::vector<std::pair<PaneIDT, std::string>>& fields, bool accepted) {
    std::vector<Step> steps = {[fields, accepted] {
      for (const auto& [id, text] : fields) SetText(id, text);
      if (accepted) {
        Return();
      } else {
        RefusedByAlert();
      }
    }};
    if (!accepted) steps.push_back([] { Escape(); });
    Answer(steps);
  }

  static host::HeadlessHost& Host() { return dynamic_cast<host::HeadlessHost&>(host::CurrentHost()); }
  static LWindow* Front() { return LWindow::FetchWindowObject(FrontWindow()); }
  static LPane* Pane(PaneIDT id) {
    LWindow* dialog = Front();
    return dialog ? dialog->FindPaneByID(id) : nullptr;
  }
  static void SetText(PaneIDT id, const std::string& text) {
    auto* field = dynamic_cast<LEditField*>(Pane(id));
    ASSERT_NE(field, nullptr) << id;
    field->SetDescriptor(QvString(text.c_str()));
  }
  static std::string Text(PaneIDT id) {
    Str255 text{0};
    if (LPane* pane = Pane(id)) pane->GetDescriptor(text);
    return FromPStr(text);
  }
  static bool On(PaneIDT id) { return Pane(id) != nullptr && Pane(id)->GetValue() != 0; }
  static bool Enabled(PaneIDT id) { return Pane(id) != nullptr && Pane(id)->IsEnabled(); }
  static bool IsTarget(PaneIDT id) {
    return Pane(id) != nullptr && LCommander::GetTarget() == dynamic_cast<LCommander*>(Pane(id));
  }
  static void Return() { Host().PostSpecialKey(host::kCharReturn); }
  static void Escape() { Host().PostSpecialKey(host::kCharEscape); }
  // OK refused with an alert: the second Return answers the alert.
  static void RefusedByAlert() { Return(), Return(); }
  static void Click(PaneIDT id) {
    LPane* pane = Pane(id);
    ASSERT_NE(pane, nullptr) << id;
    Rect r;
    pane->CalcPortFrameRect(r);
    Point p{SInt16((r.top + r.bottom) / 2), SInt16((r.left + r.right) / 2)};
    pane->PortToGlobalPoint(p);
    Host().PostMouseDown(p.h, p.v);
    Host().PostMouseUp(p.h, p.v);
  }
  static void Shoot(const std::string& name) {
    desk::Present();
    SaveScreenshot(name, Host().Snapshot());
  }

  u64 Beeps() const { return Host().BeepCount() - mBeeps; }
  // The texts of the one-line alerts shown since the last Answer.
  static std::vector<std::string> Alerts() {
    std::vector<std::string> texts;
    for (const ShownAlert& a : ShownAlerts()) {
      EXPECT_EQ(a.alertID, kQvAlertStringID);
      texts.push_back(a.texts.empty() ? "" : a.texts[0]);
    }
    return texts;
  }
  static void ExpectClosed(const std::string& what) {
    EXPECT_EQ(FrontWindow() != nullptr && LWindow::FetchWindowObject(FrontWindow()) != nullptr &&
                  LWindow::FetchWindowObject(FrontWindow())->IsModal(),
              false)
        << what << ": the dialog is closed";
    EXPECT_EQ(UDesktop::GetDeactivateCount(), 0) << what;
  }

 private:
  static constexpr int kPassesBetween = 6;
  std::unique_ptr<DialogScript> mScript;
  u64 mBeeps = 0;
};
