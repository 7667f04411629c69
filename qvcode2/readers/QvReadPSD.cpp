/*
 * Reads the merged image of a Photoshop document. ReadInfo walks the header and the colour-mode,
 * resource and layer sections up to the composite's compression field, and records where the
 * composite's pixels begin. ReadSingleImageFile picks the image kind from depth and mode, then has
 * ReadCompositePlanes check the composite's claimed size against the file. The image is made
 * through a callback only after that check, and each decoded row comes back to be copied,
 * interleaved or darkened into it. UnpackPSDBits and MinPackedBytes serve the PackBits path.
 */
#include "qvcode2/readers/QvReadPSD.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/image/QvBitmapImage.h"
#include "qvcode2/image/QvGrayscaleImage.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/image/QvRGBImage.h"
#include "qvcode2/readers/QvReaderGuards.h"

namespace {

// Colour-mode data of an indexed document: 256 red bytes, then 256 green, then 256 blue, as the
// loop in ReadInfo reads them.
constexpr u32 kPaletteDataBytes = 768;

}  // namespace

bool QvReadPSD::FilterFile(QvFile* file) {
  try {
    if (file->GetLength() < 4) return false;
    file->SetPosition(0, 0);
    char signature[4];
    file->Read(signature, 4);
    if (std::memcmp(signature, "8BPS", 4) == 0) return true;
    // Without the signature, only a file that has a file-system spec is asked for its Finder type.
    if (!file->IsSpecified()) return false;
    FSSpec spec;
    file->GetFSSpec(spec);
    FInfo info{};
    if (HGetFInfo(spec.vRefNum, spec.parID, spec.name, &info) != noErr) return false;
    return info.fdType == FourCC("8BIM");
  } catch (const QvErrorCode&) {
    return false;
  }
}

void QvReadPSD::ReadInfo() {
  ReadPass pass(*this);
  // The reader is itself the file that FilterFile checks, and FilterFile moves its position, hence
  // the seek back to 0.
  if (!FilterFile(this)) QV_THROW(kQvErrFormat);
  SetPosition(0, 0);
  char signature[4];
  Read(signature, 4);
  // The older layout without a signature has no header this reader knows how to read.
  if (std::memcmp(signature, "8BPS", 4) != 0) QV_THROW(kQvErrVersion);
  mFormat.version = ReadWordBE();
  // Version 1 is the only one read; the 6 reserved bytes are kept in the format record.
  if (mFormat.version != 1) QV_THROW(kQvErrVersion);
  Read(mFormat.reserved, sizeof mFormat.reserved);
  mChannels = ReadWordBE();
  mRows = ReadLongBE();
  mColumns = ReadLongBE();
  mDepth = ReadWordBE();
  mMode = ReadWordBE();

  const u32 colorDataBytes = ReadLongBE();
  if (mMode == kIndexed) {
    // Any other length cannot be the three 256-byte planes the palette is built from.
    if (colorDataBytes != kPaletteDataBytes) QV_THROW(kQvErrData);
    u8 planes[kPaletteDataBytes];
    Read(planes, kPaletteDataBytes);
    mPalette.SetTableSize(256);
    for (u32 i = 0; i < 256; ++i) mPalette.SetTableColor(i, planes[i], planes[256 + i], planes[512 + i]);
  } else if (mMode == kDuotone) {
    // The claimed length is held against the file before a buffer of that size is made.
    QvCheckFileHolds(*this, u32(GetPosition()), colorDataBytes);
    mFormat.duotoneData = QvNewWorkBuffer(colorDataBytes);
    mFormat.duotoneSize = colorDataBytes;
    Read(mFormat.duotoneData.get(), colorDataBytes);
  } else {
    QvSkipBytes(*this, colorDataBytes);
  }
  QvSkipBytes(*this, ReadLongBE());  // image resources
  QvSkipBytes(*this, ReadLongBE());  // layer and mask information
  mFormat.compression = ReadWordBE();
  // Only raw (0) and PackBits (1) composites are decoded; the ZIP codes are refused here.
  if (mFormat.compression > kPackBits) QV_THROW(kQvErrData);
  // Just after the compression field. ReadCompositePlanes seeks here itself, so the file may be
  // closed in between.
  mDataPosition = u32(GetPosition());
  pass.Close();
}

