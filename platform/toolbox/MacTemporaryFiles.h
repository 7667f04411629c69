#pragma once
// Hidden temporary files beside the files they are to replace, named ".kinoloop-<pid>-<n>" after the
// process that made them. The process keeps a list of the ones it has, which a handler of a
// termination signal can empty at once; files of a process that no longer runs (one that was
// killed) are removed by the next process that makes a temporary file in the same folder.

#include <string>

#include "platform/toolbox/MacFiles.h"

// Creates an empty temporary file, readable and writable by the owner only, in the folder of
// `beside` and answers its FSSpec. Creator and type are stored as FSpCreate does. Temporary
// files in that folder whose process has ended are deleted first. Errors as FSpCreate's.
OSErr FSpCreateTemporary(const FSSpec* beside, OSType creator, OSType fileType, FSSpec* temporary);

// For a signal handler, and only async-signal-safe calls: unlinks every temporary file this process
// still has. The files are not forgotten; a later delete or exchange of one finds it gone.
void RemoveTemporaryFilesForSignal();

namespace macfs {

// The File Manager's own bookkeeping of the list.
// Creates a temporary file in folder (an absolute path), opened read-write; its path in *path and
// its descriptor in *fd. A suffix keeps it out of the clean-up of other processes' files: a copy kept
// aside for a restore is worth more than the disk space it takes.
OSErr CreateTemporaryIn(const std::string& folder, const char* suffix, std::string* path, int* fd);
// Takes a path off the list (a temporary file that was deleted or took another name).
void ForgetTemporary(const std::string& path);

}  // namespace macfs
