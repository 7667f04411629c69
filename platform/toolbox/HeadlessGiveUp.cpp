/*
 * Each call first checks whether the current host is the headless one. On any other host GaveUp
 * never answers true, and both sleeps keep the real desktop's values.
 */
#include "platform/toolbox/HeadlessGiveUp.h"

#include "platform/host/HeadlessHost.h"
#include "platform/toolbox/MacTicks.h"

namespace {

host::HeadlessHost* Headless() {
  host::Host& h = host::CurrentHost();
  return h.IsHeadless() ? &static_cast<host::HeadlessHost&>(h) : nullptr;
}

}  // namespace

HeadlessGiveUp::HeadlessGiveUp() : mLastInput(TickCount()) {}

bool HeadlessGiveUp::GaveUp(const EventRecord& event) {
  host::HeadlessHost* h = Headless();
  if (!h) return false;
  if (event.what != nullEvent || h->PendingEvents() > 0) {
    mLastInput = TickCount();
    return false;
  }
  // Unsigned subtraction keeps the elapsed count right across a TickCount wrap. With the last
  // input at tick 100, the loop gives up at tick 3701, since 3601 exceeds 3600.
  return TickCount() - mLastInput > kTicks;
}

UInt32 HeadlessGiveUp::IdleSleep() { return Headless() ? 1 : 0; }

UInt32 HeadlessGiveUp::ModalSleep(UInt32 sleep) { return Headless() ? 1 : sleep; }
