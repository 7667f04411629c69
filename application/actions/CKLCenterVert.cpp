/*
 * Sets the top offset with Middle, using the screen's height and the frame's height.
 */
#include "application/actions/CKLCenterVert.h"

#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/image/QvImage.h"

void CKLCenterVert::ChangePosition(QvAnimation* animation, QvImage* frame, QvGIFFrameInfo* record) {
  record->mTop = Middle(animation->GetGlobalHeight(), frame->GetHeight());
}
