#pragma once
// Drawing shared by the frames window, its rows and the frame slider: the bevelled edge they all
// draw inside their boxes, and plain text at the pen.

#include <string>

#include "platform/toolbox/Quickdraw.h"
#include "qvcode2/base/QvGeometry.h"

inline constexpr RGBColor kKLLightGrey = {0xEF00, 0xEF00, 0xEF00};
inline constexpr RGBColor kKLGrey = {0xAD00, 0xAD00, 0xAD00};
inline constexpr RGBColor kKLWhite = {0xFFFF, 0xFFFF, 0xFFFF};
inline constexpr RGBColor kKLBlack = {0, 0, 0};

// A one-pixel inset bevel: shadow (in `shadow`) along the bottom and right, white along the top
// and left. Pen and colours are the caller's to save.
void KLDrawInsetEdge(const Rect& r, const RGBColor& shadow);

// The slider's box: erased in `face`, framed in black, with its bevel in `shadow`.
void KLDraw3DBox(const Rect& r, const RGBColor& face, const RGBColor& shadow);

// A line from (h1, v1) to (h2, v2) with the current pen.
void KLLine(SInt32 h1, SInt32 v1, SInt32 h2, SInt32 v2);

// Draws the text at the pen, which moves past it.
void KLDrawText(const std::string& text);
SInt16 KLTextWidth(const std::string& text);

// The system's text highlight colour, the selection colour of the frame rows.
void QvGetMacHiliteColor(RGBColor& outColor);
// The same as 8-bit components (the high byte of each).
QvRGBColor QvGetQvHiliteColor();
// Makes the highlight colour the port's background colour.
void QvSetBackToHilite();
