#pragma once
// The fixture application tests build on: a headless desktop, the application's resource file
// open, a home folder of the test's own, and an application driven one event pass or one scripted
// step at a time. See tests/support/README.md.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/framework/LApplication.h"
#include "platform/framework/LPeriodical.h"
#include "platform/framework/UDesktop.h"
#include "platform/host/HeadlessHost.h"
#include "platform/toolbox/EventsInternal.h"
#include "platform/toolbox/MacEvents.h"
#include "platform/toolbox/MacFolders.h"
#include "platform/toolbox/MacMenus.h"
#include "platform/toolbox/MacResources.h"
#include "platform/toolbox/MacWindows.h"
#include "support/MenuPoints.h"
#include "support/Screenshot.h"

class AppHarness : public ::testing::Test {
 protected:
  static constexpr int32_t kDesktopWidth = 800;
  static constexpr int32_t kDesktopHeight = 600;
  // Passes Settle gives scripted input before it reports that the application never came to rest.
  static constexpr int kSettlePasses = 500;

  void SetUp() override {
    mHost = &host::StartHeadless(kDesktopWidth, kDesktopHeight);
    std::string pattern = (std::filesystem::temp_directory_path() / "kinoloop-home-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    mHome = pattern;
    SetHomeFolderForTesting(mHome.c_str());
    OpenResources(KINO_APP_RSRC);
  }

  void TearDown() override {
    while (WindowPtr w = GetWindowList()) DisposeWindow(w);
    UDesktop::Reset();
    for (auto it = mResFiles.rbegin(); it != mResFiles.rend(); ++it) CloseResFile(*it);
    mResFiles.clear();
    SetHomeFolderForTesting(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(mHome, ignored);
    host::StopHost();
  }

  // Opens another resource file (a test's own) in front of those already open; it is searched
  // first and closed when the test ends.
  SInt16 OpenResources(const std::string& path) {
    const SInt16 refNum = OpenResFileAtPath(path.c_str());
    EXPECT_GT(refNum, 0) << "cannot open " << path;
    if (refNum > 0) mResFiles.push_back(refNum);
    return refNum;
  }

  // Runs the application's start-up as Run does (menu bar, launch event, Initialize) and its first
  // event pass, then hands control back with the application ready for more passes. False when
  // start-up ended the application.
  bool Start(LApplication& app) {
    mApp = &app;
    // Run's loop goes on while the application processes events; this steps it out after the
    // first pass without quitting.
    struct StepOut : LPeriodical {
      explicit StepOut(LApplication& a) : app(a) { StartRepeating(); }
      void SpendTime(const EventRecord&) override {
        if (app.GetState() == programState_ProcessingEvents) app.SetState(programState_StartingUp);
      }
      LApplication& app;
    } stepOut(app);
    app.SetState(programState_StartingUp);
    app.Run();
    if (app.GetState() != programState_StartingUp) return false;
    app.SetState(programState_ProcessingEvents);
    return true;
  }

  // Event passes, as many as asked while the application goes on processing events.
  void Pass(int count = 1) {
    for (int i = 0; i < count && Running(); ++i) mApp->ProcessNextEvent();
  }

  // Passes until the input given so far has been handled and no event waits, or the application
  // quits. False when it never came to rest.
  bool Settle() {
    for (int i = 0; i < kSettlePasses && Running(); ++i) {
      mApp->ProcessNextEvent();
      EventRecord waiting;
      if (mHost->PendingEvents() == 0 && !EventAvail(everyEvent, &waiting)) return true;
    }
    return !Running();
  }

  // Runs each step (which gives input or acts on the application) and lets the application settle
  // after it. Stops at the first step after which it did not settle.
  bool RunScript(std::initializer_list<std::function<void()>> steps) {
    int index = 0;
    for (const auto& step : steps) {
      ++index;
      step();
      if (!Settle()) {
        ADD_FAILURE() << "the application did not settle after step " << index;
        return false;
      }
    }
    return true;
  }

  bool Running() const { return mApp && mApp->GetState() == programState_ProcessingEvents; }

  // Input, queued on the desktop in the order given. A modal dialog or alert that the input brings
  // up reads the input queued after it from its own loop: queue its answer right behind.
  void TypeKey(const std::string& text, uint32_t modifiers = 0) { mHost->PostKey(text, modifiers); }
  void TypeText(const std::string& text) {
    for (char c : text) mHost->PostKey(std::string(1, c));
  }
  // A menu shortcut: Ctrl+key, or Shift+Ctrl+key.
  void Shortcut(char key, bool shift = false) {
    mHost->PostKey(std::string(1, key), host::kModControl | (shift ? uint32_t(host::kModShift) : 0u));
  }
  void PressReturn() { mHost->PostSpecialKey(host::kCharReturn); }
  void PressEscape() { mHost->PostSpecialKey(host::kCharEscape); }
  void Click(Point global, uint32_t modifiers = 0) {
    mHost->PostMouseDown(global.h, global.v, modifiers);
    mHost->PostMouseUp(global.h, global.v, modifiers);
  }
  // A click at a point of a window's content (local coordinates).
  void ClickInWindow(WindowPtr window, Point local, uint32_t modifiers = 0) {
    Rect content{};
    GetWindowBounds(window, kWindowContentRgn, &content);
    Click(Point{SInt16(content.top + local.v), SInt16(content.left + local.h)}, modifiers);
  }

  // Pulls down the menu at `menuIndex` in the bar (from 0) and releases over its item.
  void ChooseMenuItem(SInt16 menuIndex, SInt16 item) {
    ASSERT_NE(GetMenuInBarAt(menuIndex), nullptr) << "no menu at " << menuIndex;
    const Point title = MenuTitlePoint(menuIndex), target = MenuItemPoint(menuIndex, item);
    mHost->PostMouseDown(title.h, title.v);
    mHost->PostMouseMove(target.h, target.v);
    mHost->PostMouseUp(target.h, target.v);
  }

  // The desktop as the user sees it now, saved as build/screens/<name>.png.
  void SaveScreen(const std::string& name) {
    desk::Present();
    SaveScreenshot(name, mHost->Snapshot());
  }

  host::HeadlessHost& Desktop() { return *mHost; }
  // Replaces the desktop with one of another size, for a start on that screen.
  void StartDesktop(int32_t width, int32_t height) { mHost = &host::StartHeadless(width, height); }
  const std::string& HomeFolder() const { return mHome; }
  // Where the program keeps its preference file and debug log under the test's home folder.
  std::string PreferencesFolder() const { return mHome + "/.config/kinoloop"; }

 private:
  host::HeadlessHost* mHost = nullptr;
  LApplication* mApp = nullptr;
  std::string mHome;
  std::vector<SInt16> mResFiles;
};
