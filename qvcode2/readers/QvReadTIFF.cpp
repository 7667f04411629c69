#include "qvcode2/readers/QvReadTIFF.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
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
  X(TIFFReadEncodedTile) X(TIFFReadScanline) X(TIFFReadTile) X(TIFFRGBAImageBegin) X(TIFFRGBAImageEnd)     \
  X(TIFFRGBAImageGet) X(TIFFRGBAImageOK) X(TIFFScanlineSize64) X(TIFFSetErrorHandler) X(TIFFSetFileno) X(TIFFSetWarningHandler) X(TIFFStripSize64) X(TIFFTileRowSize64)  \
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
// BigTIFF: 43 in place of 42, with 64-bit offsets, which libtiff reads as well.
constexpr u32 kBigEndianBigMagic = 0x4D4D002B;
constexpr u32 kLittleEndianBigMagic = 0x49492B00;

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

// One CIE L*a*b* pixel (L 0..100, a and b as stored) as sRGB, packed as libtiff's RGBA raster
// holds it. The values are taken relative to the D65 white, through XYZ and the standard XYZ to
// linear sRGB matrix, then the sRGB curve.
uint32_t LabToSRGB(float lightness, float a, float b) {
  constexpr float kEpsilon = 6.0f / 29.0f;
  auto inverse = [](float t) {
    return t > kEpsilon ? t * t * t : 3.0f * kEpsilon * kEpsilon * (t - 4.0f / 29.0f);
  };
  const float fy = (lightness + 16.0f) / 116.0f;
  const float x = 0.95047f * inverse(fy + a / 500.0f);
  const float y = inverse(fy);
  const float z = 1.08883f * inverse(fy - b / 200.0f);
  const float linear[3] = {3.2404542f * x - 1.5371385f * y - 0.4985314f * z,
                           -0.9692660f * x + 1.8760108f * y + 0.0415560f * z,
                           0.0556434f * x - 0.2040259f * y + 1.0572252f * z};
  uint32_t packed = 0xFF000000u;
  for (u32 c = 0; c < 3; ++c) {
    const float v = std::clamp(linear[c], 0.0f, 1.0f);
    const float curved = v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
    packed |= uint32_t(std::lround(curved * 255.0f)) << (8 * c);
  }
  return packed;
}

// libtiff's put routine for contiguous CIE L*a*b* pixels of 8 or 16 bits, in place of its own, which
// takes the white from a display of its own and gives a yellowed white.
void PutCIELab(TIFFRGBAImage* image, uint32_t* out, uint32_t, uint32_t, uint32_t width, uint32_t height, int32_t fromSkew,
               int32_t toSkew, unsigned char* in) {
  const u32 samples = image->samplesperpixel;
  const bool wide = image->bitspersample == 16;
  const u32 step = samples * (wide ? 2 : 1);
  for (; height > 0; --height) {
    for (uint32_t x = width; x > 0; --x, in += step) {
      if (wide) {
        uint16_t v[3];
        std::memcpy(v, in, sizeof v);
        *out++ = LabToSRGB(v[0] * (100.0f / 65535.0f), int16_t(v[1]) / 256.0f, int16_t(v[2]) / 256.0f);
      } else {
        *out++ = LabToSRGB(in[0] * (100.0f / 255.0f), float(int8_t(in[1])), float(int8_t(in[2])));
      }
    }
    out += toSkew;
    in += i64(fromSkew) * step;
  }
}

// The stored row and column that an orientation (1 to 8, as the tag says) shows at (x, y), for a
// stored picture of width x height.
struct Orientation {
  u16 value = ORIENTATION_TOPLEFT;
  u32 width = 0;
  u32 height = 0;

