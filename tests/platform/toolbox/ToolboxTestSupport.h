#pragma once
// Shared helpers of the Event, Window and Menu Manager tests: a fresh headless desktop per test,
// scripted input and pixel read-back of the composited screen.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/host/HeadlessHost.h"
#include "platform/toolbox/EventsInternal.h"
#include "platform/toolbox/MacWindows.h"

class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override { mHost = &host::StartHeadless(640, 480); }
  void TearDown() override {
    desk::SetPresentHook(nullptr);
    host::StopHost();
  }

  // Takes every queued event that is not an update, answering them in order.
  std::vector<EventRecord> Drain(EventMask mask = EventMask(everyEvent & ~updateMask)) {
    std::vector<EventRecord> events;
    EventRecord e;
    while (GetNextEvent(mask, &e)) events.push_back(e);
    return events;
  }

  // Waits for the next event the way an application's loop does.
  EventRecord Next(EventMask mask = everyEvent) {
    EventRecord e{};
    WaitNextEvent(mask, &e, 0, nullptr);
    return e;
  }

  // The composited screen pixel at global (h, v) as 0xRRGGBB.
  UInt32 ScreenPixel(SInt16 h, SInt16 v) {
    desk::Present();
    const host::Framebuffer fb = mHost->Screen();
    const UInt8* p = fb.base + SInt64(v) * fb.rowBytes + SInt64(h) * 4;
    return (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | p[3];
  }

  static UInt32 Rgb(const RGBColor& c) {
    return (UInt32(c.red >> 8) << 16) | (UInt32(c.green >> 8) << 8) | UInt32(c.blue >> 8);
  }

  // A press at one point, moves through the others, and the release at the last.
  void PostDrag(std::initializer_list<Point> path, uint32_t modifiers = 0) {
    const Point* p = path.begin();
    mHost->PostMouseDown(p->h, p->v, modifiers);
    for (++p; p != path.end(); ++p) mHost->PostMouseMove(p->h, p->v, modifiers);
    mHost->PostMouseUp((path.end() - 1)->h, (path.end() - 1)->v, modifiers);
  }

  host::HeadlessHost* mHost = nullptr;
};

inline Point Pt(SInt16 h, SInt16 v) { return Point{v, h}; }

inline void PStr(Str255 out, const char* text) {
  const size_t n = std::strlen(text);
  out[0] = UInt8(n);
  std::memcpy(out + 1, text, n);
}

inline std::string FromPStr(const unsigned char* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }
