#pragma once
// Window Manager: every window lives inside the desktop and is drawn by the toolbox. A window is a
// port (WindowPtr is a GrafPtr) whose pixels are the window's own 32-bit backing store, covering
// its content; local coordinates start at the content's top-left. The toolbox draws the frames,
// composites the desktop and presents it whenever it pumps the host.
//
// Three layers, front to back: modal windows (dialogs and alerts), floating windows, document
// windows. The window list runs front to back through all layers and keeps hidden windows.
//
// Activation follows the order: while the application is in front, the front visible modal window
// is the only active window; with none up, the front visible document window and every visible
// floating window are active. In the background no window is active. Each change queues a
// deactivate or activate event for the window concerned.
//
// Rectangles given in global coordinates are content rectangles, the desktop's client area being
// the global space whose top rows hold the menu bar.

#include <cstdint>

#include "platform/toolbox/MacEvents.h"

using WindowPtr = GrafPtr;
using WindowRef = WindowPtr;
using CWindowPtr = CGrafPtr;
using WindowPartCode = SInt16;
// A pointer-sized reference value: callers keep addresses in it.
using SRefCon = std::intptr_t;

enum : WindowPartCode {
  inDesk = 0,
  inMenuBar = 1,
  inSysWindow = 2,  // never answered: there are no system windows
  inContent = 3,
  inDrag = 4,
  inGrow = 5,
  inGoAway = 6,
  inZoomIn = 7,   // the window is in its standard state; the box returns it to the user state
  inZoomOut = 8,  // ... and the reverse
};

// Window definitions (procID of NewCWindow).
enum : SInt16 {
  documentProc = 0,
  dBoxProc = 1,
  plainDBox = 2,
  altDBoxProc = 3,
  noGrowDocProc = 4,
  movableDBoxProc = 5,
  zoomDocProc = 8,
  zoomNoGrow = 12,
  floatProc = 1985,
  floatGrowProc = 1987,
  floatZoomProc = 1989,
  floatZoomGrowProc = 1991,
};

// Window kinds (GetWindowKind): a dialog, or a window of the application.
enum : SInt16 {
  dialogKind = 2,
  userKind = 8,
};

using WindowClass = UInt32;
enum : WindowClass {
  kAlertWindowClass = 1,
  kMovableAlertWindowClass = 2,
  kModalWindowClass = 3,
  kMovableModalWindowClass = 4,
  kFloatingWindowClass = 5,
  kDocumentWindowClass = 6,
};

using WindowRegionCode = UInt16;
enum : WindowRegionCode {
  kWindowTitleBarRgn = 0,
  kWindowTitleTextRgn = 1,
  kWindowCloseBoxRgn = 2,
  kWindowZoomBoxRgn = 3,
  kWindowGrowRgn = 5,
  kWindowStructureRgn = 32,
  kWindowContentRgn = 33,
};

// `behind`: (WindowPtr)-1 puts the window in front of its layer, null at the back of it, a window
// directly behind that window (kept within the layer). A new window's whole content is to be
// updated; its pixels start as the light-grey window body. Null when the backing store cannot be
// had. `storage` is not used (the toolbox owns every window record).
WindowPtr NewCWindow(void* storage, const Rect* boundsRect, ConstStr255Param title, Boolean visible, SInt16 procID,
                     WindowPtr behind, Boolean goAwayFlag, SRefCon refCon);
// Null is ignored. Pending events of the window are dropped.
void DisposeWindow(WindowPtr window);

// The part of the screen under a global point, and the window there (null outside windows).
WindowPartCode FindWindow(Point where, WindowPtr* window);
// Tracks a drag of the title bar from `startPt` (global) while the button is held, showing an
// outline, then moves the window by the distance the mouse travelled. The mouse is kept inside
// `boundsRect` (global; null: the screen) and the title bar below the menu bar. Brings the window
// to the front first unless the Command key is held.
void DragWindow(WindowPtr window, Point startPt, const Rect* boundsRect);
// Tracks the grow box; answers the new content size (height in the high word, width in the low
// word) within sizeRect's limits (top, left: minimum height and width; bottom, right: maximum), or
// 0 when the size did not change. The caller sizes the window.
SInt32 GrowWindow(WindowPtr window, Point startPt, const Rect* sizeRect);
// Track the zoom or close box while the button is held; true when released inside it.
Boolean TrackBox(WindowPtr window, Point thePt, WindowPartCode partCode);
Boolean TrackGoAway(WindowPtr window, Point thePt);
// inZoomOut goes to the standard state (clamped to the usable screen), inZoomIn to the user state.
void ZoomWindow(WindowPtr window, WindowPartCode partCode, Boolean front);

