// The frames of windows: their geometry, what a point on the screen hits, and how they look.

#include <algorithm>
#include <cstring>

#include "platform/toolbox/ToolboxLook.h"
#include "platform/toolbox/WindowsInternal.h"

namespace wm {

namespace {

bool IsFloating(const WindowRecord& w) { return w.windowClass == kFloatingWindowClass; }

// The box is centred vertically in the title bar. For a document window the bar is 18 rows high,
// so an 11-pixel box starts 3 rows down.
Rect BoxAt(const WindowRecord& w, bool right) {
  const Rect bar = TitleBarOf(w);
  const SInt16 size = IsFloating(w) ? look::kFloatBoxSize : look::kBoxSize;
  const SInt16 inset = IsFloating(w) ? look::kFloatBoxInset : look::kBoxInset;
  const SInt16 top = SInt16(bar.top + (bar.bottom - bar.top - size) / 2);
  const SInt16 left = right ? SInt16(bar.right - inset - size) : SInt16(bar.left + inset);
  return {top, left, SInt16(top + size), SInt16(left + size)};
}

}  // namespace

// Only these four classes draw a title bar. Every other class gets a plain frame.
bool HasTitleBar(const WindowRecord& w) {
  return w.windowClass == kDocumentWindowClass || w.windowClass == kFloatingWindowClass ||
         w.windowClass == kMovableModalWindowClass || w.windowClass == kMovableAlertWindowClass;
}

bool HasZoomBox(const WindowRecord& w) {
  return w.procID == zoomDocProc || w.procID == zoomNoGrow || w.procID == floatZoomProc ||
         w.procID == floatZoomGrowProc;
}

bool HasGrowBox(const WindowRecord& w) {
  return w.procID == documentProc || w.procID == zoomDocProc || w.procID == floatGrowProc ||
         w.procID == floatZoomGrowProc;
}

// A window without a title bar uses its side inset on top as well, so its frame is equally thick
// on every side.
SInt16 TopInset(const WindowRecord& w) {
  if (IsFloating(w)) return look::kFloatTitleBarHeight;
  if (HasTitleBar(w)) return look::kTitleBarHeight;
  return SideInset(w);
}

// Only dBoxProc windows get the thicker modal border. All others have a one-pixel frame.
SInt16 SideInset(const WindowRecord& w) { return w.procID == dBoxProc ? look::kModalBorder : 1; }

// The structure is the content rectangle grown by the insets, in global coordinates.
Rect StructureOf(const WindowRecord& w) {
  const SInt16 top = TopInset(w), side = SideInset(w);
  return {SInt16(w.content.top - top), SInt16(w.content.left - side), SInt16(w.content.bottom + side),
          SInt16(w.content.right + side)};
}

Rect TitleBarOf(const WindowRecord& w) {
  if (!HasTitleBar(w)) return {0, 0, 0, 0};
  const Rect s = StructureOf(w);
  // The bar sits inside the one-pixel frame and stops above the line drawn at content.top - 1.
  return {SInt16(s.top + 1), SInt16(s.left + 1), SInt16(w.content.top - 1), SInt16(s.right - 1)};
}

Rect CloseBoxOf(const WindowRecord& w) {
  // A movable modal window never gets a close box, even with goAway set. An empty rectangle means
  // no box, and PtInRect never hits it.
  if (!w.goAway || !HasTitleBar(w) || w.windowClass == kMovableModalWindowClass) return {0, 0, 0, 0};
  return BoxAt(w, false);
}

Rect ZoomBoxOf(const WindowRecord& w) {
  if (!HasZoomBox(w) || !HasTitleBar(w)) return {0, 0, 0, 0};
  return BoxAt(w, true);
}

// The grow box takes the 15-by-15 corner inside the content, not the frame.
Rect GrowBoxOf(const WindowRecord& w) {
  if (!HasGrowBox(w)) return {0, 0, 0, 0};
  return {SInt16(w.content.bottom - look::kGrowBoxSize), SInt16(w.content.right - look::kGrowBoxSize),
          w.content.bottom, w.content.right};
}

namespace {

void DrawBox(const Rect& box, bool pressed) {
  look::FillColor(box, pressed ? look::kBoxPressed : look::kBoxFill);
  look::FrameColor(box, look::kFrameActive);
}

void DrawTitle(const WindowRecord& w, const Rect& bar) {
  if (w.title.empty()) return;
  // Changes the port's font, size, face and mode in place.
  TextFont(IsFloating(w) ? applFont : systemFont);
  TextSize(IsFloating(w) ? 10 : 12);
  TextFace(normal);
  TextMode(srcOr);
  FontInfo info;
  GetFontInfo(&info);
  const size_t length = std::min<size_t>(w.title.size(), 255);
  const SInt16 width = TextWidth(w.title.data(), 0, SInt16(length));
  // The title stays clear of the boxes: it is centred in the room between them.
  SInt16 left = bar.left, right = bar.right;
  // The same room is kept on both sides, whether or not a box is there: 11 + 7 + 6 = 24 pixels for
  // a document window.
  const SInt16 boxRoom = SInt16((IsFloating(w) ? look::kFloatBoxSize + look::kFloatBoxInset : look::kBoxSize + look::kBoxInset) + 6);
  left = SInt16(left + boxRoom);
  right = SInt16(right - boxRoom);
  if (right <= left) return;
  // A title wider than the room starts at the room's left edge, so its beginning shows and its end
  // is clipped.
  const SInt16 h = SInt16(std::max<SInt32>(left, left + (right - left - width) / 2));
  // The baseline centres ascent plus descent in the bar.
  const SInt16 v = SInt16(bar.top + (bar.bottom - bar.top - (info.ascent + info.descent)) / 2 + info.ascent);
  RgnHandle saved = NewRgn();
  GetClip(saved);
  const Rect room = {bar.top, left, bar.bottom, right};
  RgnHandle clip = NewRgn();
  RectRgn(clip, &room);
  SectRgn(clip, saved, clip);
  SetClip(clip);
  RGBForeColor(w.hilited ? &look::kTitleTextActive : &look::kTitleTextInactive);
  MoveTo(h, v);
  DrawText(w.title.data(), 0, SInt16(length));
  SetClip(saved);
  DisposeRgn(clip);
  DisposeRgn(saved);
}

void DrawGrowBox(const WindowRecord& w) {
  // The box lies inside the content, so it is drawn over the copied pixels.
  const Rect box = GrowBoxOf(w);
  look::FillColor(box, look::kBoxFill);
  RGBForeColor(&look::kFrameActive);
  // Lines along the top and left edges separate the box from the content.
  MoveTo(box.left, box.top);
  LineTo(box.right - 1, box.top);
  MoveTo(box.left, box.top);
  LineTo(box.left, box.bottom - 1);
  // Two overlapping squares, the classic sign of a corner that sizes the window.
  const Rect small = {SInt16(box.top + 4), SInt16(box.left + 4), SInt16(box.top + 10), SInt16(box.left + 10)};
  const Rect large = {SInt16(box.top + 6), SInt16(box.left + 6), SInt16(box.bottom - 2), SInt16(box.right - 2)};
  FrameRect(&large);
  FrameRect(&small);
}

// Copies the backing store onto the current port, which shows global coordinates.
void BlitContent(const WindowRecord& w) {
  GrafPtr port = nullptr;
  GetPort(&port);
  const PixMap& screen = **port->portPixMap;
  // The port's clip is a rectangle here: the part of the screen being redrawn.
  const Rect clip = port->clipRgn ? (**port->clipRgn).rgnBBox : screen.bounds;
  const SInt32 width = w.content.right - w.content.left;
  const SInt32 left = std::max<SInt32>({w.content.left, screen.bounds.left, clip.left});
  const SInt32 right = std::min<SInt32>({w.content.right, screen.bounds.right, clip.right});
  const SInt32 top = std::max<SInt32>({w.content.top, screen.bounds.top, clip.top});
  const SInt32 bottom = std::min<SInt32>({w.content.bottom, screen.bounds.bottom, clip.bottom});
  // A window whose store has no pixels draws no content.
  if (left >= right || top >= bottom || w.pixels.Data() == nullptr) return;
  for (SInt32 y = top; y < bottom; ++y) {
    const UInt8* src = w.pixels.Data() + (size_t(y - w.content.top) * size_t(width) + size_t(left - w.content.left)) * 4;
    auto* dst = reinterpret_cast<UInt8*>(screen.baseAddr) + SInt64(y - screen.bounds.top) * screen.rowBytes +
                (left - screen.bounds.left) * 4;
    std::memcpy(dst, src, size_t(right - left) * 4);
  }
}

}  // namespace

void DrawWindow(const WindowRecord& w) {
  const Rect s = StructureOf(w);
  const RGBColor& frame = w.hilited ? look::kFrameActive : look::kFrameInactive;
  PenNormal();
  if (HasTitleBar(w)) {
    const Rect bar = TitleBarOf(w);
    // The fill runs from the structure's top to the content, and the frame drawn next paints over
    // its outer row.
    look::FillColor({s.top, s.left, w.content.top, s.right}, w.hilited ? look::kTitleBarActive : look::kTitleBarInactive);
    look::FrameColor(s, frame);
    RGBForeColor(&frame);
    MoveTo(s.left, SInt16(w.content.top - 1));
    LineTo(SInt16(s.right - 1), SInt16(w.content.top - 1));
    DrawTitle(w, bar);
    // Boxes are drawn only on the active window, which matches FindWindow reporting them only
    // there.
    if (w.hilited) {
      const Rect close = CloseBoxOf(w), zoom = ZoomBoxOf(w);
      if (!EmptyRect(&close)) DrawBox(close, w.pressedPart == inGoAway);
      if (!EmptyRect(&zoom)) {
        const bool pressed = w.pressedPart == inZoomIn || w.pressedPart == inZoomOut;
        DrawBox(zoom, pressed);
        // The inner square is the zoom box's top-left quarter plus one pixel: 6 by 6 for an
        // 11-pixel box. It is drawn in the fill colour when pressed so it shows on the dark face.
        const Rect inner = {zoom.top, zoom.left, SInt16(zoom.top + (zoom.bottom - zoom.top) / 2 + 1),
                            SInt16(zoom.left + (zoom.right - zoom.left) / 2 + 1)};
        look::FrameColor(inner, pressed ? look::kBoxFill : look::kFrameActive);
      }
    }
  } else {
    look::FrameColor(s, frame);
    // The three rings of outer frame, body colour and inner frame together make up the 3-pixel
    // modal border.
    if (w.procID == dBoxProc) {
      const Rect between = {SInt16(s.top + 1), SInt16(s.left + 1), SInt16(s.bottom - 1), SInt16(s.right - 1)};
      look::FrameColor(between, look::kBody);
      const Rect inner = {SInt16(s.top + 2), SInt16(s.left + 2), SInt16(s.bottom - 2), SInt16(s.right - 2)};
      look::FrameColor(inner, frame);
    }
  }
  BlitContent(w);
  // The grow box is drawn after the content blit so it stays on top of it.
  if (w.hilited && HasGrowBox(w)) DrawGrowBox(w);
}

}  // namespace wm

