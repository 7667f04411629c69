// The desktop: composites the background, the windows back to front, the menu bar and open menus,
// and any tracking outline into the host's framebuffer, then presents it.

#include <algorithm>

#include "platform/host/Host.h"
#include "platform/toolbox/EventsInternal.h"
#include "platform/toolbox/ToolboxLook.h"
#include "platform/toolbox/WindowsInternal.h"

namespace desk {

namespace {

struct State {
  GrafPort port{};
  bool portOpen = false;
  std::function<void()> hook;
  void (*drawMenus)() = nullptr;
  void (*drawDrag)() = nullptr;
  bool outline = false;
  Rect outlineRect{};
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
  const UInt8 r = UInt8(look::kDesktop.red >> 8), g = UInt8(look::kDesktop.green >> 8), b = UInt8(look::kDesktop.blue >> 8);
  for (SInt32 y = 0; y < height; ++y) {
    UInt8* row = reinterpret_cast<UInt8*>(pm.baseAddr) + SInt64(y) * pm.rowBytes;
    for (SInt32 x = 0; x < width; ++x) {
      row[x * 4] = 0;
      row[x * 4 + 1] = r;
      row[x * 4 + 2] = g;
      row[x * 4 + 3] = b;
    }
  }
}

}  // namespace

void SetPresentHook(std::function<void()> hook) { TheState().hook = std::move(hook); }
void SetMenuLayer(void (*drawMenus)()) { TheState().drawMenus = drawMenus; }
void SetDragLayer(void (*drawDrag)()) { TheState().drawDrag = drawDrag; }

void SetTrackingOutline(const Rect* globalRect) {
  State& s = TheState();
  s.outline = globalRect != nullptr;
  if (globalRect) s.outlineRect = *globalRect;
}

void Present() {
  State& s = TheState();
  GrafPtr port = ScreenPort();
  {
    look::PortState state(port);
    FillBackground(**port->portPixMap);
    auto& windows = wm::Windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
      if ((*it)->visible) wm::DrawWindow(**it);
    }
    if (s.drawMenus) s.drawMenus();
    if (s.outline) {
      PenNormal();
      PenPat(&qd.gray);
      RGBForeColor(&look::kOutline);
      FrameRect(&s.outlineRect);
      PenNormal();
    }
    if (s.drawDrag) s.drawDrag();
  }
  if (s.hook) s.hook();
  host::CurrentHost().Present();
}

}  // namespace desk

void QDFlushPortBuffer(CGrafPtr, RgnHandle) { desk::Present(); }
