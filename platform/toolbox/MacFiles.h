#pragma once
// File Manager: files named by volume, directory id and a name of at most 63 bytes, opened through
// reference numbers, with the platform's rules for the end of file and positioning.
//
// One volume, the root file system; it answers to -1 (kRootVolume), to kOnSystemDisk and to 0.
// Directory ids come from a process-wide table that maps each id to an absolute path; ids are
// allocated on first use and never reused. A name is never interpreted as a path: '/', NUL, "." and
// ".." are refused with bdNamErr, so no FSSpec can leave its folder. A Linux name longer than
// 63 bytes is shown under a stand-in, "first part#XXXX.ext", which every call maps back to the file.

#include <string>

#include "platform/toolbox/MacErrors.h"

inline constexpr SInt16 kRootVolume = -1;
inline constexpr SInt16 kOnSystemDisk = -32768;
// The root directory and its (unreachable) parent.
inline constexpr SInt32 fsRtParID = 1;
inline constexpr SInt32 fsRtDirID = 2;

// Open permissions.
enum : SInt8 { fsCurPerm = 0, fsRdPerm = 1, fsWrPerm = 2, fsRdWrPerm = 3 };
// Position modes.
enum : SInt16 { fsAtMark = 0, fsFromStart = 1, fsFromLEOF = 2, fsFromMark = 3 };

// Bits of ioFlAttrib: the item is a folder; the file's data is open in this process.
inline constexpr SInt8 kioFlAttribDirMask = 0x10;
inline constexpr SInt8 kioFlAttribDataOpenMask = 0x08;
// Bit of FInfo.fdFlags: the Finder does not show the file. Names beginning with a dot have it.
inline constexpr UInt16 kIsInvisible = 0x4000;

#pragma pack(push, 2)
// Exactly 70 bytes with no padding after vRefNum: lists of these are stored as 70-byte items. So
// parID sits at offset 2; read it by value (SInt32(spec.parID)), never bind a reference to it.
struct FSSpec {
  SInt16 vRefNum;
  SInt32 parID;
  Str63 name;
};
#pragma pack(pop)
static_assert(sizeof(FSSpec) == 70, "FSSpec is stored as 70 bytes");

using FSSpecPtr = FSSpec*;

struct FInfo {
  OSType fdType;
  OSType fdCreator;
  UInt16 fdFlags;
  Point fdLocation;
  SInt16 fdFldr;
};

// Fields of the parameter-block calls on open files and on names. ioParam and fileParam are the
// same record under the two names callers use for it.
struct IOParam {
  OSErr ioResult;
  StringPtr ioNamePtr;   // in: name (open, create); null where unused
  SInt16 ioVRefNum;
  SInt32 ioDirID;        // in: the folder holding ioNamePtr
  SInt16 ioRefNum;       // out of open, in to the other calls
  SInt8 ioPermssn;
  SInt32 ioMisc;         // logical end of file for PBGetEOFSync and PBSetEOFSync
  Ptr ioBuffer;
  SInt32 ioReqCount;
  SInt32 ioActCount;
  SInt16 ioPosMode;
  SInt32 ioPosOffset;    // in: offset for the mode; out: the mark after the call
};

union ParamBlockRec {
  IOParam ioParam;
  IOParam fileParam;
};
union HParamBlockRec {
  IOParam ioParam;
  IOParam fileParam;
};
using ParmBlkPtr = ParamBlockRec*;
using HParmBlkPtr = HParamBlockRec*;

