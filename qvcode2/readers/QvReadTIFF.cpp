#include "qvcode2/readers/QvReadTIFF.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/image/QvColorTable.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/image/QvPixelUtil.h"
#include "qvcode2/image/QvRGBImage.h"
#include "qvcode2/readers/QvReaderGuards.h"

// libtiff is opened the first time a TIFF file is read rather than linked: it brings half a dozen
// codec libraries with it, which every launch would load although most sessions never meet a TIFF
// file. Each function the reader calls is reached through a pointer of the function's own name in
// tifflib.
#define KINO_TIFF_FUNCTIONS(X)                                                                              \
  X(TIFFClientOpenExt) X(TIFFClose) X(TIFFGetField) X(TIFFGetFieldDefaulted) X(TIFFIsTiled)                 \
  X(TIFFNumberOfStrips) X(TIFFNumberOfTiles) X(TIFFOpenOptionsAlloc) X(TIFFOpenOptionsFree)                 \
  X(TIFFOpenOptionsSetErrorHandlerExtR) X(TIFFOpenOptionsSetMaxSingleMemAlloc)                              \
  X(TIFFOpenOptionsSetWarningHandlerExtR) X(TIFFReadBufferSetup) X(TIFFReadEncodedStrip)                    \
  X(TIFFReadEncodedTile) X(TIFFReadRGBAImage) X(TIFFReadScanline) X(TIFFReadTile) X(TIFFScanlineSize64)     \
  X(TIFFSetErrorHandler) X(TIFFSetFileno) X(TIFFSetWarningHandler) X(TIFFStripSize64) X(TIFFTileRowSize64)  \
  X(TIFFTileSize64) X(TIFFVStripSize64)

namespace tifflib {
#define KINO_TIFF_POINTER(name) decltype(&::name) name = nullptr;
KINO_TIFF_FUNCTIONS(KINO_TIFF_POINTER)
#undef KINO_TIFF_POINTER
}  // namespace tifflib

