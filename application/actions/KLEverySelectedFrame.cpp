/*
 * Walks the selected frames through the animation's first and next selection calls and gives each
 * frame with its GIF record to the caller's test.
 */
#include "application/actions/KLEverySelectedFrame.h"

#include "application/document/CGIFDoc.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/image/QvImage.h"

bool KLEverySelectedFrame(CGIFDoc* document, const std::function<bool(QvImage*, const QvGIFFrameInfo&)>& visit) {
  QV_THROW_IF_NULL(document, 27);
  QvAnimation* animation = document->GetAnimPtr();
  u32 index = 0;
  QvImage* frame = nullptr;
  for (bool found = animation->GetFirstSelectedFrame(index, &frame); found;
       found = animation->GetNextSelectedFrame(index, index, &frame)) {
    QV_THROW_IF_NULL(frame, 27);
    // A frame whose record is of another format raises 27 instead of being skipped.
    const auto* record = dynamic_cast<const QvGIFFrameInfo*>(frame->GetFormatInfo());
    QV_THROW_IF_NULL(record, 27);
    if (!visit(frame, *record)) return false;
  }
  return true;
}
