/*
 * Implements a location's name handling and its catalogue queries. Names live as length-prefixed
 * strings in the FSSpec. Exists, IsDirectory and FileInside look the location up by name in its
 * parent folder through QueryByName and raise failures with the general mapping of the OS error.
 * ParentDirectory and FileInside build new specified locations from what the catalogue answers.
 */
#include "qvcode2/files/QvFileLocation.h"

#include <cstring>

#include "qvcode2/base/QvErrorCode.h"

namespace {

// Names given by callers are cut shorter than an FSSpec could hold.
constexpr size_t kMaxChangedNameLength = 31;

void SetName(StringPtr out, const char* name) {
  // strnlen stops at 31 bytes, so a 40-byte name keeps length byte 31 and its first 31 bytes, and
  // a null name gets length 0.
  const size_t length = name == nullptr ? 0 : strnlen(name, kMaxChangedNameLength);
  out[0] = u8(length);
  if (length > 0) std::memcpy(out + 1, name, length);
}

// A catalogue query by name in the location's parent folder.
OSErr QueryByName(const FSSpec& spec, CInfoPBRec* pb) {
  std::memset(pb, 0, sizeof *pb);
  Str63 name;
  // The query gets its own copy of the name instead of pointing into spec.
  std::memcpy(name, spec.name, sizeof name);
  pb->hFileInfo.ioNamePtr = name;
  pb->hFileInfo.ioVRefNum = spec.vRefNum;
  pb->hFileInfo.ioDirID = spec.parID;
  pb->hFileInfo.ioFDirIndex = 0;
  const OSErr err = PBGetCatInfoSync(pb);
  // The pointer is cleared because name goes out of scope on return, so the caller's record never
  // points at it.
  pb->hFileInfo.ioNamePtr = nullptr;
  return err;
}

#define QV_THROW_IF_CATALOGUE_ERR(osErr)                   \
  do {                                                     \
    const OSErr qvCatErr_ = (osErr);                       \
    if (qvCatErr_ != noErr) QV_THROW_OS(MacErrorToQv(qvCatErr_), qvCatErr_); \
  } while (0)

}  // namespace

// The FSSpec and the extra value mean nothing until the location is set; they are zeroed
// anyway, so copying an unset location never copies indeterminate bytes.
QvFileLocation::QvFileLocation()
    : mSpecified(0), mFSSpec{}, mCreator(FourCC("????")), mType(FourCC("????")), mExtra(0) {}

void QvFileLocation::GetFileName(char* out) const {
  // The first byte is the length, so out needs length plus one bytes for the terminator.
  const size_t length = mFSSpec.name[0];
  std::memcpy(out, mFSSpec.name + 1, length);
  out[length] = 0;
}

void QvFileLocation::ChangeFileName(const char* name) { SetName(mFSSpec.name, name); }

bool QvFileLocation::Exists() const {
  CInfoPBRec pb;
  const OSErr err = QueryByName(mFSSpec, &pb);
  // Only fnfErr counts as absent; every other failure raises instead of answering false.
  if (err == fnfErr) return false;
  QV_THROW_IF_CATALOGUE_ERR(err);
  return true;
}

bool QvFileLocation::IsDirectory() const {
  CInfoPBRec pb;
  QV_THROW_IF_CATALOGUE_ERR(QueryByName(mFSSpec, &pb));
  return (pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask) != 0;
}

QvFileLocation QvFileLocation::ParentDirectory() const {
  CInfoPBRec pb;
  std::memset(&pb, 0, sizeof pb);
  Str63 name = {};
  pb.dirInfo.ioNamePtr = name;
  pb.dirInfo.ioVRefNum = mFSSpec.vRefNum;
  // Index -1 asks about the directory ioDrDirID itself, ignoring the name, and fills name with its
  // name and ioDrParID with its parent, which together locate that folder in its own parent.
  pb.dirInfo.ioFDirIndex = -1;
  pb.dirInfo.ioDrDirID = mFSSpec.parID;
  QV_THROW_IF_CATALOGUE_ERR(PBGetCatInfoSync(&pb));
  QvFileLocation parent;
  parent.mSpecified = 1;
  parent.mFSSpec.vRefNum = mFSSpec.vRefNum;
  parent.mFSSpec.parID = pb.dirInfo.ioDrParID;
  std::memcpy(parent.mFSSpec.name, name, sizeof name);
  return parent;
}

QvFileLocation QvFileLocation::FileInside(const char* name) const {
  CInfoPBRec pb;
  QV_THROW_IF_CATALOGUE_ERR(QueryByName(mFSSpec, &pb));
  if ((pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask) == 0) QV_THROW(kQvErrParam);
  QvFileLocation inside;
  inside.mSpecified = 1;
  inside.mFSSpec.vRefNum = mFSSpec.vRefNum;
  // For a folder, the shared parameter block holds the folder's own ID here, and that ID becomes
  // the new location's parent.
  inside.mFSSpec.parID = pb.dirInfo.ioDrDirID;
  SetName(inside.mFSSpec.name, name);
  return inside;
}
