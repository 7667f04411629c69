// LZW decoding of GIF image data: the file's sub-blocks joined into one run of code bytes, codes
// decoded into a pixel buffer in stream order, and the pixels placed into the image rows from there.

#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvGIFFile.h"

namespace {

[[noreturn]] void ThrowEndOfFile() {
  // The same error the file layer gives for reading past the end.
  QV_THROW_OS(kQvErrEndOfFile, eofErr);
}

[[gnu::noinline]] void ReadAhead(QvFile* file, QvGIFDecode* d) {
  if (d->mFileRemaining == 0) ThrowEndOfFile();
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

// False when the file has no more bytes.
inline bool HaveInput(QvFile* file, QvGIFDecode* d) {
  if (d->mReadIndex < d->mReadCount) return true;
  if (d->mFileRemaining == 0) return false;
  ReadAhead(file, d);
  return true;
}

// Joins the next sub-blocks' data after the code bytes not yet taken, up to the buffer's size or the
// image data's end. The end of the file is noted, not raised: only a code that needs the missing bytes
// makes it an error, as a frame may be whole before it.
[[gnu::noinline]] void JoinSubBlocks(QvFile* file, QvGIFDecode* d) {
  u32 count = d->mDataCount - d->mDataIndex;
  std::memmove(d->mData, d->mData + d->mDataIndex, count);
  d->mDataIndex = 0;
  while (count < kGIFDecodeDataSize && d->mDataEnd == kGIFDataMore) {
    if (!HaveInput(file, d)) {
      d->mDataEnd = kGIFDataCut;
      break;
    }
    if (d->mBlockLeft == 0) {
      const u8 size = d->mRead[d->mReadIndex++];
      if (size == 0) {
        d->mDataEnd = kGIFDataTerminated;
        break;
      }
      d->mBlockLeft = size;
      continue;
    }
    u32 n = d->mBlockLeft;
    if (n > d->mReadCount - d->mReadIndex) n = d->mReadCount - d->mReadIndex;
    if (n > kGIFDecodeDataSize - count) n = kGIFDecodeDataSize - count;
    std::memcpy(d->mData + count, d->mRead + d->mReadIndex, n);
    count += n;
    d->mReadIndex += n;
    d->mBlockLeft = u8(d->mBlockLeft - n);
  }
  d->mDataCount = count;
}

// Fills the bit buffer to at least the code size; false where the image data's terminator comes
// first (the terminator, or image data cut short by one: the frame ends there).
[[gnu::noinline]] bool RefillBits(QvFile* file, QvGIFDecode* d) {
  if (d->mDataCount - d->mDataIndex < 8 && d->mDataEnd == kGIFDataMore) JoinSubBlocks(file, d);
  while (d->mBitsInBuffer < d->mCodeSize && d->mDataIndex < d->mDataCount) {
    d->mBitBuffer |= u64(d->mData[d->mDataIndex++]) << d->mBitsInBuffer;
    d->mBitsInBuffer = u8(d->mBitsInBuffer + 8);
  }
  if (d->mBitsInBuffer >= d->mCodeSize) return true;
  // Every byte joined is taken and the joining stopped short of a whole buffer: at an end.
  if (d->mDataEnd == kGIFDataTerminated) return false;
  ThrowEndOfFile();
}

inline u8 NextByte(QvFile* file, QvGIFDecode* d) {
  if (d->mReadIndex == d->mReadCount) ReadAhead(file, d);
  return d->mRead[d->mReadIndex++];
}

// The decoder's arrays in one block, widest first so that each stays aligned; the decoding loop
// reaches them all from the block's start, which keeps registers free for its state. The code bytes
// have 8 more so that a load of 8 bytes at the last one stays inside; the read-ahead comes last.
constexpr size_t kCodes = kGIFDecodeTableSize;
constexpr size_t kTailAt = 0;
constexpr size_t kTableAt = kTailAt + kCodes * sizeof(u64);
constexpr size_t kEntryAt = kTableAt + kCodes * sizeof(QvGIFDecodeEntry);
constexpr size_t kStackAt = kEntryAt + kCodes * sizeof(u32);
constexpr size_t kPixelsAt = kStackAt + kGIFDecodeStackSize;
constexpr size_t kDataAt = kPixelsAt + kGIFDecodePixelSize;
constexpr size_t kReadAt = kDataAt + kGIFDecodeDataSize + 8;

// A code's entry: its string's length, the code whose string comes before its tail, its first pixel.
// A string is at most 4,094 pixels long (one pixel and one more for each code defined after the
// clear and end codes), and every code is below 4,096: each fits in 12 bits.
constexpr u32 MakeEntry(u32 length, u32 tailPrefix, u32 first) { return length | tailPrefix << 12 | first << 24; }
constexpr u32 LengthOf(u32 entry) { return entry & 0xFFFu; }
constexpr u32 TailPrefixOf(u32 entry) { return (entry >> 12) & 0xFFFu; }
constexpr u8 FirstOf(u32 entry) { return u8(entry >> 24); }

// The entries of the codes that stand for one pixel.
constexpr std::array<u64, 256> kPixelTails = [] {
  std::array<u64, 256> a{};
  for (u32 i = 0; i < 256; ++i) a[i] = i;
  return a;
}();
constexpr std::array<u32, 256> kPixelEntries = [] {
  std::array<u32, 256> a{};
  for (u32 i = 0; i < 256; ++i) a[i] = MakeEntry(1, 0, i);
  return a;
}();

void ResetCodeSize(QvGIFDecode* d) {
  d->mCodeSize = d->mInitialCodeSize;
  d->mCodeLimit = u16(1u << d->mCodeSize);
  d->mCodeMask = d->mCodeLimit - 1u;
  d->mNextCode = d->mFirstFreeCode;
}

}  // namespace

u16 GetCode(QvFile* file, QvGIFDecode* d) {
  if (d->mBitsInBuffer < d->mCodeSize && !RefillBits(file, d)) return d->mEndCode;
  const u16 code = u16(d->mBitBuffer & d->mCodeMask);
  d->mBitBuffer >>= d->mCodeSize;
  d->mBitsInBuffer = u8(d->mBitsInBuffer - d->mCodeSize);
  return code;
}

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
  // Room for the whole read-ahead, whatever this frame needs: the block serves every frame.
  if (!mDecodeBlock) {
    mDecodeBlock.reset(new (std::nothrow) u8[kReadAt + kGIFDecodeReadBufferSize]);
    mDecodePixelCodes = 0;
  }
  u8* block = mDecodeBlock.get();
  QV_THROW_IF_NULL(block, kQvErrMemory);
  d->mTail = reinterpret_cast<u64*>(block + kTailAt);
  d->mTable = reinterpret_cast<QvGIFDecodeEntry*>(block + kTableAt);
  d->mEntry = reinterpret_cast<u32*>(block + kEntryAt);
  d->mStack = block + kStackAt;
  d->mPixels = block + kPixelsAt;
  d->mData = block + kDataAt;
  d->mReadBuffer = block + kReadAt;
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
  // Every other entry is written before it is read: a code is used only once it is defined. The
  // pixel codes an earlier frame of the read left in place are kept; of the others, the usual 256 at
  // most are copied from ready-made tables.
  const u32 clear = d->mClearCode;
  const u32 ready = mDecodePixelCodes < clear ? mDecodePixelCodes : clear;
  const u32 copied = clear < 256 ? clear : 256;
  if (ready < copied) {
    std::memcpy(d->mTail + ready, kPixelTails.data() + ready, (copied - ready) * sizeof(u64));
    std::memcpy(d->mEntry + ready, kPixelEntries.data() + ready, (copied - ready) * sizeof(u32));
  }
  for (u32 i = ready > copied ? ready : copied; i < clear; ++i) {
    d->mTail[i] = u8(i);
    d->mEntry[i] = MakeEntry(1, 0, u8(i));
  }
  mDecodePixelCodes = clear;
  // The table's clear and end slots are never reached by a chain, but a damaged stream must not
  // find them undefined. Their length of 0 also keeps them out of the fast path.
  d->mTable[d->mClearCode] = {0, 0};
  d->mTable[d->mEndCode] = {0, 0};
  d->mEntry[d->mClearCode] = 0;
  d->mEntry[d->mEndCode] = 0;
  d->mBlockLeft = 0;
  d->mDataEnd = kGIFDataMore;
  d->mDataIndex = 0;
  d->mDataCount = 0;
  d->mPixelsStart = 0;
  d->mPixelsCount = 0;
  d->mBitBuffer = 0;
  d->mBitsInBuffer = 0;
  d->mCode = 0;
  d->mFirstChar = 0;
  d->mPreviousCode = 0;
  d->mAfterClear = 1;
}

