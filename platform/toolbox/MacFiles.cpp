#include "platform/toolbox/MacFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/toolbox/MacDirectories.h"
#include "platform/toolbox/MacErrno.h"
#include "platform/toolbox/MacTemporaryFiles.h"
#include "platform/toolbox/MacTextUtils.h"

using macfs::Resolved;

namespace {

constexpr const char* kFinfoAttribute = "user.kinoloop.finfo";
constexpr SInt16 kMaxRefNum = 32767;
constexpr SInt16 kFCBWriteFlag = 0x0100;

struct OpenFile {
  int fd;
  bool canRead;
  bool canWrite;
  SInt64 mark;
  SInt32 dirID;
  std::string macName;
  dev_t device;
  ino_t inode;
};

struct RefTable {
  std::map<SInt16, OpenFile> files;
  SInt16 lastHandedOut = 0;
};

RefTable& TheRefTable() {
  static RefTable table;
  return table;
}

MovieFileProbe sMovieProbe = nullptr;

using Lock = std::lock_guard<std::recursive_mutex>;

OpenFile* Find(SInt16 refNum) {
  if (refNum == 0) return nullptr;
  auto& files = TheRefTable().files;
  auto it = files.find(refNum);
  return it == files.end() ? nullptr : &it->second;
}

// Numbers go up and wrap, so a stale number a caller forgot to clear does not at once name the next
// file opened. 0 is never handed out.
SInt16 NextRefNum() {
  RefTable& table = TheRefTable();
  SInt16 candidate = table.lastHandedOut;
  for (SInt32 tries = 0; tries < kMaxRefNum; ++tries) {
    candidate = candidate >= kMaxRefNum ? 1 : SInt16(candidate + 1);
    if (!table.files.count(candidate)) {
      table.lastHandedOut = candidate;
      return candidate;
    }
  }
  return 0;
}

bool IsOpenHere(dev_t device, ino_t inode) {
  for (const auto& [ref, file] : TheRefTable().files) {
    if (file.device == device && file.inode == inode) return true;
  }
  return false;
}

SInt32 Saturate(SInt64 value) { return value > INT32_MAX ? INT32_MAX : SInt32(value); }

OSErr LogicalEOF(const OpenFile& file, SInt64* eof) {
  struct stat info;
  if (::fstat(file.fd, &info) != 0) return OSErrFromErrno(errno, FileErrContext::kOther);
  *eof = info.st_size;
  return noErr;
}

// The position a mode and offset name: before the start posErr (mark unchanged), past the logical
// end eofErr with the mark at the end.
OSErr Position(OpenFile& file, SInt16 mode, SInt32 offset) {
  SInt64 eof = 0;
  if (OSErr err = LogicalEOF(file, &eof)) return err;
  SInt64 target = 0;
  switch (mode & 3) {
    case fsAtMark:
      // The file may have been shortened behind this reference number's back.
      if (file.mark <= eof) return noErr;
      file.mark = eof;
      return eofErr;
    case fsFromStart: target = offset; break;
    case fsFromLEOF: target = eof + offset; break;
    case fsFromMark: target = file.mark + offset; break;
  }
  if (target < 0) return posErr;
  if (target > eof) {
    file.mark = eof;
    return eofErr;
  }
  file.mark = target;
  return noErr;
}

OSErr ReadFinfoAttribute(const std::string& path, OSType* type, OSType* creator) {
  unsigned char bytes[8];
  if (::getxattr(path.c_str(), kFinfoAttribute, bytes, sizeof bytes) != ssize_t(sizeof bytes)) return fnfErr;
  *type = (OSType(bytes[0]) << 24) | (OSType(bytes[1]) << 16) | (OSType(bytes[2]) << 8) | bytes[3];
  *creator = (OSType(bytes[4]) << 24) | (OSType(bytes[5]) << 16) | (OSType(bytes[6]) << 8) | bytes[7];
  return noErr;
}

OSErr WriteFinfoAttribute(const std::string& path, OSType type, OSType creator) {
  const unsigned char bytes[8] = {UInt8(type >> 24),    UInt8(type >> 16),    UInt8(type >> 8),    UInt8(type),
                                  UInt8(creator >> 24), UInt8(creator >> 16), UInt8(creator >> 8), UInt8(creator)};
  if (::setxattr(path.c_str(), kFinfoAttribute, bytes, sizeof bytes, 0) == 0) return noErr;
  // A file system without extended attributes: the type is derived from the content instead.
  if (errno == ENOTSUP) return noErr;
  return OSErrFromErrno(errno, FileErrContext::kOther);
}

bool EndsWithIgnoringCase(const std::string& name, const char* suffix) {
  const size_t length = std::strlen(suffix);
  return name.size() >= length && ::strncasecmp(name.c_str() + name.size() - length, suffix, length) == 0;
}

// A file without stored finder information is typed by what it holds, so the program's choosers find
// on Linux the files they would find on the platform it was written for.
OSType DeriveType(const std::string& path, SInt64 size) {
  unsigned char head[6] = {};
  ssize_t got = 0;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    got = ::pread(fd, head, sizeof head, 0);
    ::close(fd);
  }
  if (got == 6 && (std::memcmp(head, "GIF87a", 6) == 0 || std::memcmp(head, "GIF89a", 6) == 0)) return FourCC("GIFf");
  if (got >= 4 && std::memcmp(head, "8BPS", 4) == 0) return FourCC("8BPS");
  const std::string name = macfs::LeafName(path);
  if (EndsWithIgnoringCase(name, ".act") || EndsWithIgnoringCase(name, ".lut")) return FourCC("8BCT");
  if (sMovieProbe != nullptr && got > 0 && sMovieProbe(path.c_str())) return FourCC("MooV");
  if (size == 768) return FourCC("8BCT");
  return FourCC("????");
}

