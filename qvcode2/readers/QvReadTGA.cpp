/*
 * Reads Targa files into indexed, RGB or grey-scale images. TgaReadHeader takes the 18-byte
 * little-endian header, and ReadSingleImageFile checks the pixel depth against the image type. It
 * then skips the ID field, reads any colour map, and refuses pixel data the rest of the file
 * cannot hold. The image is filled row by row, either from raw rows or from run-length packets
 * pulled through the read window, whose packet state carries over from one row to the next.
 * Finished pixels of 24 and 32 bits have their first and third bytes swapped, then all are flipped
 * as the descriptor asks.
 */
#include "qvcode2/readers/QvReadTGA.h"

#include <algorithm>
#include <cstring>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/image/QvGrayscaleImage.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/image/QvPixelUtil.h"
#include "qvcode2/image/QvRGBImage.h"
#include "qvcode2/readers/QvReaderGuards.h"

namespace {

bool IsColorMapped(u8 type) { return type == 1 || type == 9; }
bool IsTrueColor(u8 type) { return type == 2 || type == 10; }
bool IsGrey(u8 type) { return type == 3 || type == 11; }
// Types 9, 10 and 11 are the run-length forms of types 1, 2 and 3.
bool IsRunLength(u8 type) { return type >= 9; }

// Colour-mapped and grey pixels must be 8 bits; true colour must be 15, 16, 24 or 32 bits.
bool DepthFitsType(u8 type, u8 depth) {
  if (IsColorMapped(type) || IsGrey(type)) return depth == 8;
  if (IsTrueColor(type)) return depth == 15 || depth == 16 || depth == 24 || depth == 32;
  return false;
}

}  // namespace

bool QvReadTGA::FilterFile(QvFile* file) {
  try {
    QvReadTGA probe;
    // Closing the borrowed reference number is left to the probe file's owner.
    probe.Open(kRead, 0, file->GetFileRef());
    return probe.IsTargaFile();
  } catch (const QvErrorCode&) {
    return false;
  }
}

// Each field is checked only against the values some type accepts. Whether the depth suits the
// type is left to ReadSingleImageFile, so a 24-bit grey header passes here and is refused there.
bool QvReadTGA::IsTargaFile() {
  ReadInfo();
  const TgaHeader& h = mHeader;
  const bool mapType = h.colorMapType <= 1;
  const bool imageType = IsColorMapped(h.imageType) || IsTrueColor(h.imageType) || IsGrey(h.imageType);
  const u8 e = h.colorMapEntrySize;
  // 0 allows files that carry no map.
  const bool entrySize = e == 0 || e == 15 || e == 16 || e == 24 || e == 32;
  const u8 d = h.pixelDepth;
  const bool depth = d == 8 || d == 15 || d == 16 || d == 24 || d == 32;
  return mapType && imageType && entrySize && depth;
}

void QvReadTGA::ReadInfo() {
  TgaReadHeader(&mHeader);
  mWidth = mHeader.width;
  mHeight = mHeader.height;
}

void QvReadTGA::TgaReadHeader(TgaHeader* header) {
  std::unique_ptr<ReadPass> pass;
  if (!IsOpen()) pass = std::make_unique<ReadPass>(*this);
  SetPosition(0, 0);
  // Fields of 1, 1, 1, 2, 2, 1, 2, 2, 2, 2, 1 and 1 bytes make up the 18 bytes of kHeaderSize.
  header->idLength = ReadByte();
  header->colorMapType = ReadByte();
  header->imageType = ReadByte();
  header->colorMapFirst = ReadWordLE();
  header->colorMapLength = ReadWordLE();
  header->colorMapEntrySize = ReadByte();
  header->xOrigin = ReadWordLE();
  header->yOrigin = ReadWordLE();
  header->width = ReadWordLE();
  header->height = ReadWordLE();
  header->pixelDepth = ReadByte();
  header->descriptor = ReadByte();
  if (pass) pass->Close();
}

