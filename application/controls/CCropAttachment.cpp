/*
 * Geometry helpers for logical-screen rectangles and the current frame's bounds, followed by the
 * crop attachment itself. The attachment keeps two canvas–rectangle pairs. mCanvas and mCropRect
 * are the marquee as it is now; mDrawnCanvas and mDrawnRect are what was last XOR-drawn, so that
 * drawing it again erases it. Each canvas pointer has a watch that is checked before the pointer
 * is trusted. A click goes to StartMarquee or ClickOnMarquee. Each rendering of the marquee canvas
 * comes back as msg_KLFrameViewDrawn and draws the marquee, unless mSkipDraw was set for a redraw
 * meant to erase it.
 */
#include "application/controls/CCropAttachment.h"

#include <algorithm>

#include "application/actions/CKLCanvasInput.h"
#include "application/actions/QvAutoScroll.h"
#include "application/app/CKinoloopApp.h"
#include "application/app/KLCommands.h"
#include "application/controls/CQvFrameView.h"
#include "application/document/CGIFDoc.h"
#include "platform/framework/LScroller.h"
#include "platform/framework/UDrawingState.h"
#include "platform/toolbox/Quickdraw.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"

namespace {

// A watch that is null, or whose flag has turned false, means the canvas is gone.
bool Alive(const std::shared_ptr<const bool>& watch) { return watch != nullptr && *watch; }

// The rectangle's corner to corner, both converted to local points.
Rect LocalRect(const CQvFrameView& canvas, const QvIntRect32& rect) {
  short left = 0, top = 0, right = 0, bottom = 0;
  canvas.LogScrToLocal(rect.left, rect.top, left, top);
  canvas.LogScrToLocal(rect.right, rect.bottom, right, bottom);
  return Rect{top, left, bottom, right};
}

}  // namespace

bool BindPtToRect(const QvIntRect32& rect, long& x, long& y) {
  // The 16-bit cut loses nothing only because the canvas refuses sides above 32767.
  const long x16 = SInt16(x), y16 = SInt16(y);
  // The max keeps clamp's bounds in order for an inverted rectangle: with left 10 and right 5,
  // every x clamps to 10.
  const long bx = std::clamp<long>(x16, rect.left, std::max(rect.left, rect.right));
  const long by = std::clamp<long>(y16, rect.top, std::max(rect.top, rect.bottom));
  // Inside only when clamping moved neither coordinate.
  const bool inside = bx == x16 && by == y16;
  x = bx;
  y = by;
  return inside;
}

bool QvPtInRect(QvIntPoint32 p, const QvIntRect32& rect) {
  return rect.left <= p.h && p.h <= rect.right && rect.top <= p.v && p.v <= rect.bottom;
}

void QvOffsetRect(QvIntRect32& rect, long dx, long dy) { rect.Offset(i32(dx), i32(dy)); }

bool KLCurrentFrameRect(const CQvFrameView& canvas, QvIntRect32& rect) {
  QvAnimation* animation = canvas.GetAnimation();
  if (animation == nullptr || animation->GetCount() == 0) return false;
  // An index past the end falls on the last frame: index 7 with 5 frames gives 4.
  const u32 index = std::min(canvas.GetCurrentFrame(), animation->GetCount() - 1);
  auto* frame = dynamic_cast<QvGIFFrame*>(animation->GetFrame(index));
  if (frame == nullptr) return false;
  auto* record = dynamic_cast<QvGIFFrameInfo*>(frame->GetFormatInfo());
  if (record == nullptr) return false;
  // Fields go left, top, bottom, right. A frame placed at (10, 20) and 30 wide by 40 high gives
  // 10, 20, 60, 40.
  rect = {record->mLeft, record->mTop, i32(record->mTop + frame->GetHeight()), i32(record->mLeft + frame->GetWidth())};
  return true;
}

long KLMagnificationFactor(const CQvFrameView& canvas) {
  const auto mag = canvas.GetMagnification();
  // Each step above normal doubles the factor: two steps above gives 1 << 2 = 4.
  return mag > CQvFrameView::kNormalMag ? 1L << (mag - CQvFrameView::kNormalMag) : 1L;
}

CCropAttachment::CCropAttachment(u8 on, long command) : LAttachment(msg_Click, true), mCommand(command) {
  if (on != 0) {
    TurnOn();
  } else {
    TurnOff();
  }
}

// While on, every message is taken, because the frame-change and rendered broadcasts are needed as
// well as clicks.
void CCropAttachment::TurnOn() { SetMessage(msg_AnyMessage); }

