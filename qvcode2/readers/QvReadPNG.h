#pragma once
// PNG files through libpng: every colour type and depth comes out at 8 bits per sample with any
// transparency composited over the file's background colour, or over white when it names none.
// Grey files give a grey-scale image, palette files an indexed image with the file's palette, the
// others an RGB image.

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/readers/QvReadImage.h"

class QvReadPNG;

// What libpng is handed as its error, memory and I/O pointer: the first failure, and the reader
// whose file it reads.
struct QvPNGState {
  QvErrorCode error;
  QvReadPNG* reader = nullptr;
};

class QvReadPNG : public QvReadImage {
 public:
  QvReadPNG() = default;

  // The 8-byte PNG signature. A file too short to hold it raises 18 like any other short read.
  static bool FilterFile(QvFile* file);
  // The header fields alone.
  void ReadInfo() override;
  // Reads header and pixels in one pass.
  QvImage* ReadSingleImageFile() override;

  u32 GetWidth() const { return mWidth; }
  u32 GetHeight() const { return mHeight; }
  u32 GetBitDepth() const { return mBitDepth; }
  u32 GetColorType() const { return mColorType; }
  u32 GetInterlaceType() const { return mInterlaceType; }

 private:
  u32 mWidth = 0;
  u32 mHeight = 0;
  u32 mBitDepth = 0;
  u32 mColorType = 0;
  u32 mInterlaceType = 0;
};
