/*
 * Sets the top offset with FarEdge, using the screen's height and the frame's height.
 */
#include "application/actions/CKLAlignBottom.h"

#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/image/QvImage.h"

void CKLAlignBottom::ChangePosition(QvAnimation* animation, QvImage* frame, QvGIFFrameInfo* record) {
  record->mTop = FarEdge(animation->GetGlobalHeight(), frame->GetHeight());
}
