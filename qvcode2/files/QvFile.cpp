/*
 * Wraps one File Manager data fork behind a reference number, with a counting mode that opens no
 * file and only tallies the bytes written. Open takes one of three paths: counting, adopting a
 * reference number that is already open, or opening the stored file spec with the requested
 * access. Each read, write and position call needs Open first and raises code 15 otherwise; Create
 * and Delete need the file to be specified and closed. mByteCount is cleared at each Open and
 * grows with each write. GetLength falls back to it when the file is closed or counting.
 */
#include "qvcode2/files/QvFile.h"

#include <climits>
#include <cstring>

#include "qvcode2/base/QvErrorCode.h"

namespace {

// The library code for writing to a file opened without write permission.
constexpr u32 kNoWritePermission = 12;

// Counting needs every bit of kCount set in the permission; a permission that shares only some of
// those bits opens a real file.
bool HasCountingBits(u16 permission) { return (permission & QvFile::kCount) == QvFile::kCount; }

}  // namespace

u32 QvFile::TranslateMacErr(OSErr err) { return QvTranslateFileOSErr(err); }

void QvFile::Open(u16 permission, u8 closeOnClose, i16 referenceNumber) {
  const bool counting = HasCountingBits(permission);
  if (!counting && !IsSpecified() && referenceNumber == 0) {
    mByteCount = 0;
    QV_THROW(kQvErrNoFileSpec);
  }
  // Checked before anything changes, in counting mode too, so an open run keeps its file and count.
  if (mOpen) QV_THROW(kQvErrFileOpen);
  mByteCount = 0;

  if (counting) {
    mPermission = permission;
    mOpen = 1;
    return;
  }

  if (referenceNumber != 0) {
    // The reference number is taken over as it is and no open call is made; closeOnClose decides
    // whether Close later closes it.
    mFileRef = referenceNumber;
    mOpen = 1;
    mPermission = permission;
    FCBPBRec fcb{};
    Str63 name = {};
    fcb.ioRefNum = referenceNumber;
    fcb.ioNamePtr = name;
    // The FCB lookup recovers the volume, parent folder and name, from which the location is
    // rebuilt. The file stays open with its reference number whether or not this succeeds.
    if (PBGetFCBInfoSync(&fcb) == noErr) {
      FSSpec spec{};
      spec.vRefNum = fcb.ioVRefNum;
      spec.parID = fcb.ioFCBParID;
      std::memcpy(spec.name, name, sizeof name);
      FInfo info{};
      if (HGetFInfo(spec.vRefNum, spec.parID, spec.name, &info) != noErr) {
        info.fdCreator = FourCC("????");
        info.fdType = FourCC("????");
      }
      Set(spec, info.fdCreator, info.fdType, -1);
    } else {
      // Nothing is known of the file: better no location than a stale one.
      mLocation = QvFileLocation();
    }
  } else {
    FSSpec spec;
    GetFSSpec(spec);
    HParamBlockRec pb{};
    pb.ioParam.ioVRefNum = spec.vRefNum;
    pb.fileParam.ioDirID = spec.parID;
    pb.ioParam.ioNamePtr = spec.name;
    // Exactly kRead opens read-only and exactly kWrite opens write-only; any other permission,
    // both bits included, asks for read and write.
    pb.ioParam.ioPermssn = SInt8(permission == kRead ? fsRdPerm : permission == kWrite ? fsWrPerm : fsRdWrPerm);
    QV_THROW_IF_FILE_ERR(PBHOpenDFSync(&pb));
    mFileRef = pb.ioParam.ioRefNum;
    mOpen = 1;
    mPermission = permission;
  }
  // Reached only by the two real-file paths. Counting returns above and leaves the flag as it was,
  // which Close ignores for counting files.
  mCloseOnClose = closeOnClose;
}

