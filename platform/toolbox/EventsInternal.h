#pragma once
// What the Event, Window and Menu Managers share about input and the desktop. Not part of the
// interface.

#include <functional>
#include <vector>

#include "platform/toolbox/MacEvents.h"

namespace evq {

// Takes at most one event from the host (waiting at most waitSeconds when none is pending) and
// turns it into queued events or mouse state. False when the host had nothing.
bool PumpOne(double waitSeconds);
// Takes everything the host has pending without waiting.
void PumpPending();
// The mouse on the desktop as of the last host event taken.
Point GlobalMouse();
UInt16 CurrentModifiers();
// Whether the release of the last press waits in the queue (a mouse-up queued before that press
// does not count).
bool MouseUpQueued();
bool TakeRelease(EventRecord& event);
// Removes and answers the first queued input event of the mask (mouse, key, OS, high-level).
bool TakeQueued(EventMask mask, EventRecord& event);
// Queues a high-level event announcing an Apple event sent to the program itself: the message is
// the event class, the point holds the event id (high half in v).
void PostHighLevel(UInt32 eventClass, UInt32 eventID);
// Forgets every queued event and the button state; a new host starts from scratch.
void Reset();
// Ticks of a host clock reading in nanoseconds.
UInt32 TicksOf(UInt64 nanoseconds);
// The sleep the last WaitNextEvent was asked for (kSleepUntilEvent: until an event), so that tests
// can see how long each event loop would let the program sleep.
UInt32 LastRequestedSleep();

}  // namespace evq

namespace desk {

// Composites the desktop (background, windows back to front, menu bar, open menus, tracking
// outlines) into the host's framebuffer and presents what changed since the last present. Only
// what may have changed is composited again: the content of the windows drawn into, the places
// of the windows that moved, changed, came or went (before and after), or all of it when a menu,
// an outline, a drag or the screen changed. When nothing was drawn on screen and no window, menu or
// outline changed, it does nothing at all.
void Present();
// The areas (global) the last composite redrew, and the pixels composited so far; for tests.
const std::vector<Rect>& LastCompositedAreas();
UInt64 CompositedPixels();
// Makes the next Present composite even when nothing seems to have changed.
void Invalidate();
// Called after each composite, before presenting; tests use it to look at transient states such as
// an open menu.
void SetPresentHook(std::function<void()> hook);

// A layer drawn over the windows: its drawing, and a value that differs whenever the drawing
// would (a layer that cannot tell answers a new value each time).
struct Layer {
  void (*draw)() = nullptr;
  UInt64 (*signature)() = nullptr;
};

// The Menu Manager draws the menu bar and any open menu over the windows through this; it installs
// it when first used.
void SetMenuLayer(Layer menus);

// The Drag Manager draws a drag's outline and drop highlight over everything through this.
void SetDragLayer(Layer drag);

// Adds a value to a running signature (FNV-1a over its bytes).
inline UInt64 Mix(UInt64 hash, const void* data, size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3ull;
  return hash;
}
template <typename T>
UInt64 Mix(UInt64 hash, const T& value) {
  return Mix(hash, &value, sizeof value);
}
inline constexpr UInt64 kSignatureStart = 0xcbf29ce484222325ull;

// Window Manager's share of the event stream.
bool NextActivateEvent(EventRecord& event, bool remove);
bool NextUpdateEvent(EventRecord& event);
// The desktop gained or lost the keyboard focus.
void ApplicationActivated(bool active);

}  // namespace desk
