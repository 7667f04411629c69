#include "qvcode2/readers/QvReadBMP.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/image/QvPixelUtil.h"
#include "qvcode2/image/QvRGBImage.h"
#include "qvcode2/readers/QvReaderGuards.h"

namespace {

constexpr u16 kSignature = 0x4D42;  // "BM" read as a little-endian word
// A V5 header's colour-space types that store a profile: "MBED" and "LINK".
constexpr u32 kEmbeddedProfile = 0x4D424544;
constexpr u32 kLinkedProfile = 0x4C494E4B;

// Run-length data describes at most 255 pixels in every two bytes. Images up to this many pixels may
// leave the rest of their rows and of the bitmap to the ends of line and of bitmap, whatever their
// data; a larger one must have data that could describe every pixel.
constexpr u64 kRunLengthFreePixels = u64(16) << 20;

}  // namespace

void QvBGRToRGB(u8* base, u32 rowBytes, u32 width, u32 height) {
  QvSwapChannels8Bit(base, rowBytes, 3, 0, 2, width, height);
}

bool QvReadBMP::FilterFile(QvFile* file) {
  try {
    if (file->GetLength() <= 9) return false;
    file->SetPosition(0, 0);
    const u16 signature = file->ReadWordLE();
    file->ReadWordLE();
    file->ReadWordLE();
    const u16 reserved1 = file->ReadWordLE();
    const u16 reserved2 = file->ReadWordLE();
    return signature == kSignature && reserved1 == 0 && reserved2 == 0;
  } catch (const QvErrorCode&) {
    return false;
  }
}

