#pragma once
// The File Manager's own tables: directory ids and the stand-ins for long names. Used by the File
// and Folder Managers only; everything else names files through FSSpec.

#include <mutex>
#include <string>

#include "platform/toolbox/MacFiles.h"

namespace macfs {

// Longest name an FSSpec can hold.
inline constexpr size_t kMaxMacName = 63;

// Guards every process-wide table of the File Manager. Recursive, so a call may use another.
std::recursive_mutex& TableMutex();

// noErr for the one volume under any of its numbers, else nsvErr.
OSErr CheckVolume(SInt16 vRefNum);
// bdNamErr unless the name is 1 to 63 bytes without '/' or NUL and is neither "." nor "..".
OSErr CheckName(ConstStr255Param name);

// The absolute path of a directory id; dirNFErr for an unknown id or a folder that is gone.
OSErr DirPath(SInt32 dirID, std::string* path);
// Whether a path names a folder (or a link to one).
bool IsDirectory(const std::string& path);
// The id of an absolute path, allocated on first use and never reused.
SInt32 DirIDForPath(const std::string& absolutePath);
// The folder holding an absolute path ("/" for the root's children) and the last component.
std::string ParentPath(const std::string& absolutePath);
std::string LeafName(const std::string& absolutePath);

// The name a Linux name shows in folder dirID: itself when it fits, else its stand-in.
std::string MacNameFor(SInt32 dirID, const std::string& linuxName);

struct Resolved {
  std::string folder;  // absolute path of the folder
  std::string path;    // absolute path of the named item (which may not exist)
};
// Whether Resolve looks at the folder itself. A caller whose own call on the path fails anyway when
// the folder is gone may skip that look, and make it only after a failure (IsDirectory) to answer
// dirNFErr as Resolve would have.
enum class FolderCheck { kNow, kAfterFailure };
// Resolves a (volume, directory, name) triple without ever leaving the folder. Errors: nsvErr,
// bdNamErr, dirNFErr. A stand-in maps back to its long name.
OSErr Resolve(SInt16 vRefNum, SInt32 dirID, ConstStr255Param name, Resolved* out,
              FolderCheck check = FolderCheck::kNow);

// Copies a byte string into a length-prefixed name (at most 63 bytes; the caller checked).
void CopyToPascal(const std::string& text, StringPtr out, size_t capacity = kMaxMacName);

}  // namespace macfs
