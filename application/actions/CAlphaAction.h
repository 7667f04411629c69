#pragma once
// The alpha brush: paints a 2 x 2 block of transparent pixels along the mouse's path over the current
// frame.

#include "application/actions/CKLBrushAction.h"

class CAlphaAction : public CKLBrushAction {
 public:
  static constexpr short kItem = 32;

  CAlphaAction(u8 alreadyDone, CGIFDoc* doc);

 protected:
  void Stroke(QvGIFFrame& frame) override;
};
