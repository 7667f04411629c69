/*
 * Converts the host's nanosecond clock into sixtieths of a second.
 */
#include "platform/toolbox/MacTicks.h"

#include "platform/host/Host.h"

UInt32 TickCount() {
  const unsigned __int128 ns = host::CurrentHost().Nanoseconds();
  return UInt32(ns * 60 / 1'000'000'000u);
}
