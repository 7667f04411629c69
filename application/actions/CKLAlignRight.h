#pragma once
// Puts every selected frame against the right edge of the logical screen; a frame wider than the
// screen goes to its left edge.

#include "application/actions/CKLFramePosAction.h"

class CKLAlignRight : public CKLFramePosAction {
 public:
  static constexpr short kItem = 22;

  CKLAlignRight(short stringListID, short item, CGIFDoc* doc) : CKLFramePosAction(stringListID, item, doc) {}

 protected:
  void ChangePosition(QvAnimation* animation, QvImage* frame, QvGIFFrameInfo* record) override;
};
