#pragma once
// State of the LZW encoder for one frame. Like the decoder it is resumable: the interlace passes of
// one frame continue one code stream. Strings are found through chains of table entries, one chain
// per prefix code, headed at the entry whose index is that code.

#include "qvcode2/base/QvTypes.h"

// Heads (one per code) and the overflow entries of the chains.
inline constexpr u32 kGIFEncodeTableSize = 8192;
inline constexpr u16 kGIFEncodeFirstOverflow = 4096;

struct QvGIFEncodeEntry {
  i16 mCode;  // -1: unused
  i16 mNext;  // next entry of the chain, -1 at its end
  u8 mPixel;
};

struct QvGIFEncode {
  u16 mNextCode;
  u16 mClearCode;
  u16 mEndCode;
  u16 mFirstFreeCode;
  u16 mCodeLimit;  // 2 to the power of the code width
  i16 mPrefix;     // code of the string matched so far; -1 before the first pixel
  u8 mCodeWidth;
  u8 mInitialCodeWidth;
  u8 mOutputWidth;  // the width the next code is written with
  u32 mBitAccumulator;
  u16 mBitCount;
  u8 mBlock[256];  // size byte, then up to 255 data bytes
  u16 mBlockCount;
  QvGIFEncodeEntry* mTable;
  u16 mNextOverflow;
};
