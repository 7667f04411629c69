/*
 * Reads a Photoshop document in two stages. ReadFile checks the header, keeps an indexed palette,
 * skips the other sections and parses the layer section into mLayers, noting each channel's
 * compression and data position. ReadLayer and ReadMergedImage later seek back into the same open
 * file to decode one layer's channels or the merged image after the layer section. Every length
 * taken from the file is checked against the section or record that must contain it before seeking
 * or allocating. Each entry point runs under a QvReadBudget, which zlib's own allocations are
 * charged against too.
 */
#include "qvcode2/readers/QvPSD.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/files/QvFile.h"
#include "qvcode2/image/QvColorTable.h"
#include "qvcode2/image/QvGrayscaleImage.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/image/QvRGBImage.h"
#include "qvcode2/readers/QvReadPSD.h"
#include "qvcode2/readers/QvReaderGuards.h"

namespace {

// The mask fields read when a mask record is present: four 32-bit edges, the default colour and
// the flags, 18 bytes.
constexpr u32 kMaskRecordFields = 18;
// Deflate's best ratio: a match of 258 bytes in 2 bits.
constexpr u64 kMaxDeflateRatio = 1032;  // rectangle, default colour, flags
// The fixed fields of a layer record with no channels: rectangle, channel count, blend signature
// and key, four bytes of values and the extra data length.
constexpr u64 kMinLayerRecord = 34;

u32 Position(const QvFile& file) { return u32(file.GetPosition()); }

// QvCheckFileHolds is asked whether the file holds the position itself before the seek.
void SeekTo(QvFile& file, u64 position) {
  QvCheckFileHolds(file, position, 0);
  file.SetPosition(0, i32(position));
}

// A rectangle from the file: inverted or oversized ones are damage.
void CheckRect(i32 top, i32 left, i32 bottom, i32 right) {
  // The differences are taken in 64 bits, so extreme 32-bit edges cannot overflow them.
  const i64 height = i64(bottom) - top;
  const i64 width = i64(right) - left;
  if (height < 0 || width < 0 || height > QvPSD::kMaxLayerSide || width > QvPSD::kMaxLayerSide)
    QV_THROW(kQvErrData);
}

QvGrayscaleImage* NewGray(u32 width, u32 height) {
  // An image with a zero side skips the size check but is still created.
  if (width && height) QvCheckImageSize(width, height, 8);
  auto* image = new (std::nothrow) QvGrayscaleImage(width, height, 0, 0, QvDefaultRowBytesProc, nullptr, 1);
  QV_THROW_IF_NULL(image, kQvErrMemory);
  return image;
}

// zlib's state is counted against the read like every other allocation of it; each block carries its
// size and the read that counted it in front.
struct ZBlock {
  u64 tag;
  u64 size;
};
// Keeps the pointer handed to zlib, just past the header, aligned as malloc's own result is.
static_assert(sizeof(ZBlock) % alignof(std::max_align_t) == 0);

voidpf ZAlloc(voidpf, uInt items, uInt size) {
  const u64 bytes = u64(items) * size;
  u64 tag = 0;
  // The charge is taken first and given back if malloc fails, so the budget counts only memory
  // actually held.
  if (!QvTryChargeReadBytes(bytes, &tag)) return Z_NULL;
  auto* block = static_cast<ZBlock*>(std::malloc(sizeof(ZBlock) + bytes));
  if (!block) {
    QvReleaseReadBytes(tag, bytes);
    return Z_NULL;
  }
  *block = ZBlock{tag, bytes};
  // zlib gets the bytes after the header. ZFree steps back one ZBlock to find the tag and size to
  // release.
  return block + 1;
}

void ZFree(voidpf, voidpf address) {
  if (!address) return;
  ZBlock* block = static_cast<ZBlock*>(address) - 1;
  QvReleaseReadBytes(block->tag, block->size);
  std::free(block);
}

// Inflates the whole of source into exactly count bytes of destination; 28 for damaged data or any
// other length, 2 when zlib's state cannot be had within the read's memory.
void Inflate(const u8* source, u64 sourceCount, u8* destination, u64 count) {
  z_stream stream{};
  stream.zalloc = ZAlloc;
  stream.zfree = ZFree;
  if (inflateInit(&stream) != Z_OK) QV_THROW(kQvErrMemory);
  struct End {
    z_stream& stream;
    ~End() { inflateEnd(&stream); }
  } end{stream};
  // zlib counts in 32 bits: both sides are handed over in pieces.
  constexpr u64 kPiece = 1u << 30;
  int result = Z_OK;
  u64 inLeft = sourceCount, outLeft = count;
  stream.next_in = const_cast<Bytef*>(source);
  stream.next_out = destination;
  // Stops at the stream's end, at damage, or when it can go no further: out of input, or out of
  // room in the plane (Z_BUF_ERROR).
  while (result == Z_OK) {
    // Each side is refilled only once zlib has used up its current piece, so buffers of any 64-bit
    // length pass through in pieces of at most 1 << 30 bytes.
    if (stream.avail_in == 0 && inLeft > 0) {
      stream.avail_in = uInt(std::min(inLeft, kPiece));
      inLeft -= stream.avail_in;
    }
    if (stream.avail_out == 0 && outLeft > 0) {
      stream.avail_out = uInt(std::min(outLeft, kPiece));
      outLeft -= stream.avail_out;
    }
    // With Z_NO_FLUSH, inflate answers Z_OK while it makes progress, Z_BUF_ERROR when it cannot
    // move, and Z_STREAM_END at the stream's end.
    result = inflate(&stream, Z_NO_FLUSH);
  }
  if (result == Z_MEM_ERROR) QV_THROW(kQvErrMemory);
  // Success needs both the stream's end and every output byte filled. A stream ending early is
  // damage, and so is one with more to write once the plane is full, which stops with Z_BUF_ERROR.
  if (result != Z_STREAM_END || stream.avail_out != 0 || outLeft != 0) QV_THROW(kQvErrData);
}

}  // namespace

