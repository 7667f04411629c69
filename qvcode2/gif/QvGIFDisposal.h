#pragma once
// What happens to a frame's area once the next frame is shown. Values come from files as their
// three bits hold them (0 to 7) and are kept unchecked; only 0 to 3 have a meaning.

#include "qvcode2/base/QvTypes.h"

enum QvGIFDisposal : u8 {
  kGIFDisposalNone = 0,        // no disposal specified
  kGIFDisposalLeave = 1,       // leave the frame in place
  kGIFDisposalBackground = 2,  // restore the frame's rectangle to the background colour
  kGIFDisposalPrevious = 3,    // restore what was there before the frame
};