void QvFile::Close() {
  if (!mOpen) QV_THROW(kQvErrNotOpen);
  // A counting file, or an adopted reference number with closeOnClose 0, is only marked closed.
  if (!IsCounting() && mCloseOnClose) {
    ParamBlockRec pb{};
    pb.ioParam.ioRefNum = mFileRef;
    // A file opened only for reading has nothing to flush, and a flush can cost a disk round trip.
    const OSErr flushErr = (mPermission & kWrite) ? PBFlushFileSync(&pb) : OSErr(noErr);
    pb.ioParam.ioRefNum = mFileRef;
    const OSErr closeErr = PBCloseSync(&pb);
    if (closeErr == noErr) {
      // The reference number is gone even when the flush failed: keeping it would name no file, or
      // later another one.
      mFileRef = 0;
      mOpen = 0;
      QV_THROW_IF_FILE_ERR(flushErr);
      return;
    }
    // When the close itself fails, the file stays marked open, and a flush error is reported in
    // preference to the close error.
    QV_THROW_IF_FILE_ERR(flushErr != noErr ? flushErr : closeErr);
  }
  mOpen = 0;
}

void QvCloseQuietly(QvFile& file) {
  // Closed files are skipped, so code 15 is never raised from here; only QvErrorCode is caught,
  // and other exceptions still propagate.
  if (!file.IsOpen()) return;
  try {
    file.Close();
  } catch (const QvErrorCode&) {
  }
}

namespace {

// A read of count bytes at a place given as the File Manager gives it.
void ReadFromFile(SInt16 fileRef, SInt16 mode, SInt32 offset, void* buffer, u32 count) {
  // ioReqCount is a signed 32-bit field, so larger counts are refused with paramErr, which the
  // file table turns into code 21.
  if (count > u32(INT32_MAX)) QV_THROW_OS(QvFile::TranslateMacErr(paramErr), paramErr);
  ParamBlockRec pb{};
  pb.ioParam.ioRefNum = fileRef;
  pb.ioParam.ioBuffer = static_cast<Ptr>(buffer);
  pb.ioParam.ioReqCount = SInt32(count);
  pb.ioParam.ioPosMode = mode;
  pb.ioParam.ioPosOffset = offset;
  QV_THROW_IF_FILE_ERR(PBReadSync(&pb));
}

}  // namespace

void QvFile::ReadData(void* buffer, u32 count) {
  if (!mOpen) QV_THROW(kQvErrNotOpen);
  ReadFromFile(mFileRef, fsAtMark, 0, buffer, count);
}

void QvFile::ReadDataAt(i32 offset, void* buffer, u32 count) {
  if (!mOpen) QV_THROW(kQvErrNotOpen);
  ReadFromFile(mFileRef, fsFromStart, offset, buffer, count);
}

void QvFile::WriteData(const void* buffer, u32 count) {
  if (!mOpen) QV_THROW(kQvErrNotOpen);
  if ((mPermission & kWrite) == 0) QV_THROW(kNoWritePermission);
  // The tally grows before the write is attempted, so a failed write still counts; in counting
  // mode this is the only effect.
  mByteCount += count;
  if (IsCounting()) return;
  if (count > u32(INT32_MAX)) QV_THROW_OS(TranslateMacErr(paramErr), paramErr);
  ParamBlockRec pb{};
  pb.ioParam.ioRefNum = mFileRef;
  pb.ioParam.ioBuffer = static_cast<Ptr>(const_cast<void*>(buffer));
  pb.ioParam.ioReqCount = SInt32(count);
  pb.ioParam.ioPosMode = fsAtMark;
  pb.ioParam.ioPosOffset = 0;
  QV_THROW_IF_FILE_ERR(PBWriteSync(&pb));
  // A write that reports no error but moves fewer bytes is raised as code 18 with platform code 0.
  if (u32(pb.ioParam.ioActCount) < count) QV_THROW_OS(kQvErrEndOfFile, 0);
}

i32 QvFile::GetPosition() const {
  if (!mOpen) QV_THROW(kQvErrNotOpen);
  ParamBlockRec pb{};
  pb.ioParam.ioRefNum = mFileRef;
  QV_THROW_IF_FILE_ERR(PBGetFPosSync(&pb));
  return pb.ioParam.ioPosOffset;
}

