#pragma once
// Puts every selected frame against the left edge of the logical screen.

#include "application/actions/CKLFramePosAction.h"

class CKLAlignLeft : public CKLFramePosAction {
 public:
  static constexpr short kItem = 21;

  CKLAlignLeft(short stringListID, short item, CGIFDoc* doc) : CKLFramePosAction(stringListID, item, doc) {}

 protected:
  void ChangePosition(QvAnimation* animation, QvImage* frame, QvGIFFrameInfo* record) override;
};
