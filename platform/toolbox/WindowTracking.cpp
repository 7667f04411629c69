// Mouse tracking on window frames: dragging, sizing, the close and zoom boxes, and zooming.

#include <algorithm>

#include "platform/toolbox/EventsInternal.h"
#include "platform/toolbox/ToolboxLook.h"
#include "platform/toolbox/WindowsInternal.h"

using namespace wm;

namespace {

// An empty limit leaves the point as it is; otherwise each coordinate is held inside the limit,
// whose right and bottom edges are excluded, so a limit of {0, 0, 480, 640} holds h to 0..639.
Point Pinned(Point p, const Rect& limit) {
  if (EmptyRect(&limit)) return p;
  p.h = std::clamp<SInt16>(p.h, limit.left, SInt16(limit.right - 1));
  p.v = std::clamp<SInt16>(p.v, limit.top, SInt16(limit.bottom - 1));
  return p;
}

Rect ScreenRect() {
  GDHandle device = GetMainDevice();
  return (**device).gdRect;
}

// The distance a drag moves a window: the mouse's, with the title bar kept below the menu bar.
Point DragOffset(const WindowRecord& w, Point start, Point now) {
  // Point stores v before h, so the braces list the vertical difference first.
  Point d = {SInt16(now.v - start.v), SInt16(now.h - start.h)};
  const SInt16 lowestTop = SInt16(ScreenRect().top + look::kMenuBarHeight);
  const Rect s = StructureOf(w);
  // Only upward moves are cut: a structure top of 50 with a lowest top of 20 turns a drag of -40
  // into -30, while horizontal moves pass unchanged.
  if (s.top + d.v < lowestTop) d.v = SInt16(lowestTop - s.top);
  return d;
}

Rect Offset(Rect r, Point d) {
  OffsetRect(&r, d.h, d.v);
  return r;
}

}  // namespace

void DragWindow(WindowPtr window, Point startPt, const Rect* boundsRect) {
  WindowRecord* w = RecordOf(window);
  if (!w) return;
  // With the command key down, the window is dragged without being selected.
  if (!(evq::CurrentModifiers() & cmdKey)) SelectWindow(window);
  const Rect limit = boundsRect ? *boundsRect : ScreenRect();
  const Rect structure = StructureOf(*w);
  Point last = startPt;
  while (StillDown()) {
    const Point now = Pinned(evq::GlobalMouse(), limit);
    // An unmoved mouse redraws nothing; the outline is recomputed only when the pinned point
    // changes.
    if (now.h == last.h && now.v == last.v) continue;
    last = now;
    const Rect outline = Offset(structure, DragOffset(*w, startPt, now));
    desk::SetTrackingOutline(&outline);
  }
  desk::SetTrackingOutline(nullptr);
  // The final offset comes from the mouse after release, pinned and kept below the menu bar like
  // the outline, and MoveWindow places the content, so the offset is applied to the content's
  // corner.
  const Point d = DragOffset(*w, startPt, Pinned(evq::GlobalMouse(), limit));
  if (d.h || d.v) MoveWindow(window, SInt16(w->content.left + d.h), SInt16(w->content.top + d.v), false);
  desk::Present();
}