void QvGIFFile::DecodeEnd(QvGIFDecode* d) {
  // The arrays live in the file's block, kept for the next frame.
  d->mTail = nullptr;
  d->mTable = nullptr;
  d->mEntry = nullptr;
  d->mStack = nullptr;
  d->mPixels = nullptr;
  d->mData = nullptr;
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

inline u64 Load64(const u8* in) {
  if constexpr (std::endian::native == std::endian::little) {
    u64 value;
    std::memcpy(&value, in, 8);
    return value;
  } else {
    u64 value = 0;
    for (int i = 0; i < 8; ++i) value |= u64(in[i]) << (8 * i);
    return value;
  }
}

// Decodes codes into out until it reaches stop or the stream ends (d->mCode is then the end code);
// returns where the pixels end. The last string may run past stop, and its copy may write up to 8
// bytes past its end.
u8* DecodePixels(QvFile* file, QvGIFDecode* d, u8* out, const u8* const stop) {
  u8* const block = reinterpret_cast<u8*>(d->mTail);
  auto tail = [block](u32 c) -> u64& { return reinterpret_cast<u64*>(block + kTailAt)[c]; };
  auto table = [block](u32 c) -> QvGIFDecodeEntry& { return reinterpret_cast<QvGIFDecodeEntry*>(block + kTableAt)[c]; };
  auto entry = [block](u32 c) -> u32& { return reinterpret_cast<u32*>(block + kEntryAt)[c]; };
  u8* const stack = d->mStack;
  const u32 clear = d->mClearCode;
  const u32 end = d->mEndCode;

  // The state lives in locals while codes are decoded and goes back into the structure on the way
  // out and around the taking of bits at the end of the joined code bytes.
  u32 next = d->mNextCode;
  u32 codeSize = d->mCodeSize;
  u32 mask = d->mCodeMask;
  u32 previous = d->mPreviousCode;
  u32 firstChar = d->mFirstChar;
  u32 afterClear = d->mAfterClear;
  u64 bits = d->mBitBuffer;
  u32 bitCount = d->mBitsInBuffer;
  const u8* in = d->mData + d->mDataIndex;
  // The last place where 8 code bytes are at hand; the code bytes lie far enough into the block
  // for it to stay inside it.
  const u8* inLast = d->mData + d->mDataCount - 8;

  auto save = [&] {
    d->mNextCode = u16(next);
    d->mCodeSize = u8(codeSize);
    d->mCodeLimit = u16(mask + 1);
    d->mCodeMask = mask;
    d->mPreviousCode = u16(previous);
    d->mFirstChar = u16(firstChar);
    d->mAfterClear = u8(afterClear);
    d->mBitBuffer = bits;
    d->mBitsInBuffer = u8(bitCount);
    d->mDataIndex = u32(in - d->mData);
  };
  // A code whose string can be copied from the tails: a pixel, or a code defined from defined codes
  // (a zero length marks the others).
  auto isClean = [&](u32 c) { return c < next && LengthOf(entry(c)) != 0; };
  // The entry and tail of the previous code's string and the pixel f, previous being clean and
  // prior its entry and tail. The common case adds one to the length and f to the tail.
  struct Made {
    u32 entry;
    u64 tail;
  };
  auto extend = [&](u32 prior, u64 priorTail, u8 f) __attribute__((always_inline)) -> Made {
    const u32 used = ((prior - 1) & 7) + 1;  // pixels in the previous code's tail
    if (used == 8) return {MakeEntry(LengthOf(prior) + 1, previous, FirstOf(prior)), f};
    return {prior + 1, priorTail | u64(f) << (8 * used)};
  };
  // Defines the next code as the previous code's string and the pixel f.
  auto define = [&](u8 f) __attribute__((always_inline)) {
    if (isClean(previous)) {
      const Made made = extend(entry(previous), tail(previous), f);
      entry(next) = made.entry;
      tail(next) = made.tail;
    } else {
      table(next).mPrefix = u16(previous);
      table(next).mSuffix = f;
      entry(next) = 0;
    }
    ++next;
  };
  // Back to front: the last tail holds 1 to 8 pixels, every tail before it 8.
  auto copyString = [&](u32 e, u64 t) __attribute__((always_inline)) {
    const u32 len = LengthOf(e);
    u32 pos = (len - 1) & ~7u;
    Store8(out + pos, t);
    if (pos > 0) {
      for (u32 c = TailPrefixOf(e);; c = TailPrefixOf(entry(c))) {
        pos -= 8;
        Store8(out + pos, tail(c));
        if (pos == 0) break;
      }
    }
    out += len;
  };
  auto widen = [&] {
    ++codeSize;
    mask = (1u << codeSize) - 1;
  };

  if (d->mCode == end) return out;
  while (out < stop) {
    // The common case, kept tight: a code whose string and the previous one's are built from defined
    // codes, with the table not yet full and 8 code bytes at hand. Anything else leaves it before
    // the code is taken.
    if (!afterClear && next < kGIFMaxCodes && isClean(previous)) {
      // The previous string's entry and tail, carried from code to code.
      u32 previousEntry = entry(previous);
      u64 previousTail = tail(previous);
      for (;;) {
        if (bitCount < codeSize) {
          if (in > inLast) break;
          bits |= Load64(in) << bitCount;
          in += (63 - bitCount) >> 3;
          bitCount |= 56;
        }
        const u32 code = u32(bits) & mask;
        // A code at the next one stands for the previous string and its own first pixel, which is
        // the previous string's.
        u32 e = previousEntry;
        u64 t = previousTail;
        if (code < next) {
          e = entry(code);
          // The clear and end codes have length 0, as the strings built on undefined codes do.
          if (LengthOf(e) == 0) break;
          t = tail(code);
        } else if (code != next) {
          break;
        }
        bits >>= codeSize;
        bitCount -= codeSize;
        const Made made = extend(previousEntry, previousTail, FirstOf(e));
        entry(next) = made.entry;
        tail(next) = made.tail;
        if (code == next) {
          e = made.entry;
          t = made.tail;
        }
        ++next;
        copyString(e, t);
        previousEntry = e;
        previousTail = t;
        previous = code;
        // The code limit is mask + 1.
        if (next > mask) {
          // Once every 12-bit code is defined no more entries are made until the next clear code.
          if (codeSize == 12) break;
          widen();
        }
        if (out >= stop) break;
      }
      firstChar = FirstOf(previousEntry);
      if (out >= stop) break;
    }

    // One code the general way.
    if (bitCount < codeSize) {
      save();
      const bool more = RefillBits(file, d);
      bits = d->mBitBuffer;
      bitCount = d->mBitsInBuffer;
      in = d->mData + d->mDataIndex;
      inLast = d->mData + d->mDataCount - 8;
      if (!more) {
        d->mCode = u16(end);
        break;
      }
    }
    const u32 code = u32(bits) & mask;
    bits >>= codeSize;
    bitCount -= codeSize;

    if (code == end) {
      d->mCode = u16(end);
      break;
    }
    if (code == clear) {
      codeSize = d->mInitialCodeSize;
      mask = (1u << codeSize) - 1;
      next = d->mFirstFreeCode;
      afterClear = 1;
      continue;
    }
    if (afterClear) {
      // A string of one pixel; no entry is made for it.
      afterClear = 0;
      previous = code;
      firstChar = code;
      *out++ = u8(code);
      continue;
    }

    const bool defining = code >= next;
    const u32 base = defining ? previous : code;
    if (isClean(base) && !(defining && next >= kGIFMaxCodes)) {
      const u8 f = FirstOf(entry(base));
      u32 c = code;
      if (next < kGIFMaxCodes) {
        // When defining, the new code is exactly the string to place.
        if (defining) c = next;
        define(f);
      }
      copyString(entry(c), tail(c));
      firstChar = f;
    } else {
      // A string built on codes not defined when it was made: walked link by link, as damaged
      // streams need.
      u32 c = code;
      u32 count = 0;
      if (defining) {
        c = previous;
        stack[count++] = u8(firstChar);
      }
      while (c >= clear) {
        if (count > kGIFDecodeStackLimit || c >= next) QV_THROW(kQvErrData);
        const u32 len = LengthOf(entry(c));
        if (len != 0) {
          // A string built from defined codes has no links (only its tails): its pixels go on last
          // first, and the walk ends on its first pixel.
          if (count + len - 1 > kGIFDecodeStackLimit) QV_THROW(kQvErrData);
          u32 pos = (len - 1) & ~7u;
          for (u32 i = len - pos; i > 0; --i) stack[count++] = u8(tail(c) >> (8 * (i - 1)));
          for (u32 t = TailPrefixOf(entry(c)); pos > 0; t = TailPrefixOf(entry(t))) {
            pos -= 8;
            for (u32 i = 8; i > 0; --i) stack[count++] = u8(tail(t) >> (8 * (i - 1)));
          }
          c = stack[--count];
          break;
        }
        stack[count++] = table(c).mSuffix;
        c = table(c).mPrefix;
      }
      if (count > kGIFDecodeStackLimit) QV_THROW(kQvErrData);
      stack[count++] = u8(c);
      firstChar = c;
      while (count > 0) *out++ = stack[--count];
      // Once every 12-bit code is defined no more entries are made until the next clear code.
      if (next < kGIFMaxCodes) define(u8(c));
    }
    previous = code;
    if (next > mask && codeSize < 12) widen();
  }
  save();
  return out;
}

}  // namespace

