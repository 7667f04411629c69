// LZW encoding of GIF image data, packed least significant bit first into sub-blocks written
// straight to the file.

#include <cassert>
#include <cstdlib>
#include <cstring>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvGIFFile.h"

void QvGIFFile::EncodeInit(QvGIFEncode* e, u8 bits, u64 pixels) {
  e->mTable = nullptr;
  // Heads exist for 12-bit codes only; a wider clear code would index past them.
  if (bits > 11) QV_THROW(kQvErrParam);
  e->mTableBits = QvGIFEncodeTableBits(pixels);
  e->mTable = mLentEncodeTable ? mLentEncodeTable
                               : static_cast<u32*>(std::malloc(QvGIFEncodeTableWords(e->mTableBits) * sizeof(u32)));
  QV_THROW_IF_NULL(e->mTable, kQvErrMemory);
  try {
    // Decoders need room for the clear and end codes above the pixels, so one bit is never written.
    const u8 size = bits == 1 ? 2 : bits;
    EmitByte(size);
    InitEncoder(e, size, pixels);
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

void QvGIFFile::InitEncoder(QvGIFEncode* e, u16 size, u64 pixels) {
  e->mRowsCoded = 0;
  e->mPixels = pixels;
  e->mCoded = 0;
  e->mClearedAt = 0;
  e->mStringStart = 0;
  e->mRunAverage = 0;
  e->mAskFollower = 1;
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

void QvGIFFile::ClearCodeTable(QvGIFEncode* e) { QvGIFClearEncodeTable(e); }

void QvGIFFile::IncCodeSize(QvGIFEncode* e) {
  ++e->mCodeWidth;
  e->mCodeLimit = u16(1u << e->mCodeWidth);
}

i16 QvGIFFile::CheckCodeTable(QvGIFEncode* e, i16 prefix, u8 pixel) {
  const u32 key = u32(prefix) << 8 | pixel;
  for (u32 slot = QvGIFEncodeSlot(u32(prefix), QvGIFEncodePixelHash(pixel), e->mTableBits);;
       slot = (slot + 1) & ((1u << e->mTableBits) - 1)) {
    const u32 entry = e->mTable[slot];
    if (entry == kGIFEncodeEmptySlot) {
      e->mTable[slot] = key << 12 | e->mNextCode;
      e->mTable[(size_t(1) << e->mTableBits) + e->mNextCode] = 0;
      ++e->mNextCode;
      return -1;
    }
    if (entry >> 12 == key) return i16(entry & 0xFFF);
  }
}

void QvGIFFile::Encode(QvGIFEncode* e, const u8* source, u32 width, u32 rows, u32 stride) {
  if (width == 0 || rows == 0) return;
  // The packing state lives in locals while the rows are coded and goes back into the structure on
  // the way out.
  u64 acc = e->mBitAccumulator;
  u32 bitCount = e->mBitCount;
  u32 blockCount = e->mBlockCount;
  u8* const block = e->mBlock;
  QvGIFEncodeRows(
      e, source, width, rows, stride, [&](u32 code, u32 codeWidth) __attribute__((always_inline)) {
        assert(code < (1u << codeWidth));
        // The accumulator holds less than a byte between codes: the whole bytes go out in one eight-byte
        // store, the partial one rewritten by the next, and the sub-block is checked once per code.
        acc |= u64(code & ((1u << codeWidth) - 1u)) << bitCount;
        bitCount += codeWidth;
        std::memcpy(block + 1 + blockCount, &acc, sizeof acc);
        blockCount += bitCount >> 3;
        acc >>= bitCount & ~7u;
        bitCount &= 7;
        if (blockCount >= 255) [[unlikely]] {
          block[0] = 255;
          Emit(block, 256);
          blockCount -= 255;
          std::memcpy(block + 1, block + 256, blockCount);
        }
      });
  e->mBitAccumulator = acc;
  e->mBitCount = u16(bitCount);
  e->mBlockCount = u16(blockCount);
}

void QvGIFFile::PutCode(QvGIFEncode* e, u32 code) {
  // A pixel at or above the clear code would spill into the next code's bits; the writer picks a
  // code size that covers every pixel.
  assert(code < (1u << e->mOutputWidth));
  code &= (1u << e->mOutputWidth) - 1u;
  e->mBitAccumulator |= u64(code) << e->mBitCount;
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
    Emit(e->mBlock, 256);
    e->mBlockCount = 0;
  }
}

void QvGIFFile::EncodeEnd(QvGIFEncode* e) {
  FreeEncoderMemory(e);
  if (e->mPrefix >= 0) PutCode(e, u32(e->mPrefix));
  PutCode(e, e->mEndCode);
  if (e->mBlockCount > 0) {
    e->mBlock[0] = u8(e->mBlockCount);
    Emit(e->mBlock, e->mBlockCount + 1u);
    e->mBlockCount = 0;
  }
  EmitByte(0);
  EndStep();
}

void QvGIFFile::LendEncodeTable(u32* table) { mLentEncodeTable = table; }

void QvGIFFile::FreeEncoderMemory(QvGIFEncode* e) {
  if (e->mTable != mLentEncodeTable) std::free(e->mTable);
  e->mTable = nullptr;
}
