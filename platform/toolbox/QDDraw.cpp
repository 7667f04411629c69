/*
 * Pen state, lines and shape filling for the current port. Each shape is first built as a pixman
 * region in local coordinates: a rectangle, an oval, a rounded rectangle, a line or a frame.
 * FillShape then clips the region to the port's drawable area, and FillArea writes pattern pixels
 * in the given or pen mode, with the port's foreground and background colours. FillArea has two
 * fast paths for copies into 32-bit pixels and a general path for every depth and mode. FillCRect
 * draws colour pixel patterns itself and falls back to the one-bit pattern.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/toolbox/QDInternal.h"

namespace qdi {

namespace {

using Shape = qdi::Region;

}  // namespace

void FillArea(GrafPtr port, const pixman_region32_t* area, const Pattern& pat, SInt16 mode, const RGBColor& fore,
              const RGBColor& back) {
  const Surface s = SurfaceOf(*port->portPixMap);
  if (!s.width || !s.height) return;
  ColorMatcher match(s);
  const UInt32 foreRaw = match.RawOf(ToRGB8(fore));
  const UInt32 backRaw = match.RawOf(ToRGB8(back));
  const UInt32 invert = InvertMask(s.depth);
  // Any mode is folded into the pattern range 8 to 15; for example srcXor (2) becomes 10 and
  // notSrcOr (5) becomes 13. Bit 2 then selects the inverted-pattern modes.
  const SInt16 m = SInt16((mode & 7) | 8);
  const bool notPattern = (m & 4) != 0;
  int count = 0;
  const pixman_box32_t* boxes = pixman_region32_rectangles(const_cast<pixman_region32_t*>(area), &count);
  // Solid copies into 32-bit pixels (erasing windows, painting backgrounds) fill whole rows.
  const bool uniform = std::all_of(pat.pat, pat.pat + 8, [&](UInt8 b) { return b == pat.pat[0]; }) &&
                       (pat.pat[0] == 0 || pat.pat[0] == 0xFF);
  if (s.depth == 32 && (m & 3) == 0 && uniform) {
    // Example: an all-set pattern in patCopy gives foreRaw; in notPatCopy the bit is inverted and
    // gives backRaw.
    const UInt32 raw = ((pat.pat[0] != 0) != notPattern) ? foreRaw : backRaw;
    // Byte 0 stays 0, then red, green and blue, the same layout WriteRaw uses for 32-bit pixels.
    const UInt8 pixel[4] = {0, UInt8(raw >> 16), UInt8(raw >> 8), UInt8(raw)};
    for (int i = 0; i < count; ++i) {
      // Each box is limited to the pixel map, so no write lands outside its rows.
      const SInt32 x1 = std::max(boxes[i].x1, s.left), x2 = std::min(boxes[i].x2, s.left + s.width);
      const SInt32 y1 = std::max(boxes[i].y1, s.top), y2 = std::min(boxes[i].y2, s.top + s.height);
      for (SInt32 y = y1; y < y2; ++y) {
        UInt8* row = s.base + SInt64(y - s.top) * s.rowBytes;
        for (SInt32 x = x1; x < x2; ++x) std::memcpy(row + SInt64(x - s.left) * 4, pixel, 4);
      }
    }
    return;
  }
  if (s.depth == 32 && (m & 3) == 0) {
    // Other patterns copied into 32-bit pixels (the grey around a canvas): each row repeats the
    // eight pixels of its pattern row. The solid copies above keep their own loop: with this one
    // serving them too, a frame step of the playback bench took 5–30 % longer.
    for (int i = 0; i < count; ++i) {
      const SInt32 x1 = std::max(boxes[i].x1, s.left), x2 = std::min(boxes[i].x2, s.left + s.width);
      const SInt32 y1 = std::max(boxes[i].y1, s.top), y2 = std::min(boxes[i].y2, s.top + s.height);
      for (SInt32 y = y1; y < y2; ++y) {
        UInt8 eight[8][4];
        for (SInt32 k = 0; k < 8; ++k) {
          // Eight pixels serve a whole row because a pattern's phase depends only on x & 7. Column
          // k here is the pixel used wherever x & 7 equals k, including negative x.
          const UInt32 raw = (PatternBit(pat, k, y) != notPattern) ? foreRaw : backRaw;
          eight[k][0] = 0;
          eight[k][1] = UInt8(raw >> 16);
          eight[k][2] = UInt8(raw >> 8);
          eight[k][3] = UInt8(raw);
        }
        UInt8* row = s.base + SInt64(y - s.top) * s.rowBytes;
        for (SInt32 x = x1; x < x2; ++x) std::memcpy(row + SInt64(x - s.left) * 4, eight[x & 7], 4);
      }
    }
    return;
  }
  for (int i = 0; i < count; ++i) {
    // Boxes are in local coordinates; pixels start at the pixel map's top-left.
    const SInt32 x1 = std::max(boxes[i].x1, s.left), x2 = std::min(boxes[i].x2, s.left + s.width);
    const SInt32 y1 = std::max(boxes[i].y1, s.top), y2 = std::min(boxes[i].y2, s.top + s.height);
    for (SInt32 y = y1; y < y2; ++y) {
      for (SInt32 x = x1; x < x2; ++x) {
        // General path: the pattern bit decides, per pixel, whether the mode draws.
        const bool bit = PatternBit(pat, x, y) != notPattern;
        const SInt32 px = x - s.left, py = y - s.top;
        switch (m & 3) {
          case 0: WriteRaw(s, px, py, bit ? foreRaw : backRaw); break;
          case 1:
            if (bit) WriteRaw(s, px, py, foreRaw);
            break;
          case 2:
            // Xor flips only where the pattern bit is set; drawing twice restores the pixel.
            if (bit) WriteRaw(s, px, py, ReadRaw(s, px, py) ^ invert);
            break;
          default:
            if (bit) WriteRaw(s, px, py, backRaw);
            break;
        }
      }
    }
  }
}

void FillShape(GrafPtr port, pixman_region32_t* shape, const Pattern& pat, SInt16 mode) {
  if (!port || !port->portPixMap) return;
  Shape drawable;
  DrawableArea(port, &drawable.pixels);
  // The caller's region is clipped in place; a shape that ends up empty draws nothing.
  pixman_region32_intersect(shape, shape, &drawable.pixels);
  if (!pixman_region32_not_empty(shape)) return;
  FillArea(port, shape, pat, mode, port->rgbFgColor, port->rgbBkColor);
}

// Uses the pen pattern and pen mode with the port's foreground and background colours.
void FillShapeWithPen(GrafPtr port, pixman_region32_t* shape) { FillShape(port, shape, port->pnPat, port->pnMode); }

}  // namespace qdi

using namespace qdi;

namespace {

bool IsEmpty(const Rect* r) { return !r || r->right <= r->left || r->bottom <= r->top; }

void FillRectWith(const Rect* r, const Pattern& pat, SInt16 mode, bool usePen) {
  if (IsEmpty(r)) return;
  GrafPtr port = CurrentPort();
  Shape shape;
  RegionFromRect(&shape.pixels, r->left, r->top, r->right, r->bottom);
  if (usePen) {
    FillShapeWithPen(port, &shape.pixels);
  } else {
    FillShape(port, &shape.pixels, pat, mode);
  }
}

// The pixels of an oval inscribed in r (scanline by scanline), as a region.
void OvalPixels(pixman_region32_t* out, SInt32 left, SInt32 top, SInt32 right, SInt32 bottom) {
  // Each row is one span, centred on its own row; the spans are built in order of y.
  const SInt32 w = right - left, h = bottom - top;
  std::vector<pixman_box32_t> rows;
  if (w <= 0 || h <= 0) {
    // An empty rectangle yields an empty region instead of a partly filled one.
    pixman_region32_fini(out);
    pixman_region32_init(out);
    return;
  }
  const double a = w / 2.0, b = h / 2.0;
  for (SInt32 y = 0; y < h; ++y) {
    // Half-width of the ellipse at the centre of this row.
    const double dy = (y + 0.5 - b) / b;
    const double half = a * std::sqrt(std::max(0.0, 1.0 - dy * dy));
    // Rounded the same way on both sides, so the oval is symmetric.
    const SInt32 x1 = SInt32(std::floor(a - half + 0.5));
    const SInt32 x2 = SInt32(std::ceil(a + half - 0.5));
    if (x2 > x1) rows.push_back({left + x1, top + y, left + x2, top + y + 1});
  }
  pixman_region32_fini(out);
  // fini followed by init_rects replaces whatever out held with the rows.
  pixman_region32_init_rects(out, rows.data(), int(rows.size()));
}

// A rounded rectangle: the rectangle with its corners cut along quarter ovals.
void RoundRectPixels(pixman_region32_t* out, const Rect& r, SInt32 ovalWidth, SInt32 ovalHeight) {
  const SInt32 w = r.right - r.left, h = r.bottom - r.top;
  // The corner oval can't be larger than the rectangle; below 2 pixels no corner is cut.
  const SInt32 ow = std::clamp(ovalWidth, 0, w), oh = std::clamp(ovalHeight, 0, h);
  RegionFromRect(out, r.left, r.top, r.right, r.bottom);
  if (ow < 2 || oh < 2) return;
  Shape oval, corners;
  OvalPixels(&oval.pixels, 0, 0, ow, oh);
  // Each corner square minus its quarter of the oval placed in that corner.
  const SInt32 hw = ow / 2, hh = oh / 2;
  // x, y is the origin of a corner square of half the oval's size. ox, oy places the whole oval so
  // that its matching quarter lands in that square. Example: for a 20 × 10 rectangle at 0, 0 with
  // ow 6 and oh 4, the top-right square is 17–20 by 0–2 and the oval sits at 14–20.
  const struct {
    SInt32 x, y, ox, oy;
  } quads[4] = {{r.left, r.top, r.left, r.top},
                {r.right - hw, r.top, r.right - ow, r.top},
                {r.left, r.bottom - hh, r.left, r.bottom - oh},
                {r.right - hw, r.bottom - hh, r.right - ow, r.bottom - oh}};
  for (const auto& q : quads) {
    Shape square, placed;
    RegionFromRect(&square.pixels, q.x, q.y, q.x + hw, q.y + hh);
    pixman_region32_copy(&placed.pixels, &oval.pixels);
    pixman_region32_translate(&placed.pixels, q.ox, q.oy);
    pixman_region32_subtract(&square.pixels, &square.pixels, &placed.pixels);
    pixman_region32_union(&corners.pixels, &corners.pixels, &square.pixels);
  }
  pixman_region32_subtract(out, out, &corners.pixels);
}

}  // namespace

// Points are stored as {v, h}, so the height comes first.
void PenSize(SInt16 width, SInt16 height) { CurrentPort()->pnSize = {height, width}; }

// The mode is stored already folded into the pattern range, as FillArea would fold it.
void PenMode(SInt16 mode) { CurrentPort()->pnMode = SInt16((mode & 7) | 8); }

void PenPat(const Pattern* pat) {
  if (pat) CurrentPort()->pnPat = *pat;
}

void BackPat(const Pattern* pat) {
  if (pat) CurrentPort()->bkPat = *pat;
}

void PenNormal() {
  GrafPtr port = CurrentPort();
  port->pnSize = {1, 1};
  port->pnMode = patCopy;
  port->pnPat = qd.black;
}

void GetPenState(PenState* state) {
  if (!state) return;
  GrafPtr port = CurrentPort();
  *state = {port->pnLoc, port->pnSize, port->pnMode, port->pnPat};
}

void SetPenState(const PenState* state) {
  if (!state) return;
  GrafPtr port = CurrentPort();
  port->pnLoc = state->pnLoc;
  port->pnSize = state->pnSize;
  port->pnMode = state->pnMode;
  port->pnPat = state->pnPat;
}

void GetPen(Point* pt) {
  if (pt) *pt = CurrentPort()->pnLoc;
}

void MoveTo(SInt16 h, SInt16 v) { CurrentPort()->pnLoc = {v, h}; }

void Move(SInt16 dh, SInt16 dv) {
  GrafPtr port = CurrentPort();
  // The sum wraps to SInt16 like any point coordinate.
  port->pnLoc = {SInt16(port->pnLoc.v + dv), SInt16(port->pnLoc.h + dh)};
}

void LineTo(SInt16 h, SInt16 v) {
  GrafPtr port = CurrentPort();
  // The old location is read first; the pen ends at (h, v) even if nothing is drawn below.
  const SInt32 x0 = port->pnLoc.h, y0 = port->pnLoc.v, x1 = h, y1 = v;
  port->pnLoc = {v, h};
  const SInt32 pw = port->pnSize.h, ph = port->pnSize.v;
  // A pen with zero or negative width or height moves but doesn't draw.
  if (pw <= 0 || ph <= 0) return;
  // The pen's rectangle at every point of the line, both ends included; as one region, so XOR
  // touches each pixel once however the rectangles overlap.
  std::vector<pixman_box32_t> boxes;
  if (x0 == x1 || y0 == y1) {
    // Example: a 2 × 2 pen from (5, 5) to (5, 9) gives one box with x from 5 to 7 and y from 5 to
    // 11.
    boxes.push_back({std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + pw, std::max(y0, y1) + ph});
  } else {
    // Bresenham's line algorithm with dy kept negative. err tracks both axes, so a diagonal step
    // can advance x and y together.
    const SInt32 dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const SInt32 sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    SInt32 err = dx + dy, x = x0, y = y0;
    // One box per point: the longer axis's length plus one.
    boxes.reserve(size_t(std::max(dx, -dy)) + 1);
    for (;;) {
      boxes.push_back({x, y, x + pw, y + ph});
      if (x == x1 && y == y1) break;
      const SInt32 e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y += sy;
      }
    }
  }
  Shape shape;
  pixman_region32_fini(&shape.pixels);
  pixman_region32_init_rects(&shape.pixels, boxes.data(), int(boxes.size()));
  FillShapeWithPen(port, &shape.pixels);
}

void Line(SInt16 dh, SInt16 dv) {
  GrafPtr port = CurrentPort();
  LineTo(SInt16(port->pnLoc.h + dh), SInt16(port->pnLoc.v + dv));
}

void FrameRect(const Rect* r) {
  if (IsEmpty(r)) return;
  GrafPtr port = CurrentPort();
  if (port->pnSize.h <= 0 || port->pnSize.v <= 0) return;
  Shape shape, inner;
  RegionFromRect(&shape.pixels, r->left, r->top, r->right, r->bottom);
  // The frame is the rectangle minus its inside, pnSize.h thick on the left and right and pnSize.v
  // thick on the top and bottom.
  RegionFromRect(&inner.pixels, r->left + port->pnSize.h, r->top + port->pnSize.v, r->right - port->pnSize.h,
                 r->bottom - port->pnSize.v);
  pixman_region32_subtract(&shape.pixels, &shape.pixels, &inner.pixels);
  FillShapeWithPen(port, &shape.pixels);
}

// usePen is set, so the pen's pattern and mode are used and the black pattern passed here is
// ignored.
void PaintRect(const Rect* r) { FillRectWith(r, qd.black, patCopy, true); }

void EraseRect(const Rect* r) {
  if (IsEmpty(r)) return;
  // Set bits of the background pattern still take the port's foreground colour, as in FillArea.
  FillRectWith(r, CurrentPort()->bkPat, patCopy, false);
}

// A black pattern in xor mode flips every pixel of the rectangle.
void InvertRect(const Rect* r) { FillRectWith(r, qd.black, patXor, false); }

void FillRect(const Rect* r, const Pattern* pat) {
  if (pat) FillRectWith(r, *pat, patCopy, false);
}

void FrameRoundRect(const Rect* r, SInt16 ovalWidth, SInt16 ovalHeight) {
  if (IsEmpty(r)) return;
  GrafPtr port = CurrentPort();
  if (port->pnSize.h <= 0 || port->pnSize.v <= 0) return;
  Shape outer, inner;
  RoundRectPixels(&outer.pixels, *r, ovalWidth, ovalHeight);
  const Rect in = {SInt16(r->top + port->pnSize.v), SInt16(r->left + port->pnSize.h),
                   SInt16(r->bottom - port->pnSize.v), SInt16(r->right - port->pnSize.h)};
  // When the pen is as thick as half the rectangle, the inside is empty and the whole rounded
  // rectangle is filled.
  if (!IsEmpty(&in)) {
    // The inner rounded rectangle's corner ovals shrink by twice the pen, so the frame keeps an
    // even width around the curves.
    RoundRectPixels(&inner.pixels, in, ovalWidth - 2 * port->pnSize.h, ovalHeight - 2 * port->pnSize.v);
    pixman_region32_subtract(&outer.pixels, &outer.pixels, &inner.pixels);
  }
  FillShapeWithPen(port, &outer.pixels);
}

void PaintRoundRect(const Rect* r, SInt16 ovalWidth, SInt16 ovalHeight) {
  if (IsEmpty(r)) return;
  Shape shape;
  RoundRectPixels(&shape.pixels, *r, ovalWidth, ovalHeight);
  FillShapeWithPen(CurrentPort(), &shape.pixels);
}

void PaintOval(const Rect* r) {
  if (IsEmpty(r)) return;
  Shape shape;
  OvalPixels(&shape.pixels, r->left, r->top, r->right, r->bottom);
  FillShapeWithPen(CurrentPort(), &shape.pixels);
}

// An oval is a rounded rectangle whose corner ovals span the whole rectangle; a null rectangle
// gives zero sizes, and FrameRoundRect then returns.
void FrameOval(const Rect* r) { FrameRoundRect(r, SInt16(r ? r->right - r->left : 0), SInt16(r ? r->bottom - r->top : 0)); }

PixPatHandle NewPixPat() {
  auto pat = reinterpret_cast<PixPatHandle>(NewHandleClear(sizeof(PixPat)));
  if (!pat) return nullptr;
  (**pat).patType = 0;
  (**pat).pat1Data = qd.black;
  return pat;
}

void DisposePixPat(PixPatHandle pat) {
  if (!pat) return;
  // The colour data handle is disposed along with the pattern record.
  DisposeHandle((**pat).patData);
  DisposeHandle(reinterpret_cast<Handle>(pat));
}

void FillCRect(const Rect* r, PixPatHandle pat) {
  if (IsEmpty(r) || !pat || !*pat) return;
  const PixPat& pp = **pat;
  const SInt32 pw = pp.patWidth, ph = pp.patHeight;
  // Colour is used only for type 1 with data, positive sizes and at least 4 bytes per tile pixel;
  // an 8 × 8 tile needs 256 bytes.
  const bool colour = pp.patType == 1 && pp.patData && pw > 0 && ph > 0 &&
                      GetHandleSize(pp.patData) >= Size(pw) * Size(ph) * 4;
  GrafPtr port = CurrentPort();
  Shape shape;
  RegionFromRect(&shape.pixels, r->left, r->top, r->right, r->bottom);
  if (!colour) {
    FillShape(port, &shape.pixels, pp.pat1Data, patCopy);
    return;
  }
  Shape drawable;
  // This path doesn't go through FillShape, so it clips to the drawable area itself.
  DrawableArea(port, &drawable.pixels);
  pixman_region32_intersect(&shape.pixels, &shape.pixels, &drawable.pixels);
  const Surface s = SurfaceOf(*port->portPixMap);
  ColorMatcher match(s);
  const auto* tile = reinterpret_cast<const UInt8*>(*pp.patData);
  int count = 0;
  const pixman_box32_t* boxes = pixman_region32_rectangles(&shape.pixels, &count);
  for (int i = 0; i < count; ++i) {
    for (SInt32 y = boxes[i].y1; y < boxes[i].y2; ++y) {
      for (SInt32 x = boxes[i].x1; x < boxes[i].x2; ++x) {
        // Tiled from the port's local origin, like the one-bit patterns.
        const SInt32 tx = ((x % pw) + pw) % pw, ty = ((y % ph) + ph) % ph;
        const UInt8* p = tile + (size_t(ty) * size_t(pw) + size_t(tx)) * 4;
        // Bytes 1 to 3 of each tile pixel are red, green and blue; byte 0 is ignored, and the mode
        // is always copy.
        WriteRaw(s, x - s.left, y - s.top, match.RawOf({p[1], p[2], p[3]}));
      }
    }
  }
}
