#pragma once
// The document's import commands: frames from image files, Photoshop layers, GIF files and movies,
// each chosen with its chooser and inserted at the insertion point as one undoable step. A cancel
// anywhere leaves the document and the undo as they were; a chooser that fails is reported once and
// ends the command; the insertion reports its own errors; other errors are raised to the command
// handler.

#include "qvcode2/base/QvTypes.h"

class CGIFDoc;
class QvFileLocation;

// Any number of image files of any readable format, one frame each.
void KLImportMultiple(CGIFDoc& doc);
// The layers of one Photoshop document, painted as the layer dialog says.
void KLImportPICS(CGIFDoc& doc);
// The frames of the GIF file at location, or of one the user chooses when it is null, at insertIndex.
void KLImportGIF(CGIFDoc& doc, u32 insertIndex, u8 allowColourDialog, u8 allowLogSizeDialog,
                 QvFileLocation* location);
// Pictures sampled from a movie, at the scale and in the way the movie dialog says.
void KLImportQuickTime(CGIFDoc& doc);
