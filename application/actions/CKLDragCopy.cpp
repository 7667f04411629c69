#include "application/actions/CKLDragCopy.h"

#include "qvcode2/gif/QvAnimation.h"

CKLDragCopy::CKLDragCopy(u32 insertionIndex, short stringListID, short item, u8 alreadyDone, CGIFDoc* doc)
    : CQvKLAction(stringListID, item, alreadyDone, doc), mInsertionIndex(insertionIndex) {
  SetUpdateFlags(1, 1, 0, 1, 1, 0, kThumbnailsAll);
}

void CKLDragCopy::RedoSelf() {
  const bool firstRun = IsVirgin();
  if (firstRun) {
    SaveSelectedFrames();
    for (u32 k = 0, n = GetSaveCount(); k < n; ++k) SetListItemDocIndex(k, mInsertionIndex + k);
  }
  const u32 n = GetSaveCount();
  if (n == 0) return;
  RestoreCutFrames();
  if (firstRun) {
    try {
      QvAnimation* animation = GetAnimPtr();
      animation->DeselectAll();
      animation->SelectRangeOfFrames(mInsertionIndex, mInsertionIndex + n - 1);
    } catch (...) {
      // The copies leave again, so that the failed run leaves the document as it was.
      RecutFrames();
      throw;
    }
  }
}

void CKLDragCopy::UndoSelf() {
  if (GetSaveCount() > 0) RecutFrames();
}