namespace {

// Opens the library, once; false (with a line on the program's error output saying why) when it
// cannot be opened.
bool LoadLibrary() {
  static const bool loaded = [] {
    void* library = dlopen(KINO_TIFF_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      const char* why = dlerror();
      std::fprintf(stderr, "Kinoloop: TIFF files cannot be read: %s\n", why ? why : KINO_TIFF_SONAME " cannot be opened");
      return false;
    }
#define KINO_TIFF_FIND(name)                                                                              \
  tifflib::name = reinterpret_cast<decltype(tifflib::name)>(dlsym(library, #name));                       \
  if (!tifflib::name) {                                                                                   \
    std::fprintf(stderr, "Kinoloop: TIFF files cannot be read: %s lacks %s\n", KINO_TIFF_SONAME, #name); \
    return false;                                                                                         \
  }
    KINO_TIFF_FUNCTIONS(KINO_TIFF_FIND)
#undef KINO_TIFF_FIND
    return true;
  }();
  return loaded;
}

// The message table's code for a TIFF library that is not installed.
constexpr u32 kNoLibrary = 39;

constexpr u32 kBigEndianMagic = 0x4D4D002A;     // "MM", 42
constexpr u32 kLittleEndianMagic = 0x49492A00;  // "II", 42 stored low byte first

QvFile* FileOf(thandle_t handle) { return static_cast<QvFile*>(handle); }

// libtiff reports through handlers; a reader reports through its result, so they say nothing.
void QvErrorHandler(const char*, const char*, va_list) {}
void QvWarningHandler(const char*, const char*, va_list) {}
// Answering non-zero keeps the message from reaching the process-wide handlers as well.
int QvSilentHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

void SilenceLibrary() {
  static const bool silenced = [] {
    tifflib::TIFFSetErrorHandler(QvErrorHandler);
    tifflib::TIFFSetWarningHandler(QvWarningHandler);
    return true;
  }();
  (void)silenced;
}

struct TIFFCloser {
  void operator()(TIFF* tif) const { tifflib::TIFFClose(tif); }
};
using TIFFHandle = std::unique_ptr<TIFF, TIFFCloser>;

struct OptionsFreer {
  void operator()(TIFFOpenOptions* options) const { tifflib::TIFFOpenOptionsFree(options); }
};

// At most how many bytes of pixels one stored byte of a compression can give, or 0 where there is no
// useful bound. These are the extremes the codecs allow, never typical ratios: PackBits repeats a byte
// at most 128 times for 2 bytes; a deflate match of 258 bytes can take 2 bits; an LZW code takes at
// least 9 bits and libtiff's table holds strings of at most 5119 bytes. Fax codings are bounded by
// rows instead (see RowsBoundCompression); JPEG may be arithmetic-coded, and the newer codecs have
// no small bound.
u64 MaxPixelBytesPerStoredByte(u16 compression) {
  switch (compression) {
    case COMPRESSION_NONE: return 1;
    case COMPRESSION_PACKBITS: return 64;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE: return 1032;
    case COMPRESSION_LZW: return 5119 * 8 / 9 + 1;
    default: return 0;
  }
}

// Fax codings take at least one bit for every row, however wide.
bool RowsBoundCompression(u16 compression) {
  return compression == COMPRESSION_CCITTRLE || compression == COMPRESSION_CCITTFAX3 ||
         compression == COMPRESSION_CCITTFAX4 || compression == COMPRESSION_CCITTRLEW;
}

}  // namespace

// File layer ---------------------------------------------------------------------------------------

namespace qvtiff {

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size) {
  if (size <= 0) return 0;
  try {
    QvFile* file = FileOf(handle);
    const u64 length = file->GetLength();
    const u64 mark = u64(u32(file->GetPosition()));
    const u64 count = std::min<u64>(u64(size), mark < length ? length - mark : 0);
    if (count) file->Read(buffer, u32(count));
    return tmsize_t(count);
  } catch (...) {
    return 0;
  }
}

tmsize_t WriteProc(thandle_t handle, void* buffer, tmsize_t size) {
  if (size <= 0 || u64(size) > 0x7FFFFFFF) return 0;
  try {
    FileOf(handle)->Write(buffer, u32(size));
    return size;
  } catch (...) {
    return 0;
  }
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
  if (offset == toff_t(-1)) return toff_t(-1);
  try {
    QvFile* file = FileOf(handle);
    // Offsets from the mark or the end arrive as two's complement; the target is checked in 64 bits.
    i64 base = 0;
    if (whence == SEEK_CUR) base = i64(u32(file->GetPosition()));
    else if (whence == SEEK_END) base = i64(file->GetLength());
    const i64 target = base + i64(offset);
    if (target < 0 || target > 0x7FFFFFFF) return toff_t(-1);
    file->SetPosition(0, i32(target));
    return toff_t(u32(file->GetPosition()));
  } catch (...) {
    return toff_t(-1);
  }
}

int CloseProc(thandle_t handle) {
  try {
    QvFile* file = FileOf(handle);
    if (file->IsOpen()) file->Close();
    return 0;
  } catch (...) {
    return -1;
  }
}

toff_t SizeProc(thandle_t handle) {
  try {
    return FileOf(handle)->GetLength();
  } catch (...) {
    return 0;
  }
}

int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}
int DummyMapProc(thandle_t, void**, toff_t*) { return 0; }
void DummyUnmapProc(thandle_t, void*, toff_t) {}

}  // namespace qvtiff

TIFF* TIFFFdOpen(QvFile* file, const char* name, const char* mode) {
  if (!LoadLibrary()) QV_THROW(kNoLibrary);
  SilenceLibrary();
  const std::unique_ptr<TIFFOpenOptions, OptionsFreer> options(tifflib::TIFFOpenOptionsAlloc());
  if (!options) return nullptr;
  // libtiff has no allocator of its own to hand over: none of its allocations may take more than the
  // read has left, and its decoding buffers are counted by the reader.
  tifflib::TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), tmsize_t(std::max<u64>(QvReadBytesLeft(), 1)));
  tifflib::TIFFOpenOptionsSetErrorHandlerExtR(options.get(), QvSilentHandler, nullptr);
  tifflib::TIFFOpenOptionsSetWarningHandlerExtR(options.get(), QvSilentHandler, nullptr);
  const size_t modeLength = std::strlen(mode);
  const bool unmapped = (modeLength > 1 && mode[1] == 'u') || (modeLength > 2 && mode[2] == 'u');
  TIFF* tif = tifflib::TIFFClientOpenExt(name, mode, file, qvtiff::ReadProc, qvtiff::WriteProc, qvtiff::SeekProc,
                                qvtiff::CloseProc, qvtiff::SizeProc,
                                unmapped ? qvtiff::DummyMapProc : qvtiff::MapProc,
                                unmapped ? qvtiff::DummyUnmapProc : qvtiff::UnmapProc, options.get());
  if (tif) tifflib::TIFFSetFileno(tif, file->GetFileRef());
  return tif;
}

// Reader -------------------------------------------------------------------------------------------

