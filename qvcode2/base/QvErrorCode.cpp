/*
 * Turns library error codes into user messages, converts between them and OS or framework error
 * numbers, and records inside each error object the source place that raised it. Constructors that
 * take a code store the source path as a length-prefixed, NUL-terminated string, then call the
 * process-wide notify callback, but only when the code or the platform code is nonzero; copies
 * never notify. QvErrorString reads a fixed table, except for code 44, whose text is built per
 * thread from the limit QvSetTooLargeLimit last stored. The general table and the file table share
 * the file-system part of the OS mapping, and QvTranslateErrorCode maps back, so several OS errors
 * collapse onto one code.
 */
#include "qvcode2/base/QvErrorCode.h"

#include <cstdio>
#include <cstring>

#include "qvcode2/base/QvTooLargeLimit.h"

// One callback for the whole process, not per thread; while it is null, errors are raised without
// being reported.
QvErrorCode::NotifyProc QvErrorCode::sNotifyProc = nullptr;

namespace {

// The texts are shown to the user as they stand; their wording is kept as the program has always had it,
// but for slips that made a sentence read as nonsense (codes 0, 1, 3, 12 and 18).
const char* const sErrorStringTable[kQvErrorTableSize] = {
    "The operation could not be completed because of an unknown error.",
    "The operation could not be completed because of an unknown error.",
    "The operation could not be completed because there was not enough memory.",
    "The operation could not be completed because of an unknown error.",
    "The operation could not be completed because a file was not specified.",
    "The file operation could not be completed because of an incorrect I/O permissions.",
    "The operation could not be completed because there is no such volume.",
    "The operation could not be completed because of an I/O error.",
    "The file operation could not be completed because of a bad file name.",
    "The file could not be opened because there are too many files open currently.",
    "The file could not be found.",
    "The file is already open.",
    "The file could not be opened because of a permissions error.",
    "The specified directory could not be found.",
    "The file operation could not be performed because the required permissions are not present.",
    "The file operation could not be performed because the file is not open.",
    "The file operation could not be performed because of a bad file reference number.",
    "The operation could not be performed because of an external file system error.",
    "The file operation could not be performed because of an unexpected end of file error.",
    "The file operation could not be performed because of a positioning error.",
    "The file operation could not be completed because the file is locked.",
    "The operation could not be performed because of a parameter error.",
    "The file operation could not be completed because of a disk full error.",
    "The file operation could not be performed because the volume is write protected.",
    "The file operation could not be performed because the volume is locked.",
    "The file could not be performed because of a duplicate file name.",
    "The operation could not be performed because of a bad list index error.",
    "The operation could not be performed because of an internal error.",
    "The operation could not be completed because of a data error.",
    "The operation could not be completed because of an overflow error.",
    "The operation could not be completed because of a divide by zero error.",
    "The file operation could not be completed because a file by that name already exists.",
    "The file operation could not be performed because the file is not of the expected format.",
    "The file operation could not be performed because the file is of an unsupported version of the format.",
    "The operation could not be completed because of an internal error.",
    "The operation could not be completed because of a resource error.",
    "The operation could not be completed because of drag error.",
    "The operation could not be completed because of an internal error.",
    "The operation could not be completed because of an internal error.",
    "The file could not be opened because the TIFF library (libtiff) is not installed.",
    nullptr,
    nullptr,
    "The file operation could not be completed because a folder by that name already exists.",
    "The file could not be saved because its name is a link to a file that no longer exists.",
    "The image is too large: reading it would take more than 1 GB of memory.",
};

// Called by QvAssertNotify; while null, assertion reports are dropped.
QvAssertNotifyProc sAssertNotifyProc = nullptr;

// The file-system errors shared by the general table and the file object's table.
bool TranslateFileSystemErr(OSErr err, u32& code) {
  // Answers false for errors outside the file system, so each caller can apply its own fallback.
  // Both gfpErr and ioErr give 7, so this mapping cannot be inverted exactly: QvTranslateErrorCode
  // turns 7 back into ioErr.
  switch (err) {
    case noErr: code = 0; return true;
    case dskFulErr: code = 22; return true;
    case nsvErr: code = 6; return true;
    case ioErr: code = 7; return true;
    case bdNamErr: code = 8; return true;
    case fnOpnErr: code = 15; return true;
    case eofErr: code = 18; return true;
    case posErr: code = 19; return true;
    case tmfoErr: code = 9; return true;
    case fnfErr: code = 10; return true;
    case wPrErr: code = 23; return true;
    case fLckdErr: code = 20; return true;
    case vLckdErr: code = 24; return true;
    case dupFNErr: code = 25; return true;
    case opWrErr: code = 11; return true;
    case paramErr: code = 21; return true;
    case rfNumErr: code = 16; return true;
    case gfpErr: code = 7; return true;
    case permErr: code = 5; return true;
    case extFSErr: code = 17; return true;
    case wrPermErr: code = 12; return true;
    case dirNFErr: code = 13; return true;
    case afpAccessDenied: code = 14; return true;
    default: return false;
  }
}

}  // namespace