OSErr GetFinderInfo(const std::string& path, const struct stat& info, FInfo* fndrInfo) {
  std::memset(fndrInfo, 0, sizeof *fndrInfo);
  if (ReadFinfoAttribute(path, &fndrInfo->fdType, &fndrInfo->fdCreator) == noErr) return noErr;
  fndrInfo->fdType = DeriveType(path, info.st_size);
  fndrInfo->fdCreator = FourCC("????");
  return noErr;
}

// stat() of an existing regular file or folder at a resolved path; fnfErr when missing.
OSErr StatPath(const std::string& path, struct stat* info) {
  if (::stat(path.c_str(), info) != 0) return OSErrFromErrno(errno, FileErrContext::kOpen);
  return noErr;
}

OSErr Done(OSErr err, OSErr* result) {
  *result = err;
  return err;
}

}  // namespace

OSErr PBHOpenDFSync(HParmBlkPtr pb) {
  IOParam& io = pb->ioParam;
  io.ioRefNum = 0;
  Resolved where;
  // The open itself fails when the folder is gone; only then is the folder looked at.
  if (OSErr err = macfs::Resolve(io.ioVRefNum, io.ioDirID, io.ioNamePtr, &where, macfs::FolderCheck::kAfterFailure))
    return Done(err, &io.ioResult);

  int flags = 0;
  switch (io.ioPermssn) {
    case fsRdPerm: flags = O_RDONLY; break;
    case fsWrPerm: flags = O_WRONLY; break;
    case fsCurPerm:
    case fsRdWrPerm: flags = O_RDWR; break;
    default: return Done(paramErr, &io.ioResult);
  }
  // Non-blocking so that a named pipe cannot stall the open; anything but a regular file is refused.
  int fd = ::open(where.path.c_str(), flags | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0 && io.ioPermssn == fsCurPerm && (errno == EACCES || errno == EROFS)) {
    flags = O_RDONLY;
    fd = ::open(where.path.c_str(), flags | O_CLOEXEC | O_NONBLOCK);
  }
  if (fd < 0) {
    const int openErrno = errno;
    if (!macfs::IsDirectory(where.folder)) return Done(dirNFErr, &io.ioResult);
    return Done(openErrno == EISDIR ? OSErr(fnfErr) : OSErrFromErrno(openErrno, FileErrContext::kOpen), &io.ioResult);
  }
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return Done(fnfErr, &io.ioResult);
  }
  // O_NONBLOCK stays set: it has no effect on a regular file's reads and writes.

  const bool canWrite = (flags & O_ACCMODE) != O_RDONLY;
  Lock lock(macfs::TableMutex());
  if (canWrite) {
    for (const auto& [ref, file] : TheRefTable().files) {
      if (file.canWrite && file.device == info.st_dev && file.inode == info.st_ino) {
        ::close(fd);
        return Done(opWrErr, &io.ioResult);
      }
    }
  }
  const SInt16 refNum = NextRefNum();
  if (refNum == 0) {
    ::close(fd);
    return Done(tmfoErr, &io.ioResult);
  }
  TheRefTable().files[refNum] = OpenFile{fd,         (flags & O_ACCMODE) != O_WRONLY, canWrite,    0,
                                         io.ioDirID, PStringToString(io.ioNamePtr),   info.st_dev, info.st_ino};
  io.ioRefNum = refNum;
  return Done(noErr, &io.ioResult);
}

