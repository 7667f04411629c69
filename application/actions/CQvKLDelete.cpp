#include "application/actions/CQvKLDelete.h"

CQvKLDelete::CQvKLDelete(short stringListID, short item, u8 alreadyDone, CGIFDoc* doc)
    : CQvKLAction(stringListID, item, alreadyDone, doc) {
  SetUpdateFlags(1, 1, 0, 1, 1, 0, kThumbnailsAll);
}

void CQvKLDelete::RedoSelf() {
  if (IsVirgin()) {
    CutSelectedFrames();
  } else if (GetSaveCount() > 0) {
    // With nothing selected at the first run there is nothing to cut again.
    RecutFrames();
  }
}

void CQvKLDelete::UndoSelf() { RestoreCutFrames(); }
