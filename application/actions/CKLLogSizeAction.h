#pragma once
// Changes the logical screen size, moving every frame by the alignment that anchors them (see
// QvKLFrameAlign). The first run saves the size and every frame's record; undo and redo swap both.
// A size the document refuses (21, or a canvas that cannot take it) changes nothing.

#include "application/actions/CQvKLAction.h"
#include "application/document/QvKLFrameAlign.h"

class CKLLogSizeAction : public CQvKLAction {
 public:
  static constexpr short kItem = 10;

  CKLLogSizeAction(QvKLFrameAlign align, u32 width, u32 height, short stringListID, short item, u8 alreadyDone,
                   CGIFDoc* doc);

 protected:
  void RedoSelf() override;
  void UndoSelf() override;

 private:
  // The size and the records change places together or not at all.
  void SwapSizeAndRecords();

  u8 mAlignment;
  u32 mWidth;
  u32 mHeight;
};