bool QvReadTIFF::FilterFile(QvFile* file) {
  try {
    if (file->GetLength() < 8) return false;
    file->SetPosition(0, 0);
    const u32 magic = file->ReadLongBE();
    return magic == kBigEndianMagic || magic == kLittleEndianMagic;
  } catch (const QvErrorCode&) {
    return false;
  }
}

TIFF* QvReadTIFF::ReadInfoLeaveOpen() {
  Open(kRead, 1, 0);
  TIFF* tif = nullptr;
  try {
    tif = TIFFFdOpen(this, "tifflibrary", "r");
    if (!tif) QV_THROW(kQvErrIO);

    uint32_t width = 0, height = 0, tileWidth = 0, tileLength = 0, rowsPerStrip = 0;
    uint16_t samples = 1, bits = 1, compression = 1, photometric = 0, planar = 1;
    tifflib::TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    tifflib::TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    tifflib::TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    tifflib::TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    tifflib::TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    tifflib::TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    tifflib::TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    tifflib::TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
    tifflib::TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileLength);
    mWidth = width;
    mHeight = height;
    mSamplesPerPixel = samples;
    mBitsPerSample = bits;
    mCompression = compression;
    mPhotometric = photometric;
    mPlanarConfig = planar;

    mTiled = tileWidth > 0 && tileLength > 0 && tileWidth % 16 == 0 && tileLength % 16 == 0;
    if (mTiled && mBitsPerSample != 8) QV_THROW(kQvErrNotSupported);
    tifflib::TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    mRowsPerStrip = rowsPerStrip;
    mScanlineSize = u64(tifflib::TIFFScanlineSize64(tif));
    mStripSize = u64(tifflib::TIFFStripSize64(tif));
    mYCbCr = mPhotometric == kYCbCr;

    switch (mPhotometric) {
      case kWhiteIsZero:
      case kBlackIsZero:
      case kRGB:
      case kYCbCr:
      case kCIELab:
      case kLogL:
      case kLogLuv:
        break;
      case kPalette:
        if (mBitsPerSample != 1 && mBitsPerSample != 2 && mBitsPerSample != 4 && mBitsPerSample != 8)
          QV_THROW(kQvErrNotSupported);
        if (mSamplesPerPixel != 1) QV_THROW(kQvErrData);
        ReadCTab(tif);
        break;
      case kSeparated:
        QV_THROW(kQvErrData);
      default:
        QV_THROW(kQvErrNotSupported);
    }
  } catch (const QvErrorCode&) {
    if (tif) tifflib::TIFFClose(tif);
    QvCloseQuietly(*this);
    throw;
  }
  return tif;
}

void QvReadTIFF::ReadInfo() {
  tifflib::TIFFClose(ReadInfoLeaveOpen());
  if (IsOpen()) QvFile::Close();
}

void QvReadTIFF::ReadCTab(TIFF* tif) {
  uint16_t* red = nullptr;
  uint16_t* green = nullptr;
  uint16_t* blue = nullptr;
  // A palette image needs its map; libtiff's own arrays are only read, never narrowed in place.
  if (!tifflib::TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue) QV_THROW(kQvErrData);
  const u32 entries = u32(1) << mBitsPerSample;
  u16 wide[3][256];
  u8 narrow[3][256];
  std::memcpy(wide[0], red, entries * sizeof(u16));
  std::memcpy(wide[1], green, entries * sizeof(u16));
  std::memcpy(wide[2], blue, entries * sizeof(u16));
  for (u32 c = 0; c < 3; ++c) Qv16BitTo8Bit(narrow[c], wide[c], entries, 1);
  QvInterleaveRGB(mColorTable, narrow[0], narrow[1], narrow[2], entries);
}

void QvReadTIFF::SetBufSize(QvWorkBuffer& buffer, u64& size, u64 needed) {
  if (buffer && size >= needed) return;
  buffer.reset();
  size = 0;
  buffer = QvNewWorkBuffer(needed);
  size = needed;
}

QvImage* QvReadTIFF::ReadSingleImageFile() {
  const QvReadBudget budget;
  TIFFHandle tif(ReadInfoLeaveOpen());
  std::unique_ptr<QvImage> image;
  try {
    if (mWidth == 0 || mHeight == 0) QV_THROW(kQvErrFormat);
    image.reset(mPhotometric == kPalette ? ReadPalette(tif.get()) : ReadRGBA(tif.get()));
  } catch (const QvErrorCode&) {
    tif.reset();
    QvCloseQuietly(*this);
    throw;
  }
  // Closing the handle closes the file through the file layer; a file still open is closed here.
  tif.reset();
  if (IsOpen()) QvFile::Close();
  return image.release();
}

