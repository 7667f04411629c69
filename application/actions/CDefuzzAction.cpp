/*
 * The defuzz brush copies the mask before the stroke starts. At each point along the path, it
 * makes pixels transparent where a neighbour was transparent in that copy. Reading the copy, not
 * the live mask, keeps the spread to one pixel however often the brush passes.
 */
#include "application/actions/CDefuzzAction.h"

#include <memory>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/image/QvBitmapImage.h"

CDefuzzAction::CDefuzzAction(u8 alreadyDone, CGIFDoc* doc) : CKLBrushAction(kItem, alreadyDone, doc) {}

void CDefuzzAction::Stroke(QvGIFFrame& frame) {
  QvBitmapImage* mask = frame.GetMaskPtr();
  QV_THROW_IF_NULL(mask, kQvErrInternal);
  // The copy is owned here and lives until the stroke ends.
  std::unique_ptr<QvImage> copy(mask->Duplicate());
  auto* startMask = dynamic_cast<QvBitmapImage*>(copy.get());
  QV_THROW_IF_NULL(startMask, kQvErrMemory);
  // The first-point callback does nothing, so the mask changes only through the along callback.
  TrackStroke([](u32, u32) {}, [&](u32 x, u32 y) { DefuzzPixel(mask, startMask, long(x), long(y)); });
  KeepTransparency(frame);
}

void DefuzzPixel(QvBitmapImage* mask, QvBitmapImage* startMask, long x, long y) {
  QV_THROW_IF_NULL(mask, kQvErrInternal);
  QV_THROW_IF_NULL(startMask, kQvErrInternal);
  const long width = long(mask->GetWidth()), height = long(mask->GetHeight());
  // Both masks are indexed with the same coordinates, so a size mismatch is refused with
  // kQvErrParam.
  if (long(startMask->GetWidth()) != width || long(startMask->GetHeight()) != height) QV_THROW(kQvErrParam);
  QvImageLock target(*mask);
  QvImageLock start(*startMask);
  const u32 targetRow = mask->GetRowBytes(), startRow = startMask->GetRowBytes();
  const u8 black = mask->GetBitmapBlackValue(), startBlack = startMask->GetBitmapBlackValue();
  // A neighbour outside the mask counts as opaque, so pixels on the border cannot spread
  // transparency in from beyond the image.
  const auto transparentAtStart = [&](long cx, long cy) {
    if (cx < 0 || cy < 0 || cx >= width || cy >= height) return false;
    return QvBitmapImage::GetPixel(start.Pixels(), startRow, u32(cx), u32(cy)) == startBlack;
  };
  // Brush at (0, 0): the rows and columns from -2 to -1 are skipped, so only the 3 x 3 pixels from
  // 0 to 2 are tested.
  for (long cy = y - 2; cy <= y + 2; ++cy) {
    for (long cx = x - 2; cx <= x + 2; ++cx) {
      if (cx < 0 || cy < 0 || cx >= width || cy >= height) continue;
      if (transparentAtStart(cx - 1, cy) || transparentAtStart(cx + 1, cy) || transparentAtStart(cx, cy + 1) ||
          transparentAtStart(cx, cy - 1)) {
        QvBitmapImage::SetPixel(target.Pixels(), targetRow, u32(cx), u32(cy), black);
      }
    }
  }
}
