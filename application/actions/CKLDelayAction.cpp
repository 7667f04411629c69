/*
 * Gives each selected frame the stored delay through the base's frame-info change, and leaves undo
 * to the base's record restore.
 */
#include "application/actions/CKLDelayAction.h"

#include "qvcode2/gif/QvGIFFrameInfo.h"

CKLDelayAction::CKLDelayAction(u16 delay, short stringListID, short item, u8 alreadyDone, CGIFDoc* doc)
    : CQvKLAction(stringListID, item, alreadyDone, doc), mDelay(delay) {
  SetUpdateFlags(UpdateFlags{.framesWindow = true, .background = true});
}

void CKLDelayAction::RedoSelf() {
  ChangeSelectedFrameInfo([this](QvGIFFrameInfo& record) {
    // The flag is set because a GIF frame keeps its delay in the graphic control extension.
    record.mHasGraphicControl = 1;
    record.mDelay = mDelay;
  });
}

void CKLDelayAction::UndoSelf() { RestoreFrameInfo(); }