void QvPSD::ReadFile(QvFile* file) {
  const QvReadBudget budget;
  if (!file || !file->IsOpen()) QV_THROW(kQvErrNotOpen);
  mFile = file;
  mLayers.clear();
  mMergedAlpha = false;

  // The header holds the signature, version 1, six reserved bytes, then channels, rows, columns,
  // depth and mode, all big-endian.
  file->SetPosition(0, 0);
  char signature[4];
  file->ReadData(signature, sizeof signature);
  if (std::memcmp(signature, "8BPS", 4) != 0 || file->ReadWordBE() != 1) QV_THROW(kQvErrFormat);
  QvSkipBytes(*file, 6);
  mChannels = file->ReadWordBE();
  mRows = file->ReadLongBE();
  mColumns = file->ReadLongBE();
  mDepth = file->ReadWordBE();
  mMode = file->ReadWordBE();
  // Only depths 1, 8 and 16 and modes up to Lab pass here; the readers narrow this further.
  if ((mDepth != 1 && mDepth != 8 && mDepth != 16) || mMode > QvReadPSD::kLab) QV_THROW(kQvErrData);

  // The colour-mode section is skipped by its length whatever the mode: other modes may carry one.
  const u32 colorModeLength = file->ReadLongBE();
  if (mMode == QvReadPSD::kIndexed) {
    // The palette must be exactly as large as mColorModeData. ReadMergedImage reads it as three
    // runs of 256 values: reds, then greens, then blues.
    if (colorModeLength != sizeof mColorModeData) QV_THROW(kQvErrFormat);
    file->ReadData(mColorModeData, sizeof mColorModeData);
  } else {
    QvSkipBytes(*file, colorModeLength);
  }
  QvSkipBytes(*file, file->ReadLongBE());  // image resources

  const u32 sectionLength = file->ReadLongBE();
  const u32 sectionStart = Position(*file);
  // The section length is checked against the file before it serves as the bound of every layer
  // read.
  QvCheckFileHolds(*file, sectionStart, sectionLength);
  const u32 sectionEnd = sectionStart + sectionLength;
  // A section of six bytes or fewer is not parsed, and the file keeps the empty layer list cleared
  // above.
  if (sectionLength > 6) ReadLayerSection(sectionEnd);
  // The merged image data starts right after the layer section, wherever the layer parse stopped
  // reading.
  mDataPosition = sectionEnd;
  SeekTo(*file, sectionEnd);
}

