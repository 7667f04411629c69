/*
 * Redo writes mInterlace into the record of each selected frame through ChangeSelectedFrameInfo,
 * and undo hands the saved records back through RestoreFrameInfo.
 */
#include "application/actions/CKLInterlaceAction.h"

#include "qvcode2/gif/QvGIFFrameInfo.h"

CKLInterlaceAction::CKLInterlaceAction(u8 interlace, short stringListID, short item, u8 alreadyDone, CGIFDoc* doc)
    : CQvKLAction(stringListID, item, alreadyDone, doc), mInterlace(interlace) {
  SetUpdateFlags(UpdateFlags{.framesWindow = true, .background = true});
}

void CKLInterlaceAction::RedoSelf() {
  ChangeSelectedFrameInfo([this](QvGIFFrameInfo& record) { record.mInterlaceFlag = mInterlace; });
}

void CKLInterlaceAction::UndoSelf() { RestoreFrameInfo(); }