void CCropAttachment::TurnOff() {
  SetMessage(msg_Nothing);
  // The marquee is erased while its canvas is still known. After that both canvases are forgotten
  // and the drawn rectangle matches the empty crop, so nothing counts as drawn.
  InvalidateCropRect();
  SetMarqueeCanvas(nullptr);
  SetDrawnCanvas(nullptr);
  EmptyCropRect();
  mDrawnRect = mCropRect;
}

void CCropAttachment::EmptyCropRect() { mCropRect = {0, 0, 0, 0}; }

void CCropAttachment::SetMarqueeCanvas(CQvFrameView* canvas) {
  mCanvas = canvas;
  // The watch is taken now so that a later Alive check can detect a destroyed canvas.
  mCanvasAlive = canvas != nullptr ? canvas->Watch() : nullptr;
}

void CCropAttachment::SetDrawnCanvas(CQvFrameView* canvas) {
  mDrawnCanvas = canvas;
  mDrawnAlive = canvas != nullptr ? canvas->Watch() : nullptr;
}

CQvFrameView* CCropAttachment::GetMarqueeCanvas() {
  // A dead canvas is dropped together with its rectangle, so callers only ever get a live canvas
  // or null.
  if (mCanvas != nullptr && !Alive(mCanvasAlive)) {
    SetMarqueeCanvas(nullptr);
    EmptyCropRect();
  }
  return mCanvas;
}

CQvFrameView* CCropAttachment::DrawnCanvas() {
  if (mDrawnCanvas != nullptr && !Alive(mDrawnAlive)) {
    SetDrawnCanvas(nullptr);
    mDrawnRect = {0, 0, 0, 0};
  }
  return mDrawnCanvas;
}

QvIntRect32 CCropAttachment::GetCropRect() {
  // Called for its side effect: a destroyed canvas's rectangle reads back as empty.
  GetMarqueeCanvas();
  return mCropRect;
}

void CCropAttachment::InvalidateCropRect() {
  CQvFrameView* canvas = GetMarqueeCanvas();
  if (canvas == nullptr) return;
  // Both rectangles are emptied and the skip is set, so the rendering this redraw triggers draws
  // no marquee and the canvas comes back without one.
  EmptyCropRect();
  mDrawnRect = mCropRect;
  mSkipDraw = 1;
  canvas->Draw(nullptr);
  // A canvas that is not shown renders nothing: the skip must not fall on a later marquee.
  mSkipDraw = 0;
  SetMarqueeCanvas(nullptr);
}

void CCropAttachment::ExecuteSelf(MessageT message, void* ioParam) {
  switch (message) {
    case msg_KLFrameChanging:
      // The marquee belongs to the frame it was drawn on. A frame change on its own canvas removes
      // it; other canvases are ignored.
      if (ioParam != nullptr && ioParam == GetMarqueeCanvas()) InvalidateCropRect();
      break;
    case msg_KLFrameViewDrawn:
      if (ioParam == nullptr || ioParam != GetMarqueeCanvas()) break;
      // The rendering asked for by InvalidateCropRect or a corner drag uses up the skip and draws
      // nothing.
      if (mSkipDraw != 0) {
        mSkipDraw = 0;
      } else {
        DrawCropRect(false);
      }
      break;
    case msg_Click: {
      // The pen state is restored afterwards, because tracking and drawing change the pen mode and
      // size.
      StColorPenState saved;
      Click();
      break;
    }
    default: break;
  }
}

void CCropAttachment::Click() {
  LPane* clicked = LPane::GetLastPaneClicked();
  CQvFrameView* canvas = GetMarqueeCanvas();
  // A click on any other pane removes the marquee first. The canvas is then read again, because
  // removal forgets it.
  if (canvas != nullptr && canvas != clicked) InvalidateCropRect();
  canvas = GetMarqueeCanvas();
  if (mCropRect.IsEmpty() || canvas == nullptr) {
    // If the clicked pane is not a canvas, the cast gives null, and StartMarquee's first check
    // rejects it.
    StartMarquee(dynamic_cast<CQvFrameView*>(clicked));
  } else {
    ClickOnMarquee(*canvas);
  }
}

