/*
 * Rectangle and point helpers. Rect is initialised in top, left, bottom, right order and Point in
 * v, h order, so SetRect and SetPt reorder their arguments. A rectangle is empty when right ≤ left
 * or bottom ≤ top. The right and bottom edges are exclusive in PtInRect. Sums are wrapped to
 * SInt16 by the casts.
 */
#include <algorithm>

#include "platform/toolbox/Quickdraw.h"

void SetRect(Rect* r, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom) {
  if (r) *r = {top, left, bottom, right};
}

void OffsetRect(Rect* r, SInt16 dh, SInt16 dv) {
  if (!r) return;
  r->left = SInt16(r->left + dh);
  r->right = SInt16(r->right + dh);
  r->top = SInt16(r->top + dv);
  r->bottom = SInt16(r->bottom + dv);
}

void InsetRect(Rect* r, SInt16 dh, SInt16 dv) {
  if (!r) return;
  r->left = SInt16(r->left + dh);
  r->right = SInt16(r->right - dh);
  r->top = SInt16(r->top + dv);
  r->bottom = SInt16(r->bottom - dv);
  // An inset past zero width or height collapses to all zeros. Example: left 0 and right 10 inset
  // by 6 give 6 and 4, so the result becomes {0,0,0,0}.
  if (r->right <= r->left || r->bottom <= r->top) *r = {0, 0, 0, 0};
}

Boolean SectRect(const Rect* a, const Rect* b, Rect* result) {
  if (!a || !b) return false;
  const Rect r = {std::max(a->top, b->top), std::max(a->left, b->left), std::min(a->bottom, b->bottom),
                  std::min(a->right, b->right)};
  const bool overlap = r.right > r.left && r.bottom > r.top;
  // With no overlap, result still receives an all-zero rect.
  if (result) *result = overlap ? r : Rect{0, 0, 0, 0};
  return overlap;
}

void UnionRect(const Rect* a, const Rect* b, Rect* result) {
  // Empty inputs are not skipped: their edges still widen the union.
  if (!a || !b || !result) return;
  *result = {std::min(a->top, b->top), std::min(a->left, b->left), std::max(a->bottom, b->bottom),
             std::max(a->right, b->right)};
}

Boolean PtInRect(Point pt, const Rect* r) {
  return r && pt.h >= r->left && pt.h < r->right && pt.v >= r->top && pt.v < r->bottom;
}

Boolean EqualRect(const Rect* a, const Rect* b) {
  return a && b && a->top == b->top && a->left == b->left && a->bottom == b->bottom && a->right == b->right;
}

Boolean EmptyRect(const Rect* r) { return !r || r->right <= r->left || r->bottom <= r->top; }

void SetPt(Point* pt, SInt16 h, SInt16 v) {
  if (pt) *pt = {v, h};
}