  bool Transposed() const { return value >= ORIENTATION_LEFTTOP; }
  u32 ShownWidth() const { return Transposed() ? height : width; }
  u32 ShownHeight() const { return Transposed() ? width : height; }
  // Copies a stored picture of bytes-a-pixel pixels into the shown one.
  void Place(const u8* stored, u64 storedRowBytes, u8* shown, u64 shownRowBytes, u32 bytes) const {
    const u32 w = ShownWidth();
    const u32 h = ShownHeight();
    if (value == ORIENTATION_TOPLEFT) {
      for (u32 y = 0; y < h; ++y) std::memcpy(shown + u64(y) * shownRowBytes, stored + u64(y) * storedRowBytes, u64(w) * bytes);
      return;
    }
    for (u32 y = 0; y < h; ++y) {
      u8* destination = shown + u64(y) * shownRowBytes;
      for (u32 x = 0; x < w; ++x) {
        u32 row = y, column = x;
        switch (value) {
          case ORIENTATION_TOPRIGHT: column = width - 1 - x; break;
          case ORIENTATION_BOTRIGHT: row = height - 1 - y, column = width - 1 - x; break;
          case ORIENTATION_BOTLEFT: row = height - 1 - y; break;
          case ORIENTATION_LEFTTOP: row = x, column = y; break;
          case ORIENTATION_RIGHTTOP: row = height - 1 - x, column = y; break;
          case ORIENTATION_RIGHTBOT: row = height - 1 - x, column = width - 1 - y; break;
          case ORIENTATION_LEFTBOT: row = x, column = width - 1 - y; break;
          default: break;
        }
        std::memcpy(destination + u64(x) * bytes, stored + u64(row) * storedRowBytes + u64(column) * bytes, bytes);
      }
    }
  }
};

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
    return magic == kBigEndianMagic || magic == kLittleEndianMagic || magic == kBigEndianBigMagic ||
           magic == kLittleEndianBigMagic;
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
    uint16_t samples = 1, bits = 1, compression = 1, photometric = 0, planar = 1, orientation = ORIENTATION_TOPLEFT;
    tifflib::TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    tifflib::TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    tifflib::TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    tifflib::TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    tifflib::TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    tifflib::TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    tifflib::TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    tifflib::TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
    tifflib::TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileLength);
    tifflib::TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    mWidth = width;
    mHeight = height;
    mSamplesPerPixel = samples;
    mBitsPerSample = bits;
    mCompression = compression;
    mPhotometric = photometric;
    mPlanarConfig = planar;
    mOrientation = orientation >= ORIENTATION_TOPLEFT && orientation <= ORIENTATION_LEFTBOT ? orientation : ORIENTATION_TOPLEFT;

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
        // An index and its alpha (GIMP's and Pillow's palette images with transparency) are read at
        // 8 bits, stored together.
        // 8 bits, stored together; a second sample that is not alpha is passed over.
        if (mSamplesPerPixel == 2 && mBitsPerSample == 8 && mPlanarConfig == PLANARCONFIG_CONTIG) {
          uint16_t extraCount = 0;
          uint16_t* extra = nullptr;
          tifflib::TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
          mPaletteAlpha = extraCount == 1 && extra &&
                          (extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA);
        } else if (mSamplesPerPixel != 1) {
          QV_THROW(kQvErrData);
        }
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
  const Orientation orientation{mOrientation, mWidth, mHeight};
  const u32 shownWidth = orientation.ShownWidth();
  const u32 shownHeight = orientation.ShownHeight();
  // With alpha, each pixel's colour is laid over white by its alpha into an RGB image.
  const u32 pixelBytes = mPaletteAlpha ? 3 : 1;
  QvCheckImageSize(shownWidth, shownHeight, 8 * pixelBytes);
  CheckFileCanHoldImage(tif);
  const u32 entries = u32(1) << mBitsPerSample;
  std::unique_ptr<QvRealImage> image;
  if (mPaletteAlpha) {
    image.reset(new QvRGBImage(shownWidth, shownHeight, QvDefaultRowBytesProc, nullptr, 1));
  } else {
    QvColorTable table(entries);
    for (u32 i = 0; i < entries; ++i)
      table.SetTableColor(i, mColorTable[3 * i], mColorTable[3 * i + 1], mColorTable[3 * i + 2]);
    image.reset(new QvIndexedImage(shownWidth, shownHeight, &table, QvDefaultRowBytesProc, nullptr, 1));
  }

  QvImageLock lock(*image);
  if (!lock.Pixels()) QV_THROW(kQvErrMemory);
  // The stored picture goes straight into the image when it is shown as stored, else into a buffer
  // of its own first.
  const bool asStored = mOrientation == ORIENTATION_TOPLEFT;
  QvWorkBuffer storedBuffer;
  const u64 storedRowBytes = asStored ? image->GetRowBytes() : u64(mWidth) * pixelBytes;
  if (!asStored) storedBuffer = QvNewWorkBuffer(storedRowBytes * mHeight);
  u8* const stored = asStored ? lock.Pixels() : storedBuffer.get();
  const u32 samples = mSamplesPerPixel;
  // Places count pixels of one stored row at column x of stored row y.
  auto place = [&](const u8* source, u32 count, u32 y, u32 x) {
    u8* destination = stored + u64(y) * storedRowBytes + u64(x) * pixelBytes;
    if (mPaletteAlpha) {
      for (u32 i = 0; i < count; ++i, source += 2, destination += 3) {
        const u32 opacity = source[1];
        const u8* colour = mColorTable + 3 * u32(source[0]);
        for (u32 c = 0; c < 3; ++c) {
          // colour x opacity + white x (1 - opacity), rounded, as the other readers composite.
          const u32 sum = u32(colour[c]) * opacity + 255 * (255 - opacity) + 128;
          destination[c] = u8((sum + (sum >> 8)) >> 8);
        }
      }
      return;
    }
    switch (mBitsPerSample) {
      case 1: Qv1To8BitHigh(source, destination, count); break;
      case 2: Qv2To8BitHigh(source, destination, count); break;
      case 4: Qv4BitTo8Bit(destination, source, count, 1); break;
      default:
        if (samples == 1) {
          std::memcpy(destination, source, count);
        } else {
          for (u32 i = 0; i < count; ++i) destination[i] = source[i * samples];
        }
        break;
    }
  };

  u64 piecesRead = 0;
  const u64 storedBits = u64(mBitsPerSample) * samples;
  if (tifflib::TIFFIsTiled(tif)) {
    uint32_t tileWidth = 0, tileLength = 0;
    tifflib::TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
    tifflib::TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileLength);
    const u64 tileRow = u64(tifflib::TIFFTileRowSize64(tif));
    const u64 tileSize = u64(tifflib::TIFFTileSize64(tif));
    if (tileWidth == 0 || tileLength == 0 || tileRow < (u64(tileWidth) * storedBits + 7) / 8 ||
        tileSize < tileRow * tileLength)
      QV_THROW(kQvErrData);
    SetBufSize(mScanline, mScanlineBufSize, tileSize);
    for (u32 y = 0; y < mHeight; y += tileLength) {
      const u32 rows = std::min<u32>(tileLength, mHeight - y);
      for (u32 x = 0; x < mWidth; x += tileWidth) {
        if (tifflib::TIFFReadTile(tif, mScanline.get(), x, y, 0, 0) < 0) continue;
        ++piecesRead;
        const u32 columns = std::min<u32>(tileWidth, mWidth - x);
        for (u32 r = 0; r < rows; ++r) place(mScanline.get() + r * tileRow, columns, y + r, x);
        if (mWidth - x <= tileWidth) break;
      }
      if (mHeight - y <= tileLength) break;
    }
  } else {
    const u64 lineSize = u64(tifflib::TIFFScanlineSize64(tif));
    if (lineSize < (u64(mWidth) * storedBits + 7) / 8) QV_THROW(kQvErrData);
    SetBufSize(mScanline, mScanlineBufSize, lineSize);
    for (u32 y = 0; y < mHeight; ++y) {
      // A row that does not decode stays blank; the rest of the picture is still worth having.
      if (tifflib::TIFFReadScanline(tif, mScanline.get(), y, 0) < 0) continue;
      ++piecesRead;
      place(mScanline.get(), mWidth, y, 0);
    }
  }
  if (piecesRead == 0) QV_THROW(kQvErrData);
  if (!asStored) orientation.Place(stored, storedRowBytes, lock.Pixels(), image->GetRowBytes(), pixelBytes);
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
      // The first rows of a piece are enough to tell for most codecs; those that give a strip or tile
      // only whole (JPEG) are asked for the whole piece when its first rows fail. The read has
      // counted a piece for libtiff's decoding already, and the probe's buffer counts against it too.
      const u64 row = u64(tiled ? tifflib::TIFFTileRowSize64(tif.get()) : tifflib::TIFFScanlineSize64(tif.get()));
      const u64 whole = u64(tiled ? tifflib::TIFFTileSize64(tif.get()) : tifflib::TIFFStripSize64(tif.get()));
      const u64 first = row && row <= whole / 16 ? row * 16 : whole;
      auto decode = [&](u32 piece, u64 size) {
        SetBufSize(mScanline, mScanlineBufSize, size);
        return (tiled ? tifflib::TIFFReadEncodedTile(tif.get(), piece, mScanline.get(), tmsize_t(size))
                      : tifflib::TIFFReadEncodedStrip(tif.get(), piece, mScanline.get(), tmsize_t(size))) >= 0;
      };
      for (u32 i = 0; whole && i < pieces && !decodes; ++i)
        decodes = decode(i, first) || (first < whole && decode(i, whole));
    }
    // Given back before the raster is made, so that the probe never adds to the read's peak.
    mScanline.reset();
    mScanlineBufSize = 0;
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
  const Orientation stored{mOrientation, mWidth, mHeight};
  QvCheckImageSize(stored.ShownWidth(), stored.ShownHeight(), 24);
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
  {
    char message[1024] = {};
    TIFFRGBAImage reader{};
    if (!tifflib::TIFFRGBAImageOK(tif, message) || !tifflib::TIFFRGBAImageBegin(&reader, tif, 0, message))
      QV_THROW(kQvErrData);
    // The first row of the raster is the top one. libtiff flips orientations 2 to 4 into place, and
    // takes 5 to 8 as 1 to 4: what it gives for those is transposed below.
    reader.req_orientation = ORIENTATION_TOPLEFT;
    if (mPhotometric == kCIELab && reader.isContig && reader.put.contig) reader.put.contig = PutCIELab;
    const int got = tifflib::TIFFRGBAImageGet(&reader, raster, mWidth, mHeight);
    tifflib::TIFFRGBAImageEnd(&reader);
    if (!got) QV_THROW(kQvErrData);
  }

  // What libtiff leaves of a transposed orientation: 5 and 7 are the raster transposed, 6 and 8 the
  // raster turned over its other diagonal.
  Orientation shown = stored;
  if (stored.Transposed())
    shown.value = mOrientation == ORIENTATION_LEFTTOP || mOrientation == ORIENTATION_RIGHTBOT ? ORIENTATION_LEFTTOP
                                                                                               : ORIENTATION_RIGHTBOT;
  else
    shown.value = ORIENTATION_TOPLEFT;
  std::unique_ptr<QvRGBImage> image(
      new QvRGBImage(shown.ShownWidth(), shown.ShownHeight(), QvDefaultRowBytesProc, nullptr, 1));
  QvImageLock lock(*image);
  if (!lock.Pixels()) QV_THROW(kQvErrMemory);
  const u32 rowBytes = image->GetRowBytes();
  // The raster's pixels to RGB in place (each 4-byte pixel to its first 3 bytes), then placed.
  for (u64 i = 0, n = u64(mWidth) * mHeight; i < n; ++i) {
    const uint32_t pixel = raster[i];
    u8* rgb = mRGBA.get() + 3 * i;
    rgb[0] = u8(TIFFGetR(pixel));
    rgb[1] = u8(TIFFGetG(pixel));
    rgb[2] = u8(TIFFGetB(pixel));
  }
  shown.Place(mRGBA.get(), u64(mWidth) * 3, lock.Pixels(), rowBytes, 3);
  return image.release();
}
