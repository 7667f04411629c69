#pragma once
// The layers of a Photoshop document: ReadFile parses the structure of an open file once, then
// ReadLayer hands out one layer of an 8-bit greyscale or RGB document at a time as separate images
// (colour, transparency, layer mask) with its rectangle, blending values and name. Channels are raw,
// PackBits or ZIP (with or without prediction). The file stays
// open, and owned by the caller, while layers are read. ReadMergedImage gives the merged image's first
// channel as indexes; QvReadPSD reads the full-colour composite.
//
// Everything the file claims is checked before it is trusted: every section, record and channel
// must lie inside the layer section, rectangles are measured in 64 bits, and channel data is never
// read past its stored length.

#include <vector>

#include "qvcode2/base/QvTypes.h"

class QvFile;
class QvImage;

// One layer as ReadLayer hands it out. The images belong to the caller, also those already placed
// here when ReadLayer raises an error.
struct QvPSDLayerReturn_struct {
  enum : u8 { kRGB = 0, kGray = 2 };

  QvImage* colorImage = nullptr;         // QvRGBImage or QvGrayscaleImage of the layer's size
  QvImage* transparencyImage = nullptr;  // QvGrayscaleImage of the transparency channel, or null
  QvImage* layerMaskImage = nullptr;     // QvGrayscaleImage of the layer mask, at the mask's size, or null
  u8 colorKind = kRGB;
  i32 top = 0, left = 0, bottom = 0, right = 0;
  u16 channelCount = 0;
  u8 blendModeKey[4] = {};
  u8 opacity = 0, clipping = 0, flags = 0;
  u32 maskDataSize = 0;                  // 0: the layer has no mask
  i32 maskTop = 0, maskLeft = 0, maskBottom = 0, maskRight = 0;
  u8 maskDefaultColor = 0, maskFlags = 0;
  char name[256] = {};
};

class QvPSD {
 public:
  // Layer sides beyond this are refused as damaged.
  static constexpr i64 kMaxLayerSide = 300000;
  static constexpr u16 kMaxLayerChannels = 16;

  QvPSD() = default;
  QvPSD(const QvPSD&) = delete;
  QvPSD& operator=(const QvPSD&) = delete;

  // Parses the open file: 15 when it is not open, 32 for a wrong signature or version or an indexed
  // document without its 768-byte table, 28 for anything damaged, 18 when a section passes the end.
  void ReadFile(QvFile* file);

  u32 GetRows() const { return mRows; }
  u32 GetCols() const { return mColumns; }
  u16 GetLayerCount() const { return u16(mLayers.size()); }
  u16 GetChannels() const { return mChannels; }
  u16 GetDepth() const { return mDepth; }
  u16 GetMode() const { return mMode; }
  // Set when the stored layer count was negative: the first alpha channel holds the merged
  // transparency.
  bool HasMergedAlpha() const { return mMergedAlpha; }
  // Where the composite image section begins.
  u32 GetDataPosition() const { return mDataPosition; }
  // The indexed document's table as stored: 256 reds, 256 greens, 256 blues.
  const u8* GetColorModeData() const { return mColorModeData; }

  // 40 for documents of a depth other than 8, 37 for modes other than greyscale and RGB, 21 for a
  // layer index past the last, 28 for damaged channel data.
  void ReadLayer(u16 layer, QvPSDLayerReturn_struct& result);

  // The merged image's first channel as a QvIndexedImage (the caller owns it), raw or PackBits, from
  // the composite section: 8-bit documents with the document's palette (indexed documents) or a grey
  // ramp (the others, which have no palette), 1-bit bitmap documents one index per pixel through a
  // two-entry table, white then black. 40 for any other depth, 28 for an empty document, a compression
  // other than raw or PackBits or damaged rows, 18 when the file ends early.
  QvImage* ReadMergedImage();

 private:
  struct Channel {
    i16 id = 0;
    u32 length = 0;  // of the data, after the compression field
    u16 compression = 0;
    u32 position = 0;
  };
  struct Layer {
    i32 top = 0, left = 0, bottom = 0, right = 0;
    u8 blendModeKey[4] = {};
    u8 opacity = 0, clipping = 0, flags = 0;
    u32 maskDataSize = 0;
    i32 maskTop = 0, maskLeft = 0, maskBottom = 0, maskRight = 0;
    u8 maskDefaultColor = 0, maskFlags = 0;
    char name[256] = {};
    std::vector<Channel> channels;
  };

  void ReadLayerSection(u32 sectionEnd);
  void ReadLayerRecord(Layer& layer, u32 sectionEnd);
  // Raises 28 unless the channel's data can give rows of columns bytes: raw rows whole, PackBits rows
  // after their counts in at least the bytes PackBits needs for a row, ZIP data at no more than
  // deflate's best ratio (1032 to 1). ReadLayer checks every channel it will read before making the
  // layer's images, so that a few stored bytes cannot claim a layer of a gigabyte.
  static void CheckChannelHolds(const Channel& channel, u32 columns, u32 rows);
  // Fills one plane of rows x columns pixels (every stride-th byte from offset) from a channel. ZIP
  // data must inflate to exactly the plane (28 otherwise); with prediction each byte after a row's
  // first adds the one before it.
  void ReadChannel(const Channel& channel, u32 columns, u32 rows, u8* pixels, u32 rowBytes, u32 stride,
                   u32 offset);

  QvFile* mFile = nullptr;
  u16 mChannels = 0;
  u32 mRows = 0;
  u32 mColumns = 0;
  u16 mDepth = 0;
  u16 mMode = 0;
  u8 mColorModeData[768] = {};
  bool mMergedAlpha = false;
  std::vector<Layer> mLayers;
  u32 mDataPosition = 0;
};