// Catalogue query. hFileInfo and dirInfo are the same record; the paired names in the anonymous
// unions are the file's and the folder's name for one field.
struct CatInfo {
  OSErr ioResult;
  StringPtr ioNamePtr;   // in: name for index 0; out: the folder's name for index -1 (if not null)
  SInt16 ioVRefNum;
  SInt16 ioFRefNum;
  SInt16 ioFDirIndex;    // 0: by name in ioDirID; -1: the folder ioDirID itself
  SInt8 ioFlAttrib;      // out: kioFlAttribDirMask for a folder, kioFlAttribDataOpenMask for an open file
  union {
    SInt32 ioDirID;      // in: folder; out: a folder's own id
    SInt32 ioDrDirID;
  };
  union {
    SInt32 ioFlParID;    // out: the parent folder's id
    SInt32 ioDrParID;
  };
  FInfo ioFlFndrInfo;    // out, files only
  SInt32 ioFlLgLen;      // out, files only: logical length (saturated at 0x7FFFFFFF)
};

union CInfoPBRec {
  CatInfo hFileInfo;
  CatInfo dirInfo;
};
using CInfoPBPtr = CInfoPBRec*;

struct FCBPBRec {
  OSErr ioResult;
  StringPtr ioNamePtr;   // out: the open file's name (if not null)
  SInt16 ioVRefNum;      // out
  SInt16 ioRefNum;       // in
  SInt16 ioFCBIndx;      // in: 0 (by reference number) is the only index answered
  SInt16 ioFCBFlags;     // out: 0x0100 when open for writing
  SInt32 ioFCBEOF;       // out
  SInt32 ioFCBCrPs;      // out: the mark
  SInt16 ioFCBVRefNum;   // out
  SInt32 ioFCBParID;     // out
};
using FCBPBPtr = FCBPBRec*;

// Opens the data fork. fsRdPerm reads; fsWrPerm and fsRdWrPerm may write (only one writer per file);
// fsCurPerm takes read-write where allowed, else read. The mark starts at 0.
OSErr PBHOpenDFSync(HParmBlkPtr pb);
// Reads ioReqCount bytes at the position ioPosMode/ioPosOffset give (fsAtMark: the mark). Fewer
// bytes than asked answer eofErr with ioActCount the bytes read; the mark advances by them.
OSErr PBReadSync(ParmBlkPtr pb);
// Writes at the position given; dskFulErr with ioActCount the bytes written when the disk fills.
OSErr PBWriteSync(ParmBlkPtr pb);
// The mark in ioPosOffset.
OSErr PBGetFPosSync(ParmBlkPtr pb);
// A position past the logical end answers eofErr and leaves the mark at the end; before the start
// answers posErr and leaves the mark where it was.
OSErr PBSetFPosSync(ParmBlkPtr pb);
OSErr PBGetEOFSync(ParmBlkPtr pb);
// Grows with zero bytes or shrinks; a mark past the new end moves to it.
OSErr PBSetEOFSync(ParmBlkPtr pb);
// Flushes the file's data to the disk.
OSErr PBFlushFileSync(ParmBlkPtr pb);
// Closes the file and frees its reference number, also when closing reports an error.
OSErr PBCloseSync(ParmBlkPtr pb);
OSErr PBGetFCBInfoSync(FCBPBPtr pb);
OSErr PBGetCatInfoSync(CInfoPBPtr pb);

// Creates an empty file with the given creator and type; dupFNErr when the name exists.
OSErr HCreate(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, OSType creator, OSType fileType);
// Deletes a file or an empty folder; fBsyErr while the file is open here or the folder not empty.
OSErr HDelete(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName);
// Gives the item (a file, a folder, or a link itself, never what it points to) a new name in its
// folder. dupFNErr when the new name is taken: nothing is ever replaced.
OSErr HRename(SInt16 vRefNum, SInt32 dirID, ConstStr255Param oldName, ConstStr255Param newName);
// Creator and type from the file's finder information; a file without it gets '????' as creator and
// a type derived from its content (see SetMovieFileProbe).
OSErr HGetFInfo(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, FInfo* fndrInfo);
// Stores creator and type. On a file system without extended attributes they are not kept, and the
// type is derived from the content again when asked.
OSErr HSetFInfo(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, const FInfo* fndrInfo);

