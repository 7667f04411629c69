#include "platform/host/DisplayProbe.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace host {

void* RetryUntilOpen(const std::function<void*()>& open, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::chrono::milliseconds pause{20};
  for (;;) {
    if (void* opened = open()) return opened;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return nullptr;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds{250});
  }
}

// The program's one connection to X, which FLTK is then given: with a connection opened only to
// look and closed again, a server that resets when its last client leaves (Xvfb as tests and CI
// run it) could be resetting just as FLTK's own open came. Asking X directly also keeps a missing
// display from ending the process, as FLTK's open would.
_XDisplay* OpenDisplay() {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || name[0] == 0) return nullptr;
  return static_cast<_XDisplay*>(
      RetryUntilOpen([] { return static_cast<void*>(XOpenDisplay(nullptr)); }, kDisplayWait));
}

}  // namespace host
