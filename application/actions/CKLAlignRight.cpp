/*
 * Sets the left offset with FarEdge, using the screen's width and the frame's width.
 */
#include "application/actions/CKLAlignRight.h"

#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/image/QvImage.h"

void CKLAlignRight::ChangePosition(QvAnimation* animation, QvImage* frame, QvGIFFrameInfo* record) {
  record->mLeft = FarEdge(animation->GetGlobalWidth(), frame->GetWidth());
}
