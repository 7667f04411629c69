#pragma once
// One line of text in the look of the desktop's dialogs, and questions about a graphics device.

#include "platform/toolbox/Quickdraw.h"

// The theme text colour and font the program's callers pass: black text, the small system font.
inline constexpr SInt16 kMcThemeTextColorBlack = -1;
inline constexpr UInt16 kMcThemeSmallSystemFont = 1;

// Erases the rectangle with the active dialog background and draws the text (UTF-8) on one line,
// clipped to the rectangle: black when active and grey when not, flush left or flush right. Text
// that is not valid UTF-8 draws nothing at all. The port's colours, pen, text settings and clip are
// as before afterwards.
void McDrawString(const Rect& rect, const char* text, SInt16 themeTextColor, UInt16 themeFontID, bool active,
                  bool rightJustified);

// A null handle means the current device.
bool McGDeviceIsColor(GDHandle device);
SInt16 McGDeviceDepth(GDHandle device);
