#pragma once
// The single-image GIF writer of the file unit: one frame as a complete one-frame GIF file.

#include "qvcode2/base/QvTypes.h"

class QvFileLocation;
class QvGIFComment;
class QvGIFFrame;

// Writes frame (and a copy of comment, when given) to location and returns the file's length; with
// create 0 nothing is written, the length is only counted. tableSize, when given, receives the entry
// count of the table written. A file this call created is deleted when writing fails.
u32 WriteGIFImage(const QvFileLocation& location, QvGIFFrame* frame, const QvGIFComment* comment, u8 create,
                  u32* tableSize);
