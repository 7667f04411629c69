/*
 * Sets the left offset with Middle, using the screen's width and the frame's width.
 */
#include "application/actions/CKLCenterHoriz.h"

#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/image/QvImage.h"

void CKLCenterHoriz::ChangePosition(QvAnimation* animation, QvImage* frame, QvGIFFrameInfo* record) {
  record->mLeft = Middle(animation->GetGlobalWidth(), frame->GetWidth());
}