QvImage* QvReadTGA::ReadSingleImageFile() {
  const QvReadBudget budget;
  ReadInfo();
  const TgaHeader& h = mHeader;
  if (!DepthFitsType(h.imageType, h.pixelDepth)) QV_THROW(kQvErrVersion);
  const bool mapped = IsColorMapped(h.imageType);
  if (mapped) {
    // Pixels that are indexes into a map the file does not carry have no colour.
    if (h.colorMapType == 0) QV_THROW(kQvErrData);
    const u8 e = h.colorMapEntrySize;
    // IsTargaFile admits an entry size of 0, which a mapped image cannot use.
    if (e != 15 && e != 16 && e != 24 && e != 32) QV_THROW(kQvErrVersion);
  }
  const bool rgb = IsTrueColor(h.imageType);
  QvCheckImageSize(mWidth, mHeight, rgb ? 24 : 8);

  ReadPass pass(*this);
  const u32 length = GetLength();
  // The ID field of idLength bytes follows the header and is skipped unread.
  QvCheckFileHolds(*this, 0, kHeaderSize + h.idLength);
  SetPosition(0, i32(kHeaderSize + h.idLength));
  // A map present in a true-colour or grey file is still read past, since the pixels start after
  // it.
  if (h.colorMapType != 0) TgaReadCMap();

  // 8 bits take 1 byte, 15 and 16 take 2, 24 take 3, and 32 take 4.
  mBytesPerPixel = u8((h.pixelDepth + 7) / 8);
  const u32 fileRow = mWidth * mBytesPerPixel;
  const u64 pixels = u64(mWidth) * mHeight;
  // Refused before the image is allocated: pixel data the rest of the file cannot hold. A run packet
  // of header and one pixel stands for at most 128 pixels.
  const u64 available = length - u32(GetPosition());
  // For 1000 pixels of 3 bytes, run-length data needs at least 8 packets of 4 bytes (32 bytes),
  // while raw data needs 3000.
  const u64 least = IsRunLength(h.imageType) ? (pixels + 127) / 128 * (1 + mBytesPerPixel) : pixels * mBytesPerPixel;
  if (least > available) QV_THROW(kQvErrEndOfFile);

  if (mapped) {
    // mColorMapEntries counts from index 0 (first + length), as TgaReadCMap lays out the buffer,
    // so no palette builder reads past it.
    const u32 entries = std::min<u32>(mColorMapEntries, 256);
    mTable.SetTableSize(entries);
    switch (h.colorMapEntrySize) {
      case 24: TgaMakePalette24(3); break;
      case 32: TgaMakePalette32(); break;
      // 15 and 16-bit entries are both read as 5-5-5.
      default: TgaMakePalette15(); break;
    }
    // Every 8-bit index has a colour, black past the map's end.
    QvPadPalette(mTable, 8);
  }

  std::unique_ptr<QvRealImage> image;
  if (mapped)
    image.reset(new QvIndexedImage(mWidth, mHeight, &mTable, QvDefaultRowBytesProc, nullptr, 1));
  else if (rgb)
    image.reset(new QvRGBImage(mWidth, mHeight, QvDefaultRowBytesProc, nullptr, 1));
  else
    image.reset(new QvGrayscaleImage(mWidth, mHeight, 0, 0, QvDefaultRowBytesProc, nullptr, 1));

  // 15, 16 and 32-bit rows pass through a buffer because image rows hold 3 bytes a pixel; 8 and
  // 24-bit rows decode straight into the image.
  const bool widened = rgb && (h.pixelDepth == 15 || h.pixelDepth == 16);
  const bool stripped = rgb && h.pixelDepth == 32;
  QvWorkBuffer row;
  if (widened || stripped) row = QvNewWorkBuffer(fileRow);
  {
    QvImageLock lock(*image);
    const u32 rowBytes = image->GetRowBytes();
    if (IsRunLength(h.imageType)) TgaDecodeInit();
    for (u32 y = 0; y < mHeight; ++y) {
      u8* dst = lock.Pixels() + u64(y) * rowBytes;
      u8* in = row ? row.get() : dst;
      if (IsRunLength(h.imageType))
        TgaDecode(in, mWidth);
      else
        Read(in, fileRow);
      if (widened)
        QvBlitRGB15To24(in, fileRow, dst, 3, rowBytes, mWidth, 1);
      else if (stripped)
        QvRGBAToRGB(in, fileRow, dst, rowBytes, mWidth, 1);
    }
    if (IsRunLength(h.imageType)) TgaDecodeEnd();
    const u16 pixelBytes = rgb ? 3 : 1;
    // DepthFitsType keeps these depths to true colour, so pixelBytes is 3 whenever the swap runs.
    if (h.pixelDepth == 24 || h.pixelDepth == 32)
      QvSwapChannels8Bit(lock.Pixels(), rowBytes, 3, 0, 2, mWidth, mHeight);
    // Rows are flipped so that the first row is the top one.
    if (!(h.descriptor & 0x20)) QvFlipVert8Bit(lock.Pixels(), pixelBytes, rowBytes, mWidth, mHeight);
    if (h.descriptor & 0x10) QvFlipHoriz8Bit(lock.Pixels(), pixelBytes, rowBytes, mWidth, mHeight);
  }
  // The map and window buffers are freed once the pixels are in place.
  mColorMap.reset();
  mWindow.Release();
  pass.Close();
  return image.release();
}