void CCropAttachment::StartMarquee(CQvFrameView* canvas) {
  QV_THROW_IF_NULL(canvas, 27);
  QV_THROW_IF_NULL(canvas->GetAnimation(), 27);
  SetMarqueeCanvas(canvas);
  EmptyCropRect();
  QvIntRect32 frame;
  if (!KLCurrentFrameRect(*canvas, frame)) {
    // With no frame to clamp to, the canvas is forgotten and nothing is tracked.
    SetMarqueeCanvas(nullptr);
    return;
  }
  const Point mouse = CKLCanvasInput::Get().GetMouse(*canvas);
  long x = 0, y = 0;
  // In the margin the conversion is no logical point (it truncates toward the screen's edge).
  if (!canvas->LocalToLogScr(mouse.h, mouse.v, x, y)) return;
  // A press outside the frame starts nothing. The canvas stays with an empty rectangle, so the
  // next click starts a new marquee.
  if (!BindPtToRect(frame, x, y)) return;
  mCropRect = TrackMouse(x, y, frame, canvas);
  // The redraw shows the new marquee through the rendered broadcast.
  canvas->Draw(nullptr);
}

void CCropAttachment::ClickOnMarquee(CQvFrameView& canvas) {
  QV_THROW_IF_NULL(canvas.GetAnimation(), 27);
  QvIntRect32 frame;
  if (!KLCurrentFrameRect(canvas, frame)) {
    InvalidateCropRect();
    return;
  }
  const long k = KLMagnificationFactor(canvas);
  canvas.FocusDraw();
  PenSize(SInt16(k), SInt16(k));

  const Point mouse = CKLCanvasInput::Get().GetMouse(canvas);
  long x = 0, y = 0;
  // A click in the margin is outside the marquee, whatever the conversion truncated it to.
  if (!canvas.LocalToLogScr(mouse.h, mouse.v, x, y)) {
    InvalidateCropRect();
    return;
  }
  const QvIntPoint32 point{i32(x), i32(y)};

  const QvIntRect32 crop = mCropRect;
  // The handle starts as the square around the top-left corner. Each entry moves it on:
  // bottom-left, then bottom-right, then top-right, each paired with its opposite corner as the
  // anchor. For a crop of left 10, top 20, right 50, bottom 60, the first square spans 7…13 across
  // and 17…23 down. The first corner hit wins.
  QvIntRect32 handle{crop.left - kHandleReach, crop.top - kHandleReach, crop.top + kHandleReach,
                     crop.left + kHandleReach};
  struct Corner {
    long dx, dy;            // moves the handle square here from the previous corner
    long anchorX, anchorY;  // the opposite corner
  };
  const Corner corners[] = {{0, 0, crop.right, crop.bottom},
                            {0, crop.bottom - crop.top, crop.right, crop.top},
                            {crop.right - crop.left, 0, crop.left, crop.top},
                            {0, crop.top - crop.bottom, crop.left, crop.bottom}};
  for (const Corner& corner : corners) {
    QvOffsetRect(handle, corner.dx, corner.dy);
    if (!QvPtInRect(point, handle)) continue;
    // Before the drag, the marquee is erased by redrawing its drawn canvas with the skip set.
    mSkipDraw = 1;
    if (CQvFrameView* drawn = DrawnCanvas()) drawn->Draw(nullptr);
    mSkipDraw = 0;
    mCropRect = TrackMouse(corner.anchorX, corner.anchorY, frame, &canvas);
    // After the drag, the new marquee is drawn magnified onto the window and recorded as drawn.
    SetDrawnCanvas(&canvas);
    mDrawnRect = mCropRect;
    DrawCropRect(true);
    return;
  }

  // Edges are included, so a click on the right or bottom line still crops.
  if (!QvPtInRect(point, crop)) {
    InvalidateCropRect();
    return;
  }

  // Only the part on the current frame can be cropped to: an edit may have moved or shrunk the
  // frame under the marquee.
  QvIntRect32 kept{};
  u32 fx0 = 0, fy0 = 0, fx1 = 0, fy1 = 0;
  CGIFDoc* doc = CKinoloopApp::GetCurrentDocPtr();
  if (doc != nullptr && QvIntersect(crop, frame, kept) && !kept.IsEmpty() &&
      canvas.LogScrToQvImage(u32(kept.left), u32(kept.top), fx0, fy0) &&
      canvas.LogScrToQvImage(u32(kept.right - 1), u32(kept.bottom - 1), fx1, fy1)) {
    QvUnsRect32 rect{fx0, fy0, fy1 + 1, fx1 + 1};
    doc->ObeyCommand(cmd_KLCropToRect, &rect);
  }
  // The marquee goes away whether or not the crop ran.
  InvalidateCropRect();
}

