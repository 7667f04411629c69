#pragma once
// Moves every selected frame by an offset, and the check the offset dialog makes before such a move.

#include "application/actions/CKLFramePosAction.h"
#include "qvcode2/base/QvGeometry.h"

class CKLOffsetPos : public CKLFramePosAction {
 public:
  static constexpr short kItem = 30;

  CKLOffsetPos(QvIntPoint32 delta, short stringListID, short item, CGIFDoc* doc);

  // Whether every selected frame moved by delta still lies inside the logical screen.
  static bool InBounds(CGIFDoc* document, const QvIntPoint32& delta);

 protected:
  // 21 when a frame would leave the 16-bit range of its record; the first run then changes nothing.
  void ChangePosition(QvAnimation* animation, QvImage* frame, QvGIFFrameInfo* record) override;

 private:
  QvIntPoint32 mDelta;
};
