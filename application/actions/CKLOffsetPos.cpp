/*
 * Checks a proposed move against the logical screen by testing the shifted rectangle of each
 * selected frame through KLEverySelectedFrame.
 */
#include "application/actions/CKLOffsetPos.h"

#include "application/actions/KLEverySelectedFrame.h"
#include "application/document/CGIFDoc.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/image/QvImage.h"

bool CKLOffsetPos::InBounds(CGIFDoc* document, const QvIntPoint32& delta) {
  QvAnimation* animation = document->GetAnimPtr();
  const i64 width = animation->GetGlobalWidth();
  const i64 height = animation->GetGlobalHeight();
  // In 64 bits: a left near 65535 plus a large offset must not wrap back inside.
  return KLEverySelectedFrame(document, [&](QvImage* frame, const QvGIFFrameInfo& record) {
    const i64 x = i64(record.mLeft) + delta.h;
    const i64 y = i64(record.mTop) + delta.v;
    // Take a screen 100 wide and a frame 10 wide. At left 89 moved by +2 it fails because 91 + 10
    // > 100. At left 5 moved by -6 it fails x >= 0.
    return x >= 0 && y >= 0 && x + i64(frame->GetWidth()) <= width && y + i64(frame->GetHeight()) <= height;
  });
}