QvIntRect32 CCropAttachment::TrackMouse(long x0, long y0, const QvIntRect32& bound, CQvFrameView* canvas) {
  // The rectangle starts empty at the anchor.
  QvIntRect32 result{i32(x0), i32(y0), i32(y0), i32(x0)};
  Rect band = LocalRect(*canvas, result);
  const long k = KLMagnificationFactor(*canvas);
  auto* scroller = dynamic_cast<LScroller*>(canvas->GetSuperView());

  // XOR drawing undoes itself. Each move erases the old band before drawing the new one, and the
  // call after the loop erases the last band.
  auto frameBand = [&] {
    canvas->FocusDraw();
    PenMode(patXor);
    PenSize(SInt16(k), SInt16(k));
    FrameRect(&band);
  };

  CKLCanvasInput& input = CKLCanvasInput::Get();
  Point mouse = input.GetMouse(*canvas);
  while (input.StillDown()) {
    const Point previous = mouse;
    mouse = input.GetMouse(*canvas);
    // No movement means no redraw.
    if (mouse.h == previous.h && mouse.v == previous.v) continue;
    frameBand();
    if (scroller != nullptr) {
      const QvScrollSteps scrolled =
          QvHandleAutoScroll(scroller, canvas, kScrollMargin, kScrollStepPerFactor * k, previous, mouse, 1);
      mouse.h = SInt16(mouse.h + scrolled.h);
      mouse.v = SInt16(mouse.v + scrolled.v);
    }
    long x = 0, y = 0;
    // The result of the conversion is ignored here: the clamp below takes whatever point it
    // produced.
    canvas->LocalToLogScr(mouse.h, mouse.v, x, y);
    BindPtToRect(bound, x, y);
    // The rectangle is normalized whichever way the drag went. Anchor (50, 60) with mouse (30, 80)
    // gives left 30, top 60, bottom 80, right 50.
    result = {i32(std::min(x, x0)), i32(std::min(y, y0)), i32(std::max(y, y0)), i32(std::max(x, x0))};
    band = LocalRect(*canvas, result);
    frameBand();
  }
  frameBand();
  return result;
}

void CCropAttachment::DrawCropRect(u8 scaled) {
  CQvFrameView* canvas = GetMarqueeCanvas();
  CQvFrameView* drawn = DrawnCanvas();
  const auto same = [](const QvIntRect32& a, const QvIntRect32& b) {
    return a.left == b.left && a.top == b.top && a.bottom == b.bottom && a.right == b.right;
  };
  // Same canvas and same rectangle: a single XOR pass.
  if (canvas == drawn && same(mCropRect, mDrawnRect)) {
    DrawOneCropRect(canvas, mCropRect, scaled);
    return;
  }
  // Otherwise the rectangle last drawn is XORed again, the current one is drawn, and the current
  // one becomes the drawn state.
  if (drawn != nullptr && !mDrawnRect.IsEmpty()) DrawOneCropRect(drawn, mDrawnRect, scaled);
  if (canvas != nullptr && !mCropRect.IsEmpty()) DrawOneCropRect(canvas, mCropRect, scaled);
  SetDrawnCanvas(canvas);
  mDrawnRect = mCropRect;
}

void CCropAttachment::DrawOneCropRect(CQvFrameView* canvas, QvIntRect32 rect, u8 scaled) {
  if (canvas == nullptr) return;
  long factor = 1;
  // Unscaled, the logical rectangle is used as port coordinates directly, with a one-pixel pen.
  Rect marquee{SInt16(rect.top), SInt16(rect.left), SInt16(rect.bottom), SInt16(rect.right)};
  if (scaled != 0) {
    marquee = LocalRect(*canvas, rect);
    factor = KLMagnificationFactor(*canvas);
    // Into the offscreen, the current port while the canvas renders; onto the window otherwise.
    canvas->FocusDraw();
  }
  // The handle reach scales with magnification: at factor 4, each handle reaches 12 pixels either
  // side of its corner.
  const SInt16 reach = SInt16(kHandleReach * factor);
  Rect handle{SInt16(marquee.top - reach), SInt16(marquee.left - reach), SInt16(marquee.top + reach),
              SInt16(marquee.left + reach)};
  StColorPenState saved;
  PenMode(patXor);
  PenSize(SInt16(factor), SInt16(factor));
  FrameRect(&marquee);
  PaintRect(&handle);
  const SInt16 width = SInt16(marquee.right - marquee.left), height = SInt16(marquee.bottom - marquee.top);
  // The handle moves from the top-left corner to the bottom-left, bottom-right and top-right
  // corners.
  OffsetRect(&handle, 0, height);
  PaintRect(&handle);
  OffsetRect(&handle, width, 0);
  PaintRect(&handle);
  OffsetRect(&handle, 0, SInt16(-height));
  PaintRect(&handle);
}
