#pragma once
// The checks every image reader makes on what a file claims before it trusts it. Sizes come from
// outside, so they are tested in 64 bits before anything is allocated; palettes are padded so that
// no pixel value can point past them; reads and seeks stay inside the file.

#include <memory>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/base/QvTypes.h"

class QvColorTable;
class QvFile;

// The largest pixel buffer or work buffer a reader allocates for one file.
inline constexpr u64 kQvMaxReaderBytes = u64(1) << 30;

// Refuses a size read from a file: a side of 0 or below raises badSizeCode; an image whose rows of
// ceil(width x bitsPerPixel / 8) bytes would need more than kQvMaxReaderBytes raises 2. Answers the
// byte size of the pixels.
u64 QvCheckImageSize(i64 width, i64 height, u32 bitsPerPixel, u32 badSizeCode = kQvErrData);

// Grows the table with black entries up to 2^depth (depth at most 8); a larger table is kept whole.
void QvPadPalette(QvColorTable& table, u32 depth);

// Raises 18 unless count bytes starting at position lie inside the open file.
void QvCheckFileHolds(const QvFile& file, u64 position, u64 count);

// Moves the mark count bytes on by seeking; 18 when that passes the end of the file.
void QvSkipBytes(QvFile& file, u64 count);

// Whether the file begins with the count bytes of signature; a shorter file or a failed read answers
// false. Moves the mark.
bool QvFileStartsWith(QvFile& file, const void* signature, u32 count);

// A zero-filled work buffer; 2 when it is larger than kQvMaxReaderBytes or cannot be had.
std::unique_ptr<u8[]> QvNewWorkBuffer(u64 size);
