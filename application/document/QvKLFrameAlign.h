#pragma once
// Where frames stay when the logical screen changes size: nine anchors in rows of three. The column
// (value mod 3) keeps the left edge, centres or keeps the right edge; the row (value div 3) keeps the
// top, centres or keeps the bottom.

#include "qvcode2/base/QvTypes.h"

enum QvKLFrameAlign : u8 {
  kQvAlignTopLeft = 0,
  kQvAlignTopCentre = 1,
  kQvAlignTopRight = 2,
  kQvAlignMiddleLeft = 3,
  kQvAlignCentre = 4,
  kQvAlignMiddleRight = 5,
  kQvAlignBottomLeft = 6,
  kQvAlignBottomCentre = 7,
  kQvAlignBottomRight = 8,
};

inline constexpr u8 kQvAlignCount = 9;
