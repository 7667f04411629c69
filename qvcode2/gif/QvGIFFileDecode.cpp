// LZW decoding of GIF image data, from the file's sub-blocks straight into image rows.

#include <bit>
#include <cstdlib>
#include <cstring>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvGIFFile.h"

namespace {

void ResetCodeSize(QvGIFDecode* d) {
  d->mCodeSize = d->mInitialCodeSize;
  d->mCodeLimit = u16(1u << d->mCodeSize);
  d->mCodeMask = d->mCodeLimit - 1u;
  d->mNextCode = d->mFirstFreeCode;
}

[[gnu::noinline]] void ReadAhead(QvFile* file, QvGIFDecode* d) {
  // The same error the file layer gives for reading past the end.
  if (d->mFileRemaining == 0) QV_THROW_OS(kQvErrEndOfFile, eofErr);
  const u32 n = d->mReadNext < d->mFileRemaining ? d->mReadNext : d->mFileRemaining;
  if (d->mReadFrom != kGIFDecodeAtMark) {
    file->SetPosition(0, i32(d->mReadFrom));
    d->mReadFrom = kGIFDecodeAtMark;
  }
  file->ReadData(d->mReadBuffer, n);
  d->mRead = d->mReadBuffer;
  d->mFileRemaining -= n;
  d->mReadCount = n;
  d->mReadIndex = 0;
  if (d->mReadNext < kGIFDecodeReadBufferSize) d->mReadNext *= 2;
}

inline u8 NextByte(QvFile* file, QvGIFDecode* d) {
  if (d->mReadIndex == d->mReadCount) ReadAhead(file, d);
  return d->mRead[d->mReadIndex++];
}

// Fills the bit buffer to at least the code size; false at the image data's terminator.
inline bool FillBits(QvFile* file, QvGIFDecode* d) {
  while (d->mBitsInBuffer < d->mCodeSize) {
    if (d->mBlockLeft == 0) {
      const u8 size = NextByte(file, d);
      if (size == 0) return false;
      d->mBlockLeft = size;
    }
    d->mBitBuffer |= u64(NextByte(file, d)) << d->mBitsInBuffer;
    d->mBitsInBuffer += 8;
    --d->mBlockLeft;
  }
  return true;
}

inline u16 NextCode(QvFile* file, QvGIFDecode* d) {
  // The terminator, or image data cut short by one: the frame ends here.
  if (!FillBits(file, d)) return d->mEndCode;
  const u16 code = u16(d->mBitBuffer & d->mCodeMask);
  d->mBitBuffer >>= d->mCodeSize;
  d->mBitsInBuffer -= d->mCodeSize;
  return code;
}

}  // namespace

u16 GetCode(QvFile* file, QvGIFDecode* d) { return NextCode(file, d); }

void QvGIFFile::DecodeInit(QvGIFDecode* d) {
  d->mTable = nullptr;
  d->mReadIndex = 0;
  d->mReadFrom = kGIFDecodeAtMark;
  if (mDecodeInput) {
    // The reader holds the start of the image data already; the rest follows from where it ends.
    d->mRead = mDecodeInput;
    d->mReadCount = mDecodeInputCount;
    d->mReadFrom = mDecodeInputEnd;
    d->mFileRemaining = mDecodeFileLength > mDecodeInputEnd ? mDecodeFileLength - mDecodeInputEnd : 0;
    d->mReadNext = kGIFDecodeReadBufferSize;
    mDecodeInput = nullptr;
  } else {
    // The code size byte comes through the read-ahead too: one read fewer per frame.
    const i64 position = GetPosition();
    const i64 length = GetLength();
    d->mFileRemaining = length > position ? u32(length - position) : 0;
    d->mRead = nullptr;
    d->mReadCount = 0;
    d->mReadNext = kGIFDecodeFirstRead;
  }
  // One block for every array, widest first so that each stays aligned.
  constexpr size_t n = kGIFDecodeTableSize;
  constexpr size_t kTailBytes = n * sizeof(u64);
  constexpr size_t kTableBytes = n * sizeof(QvGIFDecodeEntry);
  constexpr size_t kStackBytes = kGIFDecodeStackSize * sizeof(u16);
  constexpr size_t kHalfBytes = n * sizeof(u16);
  constexpr size_t kBytes = kTailBytes + kTableBytes + kStackBytes + 2 * kHalfBytes + n + kGIFDecodeReadBufferSize;
  u8* block = static_cast<u8*>(std::malloc(kBytes));
  QV_THROW_IF_NULL(block, kQvErrMemory);
  u8* at = block;
  d->mTail = reinterpret_cast<u64*>(at);
  d->mTable = reinterpret_cast<QvGIFDecodeEntry*>(at += kTailBytes);
  d->mStack = reinterpret_cast<u16*>(at += kTableBytes);
  d->mTailPrefix = reinterpret_cast<u16*>(at += kStackBytes);
  d->mLength = reinterpret_cast<u16*>(at += kHalfBytes);
  d->mFirst = (at += kHalfBytes);
  d->mReadBuffer = (at += n);
  u8 m = 0;
  try {
    m = NextByte(this, d);
  } catch (...) {
    DecodeEnd(d);
    throw;
  }
  // With 12 bits the clear code would lie outside the code space, and the table with it.
  if (m > 11) {
    DecodeEnd(d);
    QV_THROW(kQvErrData);
  }
  d->mClearCode = u16(1u << m);
  d->mEndCode = d->mClearCode + 1;
  d->mFirstFreeCode = d->mClearCode + 2;
  d->mInitialCodeSize = m + 1;
  ResetCodeSize(d);
  // Every other entry is written before it is read: a code is used only once it is defined.
  for (u32 i = 0; i < d->mClearCode; ++i) {
    d->mTail[i] = u8(i);
    d->mLength[i] = 1;
    d->mFirst[i] = u8(i);
  }
  // The table's clear and end slots are never reached by a chain, but a damaged stream must not
  // find them undefined.
  d->mTable[d->mClearCode] = {0, 0};
  d->mTable[d->mEndCode] = {0, 0};
  d->mLength[d->mClearCode] = 0;
  d->mLength[d->mEndCode] = 0;
  d->mBlockLeft = 0;
  d->mBitBuffer = 0;
  d->mBitsInBuffer = 0;
  d->mStackCount = 0;
  d->mCode = 0;
  d->mFirstChar = 0;
  d->mPreviousCode = 0;
  d->mAfterClear = 1;
}