namespace {

// The place a read asks for when it can be told without the file's length, else -1.
SInt64 PlaceWithoutLength(const OpenFile& file, SInt16 mode, SInt32 offset) {
  switch (mode & 3) {
    case fsAtMark: return file.mark;
    case fsFromStart: return offset;
    case fsFromMark: return file.mark + offset;
    default: return -1;
  }
}

// Reads or writes at the mark after positioning, looping over short transfers, and reports the count
// moved even when it stops early. Moving nothing means the end of the file for a read and a full disk
// for a write.
template <typename Transfer>
OSErr TransferAtMark(IOParam& io, bool OpenFile::*permission, OSErr refused, FileErrContext context, OSErr onNothing,
                     bool isRead, Transfer transfer) {
  io.ioActCount = 0;
  Lock lock(macfs::TableMutex());
  OpenFile* file = Find(io.ioRefNum);
  if (file == nullptr) return Done(rfNumErr, &io.ioResult);
  if (!(file->*permission)) return Done(refused, &io.ioResult);
  if (io.ioReqCount < 0 || (io.ioBuffer == nullptr && io.ioReqCount > 0)) return Done(paramErr, &io.ioResult);
  SInt64 done = 0;
  // A read that finds bytes at its place shows that the place lies inside the file, which is all
  // Position would have looked up the length for. Only a read that finds nothing there (the end, a
  // place past it, an error) goes through Position, which sets the mark and the answer.
  const SInt64 place = isRead && io.ioReqCount > 0 ? PlaceWithoutLength(*file, io.ioPosMode, io.ioPosOffset) : -1;
  if (place >= 0) {
    const ssize_t moved = transfer(file->fd, io.ioBuffer, size_t(io.ioReqCount), place);
    if (moved > 0) {
      file->mark = place;
      done = moved;
    }
  }
  OSErr err = done > 0 ? OSErr(noErr) : Position(*file, io.ioPosMode, io.ioPosOffset);
  if (err == noErr) {
    while (done < io.ioReqCount) {
      const ssize_t moved = transfer(file->fd, io.ioBuffer + done, size_t(io.ioReqCount - done), file->mark + done);
      if (moved < 0 && errno == EINTR) continue;
      if (moved < 0) {
        err = OSErrFromErrno(errno, context);
        break;
      }
      if (moved == 0) {
        err = onNothing;
        break;
      }
      done += moved;
    }
    file->mark += done;
    io.ioActCount = SInt32(done);
  }
  io.ioPosOffset = Saturate(file->mark);
  return Done(err, &io.ioResult);
}

}  // namespace

OSErr PBReadSync(ParmBlkPtr pb) {
  return TransferAtMark(pb->ioParam, &OpenFile::canRead, permErr, FileErrContext::kOther, eofErr, true,
                        [](int fd, char* buffer, size_t count, off_t at) { return ::pread(fd, buffer, count, at); });
}

OSErr PBWriteSync(ParmBlkPtr pb) {
  return TransferAtMark(pb->ioParam, &OpenFile::canWrite, wrPermErr, FileErrContext::kWrite, dskFulErr, false,
                        [](int fd, char* buffer, size_t count, off_t at) { return ::pwrite(fd, buffer, count, at); });
}

OSErr PBGetFPosSync(ParmBlkPtr pb) {
  IOParam& io = pb->ioParam;
  Lock lock(macfs::TableMutex());
  OpenFile* file = Find(io.ioRefNum);
  if (file == nullptr) return Done(rfNumErr, &io.ioResult);
  // Positions are 32-bit in this interface; a mark beyond them cannot be told truthfully.
  if (file->mark > INT32_MAX) return Done(paramErr, &io.ioResult);
  io.ioPosMode = fsAtMark;
  io.ioPosOffset = SInt32(file->mark);
  return Done(noErr, &io.ioResult);
}

OSErr PBSetFPosSync(ParmBlkPtr pb) {
  IOParam& io = pb->ioParam;
  Lock lock(macfs::TableMutex());
  OpenFile* file = Find(io.ioRefNum);
  if (file == nullptr) return Done(rfNumErr, &io.ioResult);
  const OSErr err = Position(*file, io.ioPosMode, io.ioPosOffset);
  io.ioPosOffset = Saturate(file->mark);
  return Done(err, &io.ioResult);
}

