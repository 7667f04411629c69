/*
 * Keeps the single-frame flip's builder and swapping undo; only redo widens to the selection.
 */
#pragma once
// Mirrors every selected frame.

#include "application/actions/CKLFlipImage.h"

class CKLFlipFrames : public CKLFlipImage {
 public:
  CKLFlipFrames(short stringListID, short item, u8 alreadyDone, CGIFDoc* doc, QvKLFlipDirection direction);

 protected:
  void RedoSelf() override;
};
