/*
 * Reads PCX files in two passes: ReadInfo reads and checks the 128-byte header and finds the
 * trailing table, then ReadSingleImageFile calls it, reopens the file and decodes the run-length
 * data after the header. PCXDecodeScanLine keeps run state between calls, so a row's planes are
 * decoded in file order, one call per plane.
 */
#include "qvcode2/readers/QvReadPCX.h"

#include <cstring>
#include <memory>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/image/QvBitmapImage.h"
#include "qvcode2/image/QvColorTable.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/image/QvPixelUtil.h"
#include "qvcode2/image/QvRGBImage.h"
#include "qvcode2/readers/QvReaderGuards.h"

namespace {

constexpr u8 kManufacturer = 10;
constexpr u8 kLastVersion = 5;
constexpr u16 kPaletteColour = 1;
// One run of two bytes gives at most 63 bytes; a literal byte gives one.
constexpr u64 kMostBytesPerCodedByte = 32;

}  // namespace

bool QvReadPCX::FilterFile(QvFile* file) {
  // Any error raised while reading answers false instead of propagating to the caller.
  try {
    if (file->GetLength() < kHeaderSize) return false;
    file->SetPosition(0, 0);
    const u8 manufacturer = file->ReadByte();
    const u8 version = file->ReadByte();
    return manufacturer == kManufacturer && version <= kLastVersion;
  } catch (const QvErrorCode&) {
    return false;
  }
}

void QvReadPCX::ReadInfo() {
  ReadPass pass(*this);
  const u32 length = GetLength();
  if (length < kHeaderSize) QV_THROW(kQvErrFormat);
  SetPosition(0, 0);
  if (ReadByte() != kManufacturer) QV_THROW(kQvErrFormat);
  mVersion = ReadByte();
  if (mVersion > kLastVersion) QV_THROW(kQvErrVersion);
  mEncoding = ReadByte();
  mBitsPerPixel = ReadByte();
  const u16 xMin = ReadWordLE();
  const u16 yMin = ReadWordLE();
  const u16 xMax = ReadWordLE();
  const u16 yMax = ReadWordLE();
  mHorizontalResolution = ReadWordLE();
  mVerticalResolution = ReadWordLE();
  // The 16-colour header palette: 48 bytes of red, green, blue.
  Read(mHeaderTable, sizeof mHeaderTable);
  ReadByte();  // reserved
  mPlanes = ReadByte();
  mBytesPerLine = ReadWordLE();
  mPaletteInfo = ReadWordLE();
  mScreenWidth = ReadWordLE();
  mScreenHeight = ReadWordLE();

  // A window turned inside out would wrap round to a huge size.
  if (xMax < xMin || yMax < yMin) QV_THROW(kQvErrFormat);
  // Widened to u32 before adding 1: xMin 0 and xMax 65535 give 65536, which a u16 would wrap to 0.
  mWidth = u32(xMax) - xMin + 1;
  mHeight = u32(yMax) - yMin + 1;

  const bool rgb = mBitsPerPixel == 8 && mPlanes == 3;
  const bool indexed8 = mBitsPerPixel == 8 && mPlanes == 1;
  const bool bitPlanes = mBitsPerPixel == 1 && mPlanes >= 1 && mPlanes <= 4;
  const bool packed = (mBitsPerPixel == 2 || mBitsPerPixel == 4) && mPlanes == 1;
  if (!rgb && !indexed8 && !bitPlanes && !packed) QV_THROW(kQvErrVersion);
  // Every plane's scan line must hold the row it is spread into.
  const u32 lineNeeds = u32((u64(mWidth) * mBitsPerPixel + 7) / 8);
  // Example: width 640 at 4 bits needs (2560 + 7) / 8 = 320 bytes; with 1 bit per plane each plane
  // needs 80.
  if (mBytesPerLine < lineNeeds) QV_THROW(kQvErrData);

  // Only version 5 files of 8 bits in one plane, long enough to hold it, have the table; its
  // marker byte is skipped unchecked.
  mHasTrailingTable = mVersion == kLastVersion && indexed8 && length >= kHeaderSize + kTrailingTableSize;
  mDataEnd = length;
  if (mHasTrailingTable) {
    mDataEnd = length - kTrailingTableSize;
    SetPosition(0, i32(mDataEnd));
    ReadByte();  // marker
    Read(mTrailingTable, sizeof mTrailingTable);
  }
  pass.Close();
}