void QvReadBMP::ReadInfo() {
  ReadPass pass(*this);
  const u32 length = GetLength();
  SetPosition(0, 2);
  mFileSize = ReadLongLE();
  if (mFileSize == 0) mFileSize = length;
  ReadWordLE();
  ReadWordLE();
  mDataOffset = ReadLongLE();
  const u32 headerSize = ReadLongLE();
  std::fill(std::begin(mMasks), std::end(mMasks), 0u);

  i64 width = 0;
  i64 height = 0;
  u16 planes = 0;
  u32 colorsUsed = 0;
  // Masks the header itself carries (52 bytes and more), and a V5 header's profile.
  u32 headerMasks = 0;
  u32 profileData = 0;
  u32 profileSize = 0;
  switch (headerSize) {
    case 12:
      mHeaderKind = kOS2v1;
      width = ReadWordLE();
      height = ReadWordLE();
      planes = ReadWordLE();
      mBitsPerPixel = ReadWordLE();
      mCompression = kNone;
      break;
    case 40:
    case 52:
    case 56:
    case 64:
    case 108:
    case 124:
      mHeaderKind = headerSize == 64 ? kOS2v2 : kWindows;
      width = i32(ReadLongLE());
      height = i32(ReadLongLE());
      planes = ReadWordLE();
      mBitsPerPixel = ReadWordLE();
      mCompression = u16(std::min<u32>(ReadLongLE(), 0xFFFF));
      ReadLongLE();  // image size
      ReadLongLE();  // horizontal resolution
      ReadLongLE();  // vertical resolution
      colorsUsed = ReadLongLE();
      ReadLongLE();  // colours important
      if (mHeaderKind == kOS2v2) {
        QvSkipBytes(*this, 24);
      } else if (headerSize > 40) {
        // The longer Windows headers go on with the red, green, blue and (from 56 bytes) alpha masks.
        headerMasks = headerSize >= 56 ? 4 : 3;
        for (u32 i = 0; i < headerMasks; ++i) mMasks[i] = ReadLongLE();
        u32 colorSpace = 0;
        if (headerSize >= 108) {
          colorSpace = ReadLongLE();
          QvSkipBytes(*this, 48);  // the colour space's end points and gammas
        }
        if (headerSize == 124) {
          ReadLongLE();  // rendering intent
          profileData = ReadLongLE();
          profileSize = ReadLongLE();
          ReadLongLE();  // reserved
          // Only an embedded or linked profile is stored in the file; other colour spaces leave
          // these fields unused, and writers leave what they like in them.
          if (colorSpace != kEmbeddedProfile && colorSpace != kLinkedProfile) profileData = profileSize = 0;
        }
      }
      break;
    default:
      QV_THROW(kQvErrVersion);
  }
  if (planes != 1) QV_THROW(kQvErrVersion);
  const u16 bits = mBitsPerPixel;
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    QV_THROW(kQvErrVersion);
  // OS/2 2.x gives 3 and 4 other meanings (Huffman, RLE24); JPEG and PNG data (4, 5) is not read.
  const bool bitFields = mHeaderKind == kWindows && (mCompression == kBitFields || mCompression == kAlphaBitFields);
  if (mCompression > kRLE4 && !bitFields) QV_THROW(kQvErrVersion);
  // A run-length stream only makes sense at its own depth, and bit fields only split 16 and 32 bits.
  if ((mCompression == kRLE8 && bits != 8) || (mCompression == kRLE4 && bits != 4) ||
      (bitFields && bits != 16 && bits != 32))
    QV_THROW(kQvErrVersion);
  // A negative height stores the rows top-down; run-length data cannot be stored that way.
  mTopDown = height < 0;
  if (mTopDown) {
    if (!RowsStoredWhole()) QV_THROW(kQvErrVersion);
    height = -height;
  }
  QvCheckImageSize(width, height, bits >= 16 ? 24 : 8);
  mWidth = u32(width);
  mHeight = u32(height);

  if (bitFields) {
    // Masks a 40-byte header has no room for follow it.
    const u32 needed = mCompression == kAlphaBitFields ? 4 : 3;
    for (u32 i = headerMasks; i < needed; ++i) mMasks[i] = ReadLongLE();
  }
  if (bits >= 16) SetUpMasks(bitFields);

  if (bits <= 8) {
    const u32 implied = u32(1) << bits;
    const u32 declared = mHeaderKind == kOS2v1 ? implied : (colorsUsed ? colorsUsed : implied);
    mFileColors = std::min<u32>(declared, 256);
    const u32 entryBytes = mHeaderKind == kOS2v1 ? 3 : 4;
    u8 entries[256 * 4];
    Read(entries, mFileColors * entryBytes);
    mColorTable.SetTableSize(mFileColors);
    for (u32 i = 0; i < mFileColors; ++i) {
      const u8* e = entries + i * entryBytes;
      mColorTable.SetTableColor(i, e[2], e[1], e[0]);
    }
    QvPadPalette(mColorTable, bits);
  }

  if (mDataOffset > length) QV_THROW(kQvErrData);
  // Uncompressed rows are measured between the offset and the file size.
  if (RowsStoredWhole() && mDataOffset > mFileSize) QV_THROW(kQvErrData);
  // A V5 header's profile (its place counted from the header's start) stored after the pixels ends them.
  mPixelEnd = mFileSize;
  const u64 profileStart = 14 + u64(profileData);
  if (profileSize != 0 && profileStart > mDataOffset && profileStart < mPixelEnd) mPixelEnd = u32(profileStart);
  pass.Close();
}

void QvReadBMP::SetUpMasks(bool bitFields) {
  if (!bitFields) {
    // Without bit fields 16 bits are 5-5-5 and 32 bits 8-8-8, the top bits unused.
    const bool wide = mBitsPerPixel == 32;
    mMasks[kRedMask] = wide ? 0xFF0000 : 0x7C00;
    mMasks[kGreenMask] = wide ? 0x00FF00 : 0x03E0;
    mMasks[kBlueMask] = wide ? 0x0000FF : 0x001F;
    mMasks[kAlphaMask] = 0;
  }
  const u64 pixelBits = mBitsPerPixel == 32 ? 0xFFFFFFFFull : 0xFFFFull;
  for (u32 c = 0; c < 4; ++c) {
    const u32 mask = mMasks[c];
    Channel& channel = mChannels[c];
    channel = Channel{};
    channel.mask = mask;
    if (mask == 0) continue;
    // A mask is one run of bits inside the pixel; anything else is damage.
    const u32 shift = u32(__builtin_ctz(mask));
    const u32 bits = u32(__builtin_popcount(mask));
    if ((mask >> shift) != u32((u64(1) << bits) - 1) || (u64(mask) & ~pixelBits) != 0) QV_THROW(kQvErrData);
    channel.shift = shift;
    channel.narrow = bits > 8 ? bits - 8 : 0;
    const u32 top = bits >= 8 ? 255 : (u32(1) << bits) - 1;
    for (u32 v = 0; v <= top; ++v) channel.widen[v] = u8((v * 255 + top / 2) / top);
  }
}

