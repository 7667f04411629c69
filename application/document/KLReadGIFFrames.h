#pragma once
// Reading every frame of an open GIF file as document frames, with a progress report per frame:
// opening a document and importing a GIF file read alike.

#include <functional>

class QvGIFFile;
class QvGIFFrame;

// Each frame read (KLReadGIFFrame) is handed to `take`, which owns it from then on (also when it
// raises). The progress run shows `text`; a cancel there raises the quiet code 0. The readers' codes
// pass unchanged; the frames of the file together, with what the program keeps for each frame besides
// its pixels (counted for all of them before the first is read), are one read's memory:
// kQvErrTooLarge past it. The file stays open.
void KLReadGIFFrames(QvGIFFile& file, const char* text, const std::function<void(QvGIFFrame*)>& take);
