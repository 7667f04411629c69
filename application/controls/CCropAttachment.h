#pragma once
// The crop tool's attachment, shared by every canvas: at most one marquee for the whole program, on
// one canvas. A drag from a point of the current frame draws a marquee clamped to the frame; a drag
// from one of its corner handles reshapes it; a click inside it crops the current frame to it (the
// current document's crop command, 12005, with the rectangle in frame pixels); a click outside it,
// a click on another canvas, a change of its canvas's current frame or switching the tool off
// removes it.
//
// The marquee is drawn in XOR, into the canvas's offscreen after each rendering (in logical
// pixels, so it is magnified with the image) and, after a corner drag, straight onto the window.
// A canvas that is destroyed takes its marquee with it.

#include <memory>

#include "platform/framework/LAttachment.h"
#include "qvcode2/base/QvGeometry.h"
#include "qvcode2/base/QvTypes.h"

class CQvFrameView;

class CCropAttachment : public LAttachment {
 public:
  // Grab area around each corner, in logical pixels either side of it.
  static constexpr i32 kHandleReach = 3;
  // Auto-scroll while the marquee is dragged: margin in local pixels, step per magnification factor.
  static constexpr long kScrollMargin = 16;
  static constexpr long kScrollStepPerFactor = 4;

  // `command` is the tool's own (kept, never sent).
  CCropAttachment(u8 on, long command);

  void TurnOn();
  // Also removes the marquee.
  void TurnOff();
  void EmptyCropRect();
  // Removes the marquee: its canvas is drawn again without it and forgotten.
  void InvalidateCropRect();

  // The marquee in logical-screen coordinates, right and bottom exclusive; empty when none is shown.
  QvIntRect32 GetCropRect();
  // The canvas holding the marquee; null when none.
  CQvFrameView* GetMarqueeCanvas();

 protected:
  void ExecuteSelf(MessageT message, void* ioParam) override;

 private:
  void Click();
  void StartMarquee(CQvFrameView* canvas);
  // A click on the canvas that holds a non-empty marquee.
  void ClickOnMarquee(CQvFrameView& canvas);
  // Follows the mouse while the button is held, with a rubber band on the window; the rectangle
  // between the anchor and the mouse clamped into `bound`.
  QvIntRect32 TrackMouse(long x0, long y0, const QvIntRect32& bound, CQvFrameView* canvas);
  void DrawCropRect(u8 scaled);
  static void DrawOneCropRect(CQvFrameView* canvas, QvIntRect32 rect, u8 scaled);

  void SetMarqueeCanvas(CQvFrameView* canvas);
  void SetDrawnCanvas(CQvFrameView* canvas);
  CQvFrameView* DrawnCanvas();

  QvIntRect32 mCropRect{};
  CQvFrameView* mCanvas = nullptr;
  std::shared_ptr<const bool> mCanvasAlive;
  long mCommand;
  QvIntRect32 mDrawnRect{};
  CQvFrameView* mDrawnCanvas = nullptr;
  std::shared_ptr<const bool> mDrawnAlive;
  // The next rendering of the marquee canvas draws no marquee.
  u8 mSkipDraw = 0;
};

// Clamps (x, y), taken as 16-bit values, into the rectangle, right and bottom edges included; true
// when the point was already inside.
bool BindPtToRect(const QvIntRect32& rect, long& x, long& y);
// All four edges included.
bool QvPtInRect(QvIntPoint32 p, const QvIntRect32& rect);
void QvOffsetRect(QvIntRect32& rect, long dx, long dy);

// The current frame of the canvas's animation on the logical screen, right and bottom exclusive;
// false without an animation or frames.
bool KLCurrentFrameRect(const CQvFrameView& canvas, QvIntRect32& rect);
// How many screen pixels a logical pixel spans at the canvas's magnification (1 when reduced).
long KLMagnificationFactor(const CQvFrameView& canvas);
