#pragma once
// The program's start of the toolbox, and its QuickDraw globals.

#include "platform/toolbox/Quickdraw.h"

class UQDGlobals {
 public:
  // Starts the screen (the program's desktop window, or the headless desktop a test started before)
  // and shows the arrow cursor. With no display the program says so in one line and ends.
  static void InitializeToolbox();
  // The toolbox's QuickDraw globals: the standard patterns (gray is the 50 % checkerboard), the
  // arrow cursor and the screen's bits.
  static QDGlobals* GetQDGlobals();
};
