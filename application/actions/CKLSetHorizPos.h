#pragma once
// Moves every selected frame to one left, leaving the other coordinate alone.

#include "application/actions/CKLFramePosAction.h"

class CKLSetHorizPos : public CKLFramePosAction {
 public:
  static constexpr short kItem = 28;

  CKLSetHorizPos(u16 x, short stringListID, short item, CGIFDoc* doc);

  // Whether every selected frame with its left at x ends inside the logical screen.
  static bool InBounds(CGIFDoc* document, u16 x);

 protected:
  void ChangePosition(QvAnimation* animation, QvImage* frame, QvGIFFrameInfo* record) override;

 private:
  u16 mX;
};