void QvPSD::ReadLayerSection(u32 sectionEnd) {
  QvFile& file = *mFile;
  const u32 infoLength = file.ReadLongBE();
  if (infoLength == 0) return;
  if (u64(Position(file)) + infoLength > sectionEnd) QV_THROW(kQvErrData);
  const i16 stored = i16(file.ReadWordBE());
  // A negative stored count sets mMergedAlpha and its magnitude is the count, so -3 gives three
  // layers.
  mMergedAlpha = stored < 0;
  const u32 count = stored < 0 ? u32(-i32(stored)) : u32(stored);
  // Each record takes at least kMinLayerRecord bytes, so a count the info block cannot hold is
  // refused before the vector is sized. For example, 100 layers need at least 3400 bytes.
  if (count * kMinLayerRecord > infoLength) QV_THROW(kQvErrData);

  // The records are built locally and moved into mLayers only when every record and channel has
  // been read. A throw therefore leaves mLayers as ReadFile cleared it.
  std::vector<Layer> layers(count);
  for (Layer& layer : layers) ReadLayerRecord(layer, sectionEnd);

  // The channels' data follows the records, layer by layer in record order.
  u64 position = Position(file);
  for (Layer& layer : layers) {
    for (Channel& channel : layer.channels) {
      // Channel data starts right after the last record. Each channel's 2-byte compression field
      // and its data must end inside the section.
      if (position + 2 + channel.length > sectionEnd) QV_THROW(kQvErrData);
      SeekTo(file, position);
      channel.compression = file.ReadWordBE();
      // position is stored past the compression field, so length counts only the data, as
      // ReadLayerRecord stored it.
      channel.position = u32(position + 2);
      position += 2 + u64(channel.length);
    }
  }
  mLayers = std::move(layers);
}

void QvPSD::ReadLayerRecord(Layer& layer, u32 sectionEnd) {
  QvFile& file = *mFile;
  layer.top = i32(file.ReadLongBE());
  layer.left = i32(file.ReadLongBE());
  layer.bottom = i32(file.ReadLongBE());
  layer.right = i32(file.ReadLongBE());
  CheckRect(layer.top, layer.left, layer.bottom, layer.right);

  const u16 channels = file.ReadWordBE();
  // Bounds the channel vector before it is sized from a count taken from the file.
  if (channels > kMaxLayerChannels) QV_THROW(kQvErrData);
  layer.channels.resize(channels);
  for (Channel& channel : layer.channels) {
    channel.id = i16(file.ReadWordBE());
    const u32 stored = file.ReadLongBE();
    // Every channel stores at least its compression field.
    if (stored < 2) QV_THROW(kQvErrData);
    // length leaves out the compression field, which ReadLayerSection reads separately.
    channel.length = stored - 2;
  }

  char signature[4];
  file.ReadData(signature, sizeof signature);
  if (std::memcmp(signature, "8BIM", 4) != 0) QV_THROW(kQvErrData);
  file.ReadData(layer.blendModeKey, sizeof layer.blendModeKey);
  // Opacity, clipping and flags are followed by one byte that is read and dropped.
  layer.opacity = file.ReadByte();
  layer.clipping = file.ReadByte();
  layer.flags = file.ReadByte();
  file.ReadByte();

  const u32 extraLength = file.ReadLongBE();
  const u64 extraStart = Position(file);
  const u64 extraEnd = extraStart + extraLength;
  // Mask, blending ranges and name must all end within extraEnd, which itself must lie within the
  // section.
  if (extraEnd > sectionEnd) QV_THROW(kQvErrData);

  layer.maskDataSize = file.ReadLongBE();
  const u64 maskStart = Position(file);
  if (layer.maskDataSize != 0) {
    if (layer.maskDataSize < kMaskRecordFields) QV_THROW(kQvErrData);
    layer.maskTop = i32(file.ReadLongBE());
    layer.maskLeft = i32(file.ReadLongBE());
    layer.maskBottom = i32(file.ReadLongBE());
    layer.maskRight = i32(file.ReadLongBE());
    CheckRect(layer.maskTop, layer.maskLeft, layer.maskBottom, layer.maskRight);
    layer.maskDefaultColor = file.ReadByte();
    layer.maskFlags = file.ReadByte();
  }
  // Newer files carry a longer mask record; the blending ranges follow wherever it ends.
  if (maskStart + layer.maskDataSize > extraEnd) QV_THROW(kQvErrData);
  SeekTo(file, maskStart + layer.maskDataSize);

  const u32 rangesLength = file.ReadLongBE();
  if (u64(Position(file)) + rangesLength > extraEnd) QV_THROW(kQvErrData);
  QvSkipBytes(file, rangesLength);

  const u8 nameLength = file.ReadByte();
  if (u64(Position(file)) + nameLength > extraEnd) QV_THROW(kQvErrData);
  // The name is a length-prefixed string of up to 255 bytes, so layer.name must have room for 256
  // to hold the terminator.
  file.ReadData(layer.name, nameLength);
  layer.name[nameLength] = 0;

  // Seeking to extraEnd skips whatever follows the name, so the next record starts at its own
  // offset.
  SeekTo(file, extraEnd);
}