void QvGIFFile::DecodeEnd(QvGIFDecode* d) {
  // The other arrays live in the tail array's block.
  std::free(d->mTail);
  d->mTail = nullptr;
  d->mTable = nullptr;
  d->mTailPrefix = nullptr;
  d->mLength = nullptr;
  d->mFirst = nullptr;
  d->mStack = nullptr;
  d->mRead = nullptr;
  d->mReadBuffer = nullptr;
}

namespace {

inline void Store8(u8* out, u64 value) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &value, 8);
  } else {
    for (int i = 0; i < 8; ++i) out[i] = u8(value >> (8 * i));
  }
}

inline u32 Load32(const u8* in) {
  if constexpr (std::endian::native == std::endian::little) {
    u32 value;
    std::memcpy(&value, in, 4);
    return value;
  } else {
    return u32(in[0]) | u32(in[1]) << 8 | u32(in[2]) << 16 | u32(in[3]) << 24;
  }
}

}  // namespace

void QvGIFFile::Decode(QvGIFDecode* d, u8* destination, u32 width, u32 rows, u32 stride) {
  if (width == 0 || rows == 0) return;
  QvGIFDecodeEntry* const table = d->mTable;
  u64* const tail = d->mTail;
  u16* const tailPrefix = d->mTailPrefix;
  u16* const length = d->mLength;
  u8* const first = d->mFirst;
  u16* const stack = d->mStack;
  const u32 clear = d->mClearCode;
  const u32 end = d->mEndCode;
  const u32 firstFree = d->mFirstFreeCode;

  // The decoder's state lives in locals while it runs and goes back into the structure on the way
  // out and around reads from the file.
  u32 x = 0;
  u32 r = 0;
  u8* row = destination;
  u32 code = d->mCode;
  u32 count = d->mStackCount;
  u32 next = d->mNextCode;
  u32 codeSize = d->mCodeSize;
  u32 limit = d->mCodeLimit;
  u32 mask = d->mCodeMask;
  u32 previous = d->mPreviousCode;
  u32 firstChar = d->mFirstChar;
  u32 afterClear = d->mAfterClear;
  u64 bits = d->mBitBuffer;
  u32 bitCount = d->mBitsInBuffer;
  u32 blockLeft = d->mBlockLeft;
  const u8* in = d->mRead + d->mReadIndex;
  const u8* inEnd = d->mRead + d->mReadCount;

  auto save = [&] {
    d->mStackCount = u16(count);
    d->mCode = u16(code);
    d->mNextCode = u16(next);
    d->mCodeSize = u8(codeSize);
    d->mCodeLimit = u16(limit);
    d->mCodeMask = mask;
    d->mPreviousCode = u16(previous);
    d->mFirstChar = u16(firstChar);
    d->mAfterClear = u8(afterClear);
    d->mBitBuffer = bits;
    d->mBitsInBuffer = u8(bitCount);
    d->mBlockLeft = u8(blockLeft);
    d->mReadIndex = u32(in - d->mRead);
  };
  auto nextByte = [&]() -> u8 {
    if (in == inEnd) {
      ReadAhead(this, d);
      in = d->mRead;
      inEnd = d->mRead + d->mReadCount;
    }
    return *in++;
  };
  // A code whose string can be copied from the tails: a pixel, or a code defined from defined codes
  // (a zero length marks the others).
  auto isClean = [&](u32 c) { return c < next && length[c] != 0; };
  // Defines the next code as the previous code's string and the pixel f.
  auto define = [&](u8 f) __attribute__((always_inline)) {
    const u32 n = next;
    table[n].mPrefix = u16(previous);
    table[n].mSuffix = f;
    if (isClean(previous)) {
      const u32 prefixLength = length[previous];
      const u32 used = ((prefixLength - 1) & 7) + 1;  // pixels in the previous code's tail
      length[n] = u16(prefixLength + 1 < 0xFFFF ? prefixLength + 1 : 0xFFFF);
      first[n] = first[previous];
      if (used == 8) {
        tailPrefix[n] = u16(previous);
        tail[n] = f;
      } else {
        tailPrefix[n] = tailPrefix[previous];
        tail[n] = tail[previous] | u64(f) << (8 * used);
      }
    } else {
      length[n] = 0;
    }
    next = n + 1;
  };

  if (code == end) return;
  for (;;) {
    // Place the pixels waiting from a string that ran over a row's end, first pixel on top.
    while (count > 0) {
      if (x == width) {
        if (++r == rows) {
          save();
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
    if (x == width) {
      if (++r == rows) {
        save();
        return;
      }
      row += stride;
      x = 0;
    }

    // The next code, least significant bit first across the sub-blocks.
    if (bitCount < codeSize) {
      if (blockLeft >= 4 && inEnd - in >= 4) {
        bits |= u64(Load32(in)) << bitCount;
        in += 4;
        blockLeft -= 4;
        bitCount += 32;
      } else {
        bool ended = false;
        while (bitCount < codeSize) {
          if (blockLeft == 0) {
            blockLeft = nextByte();
            // The terminator, or image data cut short by one: the frame ends here.
            if (blockLeft == 0) {
              ended = true;
              break;
            }
          }
          bits |= u64(nextByte()) << bitCount;
          bitCount += 8;
          --blockLeft;
        }
        if (ended) {
          code = end;
          break;
        }
      }
    }
    code = u32(bits) & mask;
    bits >>= codeSize;
    bitCount -= codeSize;

    if (code == end) break;
    if (code == clear) {
      codeSize = d->mInitialCodeSize;
      limit = 1u << codeSize;
      mask = limit - 1;
      next = firstFree;
      afterClear = 1;
      continue;
    }
    if (afterClear) {
      // A string of one pixel; no entry is made for it.
      afterClear = 0;
      previous = code;
      firstChar = code;
      row[x++] = u8(code);
      continue;
    }

    // A code at or past the next one stands for the previous string and its own first pixel.
    const bool defining = code >= next;
    const u32 base = defining ? previous : code;
    if (isClean(base) && !(defining && next >= kGIFMaxCodes)) {
      const u8 f = first[base];
      u32 c = code;
      if (next < kGIFMaxCodes) {
        // When defining, the new code is exactly the string to place.
        if (defining) c = next;
        define(f);
      }
      const u32 len = length[c];
      if (len <= width - x) {
        // Back to front: the last tail holds 1 to 8 pixels, every tail before it 8.
        u8* const out = row + x;
        u32 pos = len - (((len - 1) & 7) + 1);
        if (width - x - pos >= 8) {
          Store8(out + pos, tail[c]);
        } else {
          for (u32 i = pos; i < len; ++i) out[i] = u8(tail[c] >> (8 * (i - pos)));
        }
        for (c = tailPrefix[c]; pos > 0; c = tailPrefix[c]) {
          pos -= 8;
          Store8(out + pos, tail[c]);
        }
        x += len;
      } else {
        // Over the row's end: through the stack, whose leftovers wait for the next row or call.
        count = 0;
        while (c >= clear) {
          stack[count++] = table[c].mSuffix;
          c = table[c].mPrefix;
        }
        stack[count++] = u16(c);
      }
      firstChar = f;
    } else {
      // A string built on codes not defined when it was made: walked link by link, as damaged
      // streams need.
      u32 c = code;
      count = 0;
      if (defining) {
        c = previous;
        stack[count++] = u16(firstChar);
      }
      while (c >= clear) {
        if (count > kGIFDecodeStackLimit || c >= next) QV_THROW(kQvErrData);
        stack[count++] = table[c].mSuffix;
        c = table[c].mPrefix;
      }
      if (count > kGIFDecodeStackLimit) QV_THROW(kQvErrData);
      stack[count++] = u16(c);
      firstChar = c;
      // Once every 12-bit code is defined no more entries are made until the next clear code.
      if (next < kGIFMaxCodes) define(u8(c));
    }
    previous = code;
    if (next >= limit && codeSize < 12) {
      ++codeSize;
      limit = 1u << codeSize;
      mask = limit - 1;
    }
  }
  save();
}