using namespace wm;

WindowPartCode FindWindow(Point where, WindowPtr* window) {
  if (window) *window = nullptr;
  GetMainDevice();  // the screen's current size
  // The menu bar strip wins over any window beneath it.
  if (where.v >= qd.screenBits.bounds.top && where.v < qd.screenBits.bounds.top + look::kMenuBarHeight) {
    return inMenuBar;
  }
  // The list is walked front to back, so the first visible window whose frame holds the point is
  // the one hit.
  for (WindowRecord* w : Windows()) {
    if (!w->visible) continue;
    const Rect s = StructureOf(*w);
    if (!PtInRect(where, &s)) continue;
    if (window) *window = &w->port;
    // Boxes answer only on an active window; elsewhere a click on them brings the window forward.
    if (w->hilited) {
      const Rect close = CloseBoxOf(*w), zoom = ZoomBoxOf(*w), grow = GrowBoxOf(*w);
      if (PtInRect(where, &close)) return inGoAway;
      // Which zoom part is reported depends on whether the content exactly equals the standard
      // state.
      if (PtInRect(where, &zoom)) return InStandardState(*w) ? inZoomIn : inZoomOut;
      if (PtInRect(where, &grow)) return inGrow;
    }
    if (PtInRect(where, &w->content)) return inContent;
    // Dialogs without a title bar cannot be moved: their frame counts as content.
    return HasTitleBar(*w) ? inDrag : inContent;
  }
  return inDesk;
}
