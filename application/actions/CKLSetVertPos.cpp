#include "application/actions/CKLSetVertPos.h"

#include "application/actions/KLEverySelectedFrame.h"
#include "application/document/CGIFDoc.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/image/QvImage.h"

CKLSetVertPos::CKLSetVertPos(u16 y, short stringListID, short item, CGIFDoc* doc)
    : CKLFramePosAction(stringListID, item, doc), mY(y) {}

void CKLSetVertPos::ChangePosition(QvAnimation*, QvImage*, QvGIFFrameInfo* record) { record->mTop = mY; }

bool CKLSetVertPos::InBounds(CGIFDoc* document, u16 y) {
  const u64 screen = document->GetAnimPtr()->GetGlobalHeight();
  return KLEverySelectedFrame(
      document, [&](QvImage* frame, const QvGIFFrameInfo&) { return y + u64(frame->GetHeight()) <= screen; });
}