QvErrorCode::QvErrorCode() : mErrorCode(0), mPlatformCode(0), mFileName{0, 0}, mLineNo(0) {}

QvErrorCode::QvErrorCode(u32 code, const char* file, u32 line)
    : mErrorCode(code), mPlatformCode(0), mFileName{0, 0}, mLineNo(line) {
  // The name is stored before Notify so that the callback can read where the error was raised.
  StoreFileName(file);
  Notify();
}

QvErrorCode::QvErrorCode(u32 code, i32 platformCode, const char* file, u32 line)
    : mErrorCode(code), mPlatformCode(platformCode), mFileName{0, 0}, mLineNo(line) {
  StoreFileName(file);
  Notify();
}

// Copies go through operator= and never call Notify, so an error passed along by value is reported
// only once.
QvErrorCode::QvErrorCode(const QvErrorCode& other) { *this = other; }

// Does not call Notify, so rethrowing does not report the error a second time.
QvErrorCode::QvErrorCode(const QvErrorCode& error, const char*, u32) { *this = error; }

QvErrorCode& QvErrorCode::operator=(const QvErrorCode& other) {
  if (this != &other) {
    mErrorCode = other.mErrorCode;
    mPlatformCode = other.mPlatformCode;
    // All 257 bytes are copied, so the length byte, the text and the NUL arrive together whatever
    // the length.
    std::memcpy(mFileName, other.mFileName, sizeof mFileName);
    mLineNo = other.mLineNo;
  }
  return *this;
}

void QvErrorCode::StoreFileName(const char* name) {
  u32 length = 0;
  if (name) {
    while (length < 255 && name[length] != '\0') ++length;
    std::memcpy(mFileName + 1, name, length);
  }
  mFileName[0] = static_cast<unsigned char>(length);
  mFileName[length + 1] = 0;
}

void QvErrorCode::StoreFileName(const unsigned char* name) {
  // The prefix byte is at most 255, so both the copy and the NUL at index length + 1 fit.
  u32 length = name ? name[0] : 0;
  if (length) std::memcpy(mFileName + 1, name + 1, length);
  mFileName[0] = static_cast<unsigned char>(length);
  mFileName[length + 1] = 0;
}

void QvErrorCode::Notify() const {
  if ((mErrorCode != 0 || mPlatformCode != 0) && sNotifyProc) sNotifyProc(*this);
}

void QvErrorCode::SetNotifyProc(NotifyProc proc) { sNotifyProc = proc; }

namespace {

// Kept per thread, so a limit set while one thread refuses a read changes only that thread's
// message; it starts at 1 GiB.
thread_local u64 tTooLargeLimit = u64(1) << 30;
// Holds the built message. The pointer QvErrorString returns for code 44 stays valid only until
// the next such call on the same thread, and snprintf truncates anything longer than the buffer.
thread_local char tTooLargeText[kQvMaxErrorStringLength + 1];

}  // namespace

void QvSetTooLargeLimit(u64 bytes) { tTooLargeLimit = bytes; }

