#pragma once
// Writing a file so that a failure never costs the file it replaces: everything is written to a
// temporary file in the target's folder, and only a complete, flushed file takes the target's name
// (FSpExchangeFiles, which keeps the old file's permissions). Until Commit the target is as it was;
// a replacement that is dropped deletes its temporary file, and a target that it had to create.

#include "platform/toolbox/MacFiles.h"
#include "qvcode2/files/QvFileLocation.h"

class QvFileReplacement {
 public:
  // Makes the temporary file (creator and type as given). A missing target is created first, so that
  // the name is taken at once; an existing one is replaced only when mayReplace is set, otherwise it
  // raises 25 (OS error -48) as creating over it does. A folder of that name raises the same.
  // Failures raise the file object's mapping of the OS error with the OS error as platform code.
  QvFileReplacement(const FSSpec& target, u32 creator, u32 type, bool mayReplace);
  ~QvFileReplacement();
  QvFileReplacement(const QvFileReplacement&) = delete;
  QvFileReplacement& operator=(const QvFileReplacement&) = delete;

  // Where to write: the temporary file.
  const QvFileLocation& GetLocation() const { return mTemporary; }

  // The temporary file, written and closed, takes the target's name; the result carries the creator
  // and type given. After a failure here the target is still the old file.
  void Commit();

 private:
  FSSpec mTarget;
  FSSpec mTemporarySpec{};
  QvFileLocation mTemporary;
  u32 mCreator;
  u32 mType;
  bool mCreatedTarget = false;
  bool mHaveTemporary = false;
  bool mCommitted = false;
};
