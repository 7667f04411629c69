#pragma once
// The one exception value of the system: a library code (an index into the message table), the
// platform's error behind it, and the source place that first raised it. Thrown and caught by value.

#include "platform/toolbox/MacErrors.h"
#include "qvcode2/base/QvTypes.h"

// Library codes with a name of their own; the rest are used by number where a table gives them.
enum : u32 {
  kQvErrNone = 0,  // cancelled by the user, or already reported
  kQvErrUnknown = 1,
  kQvErrMemory = 2,
  kQvErrCancelled = 3,
  kQvErrNoFileSpec = 4,
  kQvErrIOPermission = 5,
  kQvErrIO = 7,
  kQvErrFileNotFound = 10,
  kQvErrFileOpen = 11,
  kQvErrNotOpen = 15,
  kQvErrBadRefNum = 16,
  kQvErrEndOfFile = 18,
  kQvErrPosition = 19,
  kQvErrParam = 21,
  kQvErrDiskFull = 22,
  kQvErrDuplicateName = 25,
  kQvErrListIndex = 26,
  kQvErrInternal = 27,  // a required object is missing, or an object is in the wrong state
  kQvErrData = 28,
  kQvErrFormat = 32,
  kQvErrVersion = 33,
  kQvErrAssert = 34,
  kQvErrResource = 35,
  kQvErrDrag = 36,
  kQvErrNotSupported = 37,
  kQvErrUnhandled = 38,
  kQvErrLayerDepth = 40,
  kQvErrUnreachable = 41,
  kQvErrIsFolder = 42,          // a file was to be written where a folder has its name
  kQvErrLinkLeadsNowhere = 43,  // a file was to be written through a link whose file is gone
  kQvErrTooLarge = 44,          // an image or animation larger than a read may take in memory
};

// Slots of the message table; codes at or past it read as code 1.
inline constexpr u32 kQvErrorTableSize = 45;
// The longest message, without its NUL; a buffer given to QvGetErrorString needs one more byte.
inline constexpr u32 kQvMaxErrorStringLength = 102;

class QvErrorCode {
 public:
  using NotifyProc = void (*)(const QvErrorCode&);

  QvErrorCode();
  QvErrorCode(u32 code, const char* file, u32 line);
  QvErrorCode(u32 code, i32 platformCode, const char* file, u32 line);
  QvErrorCode(const QvErrorCode& other);
  // For handlers that rethrow: keeps the code and the place where the error was first raised, so
  // file and line are deliberately ignored.
  QvErrorCode(const QvErrorCode& error, const char* file, u32 line);
  QvErrorCode& operator=(const QvErrorCode& other);

  u32 GetErrorCode() const { return mErrorCode; }
  operator unsigned long() const { return mErrorCode; }
  i32 GetPlatformCode() const { return mPlatformCode; }
  // Length-prefixed view of the raising source's path.
  const unsigned char* GetFileNamePStr() const { return mFileName; }
  // The same text, NUL-terminated.
  const char* GetFileName() const { return reinterpret_cast<const char*>(mFileName + 1); }
  u32 GetLineNo() const { return mLineNo; }

  // Copies up to 255 characters; a null name stores an empty one.
  void StoreFileName(const char* name);
  void StoreFileName(const unsigned char* name);

  void Notify() const;
  static void SetNotifyProc(NotifyProc proc);
  static NotifyProc GetNotifyProc() { return sNotifyProc; }

 private:
  u32 mErrorCode;
  i32 mPlatformCode;
  unsigned char mFileName[257];  // length byte, up to 255 characters, NUL
  u32 mLineNo;

  static NotifyProc sNotifyProc;
};

// Raise an error at the current source place.
#define QV_THROW(code) throw QvErrorCode((code), __FILE__, __LINE__)
#define QV_THROW_OS(code, platformCode) throw QvErrorCode((code), (platformCode), __FILE__, __LINE__)
// Raise an OS error, translated by the general table, unless it is noErr.
#define QV_THROW_IF_OSERR(osErr)                                                                \
  do {                                                                                          \
    const OSErr qvOsErr_ = (osErr);                                                             \
    if (qvOsErr_ != 0) throw QvErrorCode(QvTranslateOSErr(qvOsErr_), qvOsErr_, __FILE__, __LINE__); \
  } while (0)
// Raise the code when a pointer is null (code 2 where an allocation answered null).
#define QV_THROW_IF_NULL(pointer, code)          \
  do {                                           \
    if ((pointer) == nullptr) QV_THROW(code);    \
  } while (0)

// The message for a code: codes without a text (39-41) and codes past the table read as code 1.
const char* QvErrorString(u32 code);
// Copies the message into out, which holds at least kQvMaxErrorStringLength + 1 bytes.
void QvGetErrorString(QvErrorCode error, char* out);

// OS error -> library code by the general table; the three aliases give the same results.
u32 QvTranslateOSErr(OSErr err);
inline u32 QvOSErrToErrorCode(OSErr err) { return QvTranslateOSErr(err); }
inline u32 MacErrorToQv(OSErr err) { return QvTranslateOSErr(err); }
// The file object's narrower table: file-system errors only, 1 for everything else.
u32 QvTranslateFileOSErr(OSErr err);
// Library code -> OS error; unlisted codes give memFullErr.
OSErr QvTranslateErrorCode(QvErrorCode error);
// A framework exception code or an OS error -> library code ('nilP' 27, 'asrt' 34, 0 and
// anything unlisted 1).
u32 QvPPExceptionToErrorCode(i32 code);

using QvAssertNotifyProc = void (*)(const char* file, u32 line);
void QvAssertNotify(const char* file, u32 line);
void QvSetAssertNotify(QvAssertNotifyProc proc);
