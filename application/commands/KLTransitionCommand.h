#pragma once
// The transition command and its questions.

#include "platform/toolbox/MacTypes.h"
#include "qvcode2/base/QvTypes.h"

class CGIFDoc;
class QvImage;

// The effect dialog for that many source images (previews of width x height images), then the
// number of frames, proposing the last count accepted. True with the effect description (the
// caller's) and the count set; false with both 0 when the user cancelled either question.
bool DoQTEffectDialog(u16 sources, u32 width, u32 height, QvImage** images, Handle* description, u32* count);

// Fills the gap between the first two selected frames with frames of a video effect the user
// chooses, inserted before the second as one undoable step. Cancelling a question ends it quietly;
// other errors are raised to the command handler (21 without two selected frames).
void KLDoTransition(CGIFDoc& doc);
