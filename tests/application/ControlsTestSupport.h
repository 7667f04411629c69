#pragma once
// The fixture of the custom controls' tests: the harness's desktop and resources, the test layout
// (tests/data/application/controls.yaml) built as one window with every control class registered,
// events handled as the main loop does, clicks on panes, pixels of panes and golden images.

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "application/controls/KLRegisterControlClasses.h"
#include "platform/framework/LApplication.h"
#include "platform/framework/LListener.h"
#include "platform/framework/LPane.h"
#include "platform/framework/LView.h"
#include "platform/framework/LWindow.h"
#include "platform/framework/UControlRegistry.h"
#include "platform/framework/URegistrar.h"
#include "platform/host/HostPng.h"
#include "platform/toolbox/EventsInternal.h"
#include "support/AppHarness.h"
#include "support/PaneTestSupport.h"

// What a broadcaster sent, as text the tests compare: "message" or "message:what".
class MessageLog : public LListener {
 public:
  using Describe = std::function<std::string(MessageT, void*)>;
  explicit MessageLog(Describe describe) : mDescribe(std::move(describe)) {}
  void ListenToMessage(MessageT message, void* ioParam) override {
    if (message == msg_BroadcasterDied) return;
    heard.push_back(mDescribe(message, ioParam));
  }
  std::vector<std::string> Take() { return std::exchange(heard, {}); }
  std::vector<std::string> heard;

 private:
  Describe mDescribe;
};

inline std::string Said(MessageT message, SInt32 value) {
  return std::to_string(message) + ":" + std::to_string(value);
}

class ControlsTestBase : public AppHarness {
 protected:
  static constexpr ResIDT kControlsWindow = 950;

  void SetUp() override {
    AppHarness::SetUp();
    OpenResources(KINO_CONTROLS_RSRC);
    URegistrar::RegisterClass_<LWindow>();
    URegistrar::RegisterClass_<LView>();
    URegistrar::RegisterClass_<LPane>();
    UControlRegistry::RegisterClasses();
    KLRegisterControlClasses();
    mApp = std::make_unique<LApplication>();
    mWindow = LWindow::CreateWindow(kControlsWindow, mApp.get());
    ASSERT_NE(mWindow, nullptr);
    Pump();
  }

  void TearDown() override {
    desk::SetPresentHook(nullptr);
    delete mWindow;
    mWindow = nullptr;
    mApp.reset();
    KLUnregisterControlClasses();
    UnregisterFrameworkControlClasses();
    AppHarness::TearDown();
  }

  void Pump() { PumpEvents(*mApp); }

  template <class T = LPane>
  T* Pane(PaneIDT id) {
    return FindPaneIn<T>(mWindow, id);
  }

  static Point GlobalPoint(LPane* pane, SInt16 dh = -1, SInt16 dv = -1) { return PaneGlobalPoint(pane, dh, dv); }

  void ClickPane(LPane* pane, SInt16 dh = -1, SInt16 dv = -1, uint32_t modifiers = 0) {
    const Point p = GlobalPoint(pane, dh, dv);
    Click(p, modifiers);
    Pump();
  }

  // Presses at `press`, keeps the button down until `release` answers true (asked at every
  // present, with the screen composited), then lets go at `where`; handles the events.
  void PressUntil(Point press, std::function<bool()> release, std::function<Point()> where) {
    Desktop().PostMouseDown(press.h, press.v);
    bool done = false;
    int presents = 0;
    desk::SetPresentHook([&] {
      if (done || !(release() || ++presents > 5000)) return;
      done = true;
      const Point p = where();
      Desktop().PostMouseMove(p.h, p.v);
      Desktop().PostMouseUp(p.h, p.v);
    });
    Pump();
    desk::SetPresentHook(nullptr);
    EXPECT_TRUE(done) << "the press was never released";
  }

  // A pane's frame as the screen shows it now.
  host::Image PaneImage(LPane* pane) {
    desk::Present();
    return PaneImageIn(Desktop().Snapshot(), pane);
  }

  static UInt32 PixelAt(const host::Image& image, int32_t h, int32_t v) {
    const UInt8* p = image.Row(v) + h * 4;
    return (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | p[3];
  }

  std::unique_ptr<LApplication> mApp;
  LWindow* mWindow = nullptr;
};
