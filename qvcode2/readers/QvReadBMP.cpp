#include "qvcode2/readers/QvReadBMP.h"

#include <algorithm>
#include <cstring>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/image/QvPixelUtil.h"
#include "qvcode2/image/QvRGBImage.h"
#include "qvcode2/readers/QvReaderGuards.h"

namespace {

constexpr u16 kSignature = 0x4D42;  // "BM" read as a little-endian word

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

  i64 width = 0;
  i64 height = 0;
  u16 planes = 0;
  u32 colorsUsed = 0;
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
    case 64:
      mHeaderKind = headerSize == 40 ? kWindows : kOS2v2;
      width = i32(ReadLongLE());
      height = i32(ReadLongLE());
      planes = ReadWordLE();
      mBitsPerPixel = ReadWordLE();
      mCompression = u16(ReadLongLE());
      ReadLongLE();  // image size
      ReadLongLE();  // horizontal resolution
      ReadLongLE();  // vertical resolution
      colorsUsed = ReadLongLE();
      ReadLongLE();  // colours important
      if (mHeaderKind == kOS2v2) QvSkipBytes(*this, 24);
      break;
    default:
      QV_THROW(kQvErrVersion);
  }
  if (planes != 1) QV_THROW(kQvErrVersion);
  if (mBitsPerPixel != 1 && mBitsPerPixel != 4 && mBitsPerPixel != 8 && mBitsPerPixel != 24) QV_THROW(kQvErrVersion);
  if (mCompression > kRLE4) QV_THROW(kQvErrVersion);
  // A run-length stream only makes sense at its own depth.
  if ((mCompression == kRLE8 && mBitsPerPixel != 8) || (mCompression == kRLE4 && mBitsPerPixel != 4))
    QV_THROW(kQvErrVersion);
  // A negative height stores the rows top-down; run-length data cannot be stored that way.
  mTopDown = height < 0;
  if (mTopDown) {
    if (mCompression != kNone) QV_THROW(kQvErrVersion);
    height = -height;
  }
  QvCheckImageSize(width, height, mBitsPerPixel == 24 ? 24 : 8);
  mWidth = u32(width);
  mHeight = u32(height);

  if (mBitsPerPixel < 24) {
    const u32 implied = u32(1) << mBitsPerPixel;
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
    QvPadPalette(mColorTable, mBitsPerPixel);
  }

  if (mDataOffset > length) QV_THROW(kQvErrData);
  // Uncompressed rows are measured between the offset and the file size.
  if (mCompression == kNone && mDataOffset > mFileSize) QV_THROW(kQvErrData);
  pass.Close();
}

