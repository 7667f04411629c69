#pragma once
// Moves every selected frame to one top, leaving the other coordinate alone.

#include "application/actions/CKLFramePosAction.h"

class CKLSetVertPos : public CKLFramePosAction {
 public:
  static constexpr short kItem = 29;

  CKLSetVertPos(u16 y, short stringListID, short item, CGIFDoc* doc);

  // Whether every selected frame with its top at y ends inside the logical screen.
  static bool InBounds(CGIFDoc* document, u16 y);

 protected:
  void ChangePosition(QvAnimation* animation, QvImage* frame, QvGIFFrameInfo* record) override;

 private:
  u16 mY;
};
