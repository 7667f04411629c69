#pragma once
// Windows and OS/2 bitmap files: uncompressed rows of 1, 4, 8 and 24 bits, RLE8 at 8 bits and RLE4
// at 4 bits. Palette depths give an indexed image (one byte per pixel, the file's palette padded to
// 2^depth with black), 24 bits an RGB image. Rows are stored bottom-up unless the height is
// negative; the result is always top row first.

#include "qvcode2/image/QvColorTable.h"
#include "qvcode2/readers/QvReadImage.h"
#include "qvcode2/readers/QvReadWindow.h"

// Swaps the first and third byte of every 3-byte pixel.
void QvBGRToRGB(u8* base, u32 rowBytes, u32 width, u32 height);

class QvReadBMP : public QvReadImage {
 public:
  enum HeaderKind : u16 { kWindows = 0, kOS2v1 = 1, kOS2v2 = 2 };
  enum Compression : u16 { kNone = 0, kRLE8 = 1, kRLE4 = 2 };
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

 private:
  void DecodeInit(u32 available);
  u8 ReadByteBuf();
  void EndOfRowCheck();
  void DecodeRow8Bit(u8* row, u32 length);
  void DecodeRow4Bit(u8* row, u32 length);
  // 28 when a pixel of the row names a palette entry the file does not have. Checked as each row is
  // decoded, so that a damaged file claiming a huge image fails at its first bad row.
  void CheckIndexes(const u8* row) const;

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

  // Run-length state carried from one row to the next.
  enum Pending : u8 { kPendingNone = 0, kPendingDelta = 1, kPendingEncoded = 2, kPendingLiteral = 3 };
  u8 mPendingMode = kPendingNone;
  u8 mDeltaColumns = 0;
  u8 mDeltaRows = 0;
  u32 mSavedColumn = 0;
  u8 mPendingCount = 0;
  u8 mPendingValue = 0;
  u8 mPendingPad = 0;
  bool mEndOfBitmap = false;

  QvReadWindow mWindow{kWindowSize};
};
