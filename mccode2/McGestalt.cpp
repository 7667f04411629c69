#include "mccode2/McGestalt.h"

#include "platform/toolbox/MacGestalt.h"
#include "platform/toolbox/MacInternetConfig.h"

bool McGestalt::QuickTimePresent(i32* version) {
  SInt32 response = 0;
  if (Gestalt(FourCC("qtim"), &response) != noErr) return false;
  if (version) *version = response;
  return true;
}

bool McGestalt::ThreadMgrPresent() {
  SInt32 response = 0;
  return Gestalt(FourCC("thds"), &response) == noErr && (response & 1) != 0;
}

bool McGestalt::NavMgrPresent() { return NavServicesAvailable(); }

bool McGestalt::AppearanceMgrPresent(i32* version) {
  SInt32 response = 0;
  if (Gestalt(FourCC("appr"), &response) != noErr || (response & 1) == 0) return false;
  if (version) {
    SInt32 appearanceVersion = 0;
    *version = Gestalt(FourCC("apvr"), &appearanceVersion) == noErr ? appearanceVersion : 0x0100;
  }
  return true;
}

i32 McGestalt::ScriptCount() {
  SInt32 response = 0;
  return (Gestalt(FourCC("scr#"), &response) == noErr && response > 0) ? response : 1;
}

i32 McGestalt::SystemVersion() {
  SInt32 response = 0;
  return Gestalt(FourCC("sysv"), &response) == noErr ? response : 0;
}

bool McGestalt::OSX() { return (SystemVersion() & 0xFFFF) >= 0x1000; }

// Internet Config is the desktop's URL opener here, and the system version cannot tell whether one
// is installed: ask for the opener itself, so that launching a URL is skipped where it would fail.
bool McGestalt::InternetConfigPresent() { return ICURLOpenerPresent(); }
