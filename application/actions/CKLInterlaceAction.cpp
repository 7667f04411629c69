#include "application/actions/CKLInterlaceAction.h"

#include "qvcode2/gif/QvGIFFrameInfo.h"

CKLInterlaceAction::CKLInterlaceAction(u8 interlace, short stringListID, short item, u8 alreadyDone, CGIFDoc* doc)
    : CQvKLAction(stringListID, item, alreadyDone, doc), mInterlace(interlace) {
  SetUpdateFlags(0, 1, 1, 0, 0, 0, kThumbnailsNone);
}

void CKLInterlaceAction::RedoSelf() {
  ChangeSelectedFrameInfo([this](QvGIFFrameInfo& record) { record.mInterlaceFlag = mInterlace; });
}

void CKLInterlaceAction::UndoSelf() { RestoreFrameInfo(); }
