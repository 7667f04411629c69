/*
 * Copies the selected frames into the animation at an insertion index. The first redo saves the
 * selection and points each saved item at its new place, then the shared insertion helper puts
 * them in. Undo cuts them out again.
 */
#include "application/actions/CKLDragCopy.h"

#include "application/actions/KLInsertSavedFrames.h"

CKLDragCopy::CKLDragCopy(u32 insertionIndex, short stringListID, short item, u8 alreadyDone, CGIFDoc* doc)
    : CQvKLAction(stringListID, item, alreadyDone, doc), mInsertionIndex(insertionIndex) {
  SetUpdateFlags(UpdateFlags{
      .docWindow = true, .framesWindow = true, .palette = true, .frameCount = true, .thumbnails = Thumbnails::kAll});
}

void CKLDragCopy::RedoSelf() {
  const bool firstRun = IsVirgin();
  if (firstRun) {
    SaveSelectedFrames();
    // The copies land one after another: with index 3 and two saved frames, the items go to 3 and
    // 4.
    for (u32 k = 0, n = GetSaveCount(); k < n; ++k) SetListItemDocIndex(k, mInsertionIndex + k);
  }
  KLInsertSavedFrames(*this, mInsertionIndex, firstRun);
}

void CKLDragCopy::UndoSelf() {
  if (GetSaveCount() > 0) RecutFrames();
}
