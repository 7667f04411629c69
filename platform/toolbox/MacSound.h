#pragma once
// Sound Manager: the system beep.

#include "platform/toolbox/MacTypes.h"

// One beep of the machine's bell; the duration is not used. The headless desktop counts beeps.
void SysBeep(SInt16 duration);
