/*
 * Keeps regions as pixman pixel sets. Each RgnHandle is the address of a RegionBlock's master
 * field, so casting the handle gives back the block, and **rgn reads the header. Each operation
 * changes the pixman set and then calls SyncHeader, which recomputes the header's bounding box and
 * size from the set. Null handles read as empty when used as inputs and are ignored as
 * destinations. The drawing calls copy a region into a temporary set for the current port's fill
 * code, and the clip calls edit that port's clipRgn.
 */
#include <algorithm>
#include <new>
#include <vector>

#include "platform/toolbox/QDInternal.h"

namespace qdi {

namespace {

// A region handle points at `master`, which points at the header the platform exposes.
struct RegionBlock {
  // Must stay the first field: PixelsOf and DisposeRgn cast the handle, which is &master, back to
  // the block.
  MacRegion* master;
  MacRegion header;
  pixman_region32_t pixels;
};

// A null handle reads as the empty set, so that a caller's slip draws nothing instead of crashing.
pixman_region32_t* EmptyPixels() {
  static pixman_region32_t empty = [] {
    pixman_region32_t r;
    pixman_region32_init(&r);
    return r;
  }();
  // Cleared on every call, so anything an earlier caller wrote into it is gone.
  pixman_region32_clear(&empty);
  return &empty;
}

// Example: 40000 becomes 32767 and -40000 becomes -32768.
SInt16 Clamp16(SInt64 v) { return SInt16(std::clamp<SInt64>(v, -32768, 32767)); }

// Grows every box by d on both sides along one axis (negative d: shrinks the region instead).
void InsetAlongAxis(pixman_region32_t* rgn, SInt32 d, bool horizontal) {
  // Positive d shrinks the region by d on each side along the axis, and negative d grows it by -d.
  // A zero d or an empty region leaves it unchanged.
  if (d == 0 || !pixman_region32_not_empty(rgn)) return;
  const bool shrink = d > 0;
  const SInt32 amount = shrink ? d : -d;
  pixman_region32_t work;
  pixman_region32_init(&work);
  if (shrink) {
    // What leaves is every pixel within `amount` of the outside: grow the outside, take it away.
    const pixman_box32_t* e = pixman_region32_extents(rgn);
    // work becomes the extents grown by one pixel on every side, minus the region: the outside
    // ring plus any holes. Growing that and subtracting it removes each pixel within amount of the
    // outside. Example: region x 0..10 with d 2: the outside boxes -1..0 and 10..11 grow to -3..2
    // and 8..13, which leaves 2..8.
    pixman_region32_init_rect(&work, e->x1 - 1, e->y1 - 1, UInt32(e->x2 - e->x1 + 2), UInt32(e->y2 - e->y1 + 2));
    pixman_region32_subtract(&work, &work, rgn);
  } else {
    pixman_region32_copy(&work, rgn);
  }
  int count = 0;
  const pixman_box32_t* boxes = pixman_region32_rectangles(&work, &count);
  // The boxes are copied because the array belongs to work.
  std::vector<pixman_box32_t> grown(boxes, boxes + count);
  for (pixman_box32_t& b : grown) {
    if (horizontal) {
      b.x1 -= amount;
      b.x2 += amount;
    } else {
      b.y1 -= amount;
      b.y2 += amount;
    }
  }
  pixman_region32_t dilated;
  // init_rects turns the overlapping grown boxes back into a valid region.
  pixman_region32_init_rects(&dilated, grown.data(), int(grown.size()));
  if (shrink) {
    pixman_region32_subtract(rgn, rgn, &dilated);
  } else {
    pixman_region32_copy(rgn, &dilated);
  }
  pixman_region32_fini(&dilated);
  pixman_region32_fini(&work);
}

}  // namespace

pixman_region32_t* PixelsOf(RgnHandle rgn) {
  if (!rgn) return EmptyPixels();
  return &reinterpret_cast<RegionBlock*>(rgn)->pixels;
}

// rgnSize is 10 for an empty or one-rectangle region, and otherwise 10 plus 8 per pixman box,
// capped at 0xFFFF. Example: 3 boxes give 34. The bounding box is clamped to SInt16.
void SyncHeader(RgnHandle rgn) {
  if (!rgn) return;
  auto* block = reinterpret_cast<RegionBlock*>(rgn);
  int count = 0;
  pixman_region32_rectangles(&block->pixels, &count);
  if (count == 0) {
    block->header.rgnBBox = {0, 0, 0, 0};
    block->header.rgnSize = 10;
    return;
  }
  const pixman_box32_t* e = pixman_region32_extents(&block->pixels);
  block->header.rgnBBox = {Clamp16(e->y1), Clamp16(e->x1), Clamp16(e->y2), Clamp16(e->x2)};
  block->header.rgnSize = UInt16(count == 1 ? 10 : std::min<SInt64>(10 + SInt64(count) * 8, 0xFFFF));
}

// out must already be initialised; it is finalised and set up again, empty when the rectangle has
// no area.
void RegionFromRect(pixman_region32_t* out, SInt32 left, SInt32 top, SInt32 right, SInt32 bottom) {
  pixman_region32_fini(out);
  if (right <= left || bottom <= top) {
    pixman_region32_init(out);
  } else {
    pixman_region32_init_rect(out, left, top, UInt32(right - left), UInt32(bottom - top));
  }
}

void InsetPixels(pixman_region32_t* rgn, SInt32 dh, SInt32 dv) {
  // Inset horizontally first, then vertically.
  InsetAlongAxis(rgn, dh, true);
  InsetAlongAxis(rgn, dv, false);
}

}  // namespace qdi

