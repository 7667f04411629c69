/*
 * The first RedoSelf saves the size and every frame record before asking the document to resize.
 * Later redos and every undo call SwapSizeAndRecords, which restores the size first and then the
 * records.
 */
#include "application/actions/CKLLogSizeAction.h"

#include "application/document/CGIFDoc.h"

CKLLogSizeAction::CKLLogSizeAction(QvKLFrameAlign align, u32 width, u32 height, short stringListID, short item,
                                   u8 alreadyDone, CGIFDoc* doc)
    : CQvKLAction(stringListID, item, alreadyDone, doc), mAlignment(align), mWidth(width), mHeight(height) {
  SetUpdateFlags(
      UpdateFlags{.docWindow = true, .framesWindow = true, .globalSize = true, .thumbnails = Thumbnails::kAll});
}

void CKLLogSizeAction::RedoSelf() {
  if (!IsVirgin()) {
    SwapSizeAndRecords();
    return;
  }
  SaveGlobalSize();
  SaveAllFrameInfo();
  // On a refusal the document has kept its size and moved no frame; the base frees the records.
  GetDocument()->ChangeLogicalSize(QvKLFrameAlign(mAlignment), mWidth, mHeight, 1);
}

void CKLLogSizeAction::UndoSelf() { SwapSizeAndRecords(); }

void CKLLogSizeAction::SwapSizeAndRecords() {
  RestoreGlobalSize();
  try {
    RestoreFrameInfo();
  } catch (...) {
    // Restoring the size a second time takes back the first exchange, so the size and the records
    // stay matched when the records fail.
    RestoreGlobalSize();
    throw;
  }
}
