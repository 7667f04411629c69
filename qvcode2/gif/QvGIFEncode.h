#pragma once
// State of the LZW encoder for one frame. Like the decoder it is resumable: the interlace passes of
// one frame continue one code stream. Strings are found in a hash table keyed by prefix code and
// pixel.

#include "qvcode2/base/QvTypes.h"

// Slots of the string table: at most 4094 strings are defined between two clear codes, so it is
// never more than a quarter full.
inline constexpr u32 kGIFEncodeTableBits = 14;
inline constexpr u32 kGIFEncodeTableSize = 1u << kGIFEncodeTableBits;
// A slot holds (prefix << 8 | pixel) << 12 | code; no string ever has this value.
inline constexpr u32 kGIFEncodeEmptySlot = 0xFFFFFFFFu;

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
  u64 mBitAccumulator;
  u16 mBitCount;
  u8 mBlock[256];  // size byte, then up to 255 data bytes
  u16 mBlockCount;
  u32* mTable;
};
