#pragma once
// One entry point that turns a still image file of any supported format into an image, recognising
// the format by content only (never by name, extension or file type), and the tests the file
// choosers use to offer only files that can be imported. Also the program's own raw RGB format:
// the eight characters "RAW RGB ", width and height as big-endian 16-bit values, then the rows of
// red, green, blue bytes with no padding.

#include "platform/toolbox/AppleEvents.h"
#include "platform/toolbox/MacFiles.h"
#include "platform/toolbox/MacNavigation.h"
#include "qvcode2/base/QvTypes.h"

class QvFile;
class QvFileLocation;
class QvGIFComment;
class QvGIFFrame;
class QvImage;
class QvImgFmtGlobalInfo;
class QvRealImage;

// The image of the file, read by the first format whose test accepts it, or null when none does.
// The caller sets *globalInfo to null first and owns what it finds there afterwards; only GIF files
// hand back a global record. Every error after the open reaches the caller unchanged. A file of
// fewer than 8 bytes raises 18 rather than answering null.
QvImage* ReadImage(const QvFileLocation& location, QvImgFmtGlobalInfo** globalInfo);

// "GIF87a" or "GIF89a" at the start of the open file.
bool IsGIFFile(QvFile* file);
// The first frame of a GIF file as a QvGIFFrame; *globalInfo (when given) receives the file's
// global record. On failure nothing is handed out.
QvImage* ReadGIFImage(const QvFileLocation& location, QvImgFmtGlobalInfo** globalInfo);

// Writes frame (and a copy of comment, when given) to location as a one-frame GIF file and returns
// the file's length; with create 0 nothing is written, the length is only counted. tableSize, when
// given, receives the entry count of the table written. A file this call created is deleted when
// writing fails.
u32 WriteGIFImage(const QvFileLocation& location, QvGIFFrame* frame, const QvGIFComment* comment, u8 create,
                  u32* tableSize);

// The raw RGB tag at the start of the open file; any error (a short file) answers false.
bool IsRRGBFile(QvFile* file);
// A QvRGBImage of a raw RGB file. A side of 0 raises 28; pixel data shorter than the header
// promises raises 18, checked before anything is allocated.
QvImage* ReadRGBImage(const QvFileLocation& location);
// Writes an RGB image as a raw RGB file and answers the file's length. Sides above 65535 raise 21.
u32 WriteRGBImage(const QvFileLocation& location, QvRealImage* image);

// The file chooser's test for one item: folders and items that are not FSSpec records are
// shown; a file is shown when any format test accepts it. A descriptor too small to hold a whole
// FSSpec, a file that cannot be opened and any error hide the item. The chooser's
// callback hands its items here.
bool LatticeNavFilterItem(const AEDesc* item, bool isFolder);
// The same as a Navigation Services object filter: true shows the item.
Boolean LatticeNavFilter(AEDesc* item, void* info, void* callbackData, NavFilterModes mode);

// The older chooser's filter over a catalogue record; true hides the file. Invisible files (a name
// beginning with a dot counts as invisible) and files whose data is open are hidden, folders shown,
// and files shown when a format test other than TIFF's accepts them.
bool FilterFile(CInfoPBRec* info);
