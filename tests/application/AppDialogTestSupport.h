#pragma once
// A headless desktop with the application's resource file open, the framework's classes registered
// and an application object at the top of the commander chain, for tests of the application's
// alerts and dialogs. Scripted input is posted to the host; a DialogScript runs steps from inside a
// dialog's own loop (repeaters run on every pass of it), where the dialog's panes can be found.

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/framework/LApplication.h"
#include "platform/framework/LPeriodical.h"
#include "platform/framework/LWindow.h"
#include "platform/framework/UControlRegistry.h"
#include "platform/framework/UDesktop.h"
#include "platform/framework/URegistrar.h"
#include "platform/host/HeadlessHost.h"
#include "platform/toolbox/EventsInternal.h"
#include "platform/toolbox/MacDialogs.h"
#include "platform/toolbox/MacResources.h"
#include "platform/toolbox/MacWindows.h"
#include "support/Screenshot.h"

inline std::string FromPStr(const unsigned char* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

// Runs one step per call while a dialog's loop runs.
class DialogScript : public LPeriodical {
 public:
  DialogScript() { StartRepeating(); }
  ~DialogScript() override { StopRepeating(); }
  void Then(std::function<void()> step) { mSteps.push_back(std::move(step)); }
  void SpendTime(const EventRecord&) override {
    if (mSteps.empty()) return;
    auto step = std::move(mSteps.front());
    mSteps.pop_front();
    step();
  }
  bool Done() const { return mSteps.empty(); }

 private:
  std::deque<std::function<void()>> mSteps;
};

class AppDialogTest : public ::testing::Test {
 public:
  void SetUp() override {
    mHost = &host::StartHeadless(1280, 800);
    mRes = OpenResFileAtPath(KINO_APP_RSRC);
    ASSERT_GT(mRes, 0);
    URegistrar::RegisterClass_<LWindow>();
    URegistrar::RegisterClass_<LView>();
    URegistrar::RegisterClass_<LPane>();
    UControlRegistry::RegisterClasses();
    mApp = std::make_unique<LApplication>();
    ClearShownAlerts();
  }
  void TearDown() override {
    desk::SetPresentHook(nullptr);
    mApp.reset();
    while (WindowPtr w = GetWindowList()) DisposeWindow(w);
    UDesktop::Reset();
    if (mRes > 0) CloseResFile(mRes);
    host::StopHost();
  }

  // The front window as a framework window (a dialog built from a view resource).
  static LWindow* FrontDialog() { return LWindow::FetchWindowObject(FrontWindow()); }

  static Point GlobalCentre(LPane* pane) {
    Rect r;
    pane->CalcPortFrameRect(r);
    Point p{SInt16((r.top + r.bottom) / 2), SInt16((r.left + r.right) / 2)};
    pane->PortToGlobalPoint(p);
    return p;
  }
  void ClickPane(LPane* pane) {
    ASSERT_NE(pane, nullptr);
    const Point p = GlobalCentre(pane);
    mHost->PostMouseDown(p.h, p.v);
    mHost->PostMouseUp(p.h, p.v);
  }
  // Clicks pane `id` of the front dialog.
  void ClickInFrontDialog(PaneIDT id) {
    LWindow* dialog = FrontDialog();
    ASSERT_NE(dialog, nullptr);
    ClickPane(dialog->FindPaneByID(id));
  }
  void Type(const std::string& text) {
    for (char c : text) mHost->PostKey(std::string(1, c));
  }
  void SaveScreen(const std::string& name) {
    desk::Present();
    SaveScreenshot(name, mHost->Snapshot());
  }
  // Saves the screen the first time an alert is up, then answers it with Return.
  void ShootAlertOnce(const std::string& name) {
    desk::SetPresentHook([this, name, seen = ShownAlerts().size(), done = false]() mutable {
      if (done || ShownAlerts().size() == seen) return;
      done = true;
      SaveScreen(name);
      mHost->PostSpecialKey(host::kCharReturn);
    });
  }

  host::HeadlessHost* mHost = nullptr;
  SInt16 mRes = 0;
  std::unique_ptr<LApplication> mApp;
};
