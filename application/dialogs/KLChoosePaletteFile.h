#pragma once
// Choosing a file to take a palette from: a LUTT file or a GIF file, whose colour tables the GIF
// palette picker then offers.

#include "qvcode2/files/QvFileLocation.h"

// Asks for the file. False when there is no chooser or the user cancelled (silently) and when the
// chooser failed, which is reported here.
bool KLChoosePaletteFile(QvFileLocation& location);
// Whether the file is a GIF file; a file that cannot be opened or read counts as another kind.
bool KLIsGIFFile(const QvFileLocation& location);