QvImage* QvReadTIFF::ReadPalette(TIFF* tif) {
  QvCheckImageSize(mWidth, mHeight, 8);
  CheckFileCanHoldImage(tif);
  const u32 entries = u32(1) << mBitsPerSample;
  QvColorTable table(entries);
  for (u32 i = 0; i < entries; ++i)
    table.SetTableColor(i, mColorTable[3 * i], mColorTable[3 * i + 1], mColorTable[3 * i + 2]);
  std::unique_ptr<QvIndexedImage> image(
      new QvIndexedImage(mWidth, mHeight, &table, QvDefaultRowBytesProc, nullptr, 1));

  QvImageLock lock(*image);
  if (!lock.Pixels()) QV_THROW(kQvErrMemory);
  const u32 rowBytes = image->GetRowBytes();
  // Packs count pixels of one stored row into one image row.
  auto place = [&](const u8* source, u32 count, u8* destination) {
    switch (mBitsPerSample) {
      case 1: Qv1To8BitHigh(source, destination, count); break;
      case 2: Qv2To8BitHigh(source, destination, count); break;
      case 4: Qv4BitTo8Bit(destination, source, count, 1); break;
      default: std::memcpy(destination, source, count); break;
    }
  };

  u64 piecesRead = 0;
  if (tifflib::TIFFIsTiled(tif)) {
    uint32_t tileWidth = 0, tileLength = 0;
    tifflib::TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
    tifflib::TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileLength);
    const u64 tileRow = u64(tifflib::TIFFTileRowSize64(tif));
    const u64 tileSize = u64(tifflib::TIFFTileSize64(tif));
    if (tileWidth == 0 || tileLength == 0 || tileRow < (u64(tileWidth) * mBitsPerSample + 7) / 8 ||
        tileSize < tileRow * tileLength)
      QV_THROW(kQvErrData);
    SetBufSize(mScanline, mScanlineBufSize, tileSize);
    for (u32 y = 0; y < mHeight; y += tileLength) {
      const u32 rows = std::min<u32>(tileLength, mHeight - y);
      for (u32 x = 0; x < mWidth; x += tileWidth) {
        if (tifflib::TIFFReadTile(tif, mScanline.get(), x, y, 0, 0) < 0) continue;
        ++piecesRead;
        const u32 columns = std::min<u32>(tileWidth, mWidth - x);
        for (u32 r = 0; r < rows; ++r)
          place(mScanline.get() + r * tileRow, columns, lock.Pixels() + u64(y + r) * rowBytes + x);
        if (mWidth - x <= tileWidth) break;
      }
      if (mHeight - y <= tileLength) break;
    }
  } else {
    const u64 lineSize = u64(tifflib::TIFFScanlineSize64(tif));
    if (lineSize < (u64(mWidth) * mBitsPerSample + 7) / 8) QV_THROW(kQvErrData);
    SetBufSize(mScanline, mScanlineBufSize, lineSize);
    for (u32 y = 0; y < mHeight; ++y) {
      // A row that does not decode stays blank; the rest of the picture is still worth having.
      if (tifflib::TIFFReadScanline(tif, mScanline.get(), y, 0) < 0) continue;
      ++piecesRead;
      place(mScanline.get(), mWidth, lock.Pixels() + u64(y) * rowBytes);
    }
  }
  if (piecesRead == 0) QV_THROW(kQvErrData);
  return image.release();
}

void QvReadTIFF::CheckFileCanHoldImage(TIFF* tif) const {
  const u64 ratio = MaxPixelBytesPerStoredByte(mCompression);
  const bool byRows = RowsBoundCompression(mCompression);
  if (ratio == 0 && !byRows) return;
  const bool tiled = tifflib::TIFFIsTiled(tif);
  const u64 pieces = tiled ? tifflib::TIFFNumberOfTiles(tif) : tifflib::TIFFNumberOfStrips(tif);
  const u64 planes = mPlanarConfig == PLANARCONFIG_SEPARATE ? mSamplesPerPixel : 1;
  // The fewest bytes that could store what the strips or tiles decode to. Measured against the
  // whole file, not the pieces' byte counts: a damaged file that lost some pieces still gives the
  // rest of its picture, as long as it could hold the whole of it.
  u64 needed = 0;
  if (byRows) {
    uint32_t tileLength = 0;
    if (tiled) tifflib::TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileLength);
    needed = ((tiled ? u64(tileLength) * pieces : u64(mHeight) * planes) + 7) / 8;
  } else {
    const u64 pixelBytes = tiled ? u64(tifflib::TIFFTileSize64(tif)) * pieces : u64(tifflib::TIFFVStripSize64(tif, mHeight)) * planes;
    needed = (pixelBytes + ratio - 1) / ratio;
  }
  if (needed > GetLength()) QV_THROW(kQvErrEndOfFile);
}

