#pragma once
// Text traits ('Txtr' resources): the font, size, style, transfer mode, colour and justification
// panes draw their text with.

#include "platform/framework/FrameworkTypes.h"
#include "platform/toolbox/Quickdraw.h"

struct TextTraitsRecord {
  SInt16 size = 12;
  SInt16 style = normal;
  SInt16 justification = 0;  // 0 left, 1 centre, -1 right (TextEdit's values)
  SInt16 mode = srcOr;
  RGBColor color{0, 0, 0};
  SInt16 fontNumber = applFont;
  Str255 fontName{0};
};

class UTextTraits {
 public:
  // The traits of 'Txtr' `id`. Id 0, or a resource that is missing or too short, gives the default
  // traits (application font, 12, plain, black, left) and answers false.
  static Boolean LoadTextTraits(ResIDT id, TextTraitsRecord& outTraits);
  // Applies the traits to the current port (font, size, style, mode, foreground colour) and
  // answers their justification.
  static SInt16 SetPortTextTraits(const TextTraitsRecord& traits);
  static SInt16 SetPortTextTraits(ResIDT id);
};