const char* QvErrorString(u32 code) {
  if (code == kQvErrTooLarge) {
    // In gigabytes of 2^30 bytes, with a tenth where the limit is not a whole number of them (cut
    // down: the figure is what the read would pass).
    const u64 tenths = tTooLargeLimit * 10 / (u64(1) << 30);
    if (tenths % 10 == 0) {
      std::snprintf(tTooLargeText, sizeof tTooLargeText,
                    "The image is too large: reading it would take more than %llu GB of memory.",
                    static_cast<unsigned long long>(tenths / 10));
    } else {
      std::snprintf(tTooLargeText, sizeof tTooLargeText,
                    "The image is too large: reading it would take more than %llu.%llu GB of memory.",
                    static_cast<unsigned long long>(tenths / 10), static_cast<unsigned long long>(tenths % 10));
    }
    return tTooLargeText;
  }
  // Code 44 never reaches the table, because it is answered above. Null slots (40 and 41) and
  // codes at or past kQvErrorTableSize fall back to the code 1 message.
  const char* text = code < kQvErrorTableSize ? sErrorStringTable[code] : nullptr;
  return text ? text : sErrorStringTable[kQvErrUnknown];
}

void QvGetErrorString(QvErrorCode error, char* out) {
  // A null buffer is ignored; the error is taken by value and only its code is used.
  if (!out) return;
  std::strcpy(out, QvErrorString(error.GetErrorCode()));
}

u32 QvTranslateOSErr(OSErr err) {
  u32 code = 0;
  // File-system errors are tried first, so noErr gives 0 here. The remaining checks cover memory,
  // cancel, resource and drag errors, and anything else falls to 1.
  if (TranslateFileSystemErr(err, code)) return code;
  if (err == 1) return 35;
  if (err == mFulErr || err == memFullErr) return 2;
  if (err == userCanceledErr) return 3;
  // Resource Manager errors.
  if ((err <= -113 && err >= -117) || err == -145 || (err <= -147 && err >= -149) || err == -185 ||
      err == -186 || (err <= -188 && err >= -190) || (err <= -192 && err >= -199)) {
    return 35;
  }
  // badDragRefErr is the upper end and dragNotAcceptedErr the lower end of the drag range; both
  // ends are included.
  if (err <= badDragRefErr && err >= dragNotAcceptedErr) return 36;
  return 1;
}

u32 QvTranslateFileOSErr(OSErr err) {
  u32 code = 0;
  // Unlike QvTranslateOSErr, this gives 1 for memory, cancel, resource and drag errors.
  return TranslateFileSystemErr(err, code) ? code : 1;
}

OSErr QvTranslateErrorCode(QvErrorCode error) {
  // Codes without a case, 0 and 1 among them, give memFullErr. Codes 35 and 36 each stand for a
  // group of OS errors, so only one member of each group comes back.
  switch (error.GetErrorCode()) {
    case 3: return userCanceledErr;
    case 5: return permErr;
    case 6: return nsvErr;
    case 7: return ioErr;
    case 8: return bdNamErr;
    case 9: return tmfoErr;
    case 10: return fnfErr;
    case 11: return opWrErr;
    case 12: return wrPermErr;
    case 13: return dirNFErr;
    case 14: return afpAccessDenied;
    case 15: return fnOpnErr;
    case 16: return rfNumErr;
    case 17: return extFSErr;
    case 18: return eofErr;
    case 19: return posErr;
    case 20: return fLckdErr;
    case 21: return paramErr;
    case 22: return dskFulErr;
    case 23: return wPrErr;
    case 24: return vLckdErr;
    case 25: return dupFNErr;
    case 35: return resNotFound;
    case 36: return dragNotAcceptedErr;
    default: return memFullErr;
  }
}

u32 QvPPExceptionToErrorCode(i32 code) {
  if (code == ExceptionValue(err_AssertFailed)) return kQvErrAssert;
  if (code == ExceptionValue(err_NilPointer)) return kQvErrInternal;
  // Unlike the general table, 0 is not a success here: a framework exception of 0 is still an error.
  if (code == 0 || code < -32768 || code > 32767) return kQvErrUnknown;
  return QvTranslateOSErr(OSErr(code));
}

void QvAssertNotify(const char* file, u32 line) {
  // Nothing happens until QvSetAssertNotify has installed a callback.
  if (sAssertNotifyProc) sAssertNotifyProc(file, line);
}

void QvSetAssertNotify(QvAssertNotifyProc proc) { sAssertNotifyProc = proc; }