OSErr PBGetEOFSync(ParmBlkPtr pb) {
  IOParam& io = pb->ioParam;
  Lock lock(macfs::TableMutex());
  OpenFile* file = Find(io.ioRefNum);
  if (file == nullptr) return Done(rfNumErr, &io.ioResult);
  SInt64 eof = 0;
  if (OSErr err = LogicalEOF(*file, &eof)) return Done(err, &io.ioResult);
  if (eof > INT32_MAX) return Done(paramErr, &io.ioResult);
  io.ioMisc = SInt32(eof);
  return Done(noErr, &io.ioResult);
}

OSErr PBSetEOFSync(ParmBlkPtr pb) {
  IOParam& io = pb->ioParam;
  Lock lock(macfs::TableMutex());
  OpenFile* file = Find(io.ioRefNum);
  if (file == nullptr) return Done(rfNumErr, &io.ioResult);
  if (!file->canWrite) return Done(wrPermErr, &io.ioResult);
  if (io.ioMisc < 0) return Done(paramErr, &io.ioResult);
  int result;
  do {
    result = ::ftruncate(file->fd, io.ioMisc);
  } while (result != 0 && errno == EINTR);
  if (result != 0) return Done(OSErrFromErrno(errno, FileErrContext::kWrite), &io.ioResult);
  if (file->mark > io.ioMisc) file->mark = io.ioMisc;
  return Done(noErr, &io.ioResult);
}

OSErr PBFlushFileSync(ParmBlkPtr pb) {
  IOParam& io = pb->ioParam;
  Lock lock(macfs::TableMutex());
  OpenFile* file = Find(io.ioRefNum);
  if (file == nullptr) return Done(rfNumErr, &io.ioResult);
  if (::fdatasync(file->fd) != 0) return Done(OSErrFromErrno(errno, FileErrContext::kWrite), &io.ioResult);
  return Done(noErr, &io.ioResult);
}

OSErr PBCloseSync(ParmBlkPtr pb) {
  IOParam& io = pb->ioParam;
  Lock lock(macfs::TableMutex());
  OpenFile* file = Find(io.ioRefNum);
  if (file == nullptr) return Done(rfNumErr, &io.ioResult);
  const int fd = file->fd;
  TheRefTable().files.erase(io.ioRefNum);
  // Linux releases the descriptor even when close reports an error, so EINTR is no failure.
  if (::close(fd) != 0 && errno != EINTR) return Done(OSErrFromErrno(errno, FileErrContext::kWrite), &io.ioResult);
  return Done(noErr, &io.ioResult);
}

OSErr PBGetFCBInfoSync(FCBPBPtr pb) {
  if (pb->ioFCBIndx != 0) return Done(paramErr, &pb->ioResult);
  Lock lock(macfs::TableMutex());
  OpenFile* file = Find(pb->ioRefNum);
  if (file == nullptr) return Done(rfNumErr, &pb->ioResult);
  SInt64 eof = 0;
  if (OSErr err = LogicalEOF(*file, &eof)) return Done(err, &pb->ioResult);
  pb->ioVRefNum = kRootVolume;
  pb->ioFCBVRefNum = kRootVolume;
  pb->ioFCBParID = file->dirID;
  pb->ioFCBFlags = file->canWrite ? kFCBWriteFlag : 0;
  pb->ioFCBEOF = Saturate(eof);
  pb->ioFCBCrPs = Saturate(file->mark);
  if (pb->ioNamePtr != nullptr) macfs::CopyToPascal(file->macName, pb->ioNamePtr);
  return Done(noErr, &pb->ioResult);
}

