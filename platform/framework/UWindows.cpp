/*
 * Steps from the front window index − 1 times, stopping early at the list's end.
 */
#include "platform/framework/UWindows.h"

WindowPtr UWindows::FindNthWindow(SInt16 index) {
  if (index < 1) return nullptr;
  WindowPtr window = GetWindowList();
  for (SInt16 i = 1; window && i < index; ++i) window = GetNextWindow(window);
  return window;
}
