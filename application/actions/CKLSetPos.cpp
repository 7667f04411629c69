/*
 * Checks positions of the selected frames against the logical screen: whether all of them fit at a
 * given point, and the greatest left and top at which all of them fit.
 */
#include "application/actions/CKLSetPos.h"

#include <algorithm>

#include "application/actions/KLEverySelectedFrame.h"
#include "application/document/CGIFDoc.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/image/QvImage.h"

bool CKLSetPos::InBounds(CGIFDoc* document, const QvUnsPoint16& position) {
  QvAnimation* animation = document->GetAnimPtr();
  const u64 width = animation->GetGlobalWidth();
  const u64 height = animation->GetGlobalHeight();
  // The sums are taken in 64 bits, so a u16 position plus the frame's size cannot wrap and slip
  // under the limit.
  return KLEverySelectedFrame(document, [&](QvImage* frame, const QvGIFFrameInfo&) {
    return position.h + u64(frame->GetWidth()) <= width && position.v + u64(frame->GetHeight()) <= height;
  });
}

void CKLSetPos::GetMinAndMaxPos(CGIFDoc* document, u16& maxX, u16& maxY) {
  QvAnimation* animation = document->GetAnimPtr();
  const i64 width = animation->GetGlobalWidth();
  const i64 height = animation->GetGlobalHeight();
  // Starting at the screen size gives the logical size when nothing is selected, and each selected
  // frame can only lower it. For example, a 100-wide screen with frames 30 and 60 wide gives
  // min(70, 40) = 40.
  i64 x = width;
  i64 y = height;
  KLEverySelectedFrame(document, [&](QvImage* frame, const QvGIFFrameInfo&) {
    x = std::min(x, width - i64(frame->GetWidth()));
    y = std::min(y, height - i64(frame->GetHeight()));
    return true;
  });
  // A frame wider than the screen fits nowhere; 0 keeps it at the near edge rather than wrapping.
  maxX = u16(std::clamp<i64>(x, 0, 65535));
  maxY = u16(std::clamp<i64>(y, 0, 65535));
}
