// Polling the mouse and keyboard inside one event, and the keyboard map.

#include <cstdlib>
#include <cstring>

#include "platform/host/Host.h"
#include "platform/host/HostInput.h"
#include "platform/toolbox/EventsInternal.h"

namespace {

// While nothing is pending, a poll waits up to a tick so that a loop holding the button does not
// spin; the headless clock moves on by the same amount.
constexpr double kPollWait = 1.0 / 60.0;

bool ButtonHeld() { return !evq::MouseUpQueued() && host::CurrentHost().ButtonDown(); }

void Poll(double wait) {
  desk::Present();
  if (!evq::MouseUpQueued()) evq::PumpOne(wait);
}

}  // namespace

void GetMouse(Point* mouse) {
  Poll(0);
  if (!mouse) return;
  *mouse = evq::GlobalMouse();
  GlobalToLocal(mouse);
}

Boolean Button() {
  Poll(0);
  return host::CurrentHost().ButtonDown();
}

Boolean StillDown() {
  if (!ButtonHeld()) return false;
  Poll(kPollWait);
  return ButtonHeld();
}

Boolean WaitMouseUp() {
  if (StillDown()) return true;
  EventRecord up;
  evq::TakeRelease(up);
  return false;
}

Boolean WaitMouseMoved(Point start) {
  while (StillDown()) {
    const Point now = evq::GlobalMouse();
    if (std::abs(now.h - start.h) > 3 || std::abs(now.v - start.v) > 3) return true;
  }
  return false;
}

void GetKeys(KeyMap keys) {
  if (!keys) return;
  evq::PumpPending();
  std::memset(keys, 0, sizeof(KeyMap));
  auto* bytes = reinterpret_cast<UInt8*>(keys);
  const uint32_t m = host::CurrentHost().Modifiers();
  const auto set = [bytes](UInt8 code) { bytes[code / 8] |= UInt8(1u << (code % 8)); };
  if (m & host::kModControl) set(host::kKeyCodeCommand);
  if (m & host::kModShift) set(host::kKeyCodeShift);
  if (m & host::kModCapsLock) set(host::kKeyCodeCapsLock);
  if (m & host::kModAlt) set(host::kKeyCodeOption);
  if (m & host::kModMeta) set(host::kKeyCodeControl);
}
