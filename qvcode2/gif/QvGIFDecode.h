#pragma once
// State of the LZW decoder for one frame's code stream. The stream may be decoded in several calls
// (the interlace passes); pixels decoded but not yet placed wait on the stack for the next call.

#include "qvcode2/base/QvTypes.h"

// Codes are at most 12 bits wide.
inline constexpr u16 kGIFMaxCodes = 4096;
// Table slots: every 12-bit code, and one more.
inline constexpr u32 kGIFDecodeTableSize = 4097;
// Pixel slots on the stack; a string never needs more than kGIFDecodeStackLimit + 1 of them.
inline constexpr u32 kGIFDecodeStackSize = 8194;
inline constexpr u16 kGIFDecodeStackLimit = 4097;

struct QvGIFDecodeEntry {
  u16 mPrefix;
  u8 mSuffix;
};

struct QvGIFDecode {
  u8 mBlockLength;  // data bytes in the current sub-block
  u8 mBlockIndex;   // next unread byte of it
  u8 mBlock[255];
  u8 mCodeSize;  // current code width in bits
  u8 mInitialCodeSize;
  u16 mNextCode;  // the next code to define; stays at kGIFMaxCodes once the table is full
  u16 mClearCode;
  u16 mEndCode;
  u16 mFirstFreeCode;
  u16 mCodeLimit;
  u16 mFirstChar;     // first pixel of the string decoded last
  u16 mCode;          // the code handled last; the end code once the stream has ended
  u16 mPreviousCode;  // the code read before the current one
  u32 mCodeMask;
  u32 mBitBuffer;  // bits not yet used, lowest first
  u8 mBitOffset;
  u8 mBitsInBuffer;
  QvGIFDecodeEntry* mTable;
  u16* mStack;  // pixels of a string, last pixel on top
  u16 mStackCount;
  // The next code starts a string afresh, as the first code after a clear code does. Set at the
  // start too: a stream need not begin with a clear code.
  u8 mAfterClear;
};
