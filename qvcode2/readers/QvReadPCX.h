#pragma once
// PCX files, versions 0 to 5, run-length encoded. These layouts are read: 8 bits in 3 planes (an RGB
// image), 8 bits in 1 plane (an indexed image), 1 bit in 1 plane (a bitmap when the palette
// information says colour or black and white, else an indexed image of indexes 0 and 1), 1 bit in
// 2, 3 or 4 planes (plane p gives bit p of each pixel's index) and 2 or 4 bits packed in 1 plane
// (high bits first); those of fewer than 8 bits index the header's 16 colours. Runs may carry from
// one scan line into the next.

#include "qvcode2/readers/QvReadImage.h"
#include "qvcode2/readers/QvReadWindow.h"

class QvReadPCX : public QvReadImage {
 public:
  static constexpr u32 kBufferSize = 4096;
  static constexpr u32 kHeaderSize = 128;
  // The trailing 256-colour table: a marker byte and 768 bytes of red, green, blue.
  static constexpr u32 kTrailingTableSize = 769;

  QvReadPCX() = default;

  // At least 128 bytes, manufacturer byte 10 and a version of at most 5.
  static bool FilterFile(QvFile* file);
  void ReadInfo() override;
  QvImage* ReadSingleImageFile() override;

  u32 GetWidth() const { return mWidth; }
  u32 GetHeight() const { return mHeight; }
  u8 GetVersion() const { return mVersion; }
  u8 GetBitsPerPixel() const { return mBitsPerPixel; }
  u8 GetPlanes() const { return mPlanes; }
  u16 GetBytesPerLine() const { return mBytesPerLine; }
  u16 GetPaletteInfo() const { return mPaletteInfo; }
  bool HasTrailingTable() const { return mHasTrailingTable; }

  // Decodes count bytes into line; a run that passes its end stays pending for the next line.
  void PCXDecodeScanLine(u8* line, u16 count);
  void PCXFillBuffer();

 private:
  u32 mWidth = 0;
  u32 mHeight = 0;
  u8 mVersion = 0;
  u8 mEncoding = 0;
  u8 mBitsPerPixel = 0;
  u16 mHorizontalResolution = 0;
  u16 mVerticalResolution = 0;
  u8 mHeaderTable[48] = {};
  u8 mTrailingTable[768] = {};
  bool mHasTrailingTable = false;
  u8 mPlanes = 0;
  u16 mBytesPerLine = 0;
  u16 mPaletteInfo = 0;
  u16 mScreenWidth = 0;
  u16 mScreenHeight = 0;
  // Where the pixel data stops: the trailing table, when there is one, is not pixel data.
  u32 mDataEnd = 0;

  u8 mRunCount = 0;
  u8 mRunValue = 0;
  QvReadWindow mWindow{kBufferSize};
};
