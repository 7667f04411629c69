/*
 * The first RedoSelf saves the animation's GIF global record and writes the looping flag and count
 * that mSetting selects. Later redos and every undo restore the saved record.
 */
#include "application/actions/CKLLoopingAction.h"

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFGlobalInfo.h"

CKLLoopingAction::CKLLoopingAction(QvLoopSetting setting, u16 count, short stringListID, short item, u8 alreadyDone,
                                   CGIFDoc* doc)
    : CQvKLAction(stringListID, item, alreadyDone, doc), mSetting(setting), mCount(count) {
  SetUpdateFlags(UpdateFlags{.framesWindow = true, .background = true});
}

void CKLLoopingAction::RedoSelf() {
  if (!IsVirgin()) {
    RestoreGlobalInfo();
    return;
  }
  auto* global = dynamic_cast<QvGIFGlobalInfo*>(GetAnimPtr()->GetFormatInfoPtr());
  // The record is checked before SaveGlobalInfo, so a document without a GIF global record throws
  // with nothing saved.
  QV_THROW_IF_NULL(global, kQvErrInternal);
  SaveGlobalInfo();
  switch (mSetting) {
    case kQvLoopOnce: global->mLoopingFlag = 0; break;
    case kQvLoopForever:
      global->mLoopingFlag = 1;
      global->mLoopCount = 0;
      break;
    // Any other setting takes mCount. With mCount 0 this gives the same record as kQvLoopForever.
    default:
      global->mLoopingFlag = 1;
      global->mLoopCount = mCount;
      break;
  }
}

void CKLLoopingAction::UndoSelf() { RestoreGlobalInfo(); }
