#pragma once
// Ticks: sixtieths of a second since the desktop started, from the host's monotonic clock (the
// headless desktop's virtual clock in tests). A u32 that wraps after about 2.3 years; compare
// deadlines by the signed difference, never by <.

#include "platform/toolbox/MacTypes.h"

UInt32 TickCount();
