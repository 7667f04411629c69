/*
 * The first run saves the current frame, then lets the subclass's Stroke paint it while
 * TrackStroke follows the mouse. If the stroke throws, the saved frame is swapped back before the
 * error goes on. Later runs and undo only call RestoreFrames, which exchanges the live frame and
 * the saved one. TrackStroke maps each mouse point from canvas-local coordinates to the logical
 * screen, then to image pixels, and hands out the points of each segment.
 */
#include "application/actions/CKLBrushAction.h"

#include "application/actions/CKLCanvasInput.h"
#include "application/document/CGIFDoc.h"
#include "application/document/KLCanvas.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/base/QvLine.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/image/QvBitmapImage.h"

CKLBrushAction::CKLBrushAction(short item, u8 alreadyDone, CGIFDoc* doc)
    : CQvKLAction(kActionStringsID, item, alreadyDone, doc) {
  // Undo and redo swap whole frames: the palette window must let go of the old frame's table.
  SetUpdateFlags(
      UpdateFlags{.docWindow = true, .framesWindow = true, .palette = true, .thumbnails = Thumbnails::kSaved});
}

void CKLBrushAction::RedoSelf() {
  if (!IsVirgin()) {
    RestoreFrames();
    return;
  }
  // With no frames, nothing is saved and the stroke never starts.
  if (GetAnimPtr()->GetCount() == 0) return;
  const u32 index = GetDocument()->GetCurrentFrame();
  QvGIFFrame* frame = GetGIFFrame(index);
  SaveFrameAtIndex(index);
  try {
    Stroke(*frame);
  } catch (...) {
    RestoreFrames();
    throw;
  }
}

void CKLBrushAction::UndoSelf() { RestoreFrames(); }

void CKLBrushAction::TrackStroke(const std::function<void(u32, u32)>& first,
                                 const std::function<void(u32, u32)>& along) {
  CKLCanvasInput& input = CKLCanvasInput::Get();
  KLCanvas& canvas = GetDocument()->GetCanvas();
  bool started = false;
  i32 previousX = 0, previousY = 0;
  while (input.StillDown()) {
    const Point mouse = input.GetMouse(canvas.GetCanvasView());
    long x = 0, y = 0;
    u32 px = 0, py = 0;
    // A point off the screen or off the frame is skipped and tracking goes on; it does not end the
    // stroke.
    if (!canvas.LocalToLogScr(mouse.h, mouse.v, x, y)) continue;
    if (!canvas.LogScrToQvImage(u32(x), u32(y), px, py)) continue;
    // The first point on the frame also seeds the previous point, so the first segment starts
    // there.
    if (!started) {
      started = true;
      first(px, py);
      previousX = i32(px);
      previousY = i32(py);
    }
    // The line's end is not handed out: it starts the next segment.
    QvLine line(previousX, previousY, i32(px), i32(py));
    i32 lx = 0, ly = 0;
    while (line.GetPoint(&lx, &ly)) along(u32(lx), u32(ly));
    previousX = i32(px);
    previousY = i32(py);
    // The canvas is redrawn after each mouse sample, so the stroke shows while the button is held.
    canvas.Redraw();
  }
}

void CKLBrushAction::KeepTransparency(QvGIFFrame& frame) {
  // A frame without its transparency flag is left unchanged.
  if (frame.GetTransparencyFlag() == 0) return;
  GetGIFRecord(frame).mHasGraphicControl = 1;
}

void QvMakeMaskPixelTransparent(QvBitmapImage& mask, long x, long y) {
  // Negative values are rejected first, so the unsigned comparison with the mask's size is sound.
  if (x < 0 || y < 0 || u64(x) >= mask.GetWidth() || u64(y) >= mask.GetHeight()) return;
  QvImageLock lock(mask);
  QvBitmapImage::SetPixel(lock.Pixels(), mask.GetRowBytes(), u32(x), u32(y), mask.GetBitmapBlackValue());
}
