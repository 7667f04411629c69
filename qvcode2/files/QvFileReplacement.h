#pragma once
// Writing a file so that a failure never costs the file it replaces: everything is written to a
// temporary file in the target's folder, and only a complete, flushed file takes the target's place
// (FSpExchangeFiles, which keeps what the old file was: owner, group, permissions, its other names).
// Until Commit the target is as it was; a replacement that is dropped deletes its temporary file,
// and a target that it had to create. A target that is a symbolic link stands for the file it
// names: that file is written and the link stays.

#include "platform/toolbox/MacFiles.h"
#include "qvcode2/files/QvFileLocation.h"

class QvFileReplacement {
 public:
  enum Mode {
    kNewFile,      // the target must not exist yet: an existing one raises 25 (OS error -48)
    kReplaceFile,  // a new file takes the place of any existing one, with the creator and type given
    kUpdateFile,   // an existing file gets new contents and keeps its creator and type
  };

  // Makes the temporary file. A missing target is created first (creator and type as given), so that
  // the name is taken at once. An existing one must be a file the user may write, as opening it for
  // writing would find (permissions: 5); a folder of that name raises kQvErrIsFolder, a link whose
  // file is gone kQvErrLinkLeadsNowhere (nothing is made through it). Failures
  // raise the file object's mapping of the OS error with the OS error as platform code.
  QvFileReplacement(const FSSpec& target, u32 creator, u32 type, Mode mode);
  ~QvFileReplacement();
  QvFileReplacement(const QvFileReplacement&) = delete;
  QvFileReplacement& operator=(const QvFileReplacement&) = delete;

  // Where to write: the temporary file.
  const QvFileLocation& GetLocation() const { return mTemporary; }

  // The temporary file, written and closed, takes the target's place. After a failure here the
  // target is still the old file.
  void Commit();

 private:
  FSSpec mTarget;
  FSSpec mTemporarySpec{};
  QvFileLocation mTemporary;
  u32 mCreator;
  u32 mType;
  Mode mMode;
  bool mCreatedTarget = false;
  bool mHaveTemporary = false;
  bool mCommitted = false;
};
