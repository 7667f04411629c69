/*
 * Computes the overlap of two rectangles, for unsigned and signed coordinates alike, through one
 * shared template that rejects rectangles meeting only along an edge.
 */
#include "qvcode2/base/QvGeometry.h"

#include <algorithm>

namespace {

template <typename Rect>
bool Intersect(const Rect& a, const Rect& b, Rect& out) {
  if (a.left >= b.right || a.right <= b.left || a.top >= b.bottom || a.bottom <= b.top) return false;
  // Each edge of the overlap is the inner one of the two matching edges.
  out.left = std::max(a.left, b.left);
  out.top = std::max(a.top, b.top);
  out.right = std::min(a.right, b.right);
  out.bottom = std::min(a.bottom, b.bottom);
  return true;
}

}  // namespace

bool QvIntersect(const QvUnsRect32& a, const QvUnsRect32& b, QvUnsRect32& out) { return Intersect(a, b, out); }

bool QvIntersect(const QvIntRect32& a, const QvIntRect32& b, QvIntRect32& out) { return Intersect(a, b, out); }
