#pragma once
// What the move, dropper and brush actions read while they follow the mouse on a document's canvas:
// the mouse and its button, the modifier keys, the canvas's magnification and its coordinate
// conversions. Each is one call the actions make through Get(), so that a test can replace the
// mouse and the canvas with a script (Install) and run an interactive action headless.
//
// Coordinates: local points are the canvas view's (its image coordinates); the logical screen is the
// animation's; frame points are pixels of the current frame.

#include "platform/toolbox/MacTypes.h"
#include "qvcode2/base/QvTypes.h"

class CQvFrameView;
class LView;
struct SMouseDownEvent;

class CKLCanvasInput {
 public:
  virtual ~CKLCanvasInput() = default;

  // The one in use: the installed one, else the live mouse and canvas.
  static CKLCanvasInput& Get();
  // Not owned; null goes back to the live one.
  static void Install(CKLCanvasInput* input);

  // --- The mouse.
  // True while the button of the current click is held.
  virtual bool StillDown();
  // Focuses the pane and answers the mouse in its local coordinates.
  virtual Point GetMouse(LView& pane);
  // The modifier bits of KLModifiers.h, read live.
  virtual u16 GetModifiers();

  // --- The canvas.
  // The magnification step: 0 to 8, 4 being 1:1.
  virtual u8 GetMagnification(CQvFrameView& canvas);
  // Local point to logical point, through the centring slack and the magnification; true when the
  // point lies on the magnified logical screen. x and y are written either way. 27 when the canvas
  // has no animation.
  virtual bool LocalToLogScr(CQvFrameView& canvas, long h, long v, long& x, long& y);
  // Logical point to a pixel of the current frame; true when the frame covers it, the outputs being
  // left alone otherwise. 27 when there is no animation or no frame at the current index.
  virtual bool LogScrToQvImage(CQvFrameView& canvas, u32 x, u32 y, u32& px, u32& py);
  // Hands the click over to a drag of the frame: the canvas's attachments get the drag-start
  // message with the canvas and the click.
  virtual void StartFrameDrag(CQvFrameView& canvas, const SMouseDownEvent& click);

  // Converts a distance in canvas pixels at magnification step `mag` to image pixels: steps below
  // 1:1 multiply, steps above divide, truncating toward zero.
  static void ScalePointFromMag(u8 mag, long& x, long& y);
  // The logical screen's size at step `mag` (rounded up when reduced).
  static void ImageSizeForMag(u8 mag, long width, long height, long& outWidth, long& outHeight);
};
