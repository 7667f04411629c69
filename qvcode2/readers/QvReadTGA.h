#pragma once
// Targa files, uncompressed and run-length encoded: colour-mapped 8-bit pixels (an indexed image),
// true colour at 15, 16, 24 and 32 bits (an RGB image, alpha dropped) and 8-bit grey (a grey-scale
// image). The file has no signature, so its format test only checks that the header's fields are
// plausible; dispatch tries it after every other format.

#include <memory>

#include "qvcode2/image/QvColorTable.h"
#include "qvcode2/readers/QvReadImage.h"
#include "qvcode2/readers/QvReadWindow.h"
#include "qvcode2/readers/QvReaderGuards.h"

class QvReadTGA : public QvReadImage {
 public:
  struct TgaHeader {
    u8 idLength = 0;
    u8 colorMapType = 0;
    u8 imageType = 0;
    u16 colorMapFirst = 0;
    u16 colorMapLength = 0;
    u8 colorMapEntrySize = 0;
    u16 xOrigin = 0;
    u16 yOrigin = 0;
    u16 width = 0;
    u16 height = 0;
    u8 pixelDepth = 0;
    // Bit 4: pixels run right to left; bit 5: rows run top-down.
    u8 descriptor = 0;
  };
  static constexpr u32 kHeaderSize = 18;
  static constexpr u32 kWindowSize = 16384;

  QvReadTGA() = default;

  // Checks the header of the open probe file through a reader that shares its reference number and
  // never closes it.
  static bool FilterFile(QvFile* file);
  // Every header field that has a set of accepted values holds one of them.
  bool IsTargaFile();
  void ReadInfo() override;
  // Opens the file only when it is not open already, and then closes it again.
  void TgaReadHeader(TgaHeader* header);
  QvImage* ReadSingleImageFile() override;

  const TgaHeader& GetHeader() const { return mHeader; }
  u32 GetWidth() const { return mWidth; }
  u32 GetHeight() const { return mHeight; }

 private:
  // The colour map as entries from index 0; the entries before the first one are zero.
  void TgaReadCMap();
  void TgaMakePalette24(u32 entryBytes);
  void TgaMakePalette32() { TgaMakePalette24(4); }
  void TgaMakePalette15();
  void TgaDecodeInit();
  void TgaDecode(u8* out, u32 count);
  void TgaDecodeEnd() {}

  TgaHeader mHeader;
  u32 mWidth = 0;
  u32 mHeight = 0;
  QvWorkBuffer mColorMap;
  u32 mColorMapEntries = 0;
  QvColorTable mTable;

  // Run-length decoding state.
  u8 mBytesPerPixel = 0;
  u8 mPixelsLeft = 0;
  u8 mPacketHeader = 0;
  u8 mPacketTaken = 0;
  u8 mPacket[128 * 4] = {};
  QvReadWindow mWindow{kWindowSize};
};
