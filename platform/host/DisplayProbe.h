#pragma once
// Opening the program's one connection to the X server.

#include <chrono>
#include <functional>

struct _XDisplay;

namespace host {

// How long the program waits for an X server that refuses connections: one that resets when its last
// client leaves (Xvfb started plainly) refuses them for a moment right after a program quits or is
// killed, and one just started has not yet begun to take them.
inline constexpr std::chrono::milliseconds kDisplayWait{3000};

// Calls `open` until it answers something other than null or `limit` has passed since the first call,
// pausing 20 ms after the first failure and twice as long after each next one, at most 250 ms. Answers
// the last answer.
void* RetryUntilOpen(const std::function<void*()>& open, std::chrono::milliseconds limit);

// The connection to the display $DISPLAY names, waited for as above; null without $DISPLAY, or when
// no server took the connection in time.
_XDisplay* OpenDisplay();

}  // namespace host
