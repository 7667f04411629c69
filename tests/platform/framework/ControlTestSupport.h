#pragma once
// Shared pieces of the control and dialog tests: the standard classes registered, an application
// object to dispatch events as the main loop does, scripted clicks on panes and a listener that
// records what the controls broadcast.

#include <climits>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "FrameworkTestSupport.h"
#include "platform/framework/LApplication.h"
#include "platform/framework/LControl.h"
#include "platform/framework/LListener.h"
#include "platform/framework/LPane.h"
#include "platform/framework/LView.h"
#include "platform/framework/LWindow.h"
#include "platform/framework/UControlRegistry.h"
#include "platform/framework/URegistrar.h"
#include "platform/toolbox/EventsInternal.h"
#include "support/Screenshot.h"

// Every message heard with the value it pointed to (INT_MIN without a parameter).
class Recorder : public LListener {
 public:
  void ListenToMessage(MessageT message, void* ioParam) override {
    if (message == msg_BroadcasterDied) return;
    heard.emplace_back(message, ioParam ? *static_cast<SInt32*>(ioParam) : INT_MIN);
  }
  void ListenTo(LView* view) {
    for (LPane* sub : view->GetSubPanes()) {
      if (auto* control = dynamic_cast<LControl*>(sub)) control->AddListener(this);
      if (auto* subView = dynamic_cast<LView*>(sub)) ListenTo(subView);
    }
  }
  std::vector<std::pair<MessageT, SInt32>> heard;
};

using Heard = std::vector<std::pair<MessageT, SInt32>>;

class ControlTest : public FrameworkTest {
 public:
  void SetUp() override {
    FrameworkTest::SetUp();
    URegistrar::RegisterClass_<LWindow>();
    URegistrar::RegisterClass_<LView>();
    URegistrar::RegisterClass_<LPane>();
    UControlRegistry::RegisterClasses();
    mApp = std::make_unique<LApplication>();
  }
  void TearDown() override {
    desk::SetPresentHook(nullptr);
    delete mWindow;
    mWindow = nullptr;
    mApp.reset();
    for (ClassIDT id : {FourCC("wind"), FourCC("view"), FourCC("pane"), FourCC("ctrl"), FourCC("sctl"),
                        FourCC("push"), FourCC("cbox"), FourCC("rbut"), FourCC("popm"), FourCC("popb"),
                        FourCC("slid"), FourCC("pbar"), FourCC("butn"), FourCC("tbut"), FourCC("rgrp"),
                        FourCC("capt"), FourCC("stxt"), FourCC("pict"), FourCC("edit"), FourCC("dlgb"),
                        FourCC("bevb"), FourCC("gbox"), FourCC("tabg")}) {
      URegistrar::UnregisterClass(id);
    }
    FrameworkTest::TearDown();
  }

  // Builds the window of a view resource and lets it activate and draw.
  LWindow* Build(ResIDT id) {
    mWindow = LWindow::CreateWindow(id, mApp.get());
    Pump();
    return mWindow;
  }

  // Handles every queued event as the main loop would.
  void Pump() {
    EventRecord e;
    for (int i = 0; i < 1000 && WaitNextEvent(everyEvent, &e, 0, nullptr); ++i) mApp->DispatchEvent(e);
  }

  template <class T = LPane>
  T* Pane(PaneIDT id) {
    T* pane = mWindow ? dynamic_cast<T*>(mWindow->FindPaneByID(id)) : nullptr;
    EXPECT_NE(pane, nullptr) << "pane " << id;
    return pane;
  }

  // A point of a pane's frame (offset from its top-left, or its centre) in global coordinates.
  static Point GlobalPoint(LPane* pane, SInt16 dh = -1, SInt16 dv = -1) {
    Rect r;
    pane->CalcPortFrameRect(r);
    Point p = Pt(SInt16(dh < 0 ? (r.left + r.right) / 2 : r.left + dh),
                 SInt16(dv < 0 ? (r.top + r.bottom) / 2 : r.top + dv));
    pane->PortToGlobalPoint(p);
    return p;
  }

  void PostClickOn(LPane* pane, SInt16 dh = -1, SInt16 dv = -1) {
    const Point p = GlobalPoint(pane, dh, dv);
    Click(p.h, p.v);
  }
  void ClickPane(LPane* pane, SInt16 dh = -1, SInt16 dv = -1) {
    PostClickOn(pane, dh, dv);
    Pump();
  }

  UInt32 ScreenPixel(Point global) {
    desk::Present();
    const host::Framebuffer fb = mHost->Screen();
    const UInt8* p = fb.base + SInt64(global.v) * fb.rowBytes + SInt64(global.h) * 4;
    return (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | p[3];
  }

  // Types ASCII text, one key per character.
  void Type(const std::string& text, uint32_t modifiers = 0) {
    for (char c : text) mHost->PostKey(std::string(1, c), modifiers);
  }

  // The screen as last composited (inside a present hook, before the host shows it).
  UInt32 ComposedPixel(Point global) {
    const host::Framebuffer fb = mHost->Screen();
    const UInt8* p = fb.base + SInt64(global.v) * fb.rowBytes + SInt64(global.h) * 4;
    return (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | p[3];
  }

  // Presses at `press` and keeps the button down until `whileHeld` (asked at every present, with
  // the screen composited) answers true, then releases at `release`; handles the events.
  void PressUntil(Point press, Point release, std::function<bool()> whileHeld) {
    mHost->PostMouseDown(press.h, press.v);
    bool done = false;
    int presents = 0;
    desk::SetPresentHook([&] {
      // Never waits for ever: a press that shows nothing is released all the same.
      if (done || !(whileHeld() || ++presents > 500)) return;
      done = true;
      mHost->PostMouseMove(release.h, release.v);
      mHost->PostMouseUp(release.h, release.v);
    });
    Pump();
    desk::SetPresentHook(nullptr);
  }

  void SaveScreen(const std::string& name) {
    desk::Present();
    SaveScreenshot(name, mHost->Snapshot());
  }

  std::unique_ptr<LApplication> mApp;
  LWindow* mWindow = nullptr;
};
