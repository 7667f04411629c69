#pragma once
// Walks of the toolbox's window list for the framework.

#include "platform/toolbox/MacWindows.h"

class UWindows {
 public:
  // The index-th window of the window list, counting from 1 at the front: modal windows, then
  // floating ones, then regular ones, hidden windows included. Null for an index below 1 or past the
  // last window.
  static WindowPtr FindNthWindow(SInt16 index);
};
