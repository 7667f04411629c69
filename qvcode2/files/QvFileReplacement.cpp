#include "qvcode2/files/QvFileReplacement.h"

#include <unistd.h>

#include <string>

#include "platform/toolbox/MacErrors.h"
#include "platform/toolbox/MacTextUtils.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/files/QvFile.h"
#include "qvcode2/files/QvMacSpecToFileLoc.h"

namespace {

// Whether a regular file of that name exists; a folder or anything else answers false and is left
// for creating to refuse.
bool FileExists(const FSSpec& spec) {
  FInfo info{};
  const OSErr err = FSpGetFInfo(&spec, &info);
  if (err == fnfErr) return false;
  QV_THROW_IF_FILE_ERR(err);
  return true;
}

}  // namespace

QvFileReplacement::QvFileReplacement(const FSSpec& target, u32 creator, u32 type, bool mayReplace)
    : mTarget(target), mCreator(creator), mType(type) {
  if (!mayReplace || !FileExists(mTarget)) {
    QV_THROW_IF_FILE_ERR(FSpCreate(&mTarget, creator, type, 0));
    mCreatedTarget = true;
  }
  try {
    // Hidden (leading dot), short enough for a file name of the toolbox, and unique in the folder.
    static u32 sSerial = 0;
    for (int attempt = 0;; ++attempt) {
      Str255 name;
      StringToPString(".kinoloop-" + std::to_string(::getpid() % 100000) + "-" + std::to_string(++sSerial), name);
      OSErr err = FSMakeFSSpec(mTarget.vRefNum, mTarget.parID, name, &mTemporarySpec);
      if (err == fnfErr)
        err = FSpCreate(&mTemporarySpec, creator, type, 0);
      else if (err == noErr)
        err = dupFNErr;
      if (err == noErr) break;
      if (err != dupFNErr || attempt >= 100) QV_THROW_IF_FILE_ERR(err);
    }
    mHaveTemporary = true;
    mTemporary = QvMacSpecToFileLoc(mTemporarySpec, creator, type, -1).GetLocation();
  } catch (const QvErrorCode&) {
    if (mCreatedTarget) FSpDelete(&mTarget);
    throw;
  }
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
  // The exchange gave the new file the old one's catalogue information; the result is ours. The data
  // is already in place, so a volume that keeps no types costs nothing but the type.
  FInfo info{};
  if (FSpGetFInfo(&mTarget, &info) == noErr) {
    info.fdCreator = mCreator;
    info.fdType = mType;
    HSetFInfo(mTarget.vRefNum, mTarget.parID, mTarget.name, &info);
  }
}
