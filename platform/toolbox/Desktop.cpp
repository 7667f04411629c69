// The desktop: composites the background, the windows back to front, the menu bar and open menus,
// and any tracking outline into the host's framebuffer, then presents it.

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/host/Host.h"
#include "platform/toolbox/DesktopPacing.h"
#include "platform/toolbox/EventsInternal.h"
#include "platform/toolbox/QDInternal.h"
#include "platform/toolbox/ToolboxLook.h"
#include "platform/toolbox/WindowsInternal.h"

namespace desk {

namespace {

// Tiles in which the composite is compared with what was presented: wide enough that a changed
// area becomes a few rectangles, small enough that a caret's blink sends a few hundred pixels.
constexpr int32_t kTileWidth = 64;
constexpr int32_t kTileHeight = 16;

struct State {
  GrafPort port{};
  bool portOpen = false;
  std::function<void()> hook;
  Layer menus;
  Layer drag;
  bool outline = false;
  Rect outlineRect{};
  // What the last composite was made of; a pass with the same scene and no drawing since has
  // nothing to show.
  std::vector<UInt64> scene;
  UInt64 drawing = 0;
  bool composited = false;
  bool invalid = true;
  // The framebuffer as last presented, to find what changed.
  std::vector<UInt8> shown;
  UInt64 shownHost = 0;  // the host it was presented on
  SInt32 shownWidth = 0;
  SInt32 shownHeight = 0;
  // Pacing: presents at most this often while a pacing scope lives.
  int paceDepth = 0;
  UInt64 paceInterval = 0;
  UInt64 lastPresent = 0;
  bool presentedOnce = false;
};

State& TheState() {
  static State state;
  return state;
}

// A port over the whole screen in global coordinates, following the framebuffer when it changes.
GrafPtr ScreenPort() {
  State& s = TheState();
  GDHandle device = GetMainDevice();
  if (!s.portOpen) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    OpenCPort(&s.port);
    SetPort(saved);
    s.portOpen = true;
  }
  **s.port.portPixMap = **(**device).gdPMap;
  s.port.portRect = (**s.port.portPixMap).bounds;
  RectRgn(s.port.visRgn, &s.port.portRect);
  SetRectRgn(s.port.clipRgn, -32768, -32768, 32767, 32767);
  s.port.portGlobalOrigin = {0, 0};
  return &s.port;
}

void FillBackground(const PixMap& pm) {
  const SInt32 width = pm.bounds.right - pm.bounds.left, height = pm.bounds.bottom - pm.bounds.top;
  if (width <= 0 || height <= 0) return;
  const UInt8 r = UInt8(look::kDesktop.red >> 8), g = UInt8(look::kDesktop.green >> 8), b = UInt8(look::kDesktop.blue >> 8);
  UInt8* first = reinterpret_cast<UInt8*>(pm.baseAddr);
  for (SInt32 x = 0; x < width; ++x) {
    first[x * 4] = 0;
    first[x * 4 + 1] = r;
    first[x * 4 + 2] = g;
    first[x * 4 + 3] = b;
  }
  for (SInt32 y = 1; y < height; ++y) std::memcpy(first + SInt64(y) * pm.rowBytes, first, size_t(width) * 4);
}

// Everything the composite is drawn from besides the pixels of the ports.
std::vector<UInt64> Scene(const host::Framebuffer& fb) {
  const State& s = TheState();
  std::vector<UInt64> scene{host::HostGeneration(), reinterpret_cast<UInt64>(fb.base), UInt64(fb.width), UInt64(fb.height),
                            UInt64(fb.rowBytes), s.outline,
                            s.outline ? Mix(kSignatureStart, s.outlineRect) : 0,
                            s.menus.signature ? s.menus.signature() : 0, s.drag.signature ? s.drag.signature() : 0};
  for (const wm::WindowRecord* w : wm::Windows()) {
    UInt64 hash = Mix(kSignatureStart, w);
    hash = Mix(hash, w->visible);
    hash = Mix(hash, w->hilited);
    hash = Mix(hash, w->goAway);
    hash = Mix(hash, w->procID);
    hash = Mix(hash, w->windowClass);
    hash = Mix(hash, w->kind);
    hash = Mix(hash, w->content);
    hash = Mix(hash, w->pressedPart);
    hash = Mix(hash, w->title.data(), w->title.size());
    hash = Mix(hash, w->title.size());
    hash = Mix(hash, w->pixels.data());
    hash = Mix(hash, w->pixels.size());
    scene.push_back(hash);
  }
  return scene;
}

// The tiles of the framebuffer that differ from what was presented, joined into rectangles; what
// was presented takes them on.
std::vector<host::HostRect> Damage(const host::Framebuffer& fb) {
  State& s = TheState();
  const size_t rowBytes = size_t(fb.rowBytes), bytes = rowBytes * size_t(std::max(fb.height, 0));
  if (!fb.base || fb.width <= 0 || fb.height <= 0) return {};
  if (s.shownHost != host::HostGeneration() || s.shownWidth != fb.width || s.shownHeight != fb.height ||
      s.shown.size() != bytes) {
    s.shown.assign(fb.base, fb.base + bytes);
    s.shownHost = host::HostGeneration();
    s.shownWidth = fb.width;
    s.shownHeight = fb.height;
    return {host::HostRect{0, 0, fb.width, fb.height}};
  }
  std::vector<host::HostRect> rects;
  size_t bandStart = 0;  // the rectangles that reach the band being compared
  for (SInt32 top = 0; top < fb.height; top += kTileHeight) {
    const SInt32 bottom = std::min(top + kTileHeight, fb.height);
    const size_t bandFirst = rects.size();
    for (SInt32 left = 0; left < fb.width; left += kTileWidth) {
      const SInt32 right = std::min(left + kTileWidth, fb.width);
      const size_t length = size_t(right - left) * 4;
      bool changed = false;
      for (SInt32 y = top; y < bottom && !changed; ++y) {
        const size_t at = size_t(y) * rowBytes + size_t(left) * 4;
        changed = std::memcmp(fb.base + at, s.shown.data() + at, length) != 0;
      }
      if (!changed) continue;
      for (SInt32 y = top; y < bottom; ++y) {
        const size_t at = size_t(y) * rowBytes + size_t(left) * 4;
        std::memcpy(s.shown.data() + at, fb.base + at, length);
      }
      if (rects.size() > bandFirst && rects.back().right == left) {
        rects.back().right = right;
      } else {
        rects.push_back({left, top, right, bottom});
      }
    }
    // A run under a run of the same columns in the band above lengthens it.
    std::vector<host::HostRect> band(rects.begin() + std::ptrdiff_t(bandFirst), rects.end());
    rects.resize(bandFirst);
    const size_t nextStart = rects.size();
    for (const host::HostRect& run : band) {
      auto above = std::find_if(rects.begin() + std::ptrdiff_t(bandStart), rects.begin() + std::ptrdiff_t(nextStart),
                                [&run](const host::HostRect& r) {
                                  return r.left == run.left && r.right == run.right && r.bottom == run.top;
                                });
      if (above != rects.begin() + std::ptrdiff_t(nextStart)) {
        above->bottom = run.bottom;
      } else {
        rects.push_back(run);
      }
    }
    // Only rectangles that reached this band can reach the next.
    while (bandStart < rects.size() && rects[bandStart].bottom < bottom) ++bandStart;
  }
  return rects;
}

bool PaceHoldsBack() {
  State& s = TheState();
  if (s.paceDepth == 0 || !s.presentedOnce) return false;
  return host::CurrentHost().Nanoseconds() - s.lastPresent < s.paceInterval;
}

}  // namespace

