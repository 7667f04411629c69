/*
 * Builds flipped copies of every selected frame on the first redo only; later redos and the
 * inherited undo just swap them with the document's frames.
 */
#include "application/actions/CKLFlipFrames.h"

CKLFlipFrames::CKLFlipFrames(short stringListID, short item, u8 alreadyDone, CGIFDoc* doc, QvKLFlipDirection direction)
    : CKLFlipImage(stringListID, item, alreadyDone, doc, direction) {}

void CKLFlipFrames::RedoSelf() {
  if (IsVirgin()) {
    ForEachSelectedFrame([this](u32 index) { AppendFlippedFrameToSaveList(index); });
  }
  RestoreFrames();
}
