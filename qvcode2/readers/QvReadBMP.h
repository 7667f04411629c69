#pragma once
// Windows and OS/2 bitmap files: uncompressed rows of 1, 2, 4, 8, 16, 24 and 32 bits, RLE8 at 8 bits
// and RLE4 at 4 bits. Information headers of 12 (OS/2 1.x), 40, 52, 56, 108 (V4) and 124 bytes (V5)
// and 64 (OS/2 2.x); their pixel data is laid out alike. Palette depths give an indexed image (one
// byte per pixel, the file's palette padded to 2^depth with black), 16, 24 and 32 bits an RGB image.
// 16 and 32-bit pixels are split by colour masks: 5-5-5 and 8-8-8 without bit fields, else the
// masks the file gives (BITFIELDS, compression 3, and ALPHABITFIELDS, 6: after a 40-byte header,
// inside longer ones). A channel of fewer than 8 bits is widened to 0..255, one of more keeps its
// high 8 bits. An alpha mask's transparency is composited over white, as the PNG reader does
// without a background colour; a file whose alpha is 0 everywhere has none (writers that declare
// the mask and never fill it). Colour spaces are not applied; a V5 profile (embedded or linked, as
// its colour-space type says) stored after the pixels ends the pixel data, and profile fields a
// header of another colour space carries are ignored, as are masks the compression does not use. A
// run or literal of RLE8 and RLE4 data that passes its row's end is cut there. Rows are stored
// bottom-up unless the height is negative; the result is always top row first.

#include "qvcode2/image/QvColorTable.h"
#include "qvcode2/readers/QvReadImage.h"
#include "qvcode2/readers/QvReadWindow.h"

// Swaps the first and third byte of every 3-byte pixel.
void QvBGRToRGB(u8* base, u32 rowBytes, u32 width, u32 height);

class QvReadBMP : public QvReadImage {
 public:
  enum HeaderKind : u16 { kWindows = 0, kOS2v1 = 1, kOS2v2 = 2 };
  enum Compression : u16 { kNone = 0, kRLE8 = 1, kRLE4 = 2, kBitFields = 3, kAlphaBitFields = 6 };
  enum Mask : u32 { kRedMask = 0, kGreenMask = 1, kBlueMask = 2, kAlphaMask = 3 };
  static constexpr u32 kWindowSize = 16384;

  QvReadBMP() = default;

  // "BM" and two zero reserved words; files of 9 bytes or fewer are refused.
  static bool FilterFile(QvFile* file);
  void ReadInfo() override;
  QvImage* ReadSingleImageFile() override;

  u32 GetWidth() const { return mWidth; }
  u32 GetHeight() const { return mHeight; }
  u16 GetBitsPerPixel() const { return mBitsPerPixel; }
  u16 GetCompression() const { return mCompression; }
  bool IsTopDown() const { return mTopDown; }
  // The masks that split 16 and 32-bit pixels (red, green, blue, alpha); 0 for a channel absent.
  u32 GetMask(Mask which) const { return mMasks[which]; }

 private:
  void DecodeInit(u32 available);
  u8 ReadByteBuf();
  void EndOfRowCheck();
  // A delta that moved down rows: false while it still passes over this row, else true with x at the
  // column it goes on from.
  bool ResumeDelta(u32& x);
  // After a full row: the runs and literals that go on past its end are dropped, up to and with its
  // end of line.
  void DropPastRowEnd();
  void DecodeRow8Bit(u8* row, u32 length);
  void DecodeRow4Bit(u8* row, u32 length);
  // 28 when a pixel of the row names a palette entry the file does not have. Checked as each row is
  // decoded, so that a damaged file claiming a huge image fails at its first bad row.
  void CheckIndexes(const u8* row) const;
  // Rows stored whole, one after the other: no compression, or bit fields.
  bool RowsStoredWhole() const { return mCompression == kNone || mCompression >= kBitFields; }
  // The masks of 16 and 32-bit pixels: the defaults without bit fields, else those read; each is
  // checked to be one run of bits inside the pixel (28 otherwise).
  void SetUpMasks(bool bitFields);
  // One stored row of 16 or 32-bit pixels into RGB, and its alpha into alpha when the file has an
  // alpha mask.
  void SplitMaskedRow(const u8* row, u8* rgb, u8* alpha) const;
  // Lays the RGB pixels over white by the alpha plane (one byte a pixel, rows as the image's);
  // nothing when every pixel's alpha is 0.
  void CompositeOverWhite(u8* pixels, u32 rowBytes, const u8* alpha) const;

  u32 mWidth = 0;
  u32 mHeight = 0;
  bool mTopDown = false;
  u16 mHeaderKind = kWindows;
  u16 mBitsPerPixel = 0;
  QvColorTable mColorTable;
  // Entries the file itself gives, before padding.
  u32 mFileColors = 0;
  u32 mDataOffset = 0;
  u32 mFileSize = 0;
  u16 mCompression = kNone;
  // Where the pixel data ends: the file size, or a V5 profile stored after the pixels.
  u32 mPixelEnd = 0;
  u32 mMasks[4] = {};
  // Per channel of a masked pixel: the shift to its lowest bit, the shift that leaves at most 8 bits,
  // and those bits widened to 0..255.
  struct Channel {
    u32 shift = 0;
    u32 narrow = 0;
    u32 mask = 0;
    u8 widen[256] = {};
  };
  Channel mChannels[4];

  // Run-length state carried from one row to the next: only a delta that moves down rows.
  enum Pending : u8 { kPendingNone = 0, kPendingDelta = 1 };
  u8 mPendingMode = kPendingNone;
  u8 mDeltaColumns = 0;
  u8 mDeltaRows = 0;
  u32 mSavedColumn = 0;
  bool mEndOfBitmap = false;

  QvReadWindow mWindow{kWindowSize};
};
