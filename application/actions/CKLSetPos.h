#pragma once
// Moving the selected frames to one position. For now only the checks the position dialog and the
// document make before the move.

#include "qvcode2/base/QvGeometry.h"
#include "qvcode2/base/QvTypes.h"

class CGIFDoc;

class CKLSetPos {
 public:
  // Whether every selected frame placed at position lies inside the logical screen.
  static bool InBounds(CGIFDoc* document, const QvUnsPoint16& position);
  // The largest left and top that keep every selected frame inside: the logical size without a
  // selection, 0 for a frame larger than the screen (never a wrapped value), at most 65535.
  static void GetMinAndMaxPos(CGIFDoc* document, u16& maxX, u16& maxY);
};