using namespace qdi;

// Returns null when allocation fails. The header is synced, so a new region reads as empty with
// rgnSize 10.
RgnHandle NewRgn() {
  auto* block = new (std::nothrow) RegionBlock;
  if (!block) return nullptr;
  block->master = &block->header;
  pixman_region32_init(&block->pixels);
  RgnHandle rgn = &block->master;
  SyncHeader(rgn);
  return rgn;
}

void DisposeRgn(RgnHandle rgn) {
  if (!rgn) return;
  auto* block = reinterpret_cast<RegionBlock*>(rgn);
  pixman_region32_fini(&block->pixels);
  delete block;
}

void SetEmptyRgn(RgnHandle rgn) {
  if (!rgn) return;
  pixman_region32_clear(PixelsOf(rgn));
  SyncHeader(rgn);
}

void SetRectRgn(RgnHandle rgn, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom) {
  if (!rgn) return;
  RegionFromRect(PixelsOf(rgn), left, top, right, bottom);
  SyncHeader(rgn);
}

void RectRgn(RgnHandle rgn, const Rect* r) {
  if (r) SetRectRgn(rgn, r->left, r->top, r->right, r->bottom);
}

void CopyRgn(RgnHandle src, RgnHandle dst) {
  // Copying a region onto itself is skipped. A null src leaves dst empty.
  if (!dst || src == dst) return;
  pixman_region32_copy(PixelsOf(dst), PixelsOf(src));
  SyncHeader(dst);
}

void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle dst) {
  if (!dst) return;
  pixman_region32_union(PixelsOf(dst), PixelsOf(a), PixelsOf(b));
  SyncHeader(dst);
}

void SectRgn(RgnHandle a, RgnHandle b, RgnHandle dst) {
  if (!dst) return;
  pixman_region32_intersect(PixelsOf(dst), PixelsOf(a), PixelsOf(b));
  SyncHeader(dst);
}

void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle dst) {
  if (!dst) return;
  pixman_region32_subtract(PixelsOf(dst), PixelsOf(a), PixelsOf(b));
  SyncHeader(dst);
}

void XorRgn(RgnHandle a, RgnHandle b, RgnHandle dst) {
  if (!dst) return;
  // Builds the result from two temporaries, so dst may also be a or b.
  pixman_region32_t aOnly, bOnly;
  pixman_region32_init(&aOnly);
  pixman_region32_init(&bOnly);
  pixman_region32_subtract(&aOnly, PixelsOf(a), PixelsOf(b));
  pixman_region32_subtract(&bOnly, PixelsOf(b), PixelsOf(a));
  pixman_region32_union(PixelsOf(dst), &aOnly, &bOnly);
  pixman_region32_fini(&aOnly);
  pixman_region32_fini(&bOnly);
  SyncHeader(dst);
}

void OffsetRgn(RgnHandle rgn, SInt16 dh, SInt16 dv) {
  if (!rgn) return;
  pixman_region32_translate(PixelsOf(rgn), dh, dv);
  SyncHeader(rgn);
}

