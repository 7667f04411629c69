/*
 * Reset maps the ends into the standard octant and primes the decision value. GetPoint maps each
 * point back to the original octant, then steps x by one, and also steps y by one when the
 * decision is not negative.
 */
#include "qvcode2/base/QvLine.h"

#include <cstdlib>
#include <utility>

#include "qvcode2/base/QvErrorCode.h"

void QvLine::Reset(i32 fromX, i32 fromY, i32 toX, i32 toY) {
  i64 x0 = fromX, y0 = fromY, x1 = toX, y1 = toY;
  mDX = std::abs(x0 - x1);
  mDY = std::abs(y0 - y1);
  mOctant = 0;
  if (mDY > mDX) {
    mOctant |= kSwappedAxes;
    std::swap(x0, y0);
    std::swap(x1, y1);
    std::swap(mDX, mDY);
  }
  if (x0 > x1) {
    mOctant |= kNegatedX;
    x0 = -x0;
    x1 = -x1;
  }
  mX0 = x0;
  mY0 = y0;
  mX1 = x1;
  mY1 = y1;
  mCurX = x0;
  mCurY = y0;
  mActive = 1;
  mEastStep = 2 * mDY;
  mNorthEastStep = 2 * (mDY - mDX);
  // Example: (0,0) to (4,2) gives dx 4, dy 2 and a first decision of 0. The walk then hands out
  // (0,0), (1,1), (2,1), (3,2) and (4,2), with the decision alternating between -4 and 0.
  mDecision = 2 * mDY - mDX;
}

bool QvLine::GetPoint(i32* x, i32* y) {
  if (!mActive) QV_THROW(kQvErrUnhandled);
  // Every point lies between the two given ends, so it fits 32 bits again once mapped back.
  switch (mOctant) {
    case 0: *x = i32(mCurX), *y = i32(mCurY); break;
    case kNegatedX: *x = i32(-mCurX), *y = i32(mCurY); break;
    case kSwappedAxes: *x = i32(mCurY), *y = i32(mCurX); break;
    default: *x = i32(mCurY), *y = i32(-mCurX); break;
  }
  if (mCurX >= mX1) {
    mActive = 0;
    return false;
  }
  ++mCurX;
  if (mDecision >= 0) {
    mCurY += (mY0 >= mY1) ? -1 : 1;
    mDecision += mNorthEastStep;
  } else {
    mDecision += mEastStep;
  }
  return true;
}
