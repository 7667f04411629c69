#pragma once
// Moving the selected frames by an offset. For now only the check the offset dialog makes before
// the move.

#include "qvcode2/base/QvGeometry.h"

class CGIFDoc;

class CKLOffsetPos {
 public:
  // Whether every selected frame moved by delta still lies inside the logical screen.
  static bool InBounds(CGIFDoc* document, const QvIntPoint32& delta);
};