void SelectWindow(WindowPtr window);
void BringToFront(WindowPtr window);
// Null `behind`: to the back of the window's layer.
void SendBehind(WindowPtr window, WindowPtr behind);
void ShowWindow(WindowPtr window);
void HideWindow(WindowPtr window);
void ShowHide(WindowPtr window, Boolean show);
Boolean IsWindowVisible(WindowPtr window);
Boolean IsWindowHilited(WindowPtr window);
// The front visible window of any layer; the front visible window that is not floating.
WindowPtr FrontWindow();
WindowPtr FrontNonFloatingWindow();
// The window list, front to back, hidden windows included; null past the last one.
WindowPtr GetWindowList();
WindowPtr GetNextWindow(WindowPtr window);
// False for anything that is not a live window.
Boolean IsValidWindowPtr(WindowPtr window);
OSStatus GetWindowClass(WindowPtr window, WindowClass* outClass);

void SetWTitle(WindowPtr window, ConstStr255Param title);
void GetWTitle(WindowPtr window, StringPtr title);
SRefCon GetWRefCon(WindowPtr window);
void SetWRefCon(WindowPtr window, SRefCon refCon);
SInt16 GetWindowKind(WindowPtr window);
void SetWindowKind(WindowPtr window, SInt16 kind);
Boolean GetWindowGoAwayFlag(WindowPtr window);

// Moves the content's top-left to (h, v) global.
void MoveWindow(WindowPtr window, SInt16 hGlobal, SInt16 vGlobal, Boolean front);
// Resizes the content; pixels keep their place from the top-left, new ones are window body. With
// fUpdate the uncovered area is added to the update region. Sizes are at least 0; a size whose
// backing store cannot be had leaves the window as it was.
void SizeWindow(WindowPtr window, SInt16 width, SInt16 height, Boolean fUpdate);

// Rectangles and regions of a window in global coordinates.
OSStatus GetWindowBounds(WindowPtr window, WindowRegionCode regionCode, Rect* globalBounds);
OSStatus GetWindowRegion(WindowPtr window, WindowRegionCode regionCode, RgnHandle region);
Rect* GetWindowPortBounds(WindowPtr window, Rect* bounds);
CGrafPtr GetWindowPort(WindowPtr window);

// Zoom states, content rectangles in global coordinates. The standard state starts as the usable
// screen less a margin, the user state as the window's first bounds.
void SetWindowStandardState(WindowPtr window, const Rect* rect);
Rect* GetWindowStandardState(WindowPtr window, Rect* rect);
void SetWindowUserState(WindowPtr window, const Rect* rect);
Rect* GetWindowUserState(WindowPtr window, Rect* rect);

// Update regions, in the window port's local coordinates.
OSStatus InvalWindowRect(WindowPtr window, const Rect* bounds);
OSStatus InvalWindowRgn(WindowPtr window, RgnHandle region);
OSStatus ValidWindowRect(WindowPtr window, const Rect* bounds);
OSStatus ValidWindowRgn(WindowPtr window, RgnHandle region);
// The update region, copied into `region` in local coordinates.
void GetWindowUpdateRgn(WindowPtr window, RgnHandle region);
// BeginUpdate limits drawing to the update region and empties it (what is invalidated while
// drawing makes another update event); EndUpdate lets the whole window draw again.
void BeginUpdate(WindowPtr window);
void EndUpdate(WindowPtr window);

// Update and activate events carry a window in their 32-bit message as a number, since a window's
// address does not fit. The number of a disposed window answers null.
WindowPtr WindowFromEventMessage(UInt32 message);
UInt32 EventMessageForWindow(WindowPtr window);

// The screen less the menu bar: where windows may go.
OSStatus GetAvailableWindowPositioningBounds(GDHandle device, Rect* availableRect);
// After the screen changed size: every window that now reaches past the area windows may take is
// moved back, as little as it must, wholly inside it when it fits, else with its top-left corner
// (the title bar) in view. Windows still inside stay where they are.
void KeepWindowsReachable();
