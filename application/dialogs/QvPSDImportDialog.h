#pragma once
// The Photoshop layer import's question (view resource 17): how each layer's frame is painted.

#include "platform/framework/FrameworkTypes.h"
#include "qvcode2/base/QvTypes.h"

inline constexpr ResIDT kQvPSDImportDialogID = 17;

enum QvPSDLayerBlendMode : u8 {
  kQvPSDCumulative = 0,  // every layer up to the frame's, painted in order
  kQvPSDSeparate = 1,    // the frame's layer alone over the background colour
};

// The button of the incoming mode starts on. OK writes the chosen mode and answers true; Cancel
// answers false and writes nothing. A missing dialog or pane raises 27; framework errors become the
// matching QvErrorCode.
bool QvPSDImportDialog(QvPSDLayerBlendMode& mode);
