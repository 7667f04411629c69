/*
 * The alpha brush paints transparency into the current frame's mask through the brush base's mouse
 * tracking.
 */
#include "application/actions/CAlphaAction.h"

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/image/QvBitmapImage.h"

CAlphaAction::CAlphaAction(u8 alreadyDone, CGIFDoc* doc) : CKLBrushAction(kItem, alreadyDone, doc) {}

void CAlphaAction::Stroke(QvGIFFrame& frame) {
  QvBitmapImage* mask = frame.GetMaskPtr();
  QV_THROW_IF_NULL(mask, kQvErrInternal);
  // The same lambda serves the first point and every later one. It covers (x, y) to (x+1, y+1),
  // and pixels past the mask are skipped.
  const auto paint = [&](u32 x, u32 y) {
    for (long dy = 0; dy < 2; ++dy)
      for (long dx = 0; dx < 2; ++dx) QvMakeMaskPixelTransparent(*mask, long(x) + dx, long(y) + dy);
    frame.SetTransparencyFlag(1);
    KeepTransparency(frame);
  };
  TrackStroke(paint, paint);
}
