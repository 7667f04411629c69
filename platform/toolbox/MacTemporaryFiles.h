#pragma once
// Hidden temporary files beside the files they are to replace, named ".kinoloop-<pid>-<n>" after the
// process that made them. The process keeps a list of the ones it has, which a handler of a
// termination signal can empty at once; files of a process that no longer runs (one that was
// killed) are removed by the next process that makes a temporary file in the same folder.

#include <string>
#include <vector>

#include "platform/toolbox/MacFiles.h"

// Creates an empty temporary file, readable and writable by the owner only, in the folder of
// `beside` and answers its FSSpec. Creator and type are stored as FSpCreate does. Temporary
// files in that folder whose process has ended are deleted first. Errors as FSpCreate's.
OSErr FSpCreateTemporary(const FSSpec* beside, OSType creator, OSType fileType, FSSpec* temporary);

// A copy of a file's earlier contents that an in-place rewrite set aside (FSpExchangeFiles) and that
// no running process is going to put back or remove: the rewrite was killed, or it failed and the
// copy could not be put back. `path` is where the copy is now, `original` the name of the file it was
// taken from (empty when the folder could not keep that).
struct KeptCopy {
  std::string path;
  std::string original;
};

// Looks in the folder of `beside` for complete copies set aside (".kinoloop-<pid>-<n>.old") by a
// process that no longer runs, or by this one and left behind. A copy whose contents are those of the
// file it was taken from is deleted: nothing was lost. Any other is given a name the user sees in that
// folder, "<name> (kept copy).<extension>" (" 2", " 3"... when taken; never replacing anything), and
// answered, so that the caller tells the user where it is; one that cannot be renamed is answered
// where it is, once per process. Partial copies are temporary files, removed as those are.
std::vector<KeptCopy> RecoverKeptCopies(const FSSpec* beside);

// For a signal handler, and only async-signal-safe calls: unlinks every temporary file this process
// still has. The files are not forgotten; a later delete or exchange of one finds it gone.
void RemoveTemporaryFilesForSignal();

namespace macfs {

// The File Manager's own bookkeeping of the list.
// Creates a temporary file in folder (an absolute path), opened read-write; its path in *path and
// its descriptor in *fd.
OSErr CreateTemporaryIn(const std::string& folder, std::string* path, int* fd);
// Takes a path off the list (a temporary file that was deleted or took another name).
void ForgetTemporary(const std::string& path);

// The suffix a copy set aside by an in-place rewrite takes once it is complete.
inline constexpr char kKeptCopySuffix[] = ".old";
// Notes on the open copy the name of the file it is a copy of (kept where the file system keeps
// extended attributes; nothing otherwise).
void NoteKeptCopyOf(int fd, const std::string& originalName);

}  // namespace macfs
