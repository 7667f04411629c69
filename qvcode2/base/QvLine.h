#pragma once
// Walks the pixels of a line segment one by one (Bresenham). The segment is mapped into the octant
// where x grows fastest and never decreases, walked there, and each point is mapped back as it is
// handed out, so every direction goes through the same few integer steps. The walk is kept in 64
// bits: a segment between any two 32-bit points spans up to 2^32 - 1 pixels, and negating the
// smallest coordinate leaves the 32-bit range.

#include "qvcode2/base/QvTypes.h"

class QvLine {
 public:
  QvLine() = default;  // inactive: GetPoint raises until Reset
  QvLine(i32 x0, i32 y0, i32 x1, i32 y1) { Reset(x0, y0, x1, y1); }

  void Reset(i32 x0, i32 y0, i32 x1, i32 y1);
  // Writes the current point and advances. Answers false with the last point (the segment's end),
  // after which the line is inactive; raises 38 when called on an inactive line.
  bool GetPoint(i32* x, i32* y);

 private:
  enum : u8 { kNegatedX = 1, kSwappedAxes = 2 };

  i64 mX0 = 0;
  i64 mY0 = 0;
  i64 mX1 = 0;
  i64 mY1 = 0;
  u8 mActive = 0;
  i64 mDX = 0;
  i64 mDY = 0;
  i64 mEastStep = 0;
  i64 mNorthEastStep = 0;
  i64 mDecision = 0;
  u8 mOctant = 0;
  i64 mCurX = 0;
  i64 mCurY = 0;
};