u64 QvGIFFile::Decode(QvGIFDecode* d, u8* destination, u32 width, u32 rows, u32 stride) {
  if (width == 0 || rows == 0) return 0;
  const u64 all = u64(width) * rows;
  u64 need = all;
  // Rows that follow each other are one long row: the pixels are then placed in one copy rather than
  // one per row.
  if (stride == width && need <= 0xFFFFFFFFu) {
    width = u32(need);
    rows = 1;
  }
  u32 x = 0;
  u8* row = destination;
  // Places n pixels (n at most what the rows still need) from the current place on.
  auto place = [&](const u8* from, u32 n) {
    while (n > 0) {
      if (x == width) {
        row += stride;
        x = 0;
      }
      const u32 run = width - x < n ? width - x : n;
      std::memcpy(row + x, from, run);
      from += run;
      x += run;
      n -= run;
    }
  };

  // Pixels the last call decoded past its rows come first.
  if (d->mPixelsStart < d->mPixelsCount) {
    const u32 waiting = d->mPixelsCount - d->mPixelsStart;
    const u32 n = waiting < need ? waiting : u32(need);
    place(d->mPixels + d->mPixelsStart, n);
    d->mPixelsStart += n;
    need -= n;
    if (need == 0) return all;
  }
  d->mPixelsStart = 0;
  d->mPixelsCount = 0;
  if (rows == 1) {
    // One run of pixels (rows that follow each other): decoded straight into it, without the copy
    // from the pixel buffer, while the longest string and the 8 bytes its last store may reach past
    // its end still fit before the run's end. The last pixels go through the pixel buffer below.
    constexpr u32 kMargin = kGIFDecodeStackSize + 8;
    while (need > kMargin && d->mCode != d->mEndCode) {
      u8* const out = row + x;
      const u32 made = u32(DecodePixels(this, d, out, out + (need - kMargin)) - out);
      x += made;
      need -= made;
    }
  }
  while (d->mCode != d->mEndCode) {
    u8* const pixels = d->mPixels;
    const u32 want = need < kGIFDecodePixelFill ? u32(need) : kGIFDecodePixelFill;
    const u32 made = u32(DecodePixels(this, d, pixels, pixels + want) - pixels);
    const u32 n = made < need ? made : u32(need);
    place(pixels, n);
    need -= n;
    if (need == 0) {
      d->mPixelsStart = n;
      d->mPixelsCount = made;
      return all;
    }
  }
  return all - need;
}
