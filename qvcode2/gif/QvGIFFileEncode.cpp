// LZW encoding of GIF image data, packed least significant bit first into sub-blocks written
// straight to the file.

#include <cassert>
#include <cstdlib>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvGIFFile.h"

void QvGIFFile::EncodeInit(QvGIFEncode* e, u8 bits) {
  e->mTable = nullptr;
  // Heads exist for 12-bit codes only; a wider clear code would index past them.
  if (bits > 11) QV_THROW(kQvErrParam);
  e->mTable = static_cast<QvGIFEncodeEntry*>(std::malloc(kGIFEncodeTableSize * sizeof(QvGIFEncodeEntry)));
  QV_THROW_IF_NULL(e->mTable, kQvErrMemory);
  try {
    // Decoders need room for the clear and end codes above the pixels, so one bit is never written.
    const u8 size = bits == 1 ? 2 : bits;
    WriteByte(size);
    InitEncoder(e, size);
    e->mBitAccumulator = 0;
    e->mBitCount = 0;
    e->mBlockCount = 0;
    e->mPrefix = -1;
    PutCode(e, e->mClearCode);
  } catch (...) {
    FreeEncoderMemory(e);
    throw;
  }
}

void QvGIFFile::InitEncoder(QvGIFEncode* e, u16 size) {
  e->mClearCode = u16(1u << size);
  e->mEndCode = e->mClearCode + 1;
  e->mFirstFreeCode = e->mClearCode + 2;
  e->mInitialCodeWidth = u8(size + 1);
  e->mCodeWidth = e->mInitialCodeWidth;
  e->mOutputWidth = e->mInitialCodeWidth;
  ClearEncoder(e);
}

void QvGIFFile::ClearEncoder(QvGIFEncode* e) {
  // The clear code itself still goes out at the width in use.
  e->mOutputWidth = e->mCodeWidth;
  e->mCodeWidth = e->mInitialCodeWidth;
  e->mCodeLimit = u16(1u << e->mCodeWidth);
  e->mNextCode = e->mFirstFreeCode;
  ClearCodeTable(e);
}

void QvGIFFile::ClearCodeTable(QvGIFEncode* e) {
  e->mNextOverflow = kGIFEncodeFirstOverflow;
  for (u32 i = 0; i < kGIFEncodeTableSize; ++i) {
    e->mTable[i].mCode = -1;
    e->mTable[i].mNext = -1;
  }
}

void QvGIFFile::IncCodeSize(QvGIFEncode* e) {
  ++e->mCodeWidth;
  e->mCodeLimit = u16(1u << e->mCodeWidth);
}

i16 QvGIFFile::CheckCodeTable(QvGIFEncode* e, i16 prefix, u8 pixel) {
  QvGIFEncodeEntry* const table = e->mTable;
  QvGIFEncodeEntry* entry = &table[prefix];
  if (entry->mCode >= 0) {
    for (;;) {
      if (entry->mPixel == pixel) return entry->mCode;
      if (entry->mNext < 0) break;
      entry = &table[entry->mNext];
    }
    entry->mNext = i16(e->mNextOverflow);
    entry = &table[e->mNextOverflow];
  }
  entry->mCode = i16(e->mNextCode);
  entry->mPixel = pixel;
  entry->mNext = -1;
  ++e->mNextCode;
  ++e->mNextOverflow;
  return -1;
}

void QvGIFFile::Encode(QvGIFEncode* e, const u8* source, u32 width, u32 rows, u32 stride) {
  if (width == 0) return;
  for (u32 r = 0; r < rows; ++r, source += stride) {
    u32 x = 0;
    if (e->mPrefix < 0) {
      e->mPrefix = source[0];
      x = 1;
    }
    for (; x < width; ++x) {
      const u8 p = source[x];
      const i16 code = CheckCodeTable(e, e->mPrefix, p);
      if (code >= 0) {
        e->mPrefix = code;
        continue;
      }
      PutCode(e, u32(e->mPrefix));
      if (e->mNextCode >= e->mCodeLimit) {
        if (e->mCodeWidth > 11) {
          ClearEncoder(e);
          PutCode(e, e->mClearCode);
        } else {
          IncCodeSize(e);
        }
      }
      e->mPrefix = p;
    }
  }
}

void QvGIFFile::PutCode(QvGIFEncode* e, u32 code) {
  // A pixel at or above the clear code would spill into the next code's bits; the writer picks a
  // code size that covers every pixel.
  assert(code < (1u << e->mOutputWidth));
  code &= (1u << e->mOutputWidth) - 1u;
  e->mBitAccumulator |= code << e->mBitCount;
  u32 n = u32(e->mBitCount) + e->mOutputWidth;
  while (n > 7) {
    PutByte(e, u8(e->mBitAccumulator));
    e->mBitAccumulator >>= 8;
    n -= 8;
  }
  // A widening made after this code counts from the code after the next one, which is when the
  // decoder, a table entry behind, widens too.
  e->mOutputWidth = e->mCodeWidth;
  if (code == e->mEndCode && n != 0) {
    PutByte(e, u8(e->mBitAccumulator));
    e->mBitAccumulator = 0;
    n = 0;
  }
  e->mBitCount = u16(n);
}

void QvGIFFile::PutByte(QvGIFEncode* e, u8 byte) {
  e->mBlock[1 + e->mBlockCount++] = byte;
  if (e->mBlockCount == 255) {
    e->mBlock[0] = 255;
    WriteData(e->mBlock, 256);
    e->mBlockCount = 0;
  }
}

void QvGIFFile::EncodeEnd(QvGIFEncode* e) {
  FreeEncoderMemory(e);
  if (e->mPrefix >= 0) PutCode(e, u32(e->mPrefix));
  PutCode(e, e->mEndCode);
  if (e->mBlockCount > 0) {
    e->mBlock[0] = u8(e->mBlockCount);
    WriteData(e->mBlock, e->mBlockCount + 1u);
    e->mBlockCount = 0;
  }
  WriteByte(0);
}

void QvGIFFile::FreeEncoderMemory(QvGIFEncode* e) {
  std::free(e->mTable);
  e->mTable = nullptr;
}
