#include "qvcode2/files/QvFileReplacement.h"

#include "platform/toolbox/MacErrors.h"
#include "platform/toolbox/MacTemporaryFiles.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/files/QvFile.h"
#include "qvcode2/files/QvMacSpecToFileLoc.h"

QvFileReplacement::QvFileReplacement(const FSSpec& target, u32 creator, u32 type, Mode mode)
    : mTarget(target), mCreator(creator), mType(type), mMode(mode) {
  Boolean isFolder = false;
  Boolean wasAliased = false;
  // A dangling link answers fnfErr and stays as it is: nothing is written through it, and the user is
  // told why.
  const OSErr found = ResolveAliasFile(&mTarget, true, &isFolder, &wasAliased);
  if (found != fnfErr) QV_THROW_IF_FILE_ERR(found);
  FileIdentity name;
  if (found == fnfErr && GetFileIdentity(&mTarget, &name) == noErr && name.isLink) {
    QV_THROW_OS(kQvErrLinkLeadsNowhere, fnfErr);
  }
  if (found == noErr) {
    if (isFolder) QV_THROW(kQvErrIsFolder);
    if (mode == kNewFile) QV_THROW_IF_FILE_ERR(dupFNErr);
    // Whoever may not write the file may not replace it either, even where the folder would let a
    // rename do it.
    SInt16 ref = 0;
    QV_THROW_IF_FILE_ERR(FSpOpenDF(&mTarget, fsWrPerm, &ref));
    FSClose(ref);
  } else {
    QV_THROW_IF_FILE_ERR(FSpCreate(&mTarget, creator, type, 0));
    mCreatedTarget = true;
  }
  const OSErr made = FSpCreateTemporary(&mTarget, creator, type, &mTemporarySpec);
  if (made != noErr) {
    if (mCreatedTarget) FSpDelete(&mTarget);
    QV_THROW_IF_FILE_ERR(made);
  }
  mHaveTemporary = true;
  mTemporary = QvMacSpecToFileLoc(mTemporarySpec, creator, type, -1).GetLocation();
}

QvFileReplacement::~QvFileReplacement() {
  if (mCommitted) return;
  // The way out of a failure: what is reported is the error already on its way, so these go quietly.
  if (mHaveTemporary) FSpDelete(&mTemporarySpec);
  if (mCreatedTarget) FSpDelete(&mTarget);
}

void QvFileReplacement::Commit() {
  QV_THROW_IF_FILE_ERR(FSpExchangeFiles(&mTemporarySpec, &mTarget));
  mCommitted = true;
  if (mMode == kUpdateFile) return;
  // The exchange kept the old file's catalogue information; a new file has ours. The data is already
  // in place, so a volume that keeps no types costs nothing but the type.
  FInfo info{};
  if (FSpGetFInfo(&mTarget, &info) == noErr) {
    info.fdCreator = mCreator;
    info.fdType = mType;
    HSetFInfo(mTarget.vRefNum, mTarget.parID, mTarget.name, &info);
  }
}
