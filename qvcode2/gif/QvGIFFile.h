#pragma once
// The GIF file: the multi-frame image file for GIF 87a and 89a, with the LZW coding of its image
// data.

#include "qvcode2/base/QvTypes.h"
#include "qvcode2/gif/QvGIFDecode.h"
#include "qvcode2/gif/QvGIFEncode.h"
#include "qvcode2/image/QvImageFile.h"

class QvGIFFile : public QvImageFile {
 public:
  QvGIFFile() = default;
  explicit QvGIFFile(const QvFileLocation& location) : QvImageFile(location) {}

  // Every field 0: version "87a", no global table, no looping, no comments.
  QvImgFmtGlobalInfo* GetDefaultGlobalInfo() override;
  // A record for writing an indexed image as it is: at 0,0, its size, its palette as local table,
  // disposal 1, no graphic control. 21 for anything but an indexed image with 1 to 256 colours that
  // a GIF can hold (at most 65535 pixels each way).
  QvImgFmtFrameInfo* GetDefaultFrameInfo(QvImage* image) override;

  // Bits per index for a table of that many entries, 1 to 8; 21 for 0 or more than 256.
  static u8 BitDepthFromCTSize(u16 entries);

  // LZW decoding of the image data at the file's position: the code size byte, then the sub-blocks.
  // A code size above 11 raises 28, as does a string that leads to codes not yet defined.
  void DecodeInit(QvGIFDecode* decode);
  // Fills rows rows of width pixels, the first at destination, each next one stride bytes on. A
  // stream that ends early leaves the remaining pixels as they were.
  void Decode(QvGIFDecode* decode, u8* destination, u32 width, u32 rows, u32 stride);
  void DecodeEnd(QvGIFDecode* decode);

  // LZW encoding: EncodeInit writes the code size byte (at least 2) and the first clear code, each
  // Encode continues the stream, EncodeEnd finishes it with the end code and the terminator. Pixels
  // must lie below 2 to the power of the code size written.
  void EncodeInit(QvGIFEncode* encode, u8 bits);
  void Encode(QvGIFEncode* encode, const u8* source, u32 width, u32 rows, u32 stride);
  void EncodeEnd(QvGIFEncode* encode);
  void FreeEncoderMemory(QvGIFEncode* encode);

  static void InitEncoder(QvGIFEncode* encode, u16 size);
  static void ClearEncoder(QvGIFEncode* encode);
  static void ClearCodeTable(QvGIFEncode* encode);
  static void IncCodeSize(QvGIFEncode* encode);
  // The code of the string prefix + pixel, or -1 once it has been given the next code.
  static i16 CheckCodeTable(QvGIFEncode* encode, i16 prefix, u8 pixel);
  void PutCode(QvGIFEncode* encode, u32 code);
  void PutByte(QvGIFEncode* encode, u8 byte);
};

// The next code of the stream; the end code when the image data's terminator is met.
u16 GetCode(QvFile* file, QvGIFDecode* decode);