// Colour map ---------------------------------------------------------------------------------------

void QvReadTGA::TgaReadCMap() {
  // Rounded up to whole bytes, as for pixels.
  const u32 entryBytes = (u32(mHeader.colorMapEntrySize) + 7) / 8;
  mColorMapEntries = u32(mHeader.colorMapFirst) + mHeader.colorMapLength;
  const u32 fileBytes = u32(mHeader.colorMapLength) * entryBytes;
  // The file is checked before the buffer of first + length entries is made.
  QvCheckFileHolds(*this, u32(GetPosition()), fileBytes);
  mColorMap = QvNewWorkBuffer(u64(mColorMapEntries) * entryBytes);
  // Entries land at their own index from first on, so a pixel's index addresses the buffer
  // directly.
  Read(mColorMap.get() + u32(mHeader.colorMapFirst) * entryBytes, fileBytes);
}

void QvReadTGA::TgaMakePalette24(u32 entryBytes) {
  for (u32 i = 0; i < mTable.GetTableSize(); ++i) {
    const u8* e = mColorMap.get() + i * entryBytes;
    // Entries are stored blue, green, red; the fourth byte of a 32-bit entry is passed over by the
    // stride.
    mTable.SetTableColor(i, e[2], e[1], e[0]);
  }
}

void QvReadTGA::TgaMakePalette15() {
  for (u32 i = 0; i < mTable.GetTableSize(); ++i) {
    const u8* e = mColorMap.get() + i * 2;
    // Little-endian, with red in bits 10 to 14, green in 5 to 9 and blue in 0 to 4; bit 15 is
    // ignored.
    const u16 v = u16(e[0] | (e[1] << 8));
    // Repeats the top bits in the low ones: 31 gives 255, 16 gives 132, and 0 gives 0.
    auto widen = [](u32 c) { return u8((c << 3) | (c >> 2)); };
    mTable.SetTableColor(i, widen((v >> 10) & 31), widen((v >> 5) & 31), widen(v & 31));
  }
}

// Run-length data through the read window ----------------------------------------------------------

void QvReadTGA::TgaDecodeInit() {
  mPixelsLeft = 0;
  mPacketHeader = 0;
  mPacketTaken = 0;
  // The window covers everything from the pixel data to the end of the file.
  mWindow.Begin(*this, GetLength() - u32(GetPosition()));
}

// Packet state is kept in members, so one packet can span the end of a row and carry into the next
// call.
void QvReadTGA::TgaDecode(u8* out, u32 count) {
  const u32 bpp = mBytesPerPixel;
  u32 written = 0;
  while (written < count) {
    if (mPixelsLeft == 0) {
      mPacketHeader = mWindow.ReadByte();
      // The low 7 bits plus one give 1 to 128 pixels: header 0x83 is a run of 4.
      mPixelsLeft = u8((mPacketHeader & 0x7F) + 1);
      mPacketTaken = 0;
      // A run packet stores one pixel and a raw packet all of its pixels; mPacket holds at most
      // 128 pixels of 4 bytes.
      mWindow.Read(mPacket, (mPacketHeader & 0x80) ? bpp : mPixelsLeft * bpp);
    }
    // A packet longer than the rest of the row gives only what the row needs, and the rest waits
    // for the next call.
    const u32 n = std::min<u32>(mPixelsLeft, count - written);
    if (mPacketHeader & 0x80) {
      for (u32 i = 0; i < n; ++i) std::memcpy(out + (written + i) * bpp, mPacket, bpp);
    } else {
      std::memcpy(out + written * bpp, mPacket + mPacketTaken * bpp, n * bpp);
      // Counts the raw pixels already handed out, so the next call continues from there.
      mPacketTaken = u8(mPacketTaken + n);
    }
    mPixelsLeft = u8(mPixelsLeft - n);
    written += n;
  }
}
