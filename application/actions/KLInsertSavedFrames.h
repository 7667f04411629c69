#pragma once
// The redo step of the actions that put frames held in their save list into the animation at
// consecutive indices (copies of frames, pasted frames).

#include "qvcode2/base/QvTypes.h"

class CQvKLAction;

// Puts the saved frames back at their indices; on the first run exactly those frames, first to
// first + count - 1, end up selected, and a failure takes them out again so that the document is as
// it was. Does nothing with an empty save list.
void KLInsertSavedFrames(CQvKLAction& action, u32 first, bool firstRun);
