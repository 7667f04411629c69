/*
 * Turns an errno value into a File Manager error; where one errno can mean different things, the
 * caller's context chooses the answer.
 */
#include "platform/toolbox/MacErrno.h"

#include <cerrno>

OSErr OSErrFromErrno(int errnoValue, FileErrContext context) {
  switch (errnoValue) {
    case 0: return noErr;
    case ENOENT: return fnfErr;
    case ENOTDIR: return dirNFErr;
    case EEXIST: return dupFNErr;
    case ENOSPC:
    case EDQUOT: return dskFulErr;
    case EACCES:
    case EPERM: return context == FileErrContext::kWrite ? wrPermErr : permErr;
    case EROFS: return wPrErr;
    case EIO: return ioErr;
    case ENAMETOOLONG: return bdNamErr;
    // EINVAL while opening counts as an unusable name, elsewhere as a bad argument.
    case EINVAL: return context == FileErrContext::kOpen ? bdNamErr : paramErr;
    case EMFILE:
    case ENFILE: return tmfoErr;
    // Any errno not listed, such as EBUSY, becomes ioErr.
    default: return ioErr;
  }
}
