#pragma once
// The defuzz brush: along the mouse's path, pixels next to a transparent one become transparent too,
// which eats away the fringe of stray colours around a transparent area. Only the transparency that
// was there when the stroke began spreads, and by one pixel.

#include "application/actions/CKLBrushAction.h"

class CDefuzzAction : public CKLBrushAction {
 public:
  static constexpr short kItem = 38;

  CDefuzzAction(u8 alreadyDone, CGIFDoc* doc);

 protected:
  void Stroke(QvGIFFrame& frame) override;
};

// The brush at (x, y): every pixel of the 5 x 5 square around it, inside the mask, becomes
// transparent in mask when a neighbour of it (left, right, below, above, inside the mask) is
// transparent in startMask. Pixels only ever become transparent.
void DefuzzPixel(QvBitmapImage* mask, QvBitmapImage* startMask, long x, long y);
