/*
 * Starts the desktop and cursor; hands out the QuickDraw globals.
 */
#include "platform/framework/UQDGlobals.h"

void UQDGlobals::InitializeToolbox() {
  StartDesktop("Kinoloop");
  InitCursor();
}

QDGlobals* UQDGlobals::GetQDGlobals() { return &qd; }
