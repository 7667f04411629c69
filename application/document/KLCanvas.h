#pragma once
// What the tool actions ask of a document's canvas: the conversions from the view's local points to
// the logical screen and to the current frame's pixels, the magnification, the view the mouse is
// read in, a redraw, and the start of a drag of the current frame. The canvas control implements
// it; a document hands out its own through CGIFDoc::GetCanvas().

#include <algorithm>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/base/QvTypes.h"

class LView;
struct SMouseDownEvent;

class KLCanvas {
 public:
  // Onion-skin modes: the current frame alone, or over a faint next or previous frame.
  static constexpr u8 kOnionNone = 0;
  static constexpr u8 kOnionNext = 1;
  static constexpr u8 kOnionPrevious = 2;

  // Magnification steps: 0 to 3 reduce (1:16 … 1:2), 4 is 1:1, 5 to 8 enlarge (2:1 … 16:1).
  static constexpr u8 kNormalMag = 4;
  // The offscreen's sides are multiples of this (the lowest step's reduction).
  static constexpr long kLowestScaleDenom = 16;
  // Local coordinates are 16 bits: no image side may pass this.
  static constexpr long kMaxImageSide = 32767;
  // The longest side of a logical screen the canvas can draw: its offscreen's sides are rounded up to
  // a multiple of kLowestScaleDenom, which may not pass kMaxImageSide.
  static constexpr long kMaxScreenSide = kMaxImageSide - kMaxImageSide % kLowestScaleDenom;

  // A side of the offscreen for a side of the logical screen, in 64 bits (a logical screen may be
  // 65535 wide, more than an offscreen's 16-bit bounds hold).
  static i64 OffscreenSide(u32 screenSide) {
    const i64 rest = i64(screenSide) % kLowestScaleDenom;
    return std::max<i64>(rest == 0 ? i64(screenSide) : i64(screenSide) + kLowestScaleDenom - rest, kLowestScaleDenom);
  }
  // The bytes of the offscreen the canvas makes for a logical screen of that size (sides rounded up
  // to 16, 4 bytes a pixel); kQvErrTooLarge when a side is more than the canvas can draw. A document
  // counts them in the memory of its read before it reads the frames, and the canvas when it makes
  // them.
  static u64 OffscreenBytes(u32 screenWidth, u32 screenHeight) {
    const i64 width = OffscreenSide(screenWidth), height = OffscreenSide(screenHeight);
    if (width > kMaxImageSide || height > kMaxImageSide) QV_THROW(kQvErrTooLarge);
    return u64(width) * u64(height) * 4;
  }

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
