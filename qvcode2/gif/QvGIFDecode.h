#pragma once
// State of the LZW decoder for one frame's code stream. The stream may be decoded in several calls
// (the interlace passes); pixels decoded but not yet placed wait in the pixel buffer for the next call.
//
// The image data is read ahead from the file in large pieces, never past its end, and its sub-blocks
// are joined into one run of code bytes before codes are taken from it; where the file stands
// afterwards means nothing, since the reader moves by absolute positions.

#include "qvcode2/base/QvTypes.h"

// Codes are at most 12 bits wide.
inline constexpr u16 kGIFMaxCodes = 4096;
// Table slots: every 12-bit code, and one more.
inline constexpr u32 kGIFDecodeTableSize = 4097;
// Pixel slots on the stack; a string never needs more than kGIFDecodeStackLimit + 1 of them.
inline constexpr u32 kGIFDecodeStackSize = 4098;
inline constexpr u16 kGIFDecodeStackLimit = 4097;
// The first read-ahead is small, for the many small frames of an animation; each next one doubles.
inline constexpr u32 kGIFDecodeFirstRead = 4096;
inline constexpr u32 kGIFDecodeReadBufferSize = 32768;
// Code bytes joined from the sub-blocks at a time.
inline constexpr u32 kGIFDecodeDataSize = 4096;
// Decoding stops for the pixels to be placed once this many wait; the buffer holds one more string
// after them and the 8 bytes a string's last store may reach past its end.
inline constexpr u32 kGIFDecodePixelFill = 4096;
inline constexpr u32 kGIFDecodePixelSize = kGIFDecodePixelFill + kGIFDecodeStackSize + 8;

struct QvGIFDecodeEntry {
  u16 mPrefix;
  u8 mSuffix;
};

// How the image data's sub-blocks stand once joined up to their end.
enum : u8 {
  kGIFDataMore = 0,        // more sub-blocks may follow
  kGIFDataTerminated = 1,  // the terminator was reached
  kGIFDataCut = 2,         // the file ended inside the sub-blocks
};

struct QvGIFDecode {
  u8 mBlockLeft;  // data bytes of the current sub-block not yet joined
  u8 mCodeSize;   // current code width in bits
  u8 mInitialCodeSize;
  u8 mDataEnd;    // kGIFDataMore, kGIFDataTerminated or kGIFDataCut
  u16 mNextCode;  // the next code to define; stays at kGIFMaxCodes once the table is full
  u16 mClearCode;
  u16 mEndCode;
  u16 mFirstFreeCode;
  u16 mCodeLimit;
  u16 mFirstChar;     // first pixel of the string decoded last
  u16 mCode;          // the code handled last; the end code once the stream has ended
  u16 mPreviousCode;  // the code read before the current one
  u32 mCodeMask;
  u64 mBitBuffer;  // bits not yet used, lowest first
  u8 mBitsInBuffer;
  // Links (prefix code and last pixel) of the codes made from one not yet defined; these have
  // length 0 and are decoded link by link until a code built from defined codes.
  QvGIFDecodeEntry* mTable;
  // The string of a code built from defined codes is kept as its last 1 to 8 pixels (mTail, first of
  // them in the low byte) after the string of an earlier code, so that it is copied eight pixels at a
  // time. Each code's entry (mEntry) packs its string's length in pixels (bits 0-11; 0 for a code
  // built on undefined codes, and for the clear and end codes), that earlier code (bits 12-23) and
  // the string's first pixel (bits 24-31): one load and one store for what a code needs.
  u64* mTail;
  u32* mEntry;
  u8* mStack;    // pixels of a string walked link by link, last pixel first
  // The next code starts a string afresh, as the first code after a clear code does. Set at the
  // start too: a stream need not begin with a clear code.
  u8 mAfterClear;
  u8* mPixels;  // decoded pixels in stream order; those from mPixelsStart to mPixelsCount wait
  u32 mPixelsStart;
  u32 mPixelsCount;
  u8* mData;  // code bytes without the sub-blocks' size bytes; those from mDataIndex to mDataCount wait
  u32 mDataIndex;
  u32 mDataCount;
  const u8* mRead;  // the bytes being taken: the read-ahead, or bytes the reader already holds
  u8* mReadBuffer;  // the decoder's own read-ahead buffer
  u32 mReadCount;
  u32 mReadIndex;
  u32 mReadNext;       // size of the next read-ahead
  u32 mFileRemaining;  // bytes of the file after the read-ahead
  // Where the next read-ahead starts when the file's mark is elsewhere; kGIFDecodeAtMark otherwise.
  u32 mReadFrom;
};

inline constexpr u32 kGIFDecodeAtMark = 0xFFFFFFFFu;
