#include "application/actions/CKLDelayAction.h"

#include "qvcode2/gif/QvGIFFrameInfo.h"

CKLDelayAction::CKLDelayAction(u16 delay, short stringListID, short item, u8 alreadyDone, CGIFDoc* doc)
    : CQvKLAction(stringListID, item, alreadyDone, doc), mDelay(delay) {
  SetUpdateFlags(0, 1, 1, 0, 0, 0, kThumbnailsNone);
}

void CKLDelayAction::RedoSelf() {
  ChangeSelectedFrameInfo([this](QvGIFFrameInfo& record) {
    record.mHasGraphicControl = 1;
    record.mDelay = mDelay;
  });
}

void CKLDelayAction::UndoSelf() { RestoreFrameInfo(); }