void SetPresentHook(std::function<void()> hook) { TheState().hook = std::move(hook); }
void SetMenuLayer(Layer menus) {
  TheState().menus = menus;
  Invalidate();
}
void SetDragLayer(Layer drag) {
  TheState().drag = drag;
  Invalidate();
}
void Invalidate() { TheState().invalid = true; }

void SetTrackingOutline(const Rect* globalRect) {
  State& s = TheState();
  s.outline = globalRect != nullptr;
  if (globalRect) s.outlineRect = *globalRect;
}

void Present() {
  State& s = TheState();
  if (PaceHoldsBack()) return;
  GrafPtr port = ScreenPort();
  host::Host& host = host::CurrentHost();
  const host::Framebuffer fb = host.Screen();
  std::vector<UInt64> scene = Scene(fb);
  // Tests look at every composite through the hook, so with one installed each pass composites.
  if (!s.hook && !s.invalid && s.composited && scene == s.scene && qdi::DrawingGeneration() == s.drawing) return;
  {
    look::PortState state(port);
    FillBackground(**port->portPixMap);
    auto& windows = wm::Windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
      if ((*it)->visible) wm::DrawWindow(**it);
    }
    if (s.menus.draw) s.menus.draw();
    if (s.outline) {
      PenNormal();
      PenPat(&qd.gray);
      RGBForeColor(&look::kOutline);
      FrameRect(&s.outlineRect);
      PenNormal();
    }
    if (s.drag.draw) s.drag.draw();
  }
  if (s.hook) s.hook();
  s.scene = std::move(scene);
  s.drawing = qdi::DrawingGeneration();
  s.composited = true;
  s.invalid = false;
  s.lastPresent = host.Nanoseconds();
  s.presentedOnce = true;
  const std::vector<host::HostRect> damage = Damage(host.Screen());
  if (!damage.empty()) host.PresentRects(damage);
}

}  // namespace desk

StPacedPresents::StPacedPresents(double perSecond) {
  desk::State& s = desk::TheState();
  if (s.paceDepth++ == 0) s.paceInterval = perSecond > 0 ? UInt64(1e9 / perSecond) : 0;
}

StPacedPresents::~StPacedPresents() { --desk::TheState().paceDepth; }

namespace desk {

}  // namespace desk

void QDFlushPortBuffer(CGrafPtr, RgnHandle) { desk::Present(); }
