#include "platform/toolbox/MacEvents.h"

#include <signal.h>

#include <algorithm>
#include <deque>

#include "platform/host/Host.h"
#include "platform/toolbox/EventsInternal.h"
#include "platform/toolbox/DragInternal.h"
#include "platform/toolbox/MacScrap.h"
#include "platform/toolbox/MacWindows.h"

namespace evq {

namespace {

// A resize was taken in since WaitNextEvent last presented.
bool gResizedSincePresent = false;

struct Queued : EventRecord {
  UInt64 sequence;
};

struct Queue {
  UInt64 generation = ~UInt64(0);
  std::deque<Queued> events;
  UInt64 nextSequence = 1;
  // The last mouse-down taken from the host: only a release after it ends the current press.
  UInt64 lastDown = 0;
  // Input moved out of the way while a progress window is up, how many asked for it, which input
  // arriving meanwhile the window takes, and whether the last press from the host went aside.
  std::deque<Queued> setAside;
  int setAsideDepth = 0;
  InputTakenProc takes;
  bool lastDownSetAside = false;
};

Queue& TheQueue() {
  static Queue queue;
  const UInt64 generation = host::HostGeneration();
  if (queue.generation != generation) {
    queue.events.clear();
    queue.setAside.clear();
    queue.setAsideDepth = 0;
    queue.takes = nullptr;
    queue.lastDown = 0;
    queue.generation = generation;
  }
  return queue;
}

SInt16 Clamp16(int32_t v) { return SInt16(std::clamp<int32_t>(v, -32768, 32767)); }

UInt16 ModifiersOf(uint32_t hostModifiers, bool buttonDown) {
  UInt16 m = buttonDown ? 0 : btnState;
  if (hostModifiers & host::kModControl) m |= cmdKey;
  if (hostModifiers & host::kModShift) m |= shiftKey;
  if (hostModifiers & host::kModCapsLock) m |= alphaLock;
  if (hostModifiers & host::kModAlt) m |= optionKey;
  if (hostModifiers & host::kModMeta) m |= controlKey;
  return m;
}

bool IsInput(UInt16 what) {
  return what == mouseDown || what == mouseUp || what == keyDown || what == keyUp || what == autoKey;
}

void Push(const EventRecord& r) {
  Queue& q = TheQueue();
  const UInt64 sequence = q.nextSequence++;
  if (r.what == mouseDown) q.lastDown = sequence;
  q.events.push_back(Queued{r, sequence});
}

// Input from the host; while input is set aside with a filter, what the window up does not take
// goes aside as it comes.
void PushInput(const EventRecord& r) {
  Queue& q = TheQueue();
  if (q.setAsideDepth == 0 || !q.takes || !IsInput(r.what)) {
    if (r.what == mouseDown) q.lastDownSetAside = false;
    Push(r);
    return;
  }
  bool aside = r.what == mouseUp ? q.lastDownSetAside : !q.takes(r);
  if (r.what == mouseDown) q.lastDownSetAside = aside;
  if (!aside) {
    Push(r);
    return;
  }
  q.setAside.push_back(Queued{r, q.nextSequence++});
}

bool InMask(EventMask mask, UInt16 what) { return what < 16 && (mask & (1u << what)); }

Point HighLevelWhere(UInt32 eventID) { return {SInt16(eventID >> 16), SInt16(eventID & 0xFFFF)}; }

void Enqueue(UInt16 what, UInt32 message, const host::Event& e, bool buttonDown) {
  EventRecord r{};
  r.what = what;
  r.message = message;
  r.when = TicksOf(e.time);
  r.where = {Clamp16(e.y), Clamp16(e.x)};
  r.modifiers = ModifiersOf(e.modifiers, buttonDown);
  PushInput(r);
}

void EnqueueKey(const host::Event& e, UInt16 what, bool buttonDown) {
  const UInt32 keyCode = UInt32(e.keyCode) << 8;
  // Text beyond ASCII reaches text fields byte by byte, so a run of key events rebuilds the UTF-8.
  if (e.charCode == 0 && !e.text.empty()) {
    for (unsigned char byte : e.text) Enqueue(what, byte | keyCode, e, buttonDown);
    return;
  }
  if (e.charCode == 0) return;  // a modifier key on its own
  Enqueue(what, e.charCode | keyCode, e, buttonDown);
}

void Translate(const host::Event& e) {
  host::Host& h = host::CurrentHost();
  switch (e.kind) {
    case host::EventKind::MouseDown: Enqueue(mouseDown, 0, e, true); break;
    case host::EventKind::MouseUp: Enqueue(mouseUp, 0, e, false); break;
    case host::EventKind::KeyDown: EnqueueKey(e, e.autoRepeat ? UInt16(autoKey) : UInt16(keyDown), h.ButtonDown()); break;
    case host::EventKind::KeyUp: EnqueueKey(e, keyUp, h.ButtonDown()); break;
    case host::EventKind::FocusIn:
    case host::EventKind::FocusOut: {
      const bool in = e.kind == host::EventKind::FocusIn;
      if (in) {
        ImportScrapFromHost();
      } else {
        ExportScrapToHost();
      }
      desk::ApplicationActivated(in);
      Enqueue(osEvt, (UInt32(suspendResumeMessage) << 24) | (in ? UInt32(resumeFlag) : 0u), e, h.ButtonDown());
      break;
    }
    case host::EventKind::CloseRequest: {
      // Closing the desktop asks the application to quit, as the quit Apple event does: a
      // high-level event carries its class in the message and its id in the point.
      Enqueue(kHighLevelEvent, FourCC("aevt"), e, h.ButtonDown());
      TheQueue().events.back().where = HighLevelWhere(FourCC("quit"));
      break;
    }
    case host::EventKind::FileDrop:
      drag::QueueFileDrop(e.paths, Point{Clamp16(e.y), Clamp16(e.x)}, ModifiersOf(e.modifiers, h.ButtonDown()));
      break;
    case host::EventKind::Wheel: {
      // Turns too large for one event are cut: a wheel never turns that far between two pumps.
      const auto notches = [](int32_t n) { return UInt32(UInt16(SInt16(std::clamp<int32_t>(n, -32768, 32767)))); };
      if (e.wheelDy != 0) Enqueue(osEvt, (UInt32(mouseWheelMessage) << 24) | notches(e.wheelDy), e, h.ButtonDown());
      if (e.wheelDx != 0) {
        Enqueue(osEvt, (UInt32(mouseWheelMessage) << 24) | (1u << 16) | notches(e.wheelDx), e, h.ButtonDown());
      }
      break;
    }
    case host::EventKind::Resize:
      // The desktop is composited at its new size on the next pass; no window is left out of reach.
      KeepWindowsReachable();
      gResizedSincePresent = true;
      break;
    default: break;  // moves only change the mouse
  }
}

}  // namespace

void PostHighLevel(UInt32 eventClass, UInt32 eventID) {
  EventRecord r{};
  r.what = kHighLevelEvent;
  r.message = eventClass;
  r.when = TickCount();
  r.where = HighLevelWhere(eventID);
  r.modifiers = CurrentModifiers();
  Push(r);
}

UInt32 TicksOf(UInt64 nanoseconds) { return UInt32((unsigned __int128)nanoseconds * 60 / 1'000'000'000); }

bool PumpOne(double waitSeconds) {
  TheQueue();
  host::Event e;
  if (!host::CurrentHost().NextEvent(e, waitSeconds)) return false;
  Translate(e);
  return true;
}

void PumpPending() {
  while (PumpOne(0)) {
  }
}

Point GlobalMouse() {
  host::Host& h = host::CurrentHost();
  return {Clamp16(h.MouseY()), Clamp16(h.MouseX())};
}

UInt16 CurrentModifiers() {
  host::Host& h = host::CurrentHost();
  return ModifiersOf(h.Modifiers(), h.ButtonDown());
}

bool MouseUpQueued() {
  const Queue& q = TheQueue();
  return std::any_of(q.events.begin(), q.events.end(),
                     [&q](const Queued& r) { return r.what == mouseUp && r.sequence > q.lastDown; });
}

bool TakeRelease(EventRecord& event) {
  Queue& q = TheQueue();
  for (auto it = q.events.begin(); it != q.events.end(); ++it) {
    if (it->what == mouseUp && it->sequence > q.lastDown) {
      event = *it;
      q.events.erase(it);
      return true;
    }
  }
  return false;
}

bool TakeQueued(EventMask mask, EventRecord& event) {
  auto& events = TheQueue().events;
  for (auto it = events.begin(); it != events.end(); ++it) {
    if (InMask(mask, it->what) || (it->what == kHighLevelEvent && (mask & highLevelEventMask))) {
      event = *it;
      events.erase(it);
      return true;
    }
  }
  return false;
}

void Reset() {
  TheQueue().events.clear();
  TheQueue().setAside.clear();
  TheQueue().setAsideDepth = 0;
  TheQueue().takes = nullptr;
}

}  // namespace evq

using namespace evq;

namespace {

UInt32 gRequestedSleep = 0;
volatile sig_atomic_t gWakeRequested = 0;

bool Matches(EventMask mask, UInt16 what) {
  if (what == kHighLevelEvent) return (mask & highLevelEventMask) != 0;
  return what < 16 && (mask & (1u << what));
}

void MakeNull(EventRecord* event) {
  *event = EventRecord{};
  event->what = nullEvent;
  event->when = TickCount();
  event->where = GlobalMouse();
  event->modifiers = CurrentModifiers();
}

// The next event of the mask from the queues, in the documented order; update events last.
bool NextEvent(EventMask mask, EventRecord* event, bool remove, bool updates = true) {
  if ((mask & activMask) && desk::NextActivateEvent(*event, remove)) return true;
  auto& events = TheQueue().events;
  for (auto it = events.begin(); it != events.end(); ++it) {
    if (Matches(mask, it->what)) {
      *event = *it;
      if (remove) events.erase(it);
      return true;
    }
  }
  return updates && (mask & updateMask) && desk::NextUpdateEvent(*event);
}

// Takes host input one event at a time until one of the mask is there, so that input behind it
// stays with the host: a tracking loop that follows then sees the mouse move step by step. Input
// goes before update events.
bool NextEventPumping(EventMask mask, EventRecord* event, bool remove) {
  do {
    if (NextEvent(mask, event, remove, false)) return true;
  } while (PumpOne(0));
  return NextEvent(mask, event, remove);
}

}  // namespace

Boolean WaitNextEvent(EventMask mask, EventRecord* event, UInt32 sleep, RgnHandle mouseRgn) {
  if (!event) return false;
  gRequestedSleep = sleep;
  // A modifier key pressed or released on its own ends the wait, so that the application can
  // change the cursor at once; so does the mouse leaving mouseRgn.
  const UInt16 modifiers = CurrentModifiers();
  const auto mouseLeft = [mask, mouseRgn] { return mouseRgn && (mask & osMask) && !PtInRgn(GlobalMouse(), mouseRgn); };
  desk::Present();
  gResizedSincePresent = false;
  drag::DeliverFileDrops();
  if (NextEventPumping(mask, event, true)) return true;
  // A resize taken in while looking for an event becomes none: it is shown before the wait, which
  // nothing else may end.
  if (gResizedSincePresent) {
    gResizedSincePresent = false;
    desk::Present();
  }
  // Nothing but the test's script can come to the headless desktop: time moves on instead.
  if (sleep == kSleepUntilEvent && host::CurrentHost().IsHeadless()) sleep = 1;
  const UInt32 start = TickCount();
  for (;;) {
    if (NextEvent(mask, event, true)) return true;
    if (gWakeRequested) {
      gWakeRequested = 0;
      break;
    }
    const SInt64 left = SInt64(sleep) - SInt64(UInt32(TickCount() - start));
    if (left <= 0 || CurrentModifiers() != modifiers || mouseLeft()) break;
    // What arrives without becoming an event is seen to at once: a resized desktop is composited
    // afresh, files dropped on a window reach it.
    if (PumpOne(double(left) / 60.0)) {
      drag::DeliverFileDrops();
      desk::Present();
      gResizedSincePresent = false;
    }
  }
  MakeNull(event);
  if (mouseRgn && (mask & osMask) && !PtInRgn(event->where, mouseRgn)) {
    event->what = osEvt;
    event->message = UInt32(mouseMovedMessage) << 24;
    return true;
  }
  return false;
}

Boolean GetNextEvent(EventMask mask, EventRecord* event) {
  if (!event) return false;
  if (NextEventPumping(mask, event, true)) {
    drag::DeliverFileDrops();
    return true;
  }
  drag::DeliverFileDrops();
  MakeNull(event);
  return false;
}

Boolean EventAvail(EventMask mask, EventRecord* event) {
  if (!event) return false;
  if (NextEventPumping(mask, event, false)) return true;
  MakeNull(event);
  return false;
}

Boolean GetOSEvent(EventMask mask, EventRecord* event) {
  if (!event) return false;
  const EventMask input = EventMask(mask & ~(updateMask | activMask));
  do {
    if (TakeQueued(input, *event)) return true;
  } while (PumpOne(0));
  MakeNull(event);
  return false;
}

void FlushEvents(EventMask whichMask, EventMask stopMask) {
  PumpPending();
  auto& events = TheQueue().events;
  for (auto it = events.begin(); it != events.end();) {
    if (Matches(stopMask, it->what)) break;
    it = Matches(whichMask, it->what) ? events.erase(it) : it + 1;
  }
}

void SetAsideQueuedInput(InputTakenProc takes) {
  PumpPending();
  Queue& q = TheQueue();
  ++q.setAsideDepth;
  if (takes) q.takes = std::move(takes);
  for (auto it = q.events.begin(); it != q.events.end();) {
    if (IsInput(it->what)) {
      q.setAside.push_back(*it);
      it = q.events.erase(it);
    } else {
      ++it;
    }
  }
}

void RestoreSetAsideInput() {
  Queue& q = TheQueue();
  if (q.setAsideDepth == 0 || --q.setAsideDepth > 0) return;
  q.takes = nullptr;
  // The first press given back is the one whose release comes next.
  const auto press =
      std::find_if(q.setAside.begin(), q.setAside.end(), [](const Queued& r) { return r.what == mouseDown; });
  if (press != q.setAside.end()) q.lastDown = press->sequence;
  q.events.insert(q.events.begin(), q.setAside.begin(), q.setAside.end());
  q.setAside.clear();
}

OSErr PostEvent(EventKind what, UInt32 message) {
  switch (what) {
    case mouseDown:
    case mouseUp:
    case keyDown:
    case keyUp:
    case autoKey:
    case osEvt:
    case kHighLevelEvent: break;
    default: return paramErr;
  }
  EventRecord r{};
  r.what = what;
  r.message = message;
  r.when = TickCount();
  r.where = GlobalMouse();
  r.modifiers = CurrentModifiers();
  Push(r);
  return noErr;
}

void WakeUpEventWait() {
  gWakeRequested = 1;
  host::InterruptWait();
}

UInt32 evq::LastRequestedSleep() { return gRequestedSleep; }

void Delay(UInt32 ticks, UInt32* finalTicks) {
  const UInt32 start = TickCount();
  for (;;) {
    const UInt32 passed = TickCount() - start;
    if (passed >= ticks) break;
    desk::Present();
    PumpOne(double(ticks - passed) / 60.0);
  }
  if (finalTicks) *finalTicks = TickCount();
}

UInt32 GetDblTime() { return 30; }
UInt32 GetCaretTime() { return 32; }
