#pragma once
// Moves every selected frame to one position, and the checks the position dialog and the document
// make before such a move.

#include "application/actions/CKLFramePosAction.h"
#include "qvcode2/base/QvGeometry.h"

class CKLSetPos : public CKLFramePosAction {
 public:
  static constexpr short kItem = 27;

  CKLSetPos(const QvUnsPoint16& position, short stringListID, short item, CGIFDoc* doc);

  // Whether every selected frame placed at position lies inside the logical screen.
  static bool InBounds(CGIFDoc* document, const QvUnsPoint16& position);
  // The largest left and top that keep every selected frame inside: the logical size without a
  // selection, 0 for a frame larger than the screen (never a wrapped value), at most 65535.
  static void GetMinAndMaxPos(CGIFDoc* document, u16& maxX, u16& maxY);

 protected:
  void ChangePosition(QvAnimation* animation, QvImage* frame, QvGIFFrameInfo* record) override;

 private:
  QvUnsPoint16 mPosition;
};
