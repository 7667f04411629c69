#pragma once
// One frame of an open GIF file read as a document frame: what opening a document and dropping GIF
// files share.

class QvGIFFile;
class QvGIFFrame;

// The file's next frame; the caller owns it. Raises 28 when the file gives no indexed image, the
// readers' size codes for an image no document may hold, and 2 when the frame cannot be made. The
// pixels and the frame made of them are read within one read's memory, so a damaged file cannot
// make one frame take twice what a read may.
QvGIFFrame* KLReadGIFFrame(QvGIFFile& file);