// A negative header byte h is a run: the next byte repeated 1 - h times, so -3 gives 4 copies. A
// header of 0 to 127 is a literal of the next h + 1 bytes, and -128 is a no-op. Output stops at
// count and cuts any packet that passes it, but a literal's whole length is still consumed.
u32 QvReadPSD::UnpackPSDBits(const u8* source, u32 sourceCount, u8* destination, u32 count) {
  u32 in = 0;
  u32 out = 0;
  while (out < count) {
    if (in >= sourceCount) QV_THROW(kQvErrData);
    const i8 header = i8(source[in++]);
    if (header == -128) continue;
    if (header < 0) {
      if (in >= sourceCount) QV_THROW(kQvErrData);
      const u8 value = source[in++];
      u32 run = u32(1 - header);
      if (run > count - out) run = count - out;
      std::memset(destination + out, value, run);
      out += run;
    } else {
      const u32 literal = u32(header) + 1;
      // A literal cut short by the end of the source is refused, not partly copied.
      if (literal > sourceCount - in) QV_THROW(kQvErrData);
      const u32 run = literal < count - out ? literal : count - out;
      std::memcpy(destination + out, source + in, run);
      in += literal;
      out += run;
    }
  }
  return in;
}

// Each packet stores at most 128 bytes and takes at least a header and one byte: 300 bytes need 3
// packets, so 6 bytes.
u64 QvReadPSD::MinPackedBytes(u64 count) { return (count + 127) / 128 * 2; }

void QvReadPSD::ReadCompositePlanes(QvFile& file, u32 position, u16 compression, u16 channels, u32 rows,
                                    u32 rowBytes, u16 planes, const std::function<void()>& ready,
                                    const std::function<void(u16, u32, const u8*)>& take) {
  // A PackBits row can take up to twice its unpacked size, plus one header byte per 128.
  const u64 packedBytes = u64(rowBytes) * 2 + 2;
  const bool packed = compression == kPackBits;
  // Asking for more planes than the document stores would read rows past its channels.
  if (channels < planes) QV_THROW(kQvErrData);
  // What the header claims is held against what the file holds before anything is made for it: a
  // few bytes may claim a picture of a gigabyte. Raw planes must lie in the file; every PackBits row
  // must be stored in at least the bytes its length needs, and all of them in the file.
  QvWorkBuffer counts;
  u64 largestRow = rowBytes;
  if (packed) {
    // The table holds a 2-byte big-endian length for every row of every channel, not only the
    // planes read, and the row data follows it.
    const u64 countBytes = u64(channels) * rows * 2;
    QvCheckFileHolds(file, position, countBytes);
    counts = QvNewWorkBuffer(countBytes);
    file.SetPosition(0, i32(position));
    // Reading the table leaves the position at its end, where the first packed row starts, so no
    // further seek is needed.
    file.Read(counts.get(), u32(countBytes));
    const u64 least = MinPackedBytes(rowBytes);
    u64 total = 0;
    largestRow = 0;
    // Only the counts of the planes read are checked and summed; plane-major order puts them first
    // in the table.
    for (u64 i = 0; i < u64(planes) * rows; ++i) {
      const u32 stored = (u32(counts[2 * i]) << 8) | counts[2 * i + 1];
      // For rowBytes 300, least is 6 and packedBytes is 602, so a stored count of 5 or 603 is
      // refused.
      if (stored < least || stored > packedBytes) QV_THROW(kQvErrData);
      total += stored;
      largestRow = std::max<u64>(largestRow, stored);
    }
    QvCheckFileHolds(file, position + countBytes, total);
  } else {
    // Raw planes lie back to back with no table: planes x rows x rowBytes bytes.
    QvCheckFileHolds(file, position, u64(planes) * rows * rowBytes);
    file.SetPosition(0, i32(position));
  }
  // The image is made only now, so a file that fails the checks allocates nothing beyond the count
  // table.
  ready();

  // Sized to the largest stored count, so every packed row fits; raw rows are read into it at
  // rowBytes.
  const QvWorkBuffer packedRow = QvNewWorkBuffer(largestRow);
  QvWorkBuffer unpacked;
  if (packed) unpacked = QvNewWorkBuffer(rowBytes);
  // Rows are read in file order, plane by plane, so take sees every row of plane 0 before any row
  // of plane 1.
  for (u16 plane = 0; plane < planes; ++plane) {
    for (u32 y = 0; y < rows; ++y) {
      if (packed) {
        const u8* c = counts.get() + (u64(plane) * rows + y) * 2;
        const u32 stored = (u32(c[0]) << 8) | c[1];
        file.Read(packedRow.get(), stored);
        // The answer is not needed: the row's stored bytes were read whole, and the next read
        // continues after them.
        UnpackPSDBits(packedRow.get(), stored, unpacked.get(), rowBytes);
        take(plane, y, unpacked.get());
      } else {
        file.Read(packedRow.get(), rowBytes);
        take(plane, y, packedRow.get());
      }
    }
  }
}

