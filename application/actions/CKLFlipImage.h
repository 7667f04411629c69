#pragma once
// Mirrors the current frame, horizontally or vertically. The flipped frames are built first and
// swapped in, so the action ends up holding the old frames and never copies one.

#include "application/actions/CQvKLAction.h"

enum QvKLFlipDirection : u8 {
  kQvKLFlipHorizontal = 0,
  kQvKLFlipVertical = 1,
};

class CKLFlipImage : public CQvKLAction {
 public:
  static constexpr short kItem = 4;

  CKLFlipImage(short stringListID, short item, u8 alreadyDone, CGIFDoc* doc, QvKLFlipDirection direction);

  // Makes the flipped frame of that index (its record copied: place, size, delay, disposal, palette
  // and transparency stay) and appends it to the save list.
  void AppendFlippedFrameToSaveList(u32 index);

 protected:
  void RedoSelf() override;
  void UndoSelf() override;

  u8 mDirection;
};
