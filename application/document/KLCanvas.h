#pragma once
// What the tool actions ask of a document's canvas: the conversions from the view's local points to
// the logical screen and to the current frame's pixels, the magnification, the view the mouse is
// read in, a redraw, and the start of a drag of the current frame. The canvas control implements
// it; a document hands out its own through CGIFDoc::GetCanvas().

#include "qvcode2/base/QvTypes.h"

class LView;
struct SMouseDownEvent;

class KLCanvas {
 public:
  // Magnification steps: 0 to 3 reduce (1:16 … 1:2), 4 is 1:1, 5 to 8 enlarge (2:1 … 16:1).
  static constexpr u8 kNormalMag = 4;

  virtual ~KLCanvas() = default;

  virtual u8 GetMagnification() const = 0;
  // Local to logical; true when the point lies on the logical screen. Both outputs are written.
  virtual bool LocalToLogScr(long h, long v, long& x, long& y) const = 0;
  // Logical to a pixel of the current frame; false, outputs untouched, outside it. 27 without an
  // animation or a frame at the current index.
  virtual bool LogScrToQvImage(u32 x, u32 y, u32& px, u32& py) const = 0;
  // The view the canvas is: points above are in its local coordinates, and the mouse is read there.
  virtual LView& GetCanvasView() = 0;
  // Draws the canvas at once.
  virtual void Redraw() = 0;
  // Hands the mouse-down to the canvas's attachments as the start of a drag of the current frame
  // (msg_KLFrameViewDragStart).
  virtual void StartFrameDrag(const SMouseDownEvent& mouseDown) = 0;
};
