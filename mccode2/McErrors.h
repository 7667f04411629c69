#pragma once
// OS error -> library code for the user-interface and import code; the general table.

#include "qvcode2/base/QvErrorCode.h"

inline u32 McMacErrorToQv(OSErr err) { return QvTranslateOSErr(err); }
