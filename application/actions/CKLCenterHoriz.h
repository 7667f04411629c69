#pragma once
// Centres every selected frame across the logical screen, rounding towards the left; a frame wider than
// the screen goes to its left edge.

#include "application/actions/CKLFramePosAction.h"

class CKLCenterHoriz : public CKLFramePosAction {
 public:
  static constexpr short kItem = 25;

  CKLCenterHoriz(short stringListID, short item, CGIFDoc* doc) : CKLFramePosAction(stringListID, item, doc) {}

 protected:
  void ChangePosition(QvAnimation* animation, QvImage* frame, QvGIFFrameInfo* record) override;
};
