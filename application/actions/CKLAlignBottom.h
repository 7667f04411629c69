#pragma once
// Puts every selected frame against the bottom edge of the logical screen; a frame taller than the
// screen goes to its top edge.

#include "application/actions/CKLFramePosAction.h"

class CKLAlignBottom : public CKLFramePosAction {
 public:
  static constexpr short kItem = 24;

  CKLAlignBottom(short stringListID, short item, CGIFDoc* doc) : CKLFramePosAction(stringListID, item, doc) {}

 protected:
  void ChangePosition(QvAnimation* animation, QvImage* frame, QvGIFFrameInfo* record) override;
};
