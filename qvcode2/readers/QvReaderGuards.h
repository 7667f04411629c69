#pragma once
// The checks every image reader makes on what a file claims before it trusts it. Sizes come from
// outside, so they are tested in 64 bits before anything is allocated; palettes are padded so that
// no pixel value can point past them; reads and seeks stay inside the file.

#include <memory>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/base/QvTypes.h"

class QvColorTable;
class QvFile;

// The most memory one read of a file may take for what the file's data does not back: its image
// when the reader cannot tell what fills it, a frame larger than its data could fill, a screen, the
// decoder's state (libjpeg's, libpng's, libtiff's) and the reader's own buffers. It is also the least
// a read may take in all.
inline constexpr u64 kQvMaxReaderBytes = u64(1) << 30;

// The machine's memory as the budget sees it: the figure set, else (0, as at start) the physical
// memory the system reports. Tests set a figure.
void QvSetMachineMemory(u64 bytes);
u64 QvMachineMemory();
// The most memory one read may take in all: half of the machine's memory, never less than
// kQvMaxReaderBytes. What takes more than kQvMaxReaderBytes is pixels the file's data can fill.
u64 QvReadBudgetBytes();

// One read's memory budget. A tiny damaged file can claim a huge image, huge decoder state or both;
// whatever it claims, a read must not take the program, and the unsaved work of other documents,
// out of memory, so every allocation a read makes is counted against one budget and the read fails
// once it is spent. Each entry point of a read opens one on the stack; one opened while another is
// open on the same thread joins it, so a reader run by the dispatcher counts against the
// dispatcher's read. Everything counts against QvReadBudgetBytes; what the file's data does not
// back (all but QvChargeBackedReadBytes) counts against kQvMaxReaderBytes as well, so a claim the
// file cannot back is refused at kQvMaxReaderBytes whatever the machine. Outside any read a request
// is only held to kQvMaxReaderBytes on its own. A refusal by the budget raises kQvErrTooLarge ("the
// image is too large", naming the limit); 2 stays for memory that could not be had.
class QvReadBudget {
 public:
  QvReadBudget();
  ~QvReadBudget();
  QvReadBudget(const QvReadBudget&) = delete;
  QvReadBudget& operator=(const QvReadBudget&) = delete;
};

// Counts bytes against the current read; kQvErrTooLarge when they do not fit in what it has left
// (nothing is counted then). Answers the read's tag for QvReleaseReadBytes.
u64 QvChargeReadBytes(u64 bytes);
// The same for callbacks of C libraries, which must not throw: false when the bytes do not fit.
bool QvTryChargeReadBytes(u64 bytes, u64* tag = nullptr);
// Counts bytes the file's data backs (pixels it can fill) against the current read's whole budget
// only; kQvErrTooLarge when they do not fit. Never given back.
void QvChargeBackedReadBytes(u64 bytes);
// Gives back bytes freed before the read ends; bytes charged by an earlier read (another tag) are
// ignored, since that read's budget is gone.
void QvReleaseReadBytes(u64 tag, u64 bytes);
// What the current read may still take for what its file's data does not back.
u64 QvReadBytesLeft();

// Refuses a size read from a file and counts the image against the read: a side of 0 or below raises
// badSizeCode; an image whose rows of ceil(width x bitsPerPixel / 8) bytes would need more than the
// read has left raises kQvErrTooLarge. Call it once for each image the read makes, just before making it. Answers
// the byte size of the pixels.
u64 QvCheckImageSize(i64 width, i64 height, u32 bitsPerPixel, u32 badSizeCode = kQvErrData);
// The same for an image the file's data can fill: counted with QvChargeBackedReadBytes.
u64 QvCheckBackedImageSize(i64 width, i64 height, u32 bitsPerPixel, u32 badSizeCode = kQvErrData);

// Grows the table with black entries up to 2^depth (depth at most 8); a larger table is kept whole.
void QvPadPalette(QvColorTable& table, u32 depth);

// Raises 18 unless count bytes starting at position lie inside the open file.
void QvCheckFileHolds(const QvFile& file, u64 position, u64 count);

// Moves the mark count bytes on by seeking; 18 when that passes the end of the file.
void QvSkipBytes(QvFile& file, u64 count);

// Whether the file begins with the count bytes of signature; a shorter file or a failed read answers
// false. Moves the mark.
bool QvFileStartsWith(QvFile& file, const void* signature, u32 count);

// A reader's work buffer; freeing it gives its bytes back to the read that took them.
struct QvWorkBufferDeleter {
  u64 tag = 0;
  u64 size = 0;
  void operator()(u8* buffer) const;
};
using QvWorkBuffer = std::unique_ptr<u8[], QvWorkBufferDeleter>;

// A zero-filled work buffer counted against the read; kQvErrTooLarge when the read has not that much
// left, 2 when it cannot be had.
QvWorkBuffer QvNewWorkBuffer(u64 size);
