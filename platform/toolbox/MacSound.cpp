/*
 * Sounds the host's beep; the requested duration is ignored.
 */
#include "platform/toolbox/MacSound.h"

#include "platform/host/Host.h"

void SysBeep(SInt16) { host::CurrentHost().Beep(); }
