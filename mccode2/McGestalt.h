#pragma once
// Questions the program asks about the system's capabilities, answered through Gestalt.

#include "qvcode2/base/QvTypes.h"

class McGestalt {
 public:
  // The movie toolbox's version goes to *version when the pointer is not null.
  static bool QuickTimePresent(i32* version);
  static bool ThreadMgrPresent();
  static bool NavMgrPresent();
  // *version (when not null) is the appearance version, 0x0100 when the system does not tell it.
  static bool AppearanceMgrPresent(i32* version);
  // At least 1.
  static i32 ScriptCount();
  // 0 when unknown.
  static i32 SystemVersion();
  static bool OSX();
  static bool InternetConfigPresent();
};