QvImage* QvReadPSD::ReadSingleImageFile() {
  const QvReadBudget budget;
  ReadInfo();
  if (mColumns == 0 || mRows == 0) QV_THROW(kQvErrData);
  if (mDepth != 1 && mDepth != 8) QV_THROW(kQvErrVersion);

  enum Kind { kBitmapKind, kRGBKind, kIndexedKind, kGrayKind } kind;
  u16 planes = 1;
  // Depth 1 reads as a bitmap whatever the mode. At 8 bits, CMYK fills an RGB image from four
  // planes, and greyscale, duotone and multichannel keep only their first channel.
  if (mDepth == 1) {
    kind = kBitmapKind;
  } else if (mMode == kRGB || mMode == kCMYK) {
    kind = kRGBKind;
    planes = mMode == kRGB ? 3 : 4;
  } else if (mMode == kIndexed) {
    kind = kIndexedKind;
  } else if (mMode == kGrayscale || mMode == kDuotone || mMode == kMultichannel) {
    kind = kGrayKind;
  } else {
    QV_THROW(kQvErrVersion);
  }
  // Every plane read must be stored.
  if (mChannels < planes) QV_THROW(kQvErrData);
  // Bits per pixel of the image made: 1 for a bitmap, 24 for RGB, 8 otherwise.
  QvCheckImageSize(mColumns, mRows, kind == kBitmapKind ? 1 : kind == kRGBKind ? 24 : 8);
  // A bitmap row packs 8 pixels into a byte: 10 columns take 2 bytes.
  const u32 rowBytes = kind == kBitmapKind ? (mColumns + 7) / 8 : mColumns;

  std::unique_ptr<QvRealImage> image;
  std::unique_ptr<QvImageLock> lock;
  u8* pixels = nullptr;
  u32 imageRowBytes = 0;
  // The image is made once the file is known to hold what it claims.
  auto make = [&] {
    switch (kind) {
      case kBitmapKind: {
        auto* bitmap = new QvBitmapImage(mColumns, mRows, QvDefaultRowBytesProc, nullptr, 1);
        image.reset(bitmap);
        // A set bit is black.
        bitmap->SetBitmapBlackValue(1);
        break;
      }
      case kRGBKind: image.reset(new QvRGBImage(mColumns, mRows, QvDefaultRowBytesProc, nullptr, 1)); break;
      case kIndexedKind:
        image.reset(new QvIndexedImage(mColumns, mRows, &mPalette, QvDefaultRowBytesProc, nullptr, 1));
        break;
      case kGrayKind:
        image.reset(new QvGrayscaleImage(mColumns, mRows, 0, 0, QvDefaultRowBytesProc, nullptr, 1));
        break;
    }
    // The lock is held until every row is taken, and gives the pointer and stride that take writes
    // through.
    lock = std::make_unique<QvImageLock>(*image);
    pixels = lock->Pixels();
    imageRowBytes = image->GetRowBytes();
  };

  ReadPass pass(*this);
  ReadCompositePlanes(*this, mDataPosition, mFormat.compression, mChannels, mRows, rowBytes, planes, make,
                      [&](u16 plane, u32 y, const u8* row) {
                        u8* dst = pixels + u64(y) * imageRowBytes;
                        // Grey, indexed and bitmap rows are stored as the image holds them and are
                        // copied whole.
                        if (kind != kRGBKind) {
                          std::memcpy(dst, row, rowBytes);
                        } else if (plane < 3) {
                          // Plane 0, 1 or 2 goes to byte 0, 1 or 2 of each 3-byte pixel.
                          InterleaveRow8Bit(plane, 3, row, dst, mColumns);
                        } else {
                          // The black plane darkens the three colour planes.
                          for (u32 x = 0; x < mColumns; ++x) {
                            u8* p = dst + u64(x) * 3;
                            const u32 k = row[x];
                            // Each colour byte is scaled by k / 256: 200 with k 128 gives 100,
                            // with k 255 gives 199, and with k 0 gives 0. The colour planes are
                            // already in place because plane 3 is read last.
                            for (int i = 0; i < 3; ++i) p[i] = u8((p[i] * k) >> 8);
                          }
                        }
                      });
  // The pixels are unlocked before the image is handed over.
  lock.reset();
  pass.Close();
  return image.release();
}