// Fills spec for the name in the folder. An empty name gives the folder's own FSSpec. A
// missing file answers fnfErr with spec filled, ready for FSpCreate.
OSErr FSMakeFSSpec(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, FSSpec* spec);
OSErr FSpOpenDF(const FSSpec* spec, SInt8 permission, SInt16* refNum);
OSErr FSpCreate(const FSSpec* spec, OSType creator, OSType fileType, SInt16 scriptTag);
OSErr FSpDelete(const FSSpec* spec);
OSErr FSpGetFInfo(const FSSpec* spec, FInfo* fndrInfo);
// From the mark; *count becomes the bytes moved.
OSErr FSRead(SInt16 refNum, SInt32* count, void* buffer);
OSErr FSWrite(SInt16 refNum, SInt32* count, const void* buffer);
OSErr FSClose(SInt16 refNum);
OSErr SetEOF(SInt16 refNum, SInt32 logEOF);

// Replaces the contents of the file `target` by those of the file `source`: afterwards target's name
// holds source's contents and keeps everything else it had (creator, type, owner, group, permissions,
// its other names), and source's name is gone. Normally one atomic rename, so a reader never sees a
// half-written target. A file with other names (hard links), or whose owner and group the new file
// cannot be given, is rewritten in place instead, its old contents copied aside first and put back
// when the rewrite fails. Either way a failure leaves target as it was. The copy aside counts only
// once it is whole (written under a temporary name, flushed, then renamed ".kinoloop-<pid>-<n>.old"),
// the rewrite starts only after that, and the copy goes only once the new contents are flushed: a
// process killed at any point leaves the old contents whole, in the file or in that copy, which
// RecoverKeptCopies (MacTemporaryFiles.h) then finds. Both must be regular files (a link is not
// followed: fnfErr) and neither may be open here (fBsyErr).
OSErr FSpExchangeFiles(const FSSpec* source, const FSSpec* target);

// What a name stands for at one moment, to tell later whether anything changed it: the name itself (a
// file or a link, and which) and, after the links, the file's device, inode, size and modification
// time. Equal looks mean nothing rewrote, replaced or relinked it in between.
struct FileIdentity {
  bool present = false;  // the name is there (perhaps as a link leading nowhere)
  bool isLink = false;
  unsigned long long nameDevice = 0;
  unsigned long long nameInode = 0;
  bool resolves = false;  // after the links there is something
  bool isFolder = false;  // and it is a folder
  unsigned long long device = 0;
  unsigned long long inode = 0;
  long long size = 0;
  long long modifiedSeconds = 0;
  long long modifiedNanoseconds = 0;
  bool operator==(const FileIdentity&) const = default;
};
// Looks at the name now. A missing name answers noErr with present false; errors are the Resolve ones.
OSErr GetFileIdentity(const FSSpec* spec, FileIdentity* identity);

// A symbolic link stands for the file it names: spec becomes that file's FSSpec (all links
// of a chain followed, whatever resolveAliasChains says) and *wasAliased true. *targetIsFolder tells
// whether the item, after the links, is a folder. A missing item, or a link to one, answers fnfErr
// and leaves spec as it was.
OSErr ResolveAliasFile(FSSpec* spec, Boolean resolveAliasChains, Boolean* targetIsFolder, Boolean* wasAliased);

// Answers whether the file at path holds a movie. The movie layer installs its probe at start-up,
// so this layer never depends on it; without a probe no file is typed 'MooV'.
using MovieFileProbe = bool (*)(const char* path);
void SetMovieFileProbe(MovieFileProbe probe);

// Bridges to Linux paths for the layer's own use (command line, dropped files, file chooser, movie
// files). FSSpecFromPath takes an absolute or relative path whose folder exists; the file itself may be
// missing (fnfErr, spec filled). FSSpecToPath gives the absolute path of the file spec names.
OSErr FSSpecFromPath(const char* path, FSSpec* spec);
OSErr FSSpecToPath(const FSSpec* spec, std::string* path);
// The id of a folder by its absolute path (allocated on first use), for the Folder Manager.
OSErr DirIDFromPath(const char* path, SInt32* dirID);
