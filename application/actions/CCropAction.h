#pragma once
// Crops the current frame to a rectangle in the frame's own pixels. The frame keeps its place on the
// screen: the cropped frame sits where the rectangle was.

#include "application/actions/CQvKLAction.h"
#include "qvcode2/base/QvGeometry.h"

class CCropAction : public CQvKLAction {
 public:
  static constexpr short kItem = 17;

  // A rectangle that is empty or reaches outside the frame is refused by the run (21), which then
  // changes nothing.
  CCropAction(u8 alreadyDone, CGIFDoc* doc, QvUnsRect32 rect);

 protected:
  void RedoSelf() override;
  void UndoSelf() override;

 private:
  QvUnsRect32 mRect;
};