// Refuses, before any allocation, a channel whose stored length cannot yield a plane of this size.
// PackBits needs a 2-byte count per row plus the least packed size of a row, raw needs one byte
// per pixel, and zip cannot expand more than kMaxDeflateRatio times. For a 1000 by 500 zip plane,
// length must be at least 485. Unknown compressions are refused.
void QvPSD::CheckChannelHolds(const Channel& channel, u32 columns, u32 rows) {
  if (columns == 0 || rows == 0) return;
  if (channel.compression == QvReadPSD::kPackBits) {
    if (u64(rows) * (2 + QvReadPSD::MinPackedBytes(columns)) > channel.length) QV_THROW(kQvErrData);
  } else if (channel.compression == QvReadPSD::kRaw) {
    if (u64(columns) * rows > channel.length) QV_THROW(kQvErrData);
  } else if (channel.compression == QvReadPSD::kZip || channel.compression == QvReadPSD::kZipPredicted) {
    if (u64(columns) * rows > u64(channel.length) * kMaxDeflateRatio) QV_THROW(kQvErrData);
  } else {
    QV_THROW(kQvErrData);
  }
}

// Decodes one 8-bit plane into interleaved pixels. Byte x of row y goes to pixels + y * rowBytes +
// offset + x * stride, so RGB uses stride 3 and the channel id as offset.
void QvPSD::ReadChannel(const Channel& channel, u32 columns, u32 rows, u8* pixels, u32 rowBytes, u32 stride,
                        u32 offset) {
  if (columns == 0 || rows == 0) return;
  CheckChannelHolds(channel, columns, rows);
  QvCheckFileHolds(*mFile, channel.position, channel.length);
  QvWorkBuffer data = QvNewWorkBuffer(channel.length);
  SeekTo(*mFile, channel.position);
  mFile->ReadData(data.get(), channel.length);

  if (channel.compression == QvReadPSD::kZip || channel.compression == QvReadPSD::kZipPredicted) {
    QvWorkBuffer plane = QvNewWorkBuffer(u64(columns) * rows);
    Inflate(data.get(), channel.length, plane.get(), u64(columns) * rows);
    // The packed bytes are freed once inflated, so both buffers are not held through the copy.
    data.reset();
    for (u32 y = 0; y < rows; ++y) {
      u8* row = plane.get() + u64(y) * columns;
      if (channel.compression == QvReadPSD::kZipPredicted)
        for (u32 x = 1; x < columns; ++x) row[x] = u8(row[x] + row[x - 1]);
      u8* target = pixels + u64(y) * rowBytes + offset;
      for (u32 x = 0; x < columns; ++x) target[u64(x) * stride] = row[x];
    }
    return;
  }

  QvWorkBuffer row = QvNewWorkBuffer(columns);
  const u8* source = data.get();
  u64 left = channel.length;
  if (channel.compression == QvReadPSD::kPackBits) {
    // Each row's packed byte count comes first; the rows themselves run on from one to the next.
    source += u64(rows) * 2;
    left -= u64(rows) * 2;
  }

  for (u32 y = 0; y < rows; ++y) {
    if (channel.compression == QvReadPSD::kPackBits) {
      // The remaining byte count, not the row's stored count, bounds each unpack. Rows are read in
      // order from wherever the previous one ended.
      const u32 used = QvReadPSD::UnpackPSDBits(source, u32(left), row.get(), columns);
      source += used;
      left -= used;
    } else {
      // CheckChannelHolds ensured columns * rows bytes, so these copies stay within data.
      std::memcpy(row.get(), source, columns);
      source += columns;
    }
    u8* target = pixels + u64(y) * rowBytes + offset;
    for (u32 x = 0; x < columns; ++x) target[u64(x) * stride] = row[x];
  }
}