QvImage* QvReadBMP::ReadSingleImageFile() {
  const QvReadBudget budget;
  ReadInfo();
  ReadPass pass(*this);
  const u32 length = GetLength();
  const u32 available = length - mDataOffset;

  u64 rowSize = 0;
  switch (mCompression) {
    case kNone: {
      rowSize = u64(mFileSize - mDataOffset) / mHeight;
      const u64 stride = (u64(mWidth) * mBitsPerPixel + 31) / 32 * 4;
      if (rowSize < stride) QV_THROW(kQvErrData);
      if (rowSize * mHeight > available) QV_THROW(kQvErrEndOfFile);
      break;
    }
    case kRLE8: rowSize = u64(mWidth) + 2; break;
    default: rowSize = u64(mWidth) / 2 + ((mWidth & 1) ? 3 : 2); break;
  }
  const QvWorkBuffer row = QvNewWorkBuffer(rowSize);

  // A few bytes claiming a huge run-length image are refused before it is made.
  const u64 pixels = u64(mWidth) * mHeight;
  if (mCompression != kNone && pixels > kRunLengthFreePixels && pixels * 2 > u64(available) * 255)
    QV_THROW(kQvErrEndOfFile);
  SetPosition(0, i32(mDataOffset));
  DecodeInit(available);

  std::unique_ptr<QvRealImage> image;
  if (mBitsPerPixel == 24)
    image.reset(new QvRGBImage(mWidth, mHeight, QvDefaultRowBytesProc, nullptr, 1));
  else
    image.reset(new QvIndexedImage(mWidth, mHeight, &mColorTable, QvDefaultRowBytesProc, nullptr, 1));
  {
    QvImageLock lock(*image);
    const u32 rowBytes = image->GetRowBytes();
    for (u32 r = 0; r < mHeight; ++r) {
      u8* dst = lock.Pixels() + u64(mTopDown ? r : mHeight - 1 - r) * rowBytes;
      switch (mCompression) {
        case kNone:
          Read(row.get(), u32(rowSize));
          switch (mBitsPerPixel) {
            case 24: std::memcpy(dst, row.get(), u64(mWidth) * 3); break;
            case 8: std::memcpy(dst, row.get(), mWidth); break;
            case 4: Qv4To8Bit(row.get(), dst, mWidth); break;
            default: Qv1To8BitHigh(row.get(), dst, mWidth); break;
          }
          break;
        case kRLE8:
          DecodeRow8Bit(row.get(), mWidth + 2);
          std::memcpy(dst, row.get(), mWidth);
          break;
        default:
          DecodeRow4Bit(row.get(), mWidth + 2);
          Qv4To8Bit(row.get(), dst, mWidth);
          break;
      }
      if (mBitsPerPixel != 24) CheckIndexes(dst);
    }
    if (mBitsPerPixel == 24) QvBGRToRGB(lock.Pixels(), rowBytes, mWidth, mHeight);
  }
  mWindow.Release();
  pass.Close();
  return image.release();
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

// Run-length rows ----------------------------------------------------------------------------------

void QvReadBMP::DecodeRow8Bit(u8* row, u32 /*length*/) {
  const u32 w = mWidth;
  if (mEndOfBitmap) {
    std::memset(row, 0, w);
    return;
  }
  u32 x = 0;
  switch (mPendingMode) {
    case kPendingDelta:
      if (--mDeltaRows != 0) {
        EndOfRowCheck();
        return;
      }
      x = mSavedColumn + mDeltaColumns;
      mPendingMode = kPendingNone;
      break;
    case kPendingEncoded:
      if (mPendingCount <= w) {
        std::memset(row, mPendingValue, mPendingCount);
        x = mPendingCount;
        mPendingMode = kPendingNone;
      } else {
        std::memset(row, mPendingValue, w);
        mPendingCount = u8(mPendingCount - w);
        EndOfRowCheck();
        return;
      }
      break;
    case kPendingLiteral:
      if (mPendingCount <= w) {
        for (u32 i = 0; i < mPendingCount; ++i) row[i] = ReadByteBuf();
        if (mPendingPad) ReadByteBuf();
        x = mPendingCount;
        mPendingMode = kPendingNone;
      } else {
        for (u32 i = 0; i < w; ++i) row[i] = ReadByteBuf();
        mPendingCount = u8(mPendingCount - w);
        EndOfRowCheck();
        return;
      }
      break;
    default: break;
  }

  while (x < w) {
    const u8 n = ReadByteBuf();
    const u8 b = ReadByteBuf();
    if (n > 0) {
      if (x + n > w) {
        std::memset(row + x, b, w - x);
        mPendingMode = kPendingEncoded;
        mPendingCount = u8(n - (w - x));
        mPendingValue = b;
        break;
      }
      std::memset(row + x, b, n);
      x += n;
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
      if (x + b > w) {
        for (u32 i = x; i < w; ++i) row[i] = ReadByteBuf();
        mPendingMode = kPendingLiteral;
        mPendingCount = u8(b - (w - x));
        mPendingPad = b & 1;
        break;
      }
      for (u32 i = 0; i < b; ++i) row[x + i] = ReadByteBuf();
      if (b & 1) ReadByteBuf();
      x += b;
    }
  }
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
  if (mPendingMode == kPendingDelta) {
    if (--mDeltaRows != 0) {
      EndOfRowCheck();
      return;
    }
    x = mSavedColumn + mDeltaColumns;
    mPendingMode = kPendingNone;
  }
  while (x < w) {
    const u8 n = ReadByteBuf();
    const u8 b = ReadByteBuf();
    if (n > 0) {
      if (x + n > w) QV_THROW(kQvErrData);
      for (u32 i = 0; i < n; ++i) put(x + i, (i & 1) ? (b & 0x0F) : (b >> 4));
      x += n;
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
      if (x + b > w) QV_THROW(kQvErrData);
      const u32 bytes = (u32(b) + 1) / 2;
      for (u32 i = 0; i < bytes; ++i) {
        const u8 pair = ReadByteBuf();
        put(x + 2 * i, pair >> 4);
        if (2 * i + 1 < b) put(x + 2 * i + 1, pair & 0x0F);
      }
      if (bytes & 1) ReadByteBuf();
      x += b;
    }
  }
  EndOfRowCheck();
}
