/*
 * Small drawing helpers on the current port: lines, a bevel, a framed box, counted text, and the
 * system highlight colour in 16-bit and 8-bit form.
 */
#include "application/controls/KLFrameDrawing.h"

#include "platform/toolbox/MacAppearance.h"

void KLLine(SInt32 h1, SInt32 v1, SInt32 h2, SInt32 v2) {
  MoveTo(SInt16(h1), SInt16(v1));
  LineTo(SInt16(h2), SInt16(v2));
}

void KLDrawInsetEdge(const Rect& r, const RGBColor& shadow) {
  PenSize(1, 1);
  RGBForeColor(&shadow);
  // For example, for a box from 0,0 to 20,20 the shadow runs from (2,18) to (18,18) and up to
  // (18,1). The white then runs from (17,1) to (2,1) and down to (2,17).
  KLLine(r.left + 2, r.bottom - 2, r.right - 2, r.bottom - 2);
  LineTo(SInt16(r.right - 2), SInt16(r.top + 1));
  RGBForeColor(&kKLWhite);
  KLLine(r.right - 3, r.top + 1, r.left + 2, r.top + 1);
  LineTo(SInt16(r.left + 2), SInt16(r.bottom - 3));
}

void KLDraw3DBox(const Rect& r, const RGBColor& face, const RGBColor& shadow) {
  RGBBackColor(&face);
  RGBForeColor(&kKLBlack);
  // The erase uses the face colour set as background just above, and the frame takes the black
  // foreground.
  EraseRect(&r);
  FrameRect(&r);
  KLDrawInsetEdge(r, shadow);
}

void KLDrawText(const std::string& text) {
  // Texts here are built from numbers and fixed words, far below the toolbox's 16-bit count.
  DrawText(text.data(), 0, SInt16(text.size()));
}

SInt16 KLTextWidth(const std::string& text) { return TextWidth(text.data(), 0, SInt16(text.size())); }

void QvGetMacHiliteColor(RGBColor& outColor) { LMGetHiliteRGB(&outColor); }

QvRGBColor QvGetQvHiliteColor() {
  RGBColor colour;
  QvGetMacHiliteColor(colour);
  return QvRGBColor{u8(colour.red >> 8), u8(colour.green >> 8), u8(colour.blue >> 8)};
}

void QvSetBackToHilite() {
  RGBColor colour;
  QvGetMacHiliteColor(colour);
  RGBBackColor(&colour);
}