SInt32 GrowWindow(WindowPtr window, Point startPt, const Rect* sizeRect) {
  WindowRecord* w = RecordOf(window);
  if (!w) return 0;
  const Rect screen = ScreenRect();
  // The rectangle holds minimum width in left, minimum height in top, maximum height in bottom and
  // maximum width in right; with no sizeRect, the minimum is 64 and the maximum is the screen's
  // size.
  const Rect limits = sizeRect ? *sizeRect
                               : Rect{64, 64, SInt16(screen.bottom - screen.top), SInt16(screen.right - screen.left)};
  const SInt16 width = SInt16(w->content.right - w->content.left), height = SInt16(w->content.bottom - w->content.top);
  const auto sizeAt = [&](Point p) {
    // The maximum is raised to the minimum when it is smaller, because clamp needs low ≤ high; a
    // width of 200 dragged 30 right gives 230 within the limits.
    const SInt32 newWidth = std::clamp<SInt32>(width + p.h - startPt.h, limits.left, std::max(limits.left, limits.right));
    const SInt32 newHeight =
        std::clamp<SInt32>(height + p.v - startPt.v, limits.top, std::max(limits.top, limits.bottom));
    return Point{SInt16(newHeight), SInt16(newWidth)};
  };
  const Rect structure = StructureOf(*w);
  while (StillDown()) {
    const Point size = sizeAt(evq::GlobalMouse());
    // The outline keeps the structure's top-left and moves its bottom-right by the change in
    // content size.
    const Rect outline = {structure.top, structure.left, SInt16(structure.bottom + size.v - height),
                          SInt16(structure.right + size.h - width)};
    desk::SetTrackingOutline(&outline);
  }
  desk::SetTrackingOutline(nullptr);
  const Point size = sizeAt(evq::GlobalMouse());
  desk::Present();
  if (size.h == width && size.v == height) return 0;
  // The new height goes in the high word and the width in the low word; 0 means the size did not
  // change.
  return SInt32((UInt32(UInt16(size.v)) << 16) | UInt16(size.h));
}

namespace {

Boolean TrackPart(WindowRecord* w, Point pt, WindowPartCode part, const Rect& box) {
  bool inside = PtInRect(pt, &box);
  // While the mouse is over the box, the window shows it pressed; the result depends only on where
  // the button is released.
  w->pressedPart = inside ? part : 0;
  while (StillDown()) {
    inside = PtInRect(evq::GlobalMouse(), &box);
    w->pressedPart = inside ? part : 0;
  }
  inside = PtInRect(evq::GlobalMouse(), &box);
  w->pressedPart = 0;
  desk::Present();
  return inside;
}

}  // namespace

Boolean TrackGoAway(WindowPtr window, Point thePt) {
  WindowRecord* w = RecordOf(window);
  if (!w) return false;
  const Rect box = CloseBoxOf(*w);
  // A window without a close box returns false without tracking the mouse.
  return !EmptyRect(&box) && TrackPart(w, thePt, inGoAway, box);
}

Boolean TrackBox(WindowPtr window, Point thePt, WindowPartCode partCode) {
  WindowRecord* w = RecordOf(window);
  if (!w) return false;
  const Rect box = ZoomBoxOf(*w);
  return !EmptyRect(&box) && TrackPart(w, thePt, partCode, box);
}

void ZoomWindow(WindowPtr window, WindowPartCode partCode, Boolean front) {
  WindowRecord* w = RecordOf(window);
  if (!w || (partCode != inZoomIn && partCode != inZoomOut)) return;
  Rect target;
  if (partCode == inZoomOut) {
    // The current content is saved so that zooming in can restore it.
    w->userState = w->content;
    // The standard state is whatever the owner computed; the screen decides how much of it fits.
    Rect usable;
    GetAvailableWindowPositioningBounds(nullptr, &usable);
    const Rect room = {SInt16(usable.top + TopInset(*w)), SInt16(usable.left + SideInset(*w)),
                       SInt16(usable.bottom - SideInset(*w)), SInt16(usable.right - SideInset(*w))};
    target = w->stdState;
    // The standard size is cut to the room and its corner clamped so it fits: a 700-wide state at
    // left 100 in a room 0..600 becomes 600 wide at left 0.
    const SInt16 width = std::min<SInt16>(SInt16(target.right - target.left), SInt16(room.right - room.left));
    const SInt16 height = std::min<SInt16>(SInt16(target.bottom - target.top), SInt16(room.bottom - room.top));
    target.left = std::clamp<SInt16>(target.left, room.left, SInt16(room.right - width));
    target.top = std::clamp<SInt16>(target.top, room.top, SInt16(room.bottom - height));
    target.right = SInt16(target.left + width);
    target.bottom = SInt16(target.top + height);
    w->stdState = target;
  } else {
    target = w->userState;
  }
  MoveWindow(window, target.left, target.top, false);
  SizeWindow(window, SInt16(target.right - target.left), SInt16(target.bottom - target.top), false);
  // Moving and sizing are not enough to redraw the content, so the whole port is invalidated.
  InvalWindowRect(window, &w->port.portRect);
  if (front) SelectWindow(window);
}
