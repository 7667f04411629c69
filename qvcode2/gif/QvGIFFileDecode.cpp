// LZW decoding of GIF image data, straight from the file's sub-blocks into image rows.

#include <cstdlib>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvGIFFile.h"

namespace {

void ResetCodeSize(QvGIFDecode* d) {
  d->mCodeSize = d->mInitialCodeSize;
  d->mCodeLimit = u16(1u << d->mCodeSize);
  d->mCodeMask = d->mCodeLimit - 1u;
  d->mNextCode = d->mFirstFreeCode;
}

}  // namespace

u16 GetCode(QvFile* file, QvGIFDecode* d) {
  while (u32(d->mBitOffset) + d->mCodeSize > d->mBitsInBuffer) {
    if (d->mBlockIndex == d->mBlockLength) {
      const u8 size = file->ReadByte();
      // The terminator, or image data cut short by one: the frame ends here.
      if (size == 0) return d->mEndCode;
      file->ReadData(d->mBlock, size);
      d->mBlockLength = size;
      d->mBlockIndex = 0;
    }
    d->mBitBuffer |= u32(d->mBlock[d->mBlockIndex++]) << d->mBitsInBuffer;
    d->mBitsInBuffer += 8;
  }
  const u16 code = u16((d->mBitBuffer >> d->mBitOffset) & d->mCodeMask);
  u32 t = u32(d->mBitOffset) + d->mCodeSize;
  while (t > 7) {
    d->mBitBuffer >>= 8;
    t -= 8;
    d->mBitsInBuffer -= 8;
  }
  d->mBitOffset = u8(t);
  return code;
}

void QvGIFFile::DecodeInit(QvGIFDecode* d) {
  d->mTable = nullptr;
  d->mStack = nullptr;
  const u8 m = ReadByte();
  // With 12 bits the clear code would lie outside the code space, and the table with it.
  if (m > 11) QV_THROW(kQvErrData);
  d->mClearCode = u16(1u << m);
  d->mEndCode = d->mClearCode + 1;
  d->mFirstFreeCode = d->mClearCode + 2;
  d->mInitialCodeSize = m + 1;
  ResetCodeSize(d);
  // Zeroed, so that no entry is ever read undefined whatever the stream says.
  d->mTable = static_cast<QvGIFDecodeEntry*>(std::calloc(kGIFDecodeTableSize, sizeof(QvGIFDecodeEntry)));
  d->mStack = static_cast<u16*>(std::malloc(kGIFDecodeStackSize * sizeof(u16)));
  if (!d->mTable || !d->mStack) {
    DecodeEnd(d);
    QV_THROW(kQvErrMemory);
  }
  d->mBlockLength = 0;
  d->mBlockIndex = 0;
  d->mBitBuffer = 0;
  d->mBitOffset = 0;
  d->mBitsInBuffer = 0;
  d->mStackCount = 0;
  d->mCode = 0;
  d->mFirstChar = 0;
  d->mPreviousCode = 0;
  d->mAfterClear = 1;
}

void QvGIFFile::DecodeEnd(QvGIFDecode* d) {
  std::free(d->mTable);
  d->mTable = nullptr;
  std::free(d->mStack);
  d->mStack = nullptr;
}

void QvGIFFile::Decode(QvGIFDecode* d, u8* destination, u32 width, u32 rows, u32 stride) {
  if (width == 0 || rows == 0) return;
  QvGIFDecodeEntry* const table = d->mTable;
  u16* const stack = d->mStack;
  const u16 clear = d->mClearCode;
  const u16 end = d->mEndCode;
  u32 x = 0;
  u32 r = 0;
  u8* row = destination;
  u16 code = d->mCode;
  u32 count = d->mStackCount;
  while (code != end) {
    // Place the pixels of the last string, first pixel on top.
    while (count > 0) {
      if (x == width) {
        if (++r == rows) {
          d->mStackCount = u16(count);
          d->mCode = code;
          return;
        }
        row += stride;
        x = 0;
      }
      u32 run = width - x;
      if (run > count) run = count;
      u8* out = row + x;
      x += run;
      while (run-- > 0) *out++ = u8(stack[--count]);
    }

    code = GetCode(this, d);
    if (code == end) break;
    if (code == clear) {
      ResetCodeSize(d);
      d->mAfterClear = 1;
      continue;
    }
    if (d->mAfterClear) {
      // A string of one pixel; no entry is made for it.
      d->mAfterClear = 0;
      d->mPreviousCode = code;
      d->mFirstChar = code;
      stack[count++] = code;
      continue;
    }

    const u16 inCode = code;
    if (code >= d->mNextCode) {
      // The code being defined: the previous string and its own first pixel.
      code = d->mPreviousCode;
      stack[count++] = d->mFirstChar;
    }
    while (code >= clear) {
      if (count > kGIFDecodeStackLimit || code >= d->mNextCode) QV_THROW(kQvErrData);
      stack[count++] = table[code].mSuffix;
      code = table[code].mPrefix;
    }
    if (count > kGIFDecodeStackLimit) QV_THROW(kQvErrData);
    d->mFirstChar = code;
    stack[count++] = code;
    // Once every 12-bit code is defined no more entries are made until the next clear code.
    if (d->mNextCode < kGIFMaxCodes) {
      table[d->mNextCode].mPrefix = d->mPreviousCode;
      table[d->mNextCode].mSuffix = u8(d->mFirstChar);
      ++d->mNextCode;
    }
    d->mPreviousCode = inCode;
    if (d->mNextCode >= d->mCodeLimit && d->mCodeSize < 12) {
      ++d->mCodeSize;
      d->mCodeLimit = u16(1u << d->mCodeSize);
      d->mCodeMask = d->mCodeLimit - 1u;
    }
  }
  d->mStackCount = u16(count);
  d->mCode = code;
}