void QvReadBMP::SplitMaskedRow(const u8* row, u8* rgb, u8* alpha) const {
  const Channel& r = mChannels[kRedMask];
  const Channel& g = mChannels[kGreenMask];
  const Channel& b = mChannels[kBlueMask];
  const Channel& a = mChannels[kAlphaMask];
  auto take = [](const Channel& c, u32 pixel) -> u8 {
    return c.mask ? c.widen[((pixel & c.mask) >> c.shift) >> c.narrow] : 0;
  };
  auto byteOf = [](const Channel& c) { return c.shift / 8; };
  const bool bytes = mBitsPerPixel == 32 && r.mask == (0xFFu << r.shift) && g.mask == (0xFFu << g.shift) &&
                     b.mask == (0xFFu << b.shift) && r.shift % 8 == 0 && g.shift % 8 == 0 && b.shift % 8 == 0;
  if (bytes) {
    // Whole bytes: each channel is one byte of the pixel.
    const u8* red = row + byteOf(r);
    const u8* green = row + byteOf(g);
    const u8* blue = row + byteOf(b);
    for (u32 x = 0; x < mWidth; ++x, rgb += 3) {
      rgb[0] = red[4 * x];
      rgb[1] = green[4 * x];
      rgb[2] = blue[4 * x];
    }
  } else if (mBitsPerPixel == 32) {
    for (u32 x = 0; x < mWidth; ++x, rgb += 3) {
      const u32 pixel = u32(row[4 * x]) | u32(row[4 * x + 1]) << 8 | u32(row[4 * x + 2]) << 16 | u32(row[4 * x + 3]) << 24;
      rgb[0] = take(r, pixel);
      rgb[1] = take(g, pixel);
      rgb[2] = take(b, pixel);
    }
  } else {
    for (u32 x = 0; x < mWidth; ++x, rgb += 3) {
      const u32 pixel = u32(row[2 * x]) | u32(row[2 * x + 1]) << 8;
      rgb[0] = take(r, pixel);
      rgb[1] = take(g, pixel);
      rgb[2] = take(b, pixel);
    }
  }
  if (!alpha || !a.mask) return;
  const u32 bytesPerPixel = mBitsPerPixel / 8u;
  for (u32 x = 0; x < mWidth; ++x) {
    const u8* p = row + u64(x) * bytesPerPixel;
    const u32 pixel = bytesPerPixel == 4 ? u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24
                                         : u32(p[0]) | u32(p[1]) << 8;
    alpha[x] = take(a, pixel);
  }
}