void QvPSD::ReadLayer(u16 index, QvPSDLayerReturn_struct& result) {
  const QvReadBudget budget;
  // Images are cleared first, and the record fields are copied before the depth check so the
  // caller receives them even when the pixels are refused.
  result.colorImage = result.transparencyImage = result.layerMaskImage = nullptr;
  if (!mFile) QV_THROW(kQvErrNotOpen);
  if (index >= mLayers.size()) QV_THROW(kQvErrParam);
  const Layer& layer = mLayers[index];
  result.top = layer.top;
  result.left = layer.left;
  result.bottom = layer.bottom;
  result.right = layer.right;
  result.channelCount = u16(layer.channels.size());
  std::memcpy(result.blendModeKey, layer.blendModeKey, sizeof result.blendModeKey);
  result.opacity = layer.opacity;
  result.clipping = layer.clipping;
  result.flags = layer.flags;
  result.maskDataSize = layer.maskDataSize;
  result.maskTop = layer.maskTop;
  result.maskLeft = layer.maskLeft;
  result.maskBottom = layer.maskBottom;
  result.maskRight = layer.maskRight;
  result.maskDefaultColor = layer.maskDefaultColor;
  result.maskFlags = layer.maskFlags;
  std::memcpy(result.name, layer.name, sizeof result.name);

  if (mDepth != 8) QV_THROW(kQvErrLayerDepth);
  // CheckRect bounded these when the record was read, so the differences fit in 32 bits.
  const u32 width = u32(i64(layer.right) - layer.left);
  const u32 height = u32(i64(layer.bottom) - layer.top);
  // A mask has its own rectangle; without a mask record it is taken to cover the layer.
  const u32 maskWidth = layer.maskDataSize ? u32(i64(layer.maskRight) - layer.maskLeft) : width;
  const u32 maskHeight = layer.maskDataSize ? u32(i64(layer.maskBottom) - layer.maskTop) : height;

  const bool rgb = mMode == QvReadPSD::kRGB;
  // Every channel that will be read must hold its rows before any of the layer's images is made.
  if (rgb || mMode == QvReadPSD::kGrayscale) {
    bool transparency = false, mask = false;
    for (const Channel& channel : layer.channels) {
      // Ids 0 to 2 are colour planes in RGB and 0 alone in grayscale. Id -1 fills
      // transparencyImage and -2 fills layerMaskImage; any other id is ignored.
      if (channel.id >= 0 && channel.id < (rgb ? 3 : 1)) {
        CheckChannelHolds(channel, width, height);
      } else if (channel.id == -1 && !transparency) {
        transparency = true;
        CheckChannelHolds(channel, width, height);
      } else if (channel.id == -2 && !mask) {
        mask = true;
        CheckChannelHolds(channel, maskWidth, maskHeight);
      }
    }
  }
  if (mMode == QvReadPSD::kGrayscale) {
    result.colorKind = QvPSDLayerReturn_struct::kGray;
    result.colorImage = NewGray(width, height);
  } else if (rgb) {
    result.colorKind = QvPSDLayerReturn_struct::kRGB;
    if (width && height) QvCheckImageSize(width, height, 24);
    result.colorImage = new (std::nothrow) QvRGBImage(width, height, QvDefaultRowBytesProc, nullptr, 1);
    QV_THROW_IF_NULL(result.colorImage, kQvErrMemory);
  } else {
    // Layers in any other mode are not decoded.
    QV_THROW(kQvErrNotSupported);
  }

  for (const Channel& channel : layer.channels) {
    if (channel.id >= 0 && channel.id < (rgb ? 3 : 1)) {
      auto& image = static_cast<QvRealImage&>(*result.colorImage);
      // An image with a zero side may be left unallocated; its channel is then skipped.
      if (!image.IsAllocated()) continue;
      QvImageLock lock(image);
      // Stride 3 with offset channel.id interleaves red, green and blue into one pixel.
      ReadChannel(channel, width, height, lock.Pixels(), image.GetRowBytes(), rgb ? 3 : 1, u32(channel.id));
    } else if (channel.id == -1 || channel.id == -2) {
      QvImage*& slot = channel.id == -1 ? result.transparencyImage : result.layerMaskImage;
      // Only the first channel of each kind counts.
      if (slot) continue;
      const u32 w = channel.id == -1 ? width : maskWidth;
      const u32 h = channel.id == -1 ? height : maskHeight;
      QvGrayscaleImage* gray = NewGray(w, h);
      slot = gray;
      if (!gray->IsAllocated()) continue;
      QvImageLock lock(*gray);
      ReadChannel(channel, w, h, lock.Pixels(), gray->GetRowBytes(), 1, 0);
    }
  }
}