QvImage* QvReadPCX::ReadSingleImageFile() {
  const QvReadBudget budget;
  ReadInfo();
  const bool rgb = mBitsPerPixel == 8 && mPlanes == 3;
  const bool bitmap = mBitsPerPixel == 1 && mPlanes == 1 && mPaletteInfo == kPaletteColour;
  // Bits of each pixel's index, from its planes or packed in one.
  const u32 indexBits = u32(mBitsPerPixel) * mPlanes;
  // Indexed images hold one byte per pixel, so they are checked at 8 bits whatever the index
  // depth.
  QvCheckImageSize(mWidth, mHeight, rgb ? 24 : (bitmap ? 1 : 8));
  // Refused before anything large is allocated: data that cannot expand to every scan line.
  const u64 decoded = u64(mHeight) * mPlanes * mBytesPerLine;
  // Example: 480 lines of 1 plane at 640 bytes decode to 307200 bytes, so at least 9600 bytes of
  // data must follow the header.
  if (decoded > u64(mDataEnd - kHeaderSize) * kMostBytesPerCodedByte) QV_THROW(kQvErrEndOfFile);
  // Room for every plane's scan line of one row, which the multi-plane case reads together.
  const QvWorkBuffer line = QvNewWorkBuffer(u64(mPlanes) * mBytesPerLine);

  ReadPass pass(*this);
  SetPosition(0, i32(kHeaderSize));
  // Bounded by mDataEnd so a trailing table is never decoded as pixel data.
  mWindow.Begin(*this, mDataEnd - kHeaderSize);
  // Clears run state a previous read may have left pending.
  mRunCount = 0;

  std::unique_ptr<QvRealImage> image;
  if (rgb) {
    image.reset(new QvRGBImage(mWidth, mHeight, QvDefaultRowBytesProc, nullptr, 1));
  } else if (bitmap) {
    image.reset(new QvBitmapImage(mWidth, mHeight, QvDefaultRowBytesProc, nullptr, 1));
  } else {
    QvColorTable table;
    if (mHasTrailingTable) {
      table.SetTableSize(256);
      std::memcpy(table.GetTablePtr(), mTrailingTable, sizeof mTrailingTable);
    } else if (indexBits < 8) {
      // The header's 16 colours, as many as the indexes reach.
      table.SetTableSize(u32(1) << indexBits);
      // Example: 2 bits give 4 entries, 12 bytes of the header's 48.
      std::memcpy(table.GetTablePtr(), mHeaderTable, 3 * (u32(1) << indexBits));
    } else {
      table.SetTableSize(16);
      std::memcpy(table.GetTablePtr(), mHeaderTable, sizeof mHeaderTable);
    }
    QvPadPalette(table, indexBits);
    image.reset(new QvIndexedImage(mWidth, mHeight, &table, QvDefaultRowBytesProc, nullptr, 1));
  }
  {
    QvImageLock lock(*image);
    const u32 rowBytes = image->GetRowBytes();
    for (u32 y = 0; y < mHeight; ++y) {
      u8* dst = lock.Pixels() + u64(y) * rowBytes;
      if (rgb) {
        // Three scan lines per row, red then green then blue, each spread into every third byte.
        for (u16 plane = 0; plane < 3; ++plane) {
          PCXDecodeScanLine(line.get(), mBytesPerLine);
          InterleaveRow8Bit(plane, 3, line.get(), dst, mWidth);
        }
      } else if (bitmap) {
        PCXDecodeScanLine(line.get(), mBytesPerLine);
        const u32 bytes = (mWidth + 7) / 8;
        std::memcpy(dst, line.get(), bytes);
        // Clears the bits past the width: width 10 gives 2 bytes and mask 0xC0 on the last,
        // keeping its two high bits.
        if (mWidth % 8) dst[bytes - 1] &= u8(0xFF00 >> (mWidth % 8));
      } else if (mPlanes > 1) {
        // Plane p gives bit p of each pixel's index.
        for (u16 plane = 0; plane < mPlanes; ++plane) PCXDecodeScanLine(line.get() + u64(plane) * mBytesPerLine, mBytesPerLine);
        for (u32 x = 0; x < mWidth; ++x) {
          // Pixel 0 takes bit 7 of its byte, so the leftmost pixel is the high bit.
          const u32 shift = 7 - (x & 7);
          u8 index = 0;
          for (u16 plane = 0; plane < mPlanes; ++plane)
            index = u8(index | (((line[u64(plane) * mBytesPerLine + x / 8] >> shift) & 1) << plane));
          dst[x] = index;
        }
      } else {
        PCXDecodeScanLine(line.get(), mBytesPerLine);
        switch (mBitsPerPixel) {
          case 1: Qv1To8BitHigh(line.get(), dst, mWidth); break;
          case 2: Qv2To8BitHigh(line.get(), dst, mWidth); break;
          case 4: Qv4To8Bit(line.get(), dst, mWidth); break;
          default: std::memcpy(dst, line.get(), mWidth); break;
        }
      }
    }
  }
  if (bitmap) static_cast<QvBitmapImage&>(*image).SetBitmapBlackValue(0);
  mWindow.Release();
  pass.Close();
  return image.release();
}

void QvReadPCX::PCXDecodeScanLine(u8* line, u16 count) {
  u32 x = 0;
  for (;;) {
    // A run left from the previous call is drained first, possibly filling the whole line.
    while (mRunCount > 0 && x < count) {
      line[x++] = mRunValue;
      --mRunCount;
    }
    // A full line reads nothing further, so data that ends with the last line ends cleanly.
    if (x >= count) return;
    const u8 byte = mWindow.ReadByte();
    // Top two bits set: the low six bits count the repeats of the next byte, so 0xC5 0x20 gives
    // five bytes 0x20 and 0xC0 gives none.
    if ((byte & 0xC0) == 0xC0) {
      mRunCount = byte & 0x3F;
      mRunValue = mWindow.ReadByte();
    } else {
      mRunCount = 1;
      mRunValue = byte;
    }
  }
}

void QvReadPCX::PCXFillBuffer() { mWindow.Refill(); }