// Positive insets shrink the region and negative ones grow it.
void InsetRgn(RgnHandle rgn, SInt16 dh, SInt16 dv) {
  if (!rgn) return;
  InsetPixels(PixelsOf(rgn), dh, dv);
  SyncHeader(rgn);
}

Boolean PtInRgn(Point pt, RgnHandle rgn) {
  return rgn && pixman_region32_contains_point(PixelsOf(rgn), pt.h, pt.v, nullptr);
}

Boolean RectInRgn(const Rect* r, RgnHandle rgn) {
  // Reports any overlap, not only full containment. An empty or null rect gives false.
  if (!r || !rgn || r->right <= r->left || r->bottom <= r->top) return false;
  pixman_box32_t box = {r->left, r->top, r->right, r->bottom};
  return pixman_region32_contains_rectangle(PixelsOf(rgn), &box) != PIXMAN_REGION_OUT;
}

Boolean EmptyRgn(RgnHandle rgn) { return !rgn || !pixman_region32_not_empty(PixelsOf(rgn)); }

Boolean EqualRgn(RgnHandle a, RgnHandle b) {
  // Two empty or null regions count as equal without comparing pixman data.
  if (EmptyRgn(a) && EmptyRgn(b)) return true;
  return pixman_region32_equal(PixelsOf(a), PixelsOf(b));
}

Rect* GetRegionBounds(RgnHandle rgn, Rect* bounds) {
  if (!bounds) return bounds;
  *bounds = rgn ? (**rgn).rgnBBox : Rect{0, 0, 0, 0};
  return bounds;
}

namespace {

// shape must not be initialised yet; the caller finalises it.
void CopyToShape(RgnHandle rgn, pixman_region32_t* shape) {
  pixman_region32_init(shape);
  pixman_region32_copy(shape, PixelsOf(rgn));
}

}  // namespace

// The frame is the region minus itself inset by the pen size, so it lies along the inside edge and
// is as thick as the pen. Example: a 10×10 square with a 1×1 pen leaves its one-pixel border.
void FrameRgn(RgnHandle rgn) {
  if (!rgn) return;
  GrafPtr port = CurrentPort();
  pixman_region32_t shape, inner;
  CopyToShape(rgn, &shape);
  CopyToShape(rgn, &inner);
  InsetPixels(&inner, port->pnSize.h, port->pnSize.v);
  pixman_region32_subtract(&shape, &shape, &inner);
  FillShapeWithPen(port, &shape);
  pixman_region32_fini(&inner);
  pixman_region32_fini(&shape);
}

void PaintRgn(RgnHandle rgn) {
  if (!rgn) return;
  pixman_region32_t shape;
  CopyToShape(rgn, &shape);
  FillShapeWithPen(CurrentPort(), &shape);
  pixman_region32_fini(&shape);
}

void EraseRgn(RgnHandle rgn) {
  if (!rgn) return;
  GrafPtr port = CurrentPort();
  pixman_region32_t shape;
  CopyToShape(rgn, &shape);
  // Erasing fills with the port's background pattern in patCopy.
  FillShape(port, &shape, port->bkPat, patCopy);
  pixman_region32_fini(&shape);
}

void InvertRgn(RgnHandle rgn) {
  if (!rgn) return;
  pixman_region32_t shape;
  CopyToShape(rgn, &shape);
  // Inverting fills with qd.black in patXor.
  FillShape(CurrentPort(), &shape, qd.black, patXor);
  pixman_region32_fini(&shape);
}

void FillRgn(RgnHandle rgn, const Pattern* pat) {
  if (!rgn || !pat) return;
  pixman_region32_t shape;
  CopyToShape(rgn, &shape);
  FillShape(CurrentPort(), &shape, *pat, patCopy);
  pixman_region32_fini(&shape);
}

void ClipRect(const Rect* r) {
  if (!r) return;
  GrafPtr port = CurrentPort();
  // Recreates clipRgn if the port has none. The rect is in local coordinates.
  if (!port->clipRgn) port->clipRgn = NewRgn();
  RectRgn(port->clipRgn, r);
}

// A port with a null clipRgn copies out as empty.
void GetClip(RgnHandle rgn) { CopyRgn(CurrentPort()->clipRgn, rgn); }

void SetClip(RgnHandle rgn) {
  if (!rgn) return;
  GrafPtr port = CurrentPort();
  if (!port->clipRgn) port->clipRgn = NewRgn();
  CopyRgn(rgn, port->clipRgn);
}