bool QvReadTIFF::AnyPieceDecodes() {
  // A handle of its own: some codecs cannot go back to a piece once they have decoded it.
  QvFile file(GetLocation());
  file.Open(kRead, 1, 0);
  try {
    const TIFFHandle tif(TIFFFdOpen(&file, "tifflibrary", "r"));
    bool decodes = false;
    if (tif) {
      const bool tiled = tifflib::TIFFIsTiled(tif.get());
      const u32 pieces = tiled ? tifflib::TIFFNumberOfTiles(tif.get()) : tifflib::TIFFNumberOfStrips(tif.get());
      // The first rows of a piece are enough to tell, and a file cannot make the probe large.
      const u64 row = u64(tiled ? tifflib::TIFFTileRowSize64(tif.get()) : tifflib::TIFFScanlineSize64(tif.get()));
      const u64 size = std::min<u64>(u64(tiled ? tifflib::TIFFTileSize64(tif.get()) : tifflib::TIFFStripSize64(tif.get())), row * 16);
      if (size) SetBufSize(mScanline, mScanlineBufSize, size);
      for (u32 i = 0; size && i < pieces && !decodes; ++i)
        decodes = (tiled ? tifflib::TIFFReadEncodedTile(tif.get(), i, mScanline.get(), tmsize_t(size))
                         : tifflib::TIFFReadEncodedStrip(tif.get(), i, mScanline.get(), tmsize_t(size))) >= 0;
    }
    QvCloseQuietly(file);
    return decodes;
  } catch (const QvErrorCode&) {
    QvCloseQuietly(file);
    throw;
  }
}

QvImage* QvReadTIFF::ReadRGBA(TIFF* tif) {
  // The result, the raster it is made from and the piece libtiff decodes into (one per plane when
  // the planes are stored apart) are all counted before any of them is made.
  QvCheckImageSize(mWidth, mHeight, 24);
  CheckFileCanHoldImage(tif);
  const u64 pieceBytes = u64(tifflib::TIFFIsTiled(tif) ? tifflib::TIFFTileSize64(tif) : tifflib::TIFFStripSize64(tif));
  QvChargeReadBytes(pieceBytes * (mPlanarConfig == PLANARCONFIG_SEPARATE ? mSamplesPerPixel : 1));
  // libtiff's RGBA reader goes on past pieces it cannot decode, as it should for a damaged file; but
  // when none of them decodes, what it hands back is no picture at all.
  if (!AnyPieceDecodes()) QV_THROW(kQvErrData);
  SetBufSize(mRGBA, mRGBABufSize, u64(mWidth) * mHeight * 4);
  if (tifflib::TIFFIsTiled(tif) && mCompression == COMPRESSION_NONE) {
    // libtiff's RGBA reader wants an uncompressed tile's raw buffer to be exactly one tile, but
    // unless the file is mapped it makes the buffer in steps of 1 KiB; small tiles (16 x 16 RGB is
    // 768 bytes) were then all refused. A buffer of the reader's own, of exactly one tile, is kept.
    SetBufSize(mRawTile, mRawTileBufSize, pieceBytes);
    if (!tifflib::TIFFReadBufferSetup(tif, mRawTile.get(), tmsize_t(pieceBytes))) QV_THROW(kQvErrData);
  }
  auto* raster = reinterpret_cast<uint32_t*>(mRGBA.get());
  if (!tifflib::TIFFReadRGBAImage(tif, mWidth, mHeight, raster, 0)) QV_THROW(kQvErrData);

  std::unique_ptr<QvRGBImage> image(new QvRGBImage(mWidth, mHeight, QvDefaultRowBytesProc, nullptr, 1));
  QvImageLock lock(*image);
  if (!lock.Pixels()) QV_THROW(kQvErrMemory);
  const u32 rowBytes = image->GetRowBytes();
  // The raster's first row is the picture's bottom one.
  for (u32 y = 0; y < mHeight; ++y) {
    const uint32_t* source = raster + u64(mHeight - 1 - y) * mWidth;
    u8* destination = lock.Pixels() + u64(y) * rowBytes;
    for (u32 x = 0; x < mWidth; ++x) {
      destination[3 * x] = u8(TIFFGetR(source[x]));
      destination[3 * x + 1] = u8(TIFFGetG(source[x]));
      destination[3 * x + 2] = u8(TIFFGetB(source[x]));
    }
  }
  return image.release();
}
