#pragma once
// The one place where Linux errors become File Manager errors. The same errno means different
// things to a caller depending on what was being attempted (EACCES is "no permission" on open but
// "not writable" on write), so the caller says what it was doing.

#include "platform/toolbox/MacErrors.h"

enum class FileErrContext {
  kOpen,    // opening, creating or looking up a file by name
  kWrite,   // writing, changing the length, flushing
  kOther,   // anything else (delete, rename, attributes, folders)
};

OSErr OSErrFromErrno(int errnoValue, FileErrContext context);
