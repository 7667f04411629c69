#pragma once
// Puts every selected frame against the top edge of the logical screen.

#include "application/actions/CKLFramePosAction.h"

class CKLAlignTop : public CKLFramePosAction {
 public:
  static constexpr short kItem = 23;

  CKLAlignTop(short stringListID, short item, CGIFDoc* doc) : CKLFramePosAction(stringListID, item, doc) {}

 protected:
  void ChangePosition(QvAnimation* animation, QvImage* frame, QvGIFFrameInfo* record) override;
};
