#pragma once
// Value types in which image and frame operations say where they work. Rectangles are stored
// left, top, bottom, right (bottom before right), right and bottom exclusive.

#include "qvcode2/base/QvTypes.h"

struct QvUnsRect32 {
  u32 left;
  u32 top;
  u32 bottom;
  u32 right;

  bool IsEmpty() const { return left == right || top == bottom; }
};

struct QvIntRect32 {
  i32 left;
  i32 top;
  i32 bottom;
  i32 right;

  bool IsEmpty() const { return left == right || top == bottom; }
  void Offset(i32 dh, i32 dv) {
    left += dh;
    right += dh;
    top += dv;
    bottom += dv;
  }
};

struct QvUnsPoint32 {
  u32 h;
  u32 v;
};

struct QvIntPoint32 {
  i32 h;
  i32 v;
};

// Offscreen pixel rectangles: {left, top, bottom, right}, right and bottom exclusive.
struct QvUnsRect16 {
  u16 left;
  u16 top;
  u16 bottom;
  u16 right;
};

struct QvUnsPoint16 {
  u16 h;
  u16 v;
};

struct QvRGBColor {
  u8 red;
  u8 green;
  u8 blue;
};
static_assert(sizeof(QvRGBColor) == 3, "colours are packed byte triplets");
static_assert(sizeof(QvUnsRect32) == 16 && sizeof(QvIntRect32) == 16);

// Screen <-> image coordinates at a zoom factor.
inline QvUnsRect32 operator*(const QvUnsRect32& r, u32 n) { return {r.left * n, r.top * n, r.bottom * n, r.right * n}; }
inline QvUnsRect32 operator/(const QvUnsRect32& r, u32 n) { return {r.left / n, r.top / n, r.bottom / n, r.right / n}; }

// Rectangles that only touch do not intersect; out is left alone then.
bool QvIntersect(const QvUnsRect32& a, const QvUnsRect32& b, QvUnsRect32& out);
bool QvIntersect(const QvIntRect32& a, const QvIntRect32& b, QvIntRect32& out);
