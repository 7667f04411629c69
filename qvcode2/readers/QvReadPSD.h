#pragma once
// The merged (composite) image of a Photoshop document, 1 or 8 bits per channel: bitmap documents
// give a QvBitmapImage, RGB and CMYK documents a QvRGBImage, indexed documents a QvIndexedImage with
// the file's 256 colours, greyscale, duotone and multichannel documents the QvGrayscaleImage of
// their first channel. The layers are read elsewhere.

#include <functional>
#include <memory>

#include "qvcode2/image/QvColorTable.h"
#include "qvcode2/readers/QvReadImage.h"
#include "qvcode2/readers/QvReaderGuards.h"

// The per-document record: signature version, the reserved header bytes, the duotone block and the
// compression of the composite.
struct QvPSDFmtInfoStruct {
  u16 version = 0;
  u8 reserved[6] = {};
  u32 duotoneSize = 0;
  QvWorkBuffer duotoneData;
  u16 compression = 0;
};

class QvReadPSD : public QvReadImage {
 public:
  enum Mode : u16 {
    kBitmap = 0,
    kGrayscale = 1,
    kIndexed = 2,
    kRGB = 3,
    kCMYK = 4,
    kMultichannel = 7,
    kDuotone = 8,
    kLab = 9,
  };
  // ZIP (deflate) and ZIP with prediction are written by ImageMagick and newer Photoshop versions
  // for layer channels; the composite is raw or PackBits.
  enum Compression : u16 { kRaw = 0, kPackBits = 1, kZip = 2, kZipPredicted = 3 };

  QvReadPSD() = default;

  // The "8BPS" signature, or else the Finder type '8BIM'; a file shorter than 4 bytes and any error
  // on the way answer false.
  static bool FilterFile(QvFile* file);
  void ReadInfo() override;
  QvImage* ReadSingleImageFile() override;

  // Decodes one PackBits row from sourceCount bytes until count bytes are written (a run passing
  // the end is cut there) and answers the source bytes used. 28 when the source ends first.
  static u32 UnpackPSDBits(const u8* source, u32 sourceCount, u8* destination, u32 count);
  // The fewest bytes PackBits can store count bytes in: a header and a byte for every 128.
  static u64 MinPackedBytes(u64 count);
  // Reads the first planes planes of a composite whose pixels start at position (just after its
  // compression field) in the open file, raw or PackBits, and hands each row of rowBytes bytes to
  // take(plane, y, row). Before any row is read, and before ready() is called to make what the rows
  // go into, the claim is checked against the file: 18 when the file cannot hold the rows, 28 when a
  // PackBits row's stored count is too small or too large for its row.
  static void ReadCompositePlanes(QvFile& file, u32 position, u16 compression, u16 channels, u32 rows, u32 rowBytes,
                                  u16 planes, const std::function<void()>& ready,
                                  const std::function<void(u16, u32, const u8*)>& take);

  u32 GetColumns() const { return mColumns; }
  u32 GetRows() const { return mRows; }
  u16 GetChannels() const { return mChannels; }
  u16 GetDepth() const { return mDepth; }
  u16 GetMode() const { return mMode; }
  const QvPSDFmtInfoStruct& GetFormatRecord() const { return mFormat; }

 private:
  u32 mColumns = 0;
  u32 mRows = 0;
  u16 mChannels = 0;
  u16 mDepth = 0;
  u16 mMode = 0;
  QvColorTable mPalette;
  u32 mDataPosition = 0;
  QvPSDFmtInfoStruct mFormat;
};