OSErr PBGetCatInfoSync(CInfoPBPtr pb) {
  CatInfo& cat = pb->hFileInfo;
  if (OSErr err = macfs::CheckVolume(cat.ioVRefNum)) return Done(err, &cat.ioResult);
  if (cat.ioFDirIndex < 0) {
    std::string path;
    if (OSErr err = macfs::DirPath(cat.ioDirID, &path)) return Done(err, &cat.ioResult);
    cat.ioFlAttrib = kioFlAttribDirMask;
    if (path == "/") {
      cat.ioDrParID = fsRtParID;
      if (cat.ioNamePtr != nullptr) cat.ioNamePtr[0] = 0;
    } else {
      cat.ioDrParID = macfs::DirIDForPath(macfs::ParentPath(path));
      if (cat.ioNamePtr != nullptr) {
        macfs::CopyToPascal(macfs::MacNameFor(cat.ioDrParID, macfs::LeafName(path)), cat.ioNamePtr);
      }
    }
    return Done(noErr, &cat.ioResult);
  }
  // Listing a folder by index is not offered.
  if (cat.ioFDirIndex > 0) return Done(paramErr, &cat.ioResult);

  Resolved where;
  if (OSErr err = macfs::Resolve(cat.ioVRefNum, cat.ioDirID, cat.ioNamePtr, &where)) return Done(err, &cat.ioResult);
  struct stat info;
  if (OSErr err = StatPath(where.path, &info)) return Done(err, &cat.ioResult);
  cat.ioFlParID = cat.ioDirID;
  if (S_ISDIR(info.st_mode)) {
    cat.ioFlAttrib = kioFlAttribDirMask;
    cat.ioDrDirID = macfs::DirIDForPath(where.path);
  } else {
    cat.ioFlAttrib = IsOpenHere(info.st_dev, info.st_ino) ? kioFlAttribDataOpenMask : 0;
    cat.ioFlLgLen = Saturate(info.st_size);
    GetFinderInfo(where.path, info, &cat.ioFlFndrInfo);
    if (macfs::LeafName(where.path).starts_with('.')) cat.ioFlFndrInfo.fdFlags |= kIsInvisible;
  }
  return Done(noErr, &cat.ioResult);
}