QvImage* QvReadBMP::ReadSingleImageFile() {
  const QvReadBudget budget;
  ReadInfo();
  ReadPass pass(*this);
  const u32 length = GetLength();
  const u32 available = length - mDataOffset;

  u64 rowSize = 0;
  switch (mCompression) {
    case kNone:
    case kBitFields:
    case kAlphaBitFields: {
      rowSize = u64(mPixelEnd - mDataOffset) / mHeight;
      const u64 stride = (u64(mWidth) * mBitsPerPixel + 31) / 32 * 4;
      if (rowSize < stride) QV_THROW(kQvErrData);
      if (rowSize * mHeight > available) QV_THROW(kQvErrEndOfFile);
      break;
    }
    case kRLE8: rowSize = u64(mWidth) + 2; break;
    default: rowSize = u64(mWidth) / 2 + ((mWidth & 1) ? 3 : 2); break;
  }
  const QvWorkBuffer row = QvNewWorkBuffer(rowSize);
  // The transparency of an alpha mask, kept until every row is in: it is used only when some pixel
  // has any.
  QvWorkBuffer alpha;
  if (mChannels[kAlphaMask].mask) alpha = QvNewWorkBuffer(u64(mWidth) * mHeight);

  // A few bytes claiming a huge run-length image are refused before it is made.
  const u64 pixels = u64(mWidth) * mHeight;
  if (mCompression != kNone && pixels > kRunLengthFreePixels && pixels * 2 > u64(available) * 255)
    QV_THROW(kQvErrEndOfFile);
  SetPosition(0, i32(mDataOffset));
  DecodeInit(available);

  const bool rgb = mBitsPerPixel >= 16;
  std::unique_ptr<QvRealImage> image;
  if (rgb)
    image.reset(new QvRGBImage(mWidth, mHeight, QvDefaultRowBytesProc, nullptr, 1));
  else
    image.reset(new QvIndexedImage(mWidth, mHeight, &mColorTable, QvDefaultRowBytesProc, nullptr, 1));
  {
    QvImageLock lock(*image);
    const u32 rowBytes = image->GetRowBytes();
    for (u32 r = 0; r < mHeight; ++r) {
      const u32 y = mTopDown ? r : mHeight - 1 - r;
      u8* dst = lock.Pixels() + u64(y) * rowBytes;
      switch (mCompression) {
        case kRLE8:
          DecodeRow8Bit(row.get(), mWidth + 2);
          std::memcpy(dst, row.get(), mWidth);
          break;
        case kRLE4:
          DecodeRow4Bit(row.get(), mWidth + 2);
          Qv4To8Bit(row.get(), dst, mWidth);
          break;
        default:
          Read(row.get(), u32(rowSize));
          switch (mBitsPerPixel) {
            case 32:
            case 16: SplitMaskedRow(row.get(), dst, alpha ? alpha.get() + u64(y) * mWidth : nullptr); break;
            case 24: std::memcpy(dst, row.get(), u64(mWidth) * 3); break;
            case 8: std::memcpy(dst, row.get(), mWidth); break;
            case 4: Qv4To8Bit(row.get(), dst, mWidth); break;
            case 2: Qv2To8BitHigh(row.get(), dst, mWidth); break;
            default: Qv1To8BitHigh(row.get(), dst, mWidth); break;
          }
          break;
      }
      if (!rgb) CheckIndexes(dst);
    }
    if (mBitsPerPixel == 24) QvBGRToRGB(lock.Pixels(), rowBytes, mWidth, mHeight);
    if (alpha) CompositeOverWhite(lock.Pixels(), rowBytes, alpha.get());
  }
  mWindow.Release();
  pass.Close();
  return image.release();
}

void QvReadBMP::CompositeOverWhite(u8* pixels, u32 rowBytes, const u8* alpha) const {
  const u64 count = u64(mWidth) * mHeight;
  if (std::all_of(alpha, alpha + count, [](u8 a) { return a == 0; })) return;
  for (u32 y = 0; y < mHeight; ++y) {
    u8* p = pixels + u64(y) * rowBytes;
    const u8* a = alpha + u64(y) * mWidth;
    for (u32 x = 0; x < mWidth; ++x) {
      const u32 opacity = a[x];
      if (opacity == 255) continue;
      for (u32 c = 0; c < 3; ++c) {
        // c x opacity + white x (1 - opacity), rounded, as libpng composites.
        const u32 sum = u32(p[3 * x + c]) * opacity + 255 * (255 - opacity) + 128;
        p[3 * x + c] = u8((sum + (sum >> 8)) >> 8);
      }
    }
  }
}

void QvReadBMP::CheckIndexes(const u8* row) const {
  if (mFileColors >= (u32(1) << mBitsPerPixel)) return;
  for (u32 x = 0; x < mWidth; ++x)
    if (row[x] >= mFileColors) QV_THROW(kQvErrData);
}

// Read window --------------------------------------------------------------------------------------

void QvReadBMP::DecodeInit(u32 available) {
  mWindow.Begin(*this, available);
  mPendingMode = kPendingNone;
  mEndOfBitmap = false;
}

u8 QvReadBMP::ReadByteBuf() { return mWindow.ReadByte(); }

void QvReadBMP::EndOfRowCheck() {
  // At the very end of the data there is no escape left to consume, and nothing is missing yet.
  if (mWindow.Remaining() < 2) return;
  mWindow.NeedLookAhead(2);
  const u8* next = mWindow.Next();
  if (next[0] == 0 && next[1] == 0) mWindow.Skip(2);
}

bool QvReadBMP::ResumeDelta(u32& x) {
  if (mPendingMode != kPendingDelta) return true;
  if (--mDeltaRows != 0) {
    EndOfRowCheck();
    return false;
  }
  x = mSavedColumn + mDeltaColumns;
  mPendingMode = kPendingNone;
  return true;
}

