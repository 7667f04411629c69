#pragma once
// The base of the brushes that paint a frame's transparency with the mouse. The first run is the
// whole stroke, followed while the button is held on the document's canvas; the whole current frame
// is saved before it, so undo and redo exchange whole frames. Points off the current frame are
// skipped and the stroke goes on; every change stays inside the frame.

#include <functional>

#include "application/actions/CQvKLAction.h"

class QvBitmapImage;

class CKLBrushAction : public CQvKLAction {
 protected:
  CKLBrushAction(short item, u8 alreadyDone, CGIFDoc* doc);

  void RedoSelf() override;
  void UndoSelf() override;

  // The stroke on the current frame, its copy being saved already.
  virtual void Stroke(QvGIFFrame& frame) = 0;
  // Follows the mouse while the button is down. At the first point on the frame `first` is called
  // with it; then, for that point and every later one on the frame, `along` is called with each
  // point of the line from the previous point up to, not including, this one, and the canvas is
  // redrawn.
  void TrackStroke(const std::function<void(u32, u32)>& first, const std::function<void(u32, u32)>& along);
  // A frame left with transparent pixels gets its graphic control block, which keeps them in a file.
  static void KeepTransparency(QvGIFFrame& frame);
};

// Makes pixel (x, y) of the mask transparent; nothing outside the mask.
void QvMakeMaskPixelTransparent(QvBitmapImage& mask, long x, long y);
