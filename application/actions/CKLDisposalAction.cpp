/*
 * Writes the stored disposal method and user-input flag into each selected frame's record through
 * the base's frame-info change, and leaves undo to the base's record restore.
 */
#include "application/actions/CKLDisposalAction.h"

#include "qvcode2/gif/QvGIFFrameInfo.h"

CKLDisposalAction::CKLDisposalAction(QvGIFDisposal disposal, u8 userInput, short stringListID, short item,
                                     u8 alreadyDone, CGIFDoc* doc)
    : CQvKLAction(stringListID, item, alreadyDone, doc), mDisposal(disposal), mUserInput(userInput) {
  SetUpdateFlags(UpdateFlags{.framesWindow = true, .background = true});
}

void CKLDisposalAction::RedoSelf() {
  ChangeSelectedFrameInfo([this](QvGIFFrameInfo& record) {
    record.mHasGraphicControl = 1;
    record.mUserInputFlag = mUserInput;
    // mDisposal is kept as a raw byte, so it is cast back to the enum when written.
    record.mDisposal = static_cast<QvGIFDisposal>(mDisposal);
  });
}

void CKLDisposalAction::UndoSelf() { RestoreFrameInfo(); }
