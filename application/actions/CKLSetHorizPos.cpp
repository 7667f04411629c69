#include "application/actions/CKLSetHorizPos.h"

#include "application/actions/KLEverySelectedFrame.h"
#include "application/document/CGIFDoc.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/image/QvImage.h"

CKLSetHorizPos::CKLSetHorizPos(u16 x, short stringListID, short item, CGIFDoc* doc)
    : CKLFramePosAction(stringListID, item, doc), mX(x) {}

void CKLSetHorizPos::ChangePosition(QvAnimation*, QvImage*, QvGIFFrameInfo* record) { record->mLeft = mX; }

bool CKLSetHorizPos::InBounds(CGIFDoc* document, u16 x) {
  const u64 screen = document->GetAnimPtr()->GetGlobalWidth();
  return KLEverySelectedFrame(
      document, [&](QvImage* frame, const QvGIFFrameInfo&) { return x + u64(frame->GetWidth()) <= screen; });
}
