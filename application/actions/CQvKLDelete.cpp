#include "application/actions/CQvKLDelete.h"

CQvKLDelete::CQvKLDelete(short stringListID, short item, u8 alreadyDone, CGIFDoc* doc)
    : CQvKLAction(stringListID, item, alreadyDone, doc) {
  SetUpdateFlags(UpdateFlags{
      .docWindow = true, .framesWindow = true, .palette = true, .frameCount = true, .thumbnails = Thumbnails::kAll});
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