void QvFile::SetPosition(i16 mode, i32 offset) {
  if (!mOpen) QV_THROW(kQvErrNotOpen);
  SInt16 fileManagerMode;
  switch (mode) {
    // Modes 0, 1 and 2 measure the offset from the start, the current mark and the logical end of
    // file.
    case 0: fileManagerMode = fsFromStart; break;
    case 1: fileManagerMode = fsFromMark; break;
    case 2: fileManagerMode = fsFromLEOF; break;
    default: QV_THROW(kQvErrParam);
  }
  ParamBlockRec pb{};
  pb.ioParam.ioRefNum = mFileRef;
  pb.ioParam.ioPosMode = fileManagerMode;
  pb.ioParam.ioPosOffset = offset;
  QV_THROW_IF_FILE_ERR(PBSetFPosSync(&pb));
}

u32 QvFile::GetLength() const {
  // Example: a counting file that received four WriteLongBE calls reports 16; a closed real file
  // reports the bytes written while it was last open.
  if (!mOpen || IsCounting()) return mByteCount;
  ParamBlockRec pb{};
  pb.ioParam.ioRefNum = mFileRef;
  QV_THROW_IF_FILE_ERR(PBGetEOFSync(&pb));
  return u32(pb.ioParam.ioMisc);
}

void QvFile::SetLength(u32 length) {
  if (!mOpen) QV_THROW(kQvErrNotOpen);
  if (IsCounting()) {
    mByteCount = length;
    return;
  }
  if (length > u32(INT32_MAX)) QV_THROW_OS(TranslateMacErr(paramErr), paramErr);
  ParamBlockRec pb{};
  pb.ioParam.ioRefNum = mFileRef;
  pb.ioParam.ioMisc = SInt32(length);
  QV_THROW_IF_FILE_ERR(PBSetEOFSync(&pb));
}

void QvFile::Create() {
  if (!IsSpecified()) QV_THROW(kQvErrNoFileSpec);
  if (mOpen) QV_THROW(kQvErrFileOpen);
  FSSpec spec;
  u32 creator;
  u32 type;
  i16 extra;
  Get(spec, creator, type, extra);
  QV_THROW_IF_FILE_ERR(HCreate(spec.vRefNum, spec.parID, spec.name, creator, type));
}

void QvFile::Delete() {
  if (!IsSpecified()) QV_THROW(kQvErrNoFileSpec);
  if (mOpen) QV_THROW(kQvErrFileOpen);
  FSSpec spec;
  GetFSSpec(spec);
  QV_THROW_IF_FILE_ERR(HDelete(spec.vRefNum, spec.parID, spec.name));
}

u8 QvFile::ReadByte() {
  u8 value;
  ReadData(&value, 1);
  return value;
}

u16 QvFile::ReadWordBE() {
  u8 bytes[2];
  ReadData(bytes, 2);
  // Example: bytes 0x12 then 0x34 give 0x1234 here and 0x3412 from ReadWordLE.
  return u16((bytes[0] << 8) | bytes[1]);
}

u16 QvFile::ReadWordLE() {
  u8 bytes[2];
  ReadData(bytes, 2);
  return u16((bytes[1] << 8) | bytes[0]);
}

u32 QvFile::ReadLongBE() {
  u8 bytes[4];
  ReadData(bytes, 4);
  return (u32(bytes[0]) << 24) | (u32(bytes[1]) << 16) | (u32(bytes[2]) << 8) | bytes[3];
}

u32 QvFile::ReadLongLE() {
  u8 bytes[4];
  ReadData(bytes, 4);
  return (u32(bytes[3]) << 24) | (u32(bytes[2]) << 16) | (u32(bytes[1]) << 8) | bytes[0];
}

void QvFile::WriteByte(u8 value) { WriteData(&value, 1); }

void QvFile::WriteWordBE(u16 value) {
  const u8 bytes[2] = {u8(value >> 8), u8(value)};
  WriteData(bytes, 2);
}

void QvFile::WriteWordLE(u16 value) {
  const u8 bytes[2] = {u8(value), u8(value >> 8)};
  WriteData(bytes, 2);
}

void QvFile::WriteLongBE(u32 value) {
  const u8 bytes[4] = {u8(value >> 24), u8(value >> 16), u8(value >> 8), u8(value)};
  WriteData(bytes, 4);
}

void QvFile::WriteLongLE(u32 value) {
  const u8 bytes[4] = {u8(value), u8(value >> 8), u8(value >> 16), u8(value >> 24)};
  WriteData(bytes, 4);
}
