/*
 * Makes the selected frames opaque as one undo step: the first run copies each selected frame's
 * mask and then clears its transparency.
 */
#include "application/actions/CKLRemoveTrans.h"

#include "qvcode2/gif/QvGIFFrame.h"

CKLRemoveTrans::CKLRemoveTrans(short stringListID, short item, CGIFDoc* doc) : CQvKLAction(stringListID, item, 0, doc) {
  SetUpdateFlags(
      UpdateFlags{.docWindow = true, .framesWindow = true, .background = true, .thumbnails = Thumbnails::kSaved});
}

void CKLRemoveTrans::RedoSelf() {
  // Not the first run: the saved masks and the frames' masks are exchanged, which is also undo's
  // step.
  if (!IsVirgin()) {
    RestoreMasks();
    return;
  }
  SaveSelectedMasks();
  try {
    for (u32 k = 0, n = GetSaveCount(); k < n; ++k) GetGIFFrame(GetListItemDocIndex(k))->SetTransparencyToNone();
  } catch (...) {
    RestoreMasks();
    throw;
  }
}

void CKLRemoveTrans::UndoSelf() { RestoreMasks(); }