QvImage* QvPSD::ReadMergedImage() {
  const QvReadBudget budget;
  if (!mFile) QV_THROW(kQvErrNotOpen);
  // 1-bit data is read only in bitmap mode; everything else must be 8-bit.
  const bool bitmap = mDepth == 1 && mMode == QvReadPSD::kBitmap;
  if (mDepth != 8 && !bitmap) QV_THROW(kQvErrLayerDepth);
  if (mRows == 0 || mColumns == 0) QV_THROW(kQvErrData);

  QvColorTable table(bitmap ? 2 : 256);
  if (bitmap) {
    // Bitmap pixels become 0 for white and 1 for black through this two-entry table.
    table.SetTableColor(0, 255, 255, 255);
    table.SetTableColor(1, 0, 0, 0);
  } else {
    for (u32 i = 0; i < 256; ++i) {
      if (mMode == QvReadPSD::kIndexed)
        table.SetTableColor(i, mColorModeData[i], mColorModeData[256 + i], mColorModeData[512 + i]);
      else
        table.SetTableColor(i, u8(i), u8(i), u8(i));
    }
  }

  // The merged data begins with its 2-byte compression field at mDataPosition.
  QvCheckFileHolds(*mFile, mDataPosition, 2);
  SeekTo(*mFile, mDataPosition);
  const u16 compression = mFile->ReadWordBE();
  if (compression != QvReadPSD::kRaw && compression != QvReadPSD::kPackBits) QV_THROW(kQvErrData);

  QvCheckImageSize(mColumns, mRows, 8);
  std::unique_ptr<QvIndexedImage> image;
  std::unique_ptr<QvImageLock> lock;
  u8* pixels = nullptr;
  u32 imageRowBytes = 0;
  // A bitmap row packs eight pixels per byte, so 10 columns take 2 bytes.
  const u32 rowBytes = bitmap ? (mColumns + 7) / 8 : mColumns;
  // The image and its lock are made in the first callback, and the second writes each decoded row
  // into it. A zero channel count is read as one plane.
  QvReadPSD::ReadCompositePlanes(
      *mFile, mDataPosition + 2, compression, mChannels ? mChannels : 1, mRows, rowBytes, 1,
      [&] {
        image.reset(new (std::nothrow) QvIndexedImage(mColumns, mRows, &table, QvDefaultRowBytesProc, nullptr, 1));
        QV_THROW_IF_NULL(image, kQvErrMemory);
        lock = std::make_unique<QvImageLock>(*image);
        pixels = lock->Pixels();
        imageRowBytes = image->GetRowBytes();
      },
      [&](u16, u32 y, const u8* row) {
        u8* dst = pixels + u64(y) * imageRowBytes;
        if (!bitmap) {
          std::memcpy(dst, row, mColumns);
          return;
        }
        // The most significant bit comes first: x = 9 reads bit 6 of byte 1.
        for (u32 x = 0; x < mColumns; ++x) dst[x] = (row[x / 8] >> (7 - x % 8)) & 1;
      });
  // The lock is released before the image is handed to the caller.
  lock.reset();
  return image.release();
}
