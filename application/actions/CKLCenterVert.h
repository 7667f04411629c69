#pragma once
// Centres every selected frame down the logical screen, rounding towards the top; a frame taller than the
// screen goes to its top edge.

#include "application/actions/CKLFramePosAction.h"

class CKLCenterVert : public CKLFramePosAction {
 public:
  static constexpr short kItem = 26;

  CKLCenterVert(short stringListID, short item, CGIFDoc* doc) : CKLFramePosAction(stringListID, item, doc) {}

 protected:
  void ChangePosition(QvAnimation* animation, QvImage* frame, QvGIFFrameInfo* record) override;
};
