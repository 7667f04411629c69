/*
 * Keeps the one running host in a file-level owner and counts every successful start in a
 * generation number. Starting a headless or windowed host replaces whatever ran before, and
 * CurrentHost starts a headless desktop of the default size on first use. Image::Allocate sizes a
 * packed pixel buffer. NoteDelivered keeps the base class's mouse position, button and modifier
 * state in step with each event a backend hands out.
 */
#include "platform/host/Host.h"

#include <cstdio>
#include <cstdlib>

#include "platform/host/HeadlessHost.h"

namespace host {

namespace {
// Owns the running host: assigning or resetting it destroys the previous host.
std::unique_ptr<Host> gHost;
// Bumped only when a start succeeds; StopHost leaves it as it is.
uint64_t gGeneration = 0;
}

bool Image::Allocate(int32_t w, int32_t h) {
  if (w < 0 || h < 0) return false;
  const uint64_t bytes = uint64_t(w) * uint64_t(h) * 4;
  // Caps the buffer at 2^40 bytes; a 32768 × 32768 image needs 2^32 and passes.
  if (bytes > uint64_t(1) << 40) return false;
  try {
    pixels.assign(size_t(bytes), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Width and height change only after the pixels were allocated, so a refused size never leaves
  // dimensions the buffer cannot back.
  width = w;
  height = h;
  return true;
}

void Host::NoteDelivered(const Event& event) {
  switch (event.kind) {
    case EventKind::MouseDown:
    case EventKind::MouseUp:
    case EventKind::MouseMove:
      mMouseX = event.x;
      mMouseY = event.y;
      // A move keeps the button state; only a down or up changes it.
      if (event.kind != EventKind::MouseMove) mButtonDown = event.kind == EventKind::MouseDown;
      mModifiers = event.modifiers;
      break;
    // A wheel event moves the mouse position but leaves the button and modifiers as they were.
    case EventKind::Wheel:
      mMouseX = event.x;
      mMouseY = event.y;
      break;
    case EventKind::KeyDown:
    case EventKind::KeyUp:
      mModifiers = event.modifiers;
      break;
    case EventKind::FocusOut:
      // Whatever was held when the focus left, the release goes to another program.
      mButtonDown = false;
      mModifiers = 0;
      break;
    default:
      break;
  }
}

Host& CurrentHost() {
  if (!gHost) StartHeadless();
  return *gHost;
}

bool HostStarted() { return gHost != nullptr; }

uint64_t HostGeneration() { return gGeneration; }

HeadlessHost& StartHeadless(int32_t width, int32_t height) {
  // The old host is destroyed before the new one is built, so two desktops' framebuffers never
  // exist at once.
  gHost.reset();
  auto headless = std::make_unique<HeadlessHost>(width, height);
  HeadlessHost& result = *headless;
  gHost = std::move(headless);
  ++gGeneration;
  return result;
}

std::unique_ptr<Host> MakeWindowedHost(const char* title);

Host* StartWindowed(const char* title) {
  std::unique_ptr<Host> windowed = MakeWindowedHost(title);
  // On failure the running host and the generation stay untouched.
  if (!windowed) return nullptr;
  gHost = std::move(windowed);
  ++gGeneration;
  return gHost.get();
}

Host& StartWindowedOrExit(const char* title) {
  Host* windowed = StartWindowed(title);
  if (!windowed) {
    std::fprintf(stderr, "%s: no display available (is DISPLAY set to a running X server?)\n", title);
    std::exit(1);
  }
  return *windowed;
}

void StopHost() { gHost.reset(); }

}  // namespace host