void QvReadBMP::DropPastRowEnd() {
  for (;;) {
    if (mWindow.Remaining() < 2) return;
    mWindow.NeedLookAhead(2);
    const u8* next = mWindow.Next();
    const u8 count = next[0];
    const u8 code = next[1];
    // An end of line ends the row; an end of bitmap or a delta is the next row's to read.
    if (count == 0 && code < 3) {
      EndOfRowCheck();
      return;
    }
    mWindow.Skip(2);
    if (count > 0) continue;
    // A literal of code pixels and the pad that keeps the data in whole words.
    const u32 bytes = mCompression == kRLE4 ? (u32(code) + 1) / 2 : code;
    for (u32 i = 0; i < bytes + (bytes & 1); ++i) ReadByteBuf();
  }
}

// Run-length rows ----------------------------------------------------------------------------------

void QvReadBMP::DecodeRow8Bit(u8* row, u32 /*length*/) {
  const u32 w = mWidth;
  if (mEndOfBitmap) {
    std::memset(row, 0, w);
    return;
  }
  u32 x = 0;
  if (!ResumeDelta(x)) return;

  // A run or literal that passes the row's end is cut there, and what follows up to the row's end
  // of line is dropped: writers code a row to its padded length (a 101-pixel row as 104 pixels,
  // then its end of line), and the next row starts at its own first pixel.
  while (x < w) {
    const u8 n = ReadByteBuf();
    const u8 b = ReadByteBuf();
    if (n > 0) {
      const u32 count = std::min<u32>(n, w - x);
      std::memset(row + x, b, count);
      x += count;
    } else if (b == 0) {
      return;
    } else if (b == 1) {
      // A stream that stops here leaves the rest of the image blank.
      if (mWindow.Remaining() == 0) {
        mEndOfBitmap = true;
        std::memset(row + x, 0, w - x);
      }
      return;
    } else if (b == 2) {
      const u8 dx = ReadByteBuf();
      const u8 dy = ReadByteBuf();
      if (dy > 0) {
        std::memset(row + x, 0, w - x);
        mSavedColumn = x;
        mPendingMode = kPendingDelta;
        mDeltaRows = dy;
        mDeltaColumns = dx;
        break;
      }
      std::memset(row + x, 0, std::min<u32>(dx, w - x));
      x += dx;
    } else {
      for (u32 i = 0; i < b; ++i) {
        const u8 pixel = ReadByteBuf();
        if (x + i < w) row[x + i] = pixel;
      }
      if (b & 1) ReadByteBuf();
      x = std::min<u32>(x + b, w);
    }
  }
  if (x >= w)
    DropPastRowEnd();
  else
    EndOfRowCheck();
}

void QvReadBMP::DecodeRow4Bit(u8* row, u32 /*length*/) {
  const u32 w = mWidth;
  std::memset(row, 0, w / 2 + ((w & 1) ? 3 : 2));
  if (mEndOfBitmap) return;
  auto put = [row](u32 x, u8 nibble) {
    u8& byte = row[x >> 1];
    byte = (x & 1) ? u8((byte & 0xF0) | nibble) : u8((byte & 0x0F) | (nibble << 4));
  };
  u32 x = 0;
  if (!ResumeDelta(x)) return;
  while (x < w) {
    const u8 n = ReadByteBuf();
    const u8 b = ReadByteBuf();
    if (n > 0) {
      const u32 count = std::min<u32>(n, w - x);
      for (u32 i = 0; i < count; ++i) put(x + i, (i & 1) ? (b & 0x0F) : (b >> 4));
      x += count;
    } else if (b == 0) {
      return;
    } else if (b == 1) {
      if (mWindow.Remaining() == 0) mEndOfBitmap = true;
      return;
    } else if (b == 2) {
      const u8 dx = ReadByteBuf();
      const u8 dy = ReadByteBuf();
      if (dy > 0) {
        mSavedColumn = x;
        mPendingMode = kPendingDelta;
        mDeltaRows = dy;
        mDeltaColumns = dx;
        break;
      }
      x += dx;
    } else {
      const u32 bytes = (u32(b) + 1) / 2;
      for (u32 i = 0; i < bytes; ++i) {
        const u8 pair = ReadByteBuf();
        if (x + 2 * i < w) put(x + 2 * i, pair >> 4);
        if (2 * i + 1 < b && x + 2 * i + 1 < w) put(x + 2 * i + 1, pair & 0x0F);
      }
      if (bytes & 1) ReadByteBuf();
      x = std::min<u32>(x + b, w);
    }
  }
  if (x >= w)
    DropPastRowEnd();
  else
    EndOfRowCheck();
}
