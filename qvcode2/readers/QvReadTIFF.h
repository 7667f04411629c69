#pragma once
// TIFF files (and BigTIFF files) through libtiff, which reads them through the reader's own file
// object. Palette images of 1, 2, 4 and 8 bits become an indexed image (read by scan lines, or by
// tiles when the file is tiled, which is taken only at 8 bits); an 8-bit palette image with an alpha
// sample becomes an RGB image, each pixel's colour laid over white by its alpha as the other readers
// lay theirs. Every other accepted kind goes through libtiff's whole-image RGBA reader into an RGB
// image; CIE L*a*b* pixels are taken to sRGB relative to the D65 white. Every orientation the file
// gives is shown: flipped for 2 to 4, transposed (the picture's width and height swapped) for 5 to 8.

#include <memory>

#include <tiffio.h>

#include "qvcode2/readers/QvReadImage.h"
#include "qvcode2/readers/QvReaderGuards.h"

// A libtiff handle over an open file object: reads, writes, seeks and the size go through the file,
// nothing is memory-mapped, libtiff's messages are dropped, and no single allocation inside libtiff
// may exceed what the current read has left of its budget. Closing the handle closes the file. A 'u'
// as the second or third mode character only picks the other pair of (equally refusing) map
// procedures.
TIFF* TIFFFdOpen(QvFile* file, const char* name, const char* mode);

// The procedures handed to libtiff; the client data is the QvFile. Exposed for their tests.
namespace qvtiff {
tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size);
tmsize_t WriteProc(thandle_t handle, void* buffer, tmsize_t size);
// The resulting absolute position, or -1 when it cannot be reached.
toff_t SeekProc(thandle_t handle, toff_t offset, int whence);
int CloseProc(thandle_t handle);
toff_t SizeProc(thandle_t handle);
int MapProc(thandle_t handle, void** base, toff_t* size);
void UnmapProc(thandle_t handle, void* base, toff_t size);
int DummyMapProc(thandle_t handle, void** base, toff_t* size);
void DummyUnmapProc(thandle_t handle, void* base, toff_t size);
}  // namespace qvtiff

class QvReadTIFF : public QvReadImage {
 public:
  enum Photometric : u16 {
    kWhiteIsZero = 0,
    kBlackIsZero = 1,
    kRGB = 2,
    kPalette = 3,
    kSeparated = 5,
    kYCbCr = 6,
    kCIELab = 8,
    kLogL = 32844,
    kLogLuv = 32845,
  };

  QvReadTIFF() = default;

  // "MM" or "II" followed by 42 (or 43, BigTIFF) in the same byte order; files under 8 bytes are
  // refused.
  static bool FilterFile(QvFile* file);
  // Reads and checks the first directory, then closes the handle and the file.
  void ReadInfo() override;
  QvImage* ReadSingleImageFile() override;

  // Opens the file and its handle and reads the first directory's fields; on success both stay open
  // and the caller closes the handle (which closes the file).
  TIFF* ReadInfoLeaveOpen();

  // The picture as stored; orientations 5 to 8 show it with the two swapped.
  u32 GetWidth() const { return mWidth; }
  u32 GetHeight() const { return mHeight; }
  u16 GetOrientation() const { return mOrientation; }
  u16 GetPhotometric() const { return mPhotometric; }
  u16 GetBitsPerSample() const { return mBitsPerSample; }
  bool IsTiled() const { return mTiled; }

 private:
  void ReadCTab(TIFF* tif);
  QvImage* ReadPalette(TIFF* tif);
  QvImage* ReadRGBA(TIFF* tif);
  // Raises 18 when the file is shorter than the fewest bytes the image's pixels could be stored in
  // by its compression: a small file claiming a huge image is refused before anything is made for
  // it. Compressions without a known bound pass; the read's budget bounds those.
  void CheckFileCanHoldImage(TIFF* tif) const;
  // Whether at least one strip or tile of the image decodes.
  bool AnyPieceDecodes();
  // Grows buffer to at least needed bytes (through the readers' guard); a large enough one is kept.
  static void SetBufSize(QvWorkBuffer& buffer, u64& size, u64 needed);

  u32 mWidth = 0;
  u32 mHeight = 0;
  u16 mSamplesPerPixel = 0;
  u16 mCompression = 0;
  u16 mPhotometric = 0;
  u16 mBitsPerSample = 0;
  u32 mRowsPerStrip = 0;
  u16 mPlanarConfig = 0;
  u64 mStripSize = 0;
  u64 mScanlineSize = 0;
  // Tiles of a size in multiples of 16, as the format asks.
  bool mTiled = false;
  bool mYCbCr = false;
  // 1 to 8, as the tag says (1 when it says something else).
  u16 mOrientation = ORIENTATION_TOPLEFT;
  // An 8-bit palette image whose second sample is its alpha.
  bool mPaletteAlpha = false;
  u8 mColorTable[768] = {};

  QvWorkBuffer mScanline;
  u64 mScanlineBufSize = 0;
  QvWorkBuffer mRGBA;
  u64 mRGBABufSize = 0;
  // The raw data of one uncompressed tile; it must outlive the handle that reads into it.
  QvWorkBuffer mRawTile;
  u64 mRawTileBufSize = 0;
};
