#include "platform/toolbox/MacGestalt.h"

namespace {

struct Answer {
  OSType selector;
  SInt32 value;
};

constexpr Answer kAnswers[] = {
    {FourCC("qtim"), 0x03000000},  // movie layer stands in for version 3.0
    {FourCC("appr"), 0x00000001},  // appearance present
    {FourCC("apvr"), 0x0110},      // appearance 1.1
    {FourCC("scr#"), 1},           // one script system
    {FourCC("sysv"), 0x1000},      // reads as the modern system everywhere
};

}  // namespace

OSErr Gestalt(OSType selector, SInt32* response) {
  if (response == nullptr) return paramErr;
  for (const Answer& answer : kAnswers) {
    if (answer.selector == selector) {
      *response = answer.value;
      return noErr;
    }
  }
  return gestaltUndefSelectorErr;
}

Boolean NavServicesAvailable() { return true; }

OSErr NavLoad() { return noErr; }

OSErr NavUnload() { return noErr; }
