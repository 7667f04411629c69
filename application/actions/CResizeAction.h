#pragma once
// Resizes the current frame, resampling its pixels. The frame is moved back inside the logical screen
// when its new size would reach past it; a size of 0 or larger than the screen is refused (21).

#include "application/actions/CQvKLAction.h"

class CResizeAction : public CQvKLAction {
 public:
  static constexpr short kItem = 35;

  CResizeAction(u8 alreadyDone, CGIFDoc* doc, long width, long height);

 protected:
  void RedoSelf() override;
  void UndoSelf() override;

 private:
  i32 mWidth;
  i32 mHeight;
};
