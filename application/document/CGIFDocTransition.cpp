// A frame rendered alone over the background colour, as a transition takes its two sources.

#include <memory>

#include "application/document/CGIFDoc.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/image/QvGWorldImage.h"

QvGWorldImage* CGIFDoc::RenderFrameAsGWorld(u32 index) {
  QvAnimation* animation = GetAnimPtr();
  const u32 width = animation->GetGlobalWidth(), height = animation->GetGlobalHeight();
  auto* frame = dynamic_cast<QvGIFFrame*>(animation->GetFrame(index));
  QV_THROW_IF_NULL(frame, kQvErrInternal);
  auto* record = dynamic_cast<QvGIFFrameInfo*>(frame->GetFormatInfo());
  QV_THROW_IF_NULL(record, kQvErrInternal);

  auto image = std::make_unique<QvGWorldImage>(width, height, kQvGWorld32Bit, nullptr, 1);
  QvImageLock lock(*image);
  const u32 rowBytes = image->GetRowBytes();
  QvImage::SetRGBPixelData(mBackgroundColor, QvUnsRect32{0, 0, height, width}, rowBytes, 4, 1, 2, 3, lock.Pixels());
  // Only the part of the frame inside the screen is drawn: the image ends at the screen's edges.
  const QvUnsRect32 placed{record->mLeft, record->mTop, u32(record->mTop) + frame->GetHeight(),
                           u32(record->mLeft) + frame->GetWidth()};
  QvUnsRect32 visible{};
  if (QvIntersect(placed, QvUnsRect32{0, 0, height, width}, visible) && !visible.IsEmpty()) {
    const QvUnsRect32 source{visible.left - placed.left, visible.top - placed.top, visible.bottom - placed.top,
                             visible.right - placed.left};
    frame->DrawGIF(0, source, QvUnsPoint32{visible.left, visible.top}, rowBytes, 4, 1, 2, 3, lock.Pixels());
  }
  return image.release();
}
