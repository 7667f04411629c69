#pragma once
// The Window Manager's records, shared by its list, frame and tracking sources and the desktop.
// Not part of the interface.

#include <string>
#include <vector>

#include "platform/host/PixelBuffer.h"
#include "platform/toolbox/MacWindows.h"

namespace wm {

enum class Layer { kModal = 0, kFloating = 1, kDocument = 2 };

struct WindowRecord {
  GrafPort port;  // first, so a WindowPtr is the record's address
  UInt32 number = 0;
  SInt16 procID = documentProc;
  WindowClass windowClass = kDocumentWindowClass;
  SInt16 kind = userKind;
  bool visible = false;
  bool hilited = false;
  bool goAway = false;
  std::string title;
  SRefCon refCon = 0;
  Rect content{};  // global
  Rect userState{};
  Rect stdState{};
  host::PixelBuffer pixels;  // content, 4 bytes a pixel, width × 4 bytes a row
  // A window made hidden gets the body written into its store only when it is first shown or its
  // pixels are first taken (drawn into or read), so a window sized before it shows writes one store.
  bool bodyUnwritten = false;
  RgnHandle updateRgn = nullptr;  // pixel coordinates: (0, 0) is the content's top-left
  bool updating = false;
  WindowPartCode pressedPart = 0;  // a box drawn pressed while it is tracked
};

WindowRecord* RecordOf(WindowPtr window);  // null for anything that is not a live window
std::vector<WindowRecord*>& Windows();     // front to back
Layer LayerOf(const WindowRecord& w);

// Frame geometry, from the definition and the content rectangle (global).
Rect StructureOf(const WindowRecord& w);
Rect TitleBarOf(const WindowRecord& w);  // empty for windows without one
Rect CloseBoxOf(const WindowRecord& w);  // empty when the window has none
Rect ZoomBoxOf(const WindowRecord& w);
Rect GrowBoxOf(const WindowRecord& w);
bool HasGrowBox(const WindowRecord& w);
bool HasZoomBox(const WindowRecord& w);
bool HasTitleBar(const WindowRecord& w);
// The height from the top of the structure to the top of the content.
SInt16 TopInset(const WindowRecord& w);
SInt16 SideInset(const WindowRecord& w);

// Draws the window (frame, content, grow box) on the current port, which maps global coordinates.
void DrawWindow(const WindowRecord& w);

// Puts the activation in line with the window order and queues the events of every change.
void UpdateActivation();
bool ApplicationActive();
bool InStandardState(const WindowRecord& w);

// Called with each window about to be destroyed (disposed of, or dropped with its host), so that
// the managers keeping records about windows (controls, dialogs) let go of theirs. Adding a hook
// twice adds it once.
using WindowDisposeHook = void (*)(WindowPtr window);
void AddWindowDisposeHook(WindowDisposeHook hook);

// While a modal loop runs, update events of the windows it does not draw are held back, so that
// they neither starve its null events nor get lost; the loop lets them go when it ends.
void HoldUpdates(WindowPtr window);
void ReleaseHeldUpdates();

}  // namespace wm

namespace desk {
// An outline drawn over everything while a window is dragged or sized; null hides it.
void SetTrackingOutline(const Rect* globalRect);
}  // namespace desk