OSErr HCreate(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, OSType creator, OSType fileType) {
  Resolved where;
  if (OSErr err = macfs::Resolve(vRefNum, dirID, fileName, &where)) return err;
  // O_EXCL also refuses a dangling link, so creating never writes through a link to elsewhere.
  const int fd = ::open(where.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return OSErrFromErrno(errno, FileErrContext::kOpen);
  ::close(fd);
  WriteFinfoAttribute(where.path, fileType, creator);
  return noErr;
}

OSErr HDelete(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName) {
  Resolved where;
  if (OSErr err = macfs::Resolve(vRefNum, dirID, fileName, &where)) return err;
  struct stat info;
  if (::lstat(where.path.c_str(), &info) != 0) return OSErrFromErrno(errno, FileErrContext::kOther);
  if (S_ISDIR(info.st_mode)) {
    if (::rmdir(where.path.c_str()) == 0) return noErr;
    return (errno == ENOTEMPTY || errno == EEXIST) ? OSErr(fBsyErr) : OSErrFromErrno(errno, FileErrContext::kOther);
  }
  Lock lock(macfs::TableMutex());
  if (IsOpenHere(info.st_dev, info.st_ino)) return fBsyErr;
  if (::unlink(where.path.c_str()) != 0) return OSErrFromErrno(errno, FileErrContext::kOther);
  macfs::ForgetTemporary(where.path);
  return noErr;
}

OSErr HRename(SInt16 vRefNum, SInt32 dirID, ConstStr255Param oldName, ConstStr255Param newName) {
  Resolved from;
  Resolved to;
  if (OSErr err = macfs::Resolve(vRefNum, dirID, oldName, &from)) return err;
  if (OSErr err = macfs::Resolve(vRefNum, dirID, newName, &to)) return err;
  int renamed = ::renameat2(AT_FDCWD, from.path.c_str(), AT_FDCWD, to.path.c_str(), RENAME_NOREPLACE);
  if (renamed != 0 && errno == EINVAL) {
    // A file system that cannot rename without replacing: look first, as well as one can.
    struct stat info;
    if (::lstat(to.path.c_str(), &info) == 0) return dupFNErr;
    renamed = ::rename(from.path.c_str(), to.path.c_str());
  }
  if (renamed != 0) return errno == EEXIST ? OSErr(dupFNErr) : OSErrFromErrno(errno, FileErrContext::kOther);
  return noErr;
}

OSErr HGetFInfo(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, FInfo* fndrInfo) {
  Resolved where;
  if (OSErr err = macfs::Resolve(vRefNum, dirID, fileName, &where)) return err;
  struct stat info;
  if (OSErr err = StatPath(where.path, &info)) return err;
  if (S_ISDIR(info.st_mode)) return fnfErr;
  return GetFinderInfo(where.path, info, fndrInfo);
}

OSErr HSetFInfo(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, const FInfo* fndrInfo) {
  Resolved where;
  if (OSErr err = macfs::Resolve(vRefNum, dirID, fileName, &where)) return err;
  struct stat info;
  if (OSErr err = StatPath(where.path, &info)) return err;
  if (S_ISDIR(info.st_mode)) return fnfErr;
  return WriteFinfoAttribute(where.path, fndrInfo->fdType, fndrInfo->fdCreator);
}

OSErr FSMakeFSSpec(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, FSSpec* spec) {
  if (OSErr err = macfs::CheckVolume(vRefNum)) return err;
  if (fileName == nullptr || fileName[0] == 0) {
    std::string path;
    if (OSErr err = macfs::DirPath(dirID, &path)) return err;
    spec->vRefNum = kRootVolume;
    if (path == "/") {
      spec->parID = fsRtParID;
      spec->name[0] = 0;
    } else {
      const SInt32 parent = macfs::DirIDForPath(macfs::ParentPath(path));
      spec->parID = parent;
      macfs::CopyToPascal(macfs::MacNameFor(parent, macfs::LeafName(path)), spec->name);
    }
    return noErr;
  }
  Resolved where;
  if (OSErr err = macfs::Resolve(vRefNum, dirID, fileName, &where)) return err;
  spec->vRefNum = kRootVolume;
  spec->parID = dirID;
  std::memcpy(spec->name, fileName, size_t(fileName[0]) + 1);
  struct stat info;
  return ::lstat(where.path.c_str(), &info) == 0 ? noErr : fnfErr;
}

OSErr FSpOpenDF(const FSSpec* spec, SInt8 permission, SInt16* refNum) {
  HParamBlockRec pb{};
  pb.ioParam.ioVRefNum = spec->vRefNum;
  pb.ioParam.ioDirID = spec->parID;
  pb.ioParam.ioNamePtr = const_cast<StringPtr>(spec->name);
  pb.ioParam.ioPermssn = permission;
  const OSErr err = PBHOpenDFSync(&pb);
  *refNum = pb.ioParam.ioRefNum;
  return err;
}

OSErr FSpCreate(const FSSpec* spec, OSType creator, OSType fileType, SInt16 /*scriptTag*/) {
  return HCreate(spec->vRefNum, spec->parID, spec->name, creator, fileType);
}

OSErr FSpDelete(const FSSpec* spec) { return HDelete(spec->vRefNum, spec->parID, spec->name); }

OSErr FSpGetFInfo(const FSSpec* spec, FInfo* fndrInfo) {
  return HGetFInfo(spec->vRefNum, spec->parID, spec->name, fndrInfo);
}

OSErr FSRead(SInt16 refNum, SInt32* count, void* buffer) {
  ParamBlockRec pb{};
  pb.ioParam.ioRefNum = refNum;
  pb.ioParam.ioBuffer = static_cast<Ptr>(buffer);
  pb.ioParam.ioReqCount = *count;
  pb.ioParam.ioPosMode = fsAtMark;
  const OSErr err = PBReadSync(&pb);
  *count = pb.ioParam.ioActCount;
  return err;
}

OSErr FSWrite(SInt16 refNum, SInt32* count, const void* buffer) {
  ParamBlockRec pb{};
  pb.ioParam.ioRefNum = refNum;
  pb.ioParam.ioBuffer = static_cast<Ptr>(const_cast<void*>(buffer));
  pb.ioParam.ioReqCount = *count;
  pb.ioParam.ioPosMode = fsAtMark;
  const OSErr err = PBWriteSync(&pb);
  *count = pb.ioParam.ioActCount;
  return err;
}

OSErr FSClose(SInt16 refNum) {
  ParamBlockRec pb{};
  pb.ioParam.ioRefNum = refNum;
  return PBCloseSync(&pb);
}

OSErr SetEOF(SInt16 refNum, SInt32 logEOF) {
  ParamBlockRec pb{};
  pb.ioParam.ioRefNum = refNum;
  pb.ioParam.ioMisc = logEOF;
  return PBSetEOFSync(&pb);
}

namespace {

// Copies all of `from` over the start of `to`, which is then cut to that length and flushed.
OSErr CopyContents(int from, int to) {
  char buffer[65536];
  off_t at = 0;
  for (;;) {
    const ssize_t got = ::pread(from, buffer, sizeof buffer, at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return OSErrFromErrno(errno, FileErrContext::kOther);
    if (got == 0) break;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::pwrite(to, buffer + done, size_t(got - done), at + done);
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return OSErrFromErrno(errno, FileErrContext::kWrite);
      if (put == 0) return dskFulErr;
      done += put;
    }
    at += got;
  }
  if (::ftruncate(to, at) != 0 || ::fdatasync(to) != 0) return OSErrFromErrno(errno, FileErrContext::kWrite);
  return noErr;
}

// Makes a folder's entries (a rename, a removal) last through a crash, as fdatasync does a file's data.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The exchange for a file that a rename would not keep as it is: one with other names (hard links),
// or one whose owner this process cannot give a new file. Its contents are rewritten where they
// are, so a copy of the old contents is set aside first, and the copy counts only once it is whole:
// it is written under a temporary name (a leftover of a killed process, removed as any other), flushed,
// and only then renamed to its ".old" name. The rewrite starts after that, and the copy goes only once
// the new contents are flushed. A rewrite that fails puts the copy back; should that fail too, or the
// process be killed part-way, the complete copy stays beside the file, off the signal handler's list,
// for the next open or save there to show the user (macfs::RecoverKeptCopies).
OSErr ExchangeInPlace(const std::string& from, const std::string& to) {
  const int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) return OSErrFromErrno(errno, FileErrContext::kOpen);
  const int target = ::open(to.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
  if (target < 0) {
    const OSErr err = OSErrFromErrno(errno, FileErrContext::kOpen);
    ::close(source);
    return err;
  }
  const std::string folder = macfs::ParentPath(to);
  std::string partialPath;
  int kept = -1;
  OSErr err = macfs::CreateTemporaryIn(folder, &partialPath, &kept);
  if (err == noErr) {
    macfs::NoteKeptCopyOf(kept, macfs::LeafName(to));
    err = CopyContents(target, kept);
    std::string keptPath;
    if (err == noErr) {
      keptPath = partialPath + macfs::kKeptCopySuffix;
      if (::rename(partialPath.c_str(), keptPath.c_str()) != 0) {
        err = OSErrFromErrno(errno, FileErrContext::kOther);
        keptPath.clear();
      } else {
        SyncFolder(folder);
      }
    }
    if (keptPath.empty()) {
      ::unlink(partialPath.c_str());
    }
    // Whole or gone: either way no longer a temporary file for the signal handler to remove.
    macfs::ForgetTemporary(partialPath);
    if (err == noErr) {
      err = CopyContents(source, target);
      if (err == noErr || CopyContents(kept, target) == noErr) {
        ::unlink(keptPath.c_str());
      }
      // Else the file is damaged and the copy is all there is of it: it stays.
    }
    ::close(kept);
  }
  ::close(target);
  ::close(source);
  if (err == noErr && ::unlink(from.c_str()) == 0) macfs::ForgetTemporary(from);
  return err;
}

}  // namespace

OSErr FSpExchangeFiles(const FSSpec* source, const FSSpec* target) {
  Resolved from;
  Resolved to;
  if (OSErr err = macfs::Resolve(source->vRefNum, source->parID, source->name, &from)) return err;
  if (OSErr err = macfs::Resolve(target->vRefNum, target->parID, target->name, &to)) return err;
  struct stat fromInfo;
  struct stat toInfo;
  // A link is not followed: the caller resolves it first (ResolveAliasFile), so that the file it
  // names is the one exchanged and the link stays.
  if (::lstat(from.path.c_str(), &fromInfo) != 0) return OSErrFromErrno(errno, FileErrContext::kOpen);
  if (::lstat(to.path.c_str(), &toInfo) != 0) return OSErrFromErrno(errno, FileErrContext::kOpen);
  if (!S_ISREG(fromInfo.st_mode) || !S_ISREG(toInfo.st_mode)) return fnfErr;
  if (fromInfo.st_dev == toInfo.st_dev && fromInfo.st_ino == toInfo.st_ino) return paramErr;
  Lock lock(macfs::TableMutex());
  if (IsOpenHere(fromInfo.st_dev, fromInfo.st_ino) || IsOpenHere(toInfo.st_dev, toInfo.st_ino)) return fBsyErr;

  // The name keeps its catalogue information, as an exchange of contents would: owner, group,
  // permissions, creator and type, and every other name of the file. A rename keeps them when the
  // new file can be given the old one's owner and group; otherwise the contents move instead.
  bool inPlace = toInfo.st_nlink > 1;
  if (!inPlace && (fromInfo.st_uid != toInfo.st_uid || fromInfo.st_gid != toInfo.st_gid) &&
      ::lchown(from.path.c_str(), toInfo.st_uid, toInfo.st_gid) != 0) {
    if (errno != EPERM) return OSErrFromErrno(errno, FileErrContext::kOther);
    inPlace = true;
  }
  if (inPlace) return ExchangeInPlace(from.path, to.path);
  // After the owner: a change of owner clears the set-id bits.
  ::chmod(from.path.c_str(), toInfo.st_mode & 07777);
  OSType type = 0;
  OSType creator = 0;
  if (ReadFinfoAttribute(to.path, &type, &creator) == noErr) {
    WriteFinfoAttribute(from.path, type, creator);
  } else {
    ::removexattr(from.path.c_str(), kFinfoAttribute);
  }
  if (::rename(from.path.c_str(), to.path.c_str()) != 0) return OSErrFromErrno(errno, FileErrContext::kOther);
  macfs::ForgetTemporary(from.path);
  return noErr;
}

OSErr GetFileIdentity(const FSSpec* spec, FileIdentity* identity) {
  Resolved where;
  if (OSErr err = macfs::Resolve(spec->vRefNum, spec->parID, spec->name, &where)) return err;
  *identity = FileIdentity{};
  struct stat name;
  if (::lstat(where.path.c_str(), &name) != 0) return noErr;
  identity->present = true;
  identity->isLink = S_ISLNK(name.st_mode);
  identity->nameDevice = name.st_dev;
  identity->nameInode = name.st_ino;
  struct stat file;
  if (::stat(where.path.c_str(), &file) != 0) return noErr;
  identity->resolves = true;
  identity->isFolder = S_ISDIR(file.st_mode);
  identity->device = file.st_dev;
  identity->inode = file.st_ino;
  identity->size = file.st_size;
  identity->modifiedSeconds = file.st_mtim.tv_sec;
  identity->modifiedNanoseconds = file.st_mtim.tv_nsec;
  return noErr;
}

OSErr ResolveAliasFile(FSSpec* spec, Boolean /*resolveAliasChains*/, Boolean* targetIsFolder, Boolean* wasAliased) {
  *targetIsFolder = false;
  *wasAliased = false;
  Resolved where;
  if (OSErr err = macfs::Resolve(spec->vRefNum, spec->parID, spec->name, &where)) return err;
  struct stat info;
  if (::lstat(where.path.c_str(), &info) != 0) return OSErrFromErrno(errno, FileErrContext::kOpen);
  if (S_ISLNK(info.st_mode)) {
    char* real = ::realpath(where.path.c_str(), nullptr);
    if (real == nullptr) return fnfErr;
    FSSpec resolved{};
    const OSErr err = FSSpecFromPath(real, &resolved);
    const bool folder = macfs::IsDirectory(real);
    std::free(real);
    if (err != noErr) return err;
    *spec = resolved;
    *wasAliased = true;
    *targetIsFolder = folder;
    return noErr;
  }
  *targetIsFolder = S_ISDIR(info.st_mode);
  return noErr;
}

void SetMovieFileProbe(MovieFileProbe probe) { sMovieProbe = probe; }

OSErr FSSpecFromPath(const char* path, FSSpec* spec) {
  if (path == nullptr || path[0] == 0) return bdNamErr;
  std::string text = path;
  std::string folder;
  std::string leaf;
  const size_t slash = text.rfind('/');
  if (slash == std::string::npos) {
    folder = ".";
    leaf = text;
  } else {
    folder = slash == 0 ? "/" : text.substr(0, slash);
    leaf = text.substr(slash + 1);
  }
  if (leaf.empty() || leaf == "." || leaf == "..") {
    // A folder named by its path: its own FSSpec.
    char* real = ::realpath(text.c_str(), nullptr);
    if (real == nullptr) return dirNFErr;
    const SInt32 dirID = macfs::DirIDForPath(real);
    std::free(real);
    return FSMakeFSSpec(kRootVolume, dirID, nullptr, spec);
  }
  char* real = ::realpath(folder.c_str(), nullptr);
  if (real == nullptr) return dirNFErr;
  const SInt32 dirID = macfs::DirIDForPath(real);
  std::free(real);
  Str255 name;
  macfs::CopyToPascal(macfs::MacNameFor(dirID, leaf), name);
  return FSMakeFSSpec(kRootVolume, dirID, name, spec);
}

OSErr FSSpecToPath(const FSSpec* spec, std::string* path) {
  Resolved where;
  if (OSErr err = macfs::Resolve(spec->vRefNum, spec->parID, spec->name, &where)) return err;
  *path = where.path;
  return noErr;
}

OSErr DirIDFromPath(const char* path, SInt32* dirID) {
  if (path == nullptr || path[0] != '/') return bdNamErr;
  struct stat info;
  if (::stat(path, &info) != 0 || !S_ISDIR(info.st_mode)) return dirNFErr;
  char* real = ::realpath(path, nullptr);
  if (real == nullptr) return dirNFErr;
  *dirID = macfs::DirIDForPath(real);
  std::free(real);
  return noErr;
}
