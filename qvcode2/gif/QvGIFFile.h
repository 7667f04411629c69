#pragma once
// The GIF file: the multi-frame image file for GIF 87a and 89a, with the LZW coding of its image
// data.

#include <memory>
#include <vector>

#include "qvcode2/base/QvTypes.h"
#include "qvcode2/gif/QvGIFDecode.h"
#include "qvcode2/gif/QvGIFEncode.h"
#include "qvcode2/image/QvImageFile.h"

class QvColorTable;
class QvGIFComment;
class QvGIFFrameInfo;
class QvGIFGlobalInfo;

// Where the scan found one frame. Positions are absolute offsets in the file.
struct QvGIFFramePosition {
  u8 mHasGraphicControl;
  u32 mGraphicControlPosition;  // just after the label byte of the frame's graphic control extension
  u32 mImagePosition;           // just after the frame's 0x2C separator
  u32 mEndPosition;             // just after the terminator of the frame's image data
};

class QvGIFFile : public QvImageFile {
 public:
  QvGIFFile();
  explicit QvGIFFile(const QvFileLocation& location);
  ~QvGIFFile() override;

  // Reading. The header, then one pass over the blocks that notes where each frame lies and gathers
  // the comments and the looping extension into the global record. A file without any image reads
  // as 0 frames; a file that ends where a block would start reads as if its trailer followed. The
  // same pass grows the logical screen (GetGlobalWidth/Height) to hold every non-empty frame that fits
  // in 65535 x 65535, so frames placed off the screen by their writer still open. The reader moves by
  // absolute positions through a window of the file.
  void ReadGlobalHeader() override;
  void ScanForFrames() override;
  void PositionAtFrame(u32 index) override;
  // The current frame's record (a copy the caller owns); the file keeps its own for ReadFrameImage.
  QvImgFmtFrameInfo* ReadFrameInfo() override;
  void LoadFrameInfo() override;
  // The current frame as a QvIndexedImage carrying its record, with a copy of the local or global
  // table. A frame of width or height 0, or one that does not lie inside the logical screen (once the
  // scan has grown it, only a frame reaching past 65535), raises 28 before anything is allocated; one
  // larger than a read's memory budget raises 2. Pixel values are kept as the data gives them, also those at or
  // past the table's count.
  QvImage* ReadFrameImage() override;
  // Whether the data of the frame ReadFrameImage last made can fill it: its pixels were counted
  // against the read's whole budget, not only what a read may take for claims its data cannot back.
  bool FrameBackedByData() const { return mFrameBackedByData; }
  void FreeSettingsMemory() override;
  // Image descriptors found by the scan, cut to 16 bits.
  virtual u16 GetFrameCount() const;

  // Writing. Tables are padded with black to the power of two their size field announces; comments
  // go out in sub-blocks of 255 bytes. A logical screen side above 65535 raises 21 before anything is
  // written.
  void WriteGlobalHeader() override;
  // image: a QvIndexedImage; record: its QvGIFFrameInfo, of the same size (38 otherwise, before
  // anything of the frame is written). The code size covers the table and the highest pixel value,
  // so every pixel is written as it is; it is stored into the caller's record. A frame with
  // transparency but no graphic control extension gets one, so its transparency is kept.
  void WriteFrame(QvImage* image, QvImgFmtFrameInfo* record) override;
  void WriteGlobalTrailer() override;
  // The frames written from now on code their data with table as the LZW string table
  // (QvGIFEncodeTableWords(kGIFEncodeTableBits) words, kept by the caller until it lends nullptr),
  // instead of a table taken and given back for each frame. nullptr: a table of their own again.
  void LendEncodeTable(u32* table);

  // True when the file starts with "GIF" and "87a" or "89a"; other errors (18 for a file shorter than
  // 6 bytes) are raised.
  static bool IsThisFormat(QvFile& file);

  // Every field 0: version "87a", no global table, no looping, no comments.
  QvImgFmtGlobalInfo* GetDefaultGlobalInfo() override;
  // A record for writing an indexed image as it is: at 0,0, its size, its palette as local table,
  // disposal 1, no graphic control. 21 for anything but an indexed image with 1 to 256 colours that
  // a GIF can hold (at most 65535 pixels each way).
  QvImgFmtFrameInfo* GetDefaultFrameInfo(QvImage* image) override;

  // Bits per index for a table of that many entries, 1 to 8; 21 for 0 or more than 256.
  static u8 BitDepthFromCTSize(u16 entries);
  // The bits the writer codes a frame's pixels with: those of its table (tableSize entries, 0 to
  // 256; above, 21), widened until every bit set in used fits.
  static u8 CodeSize(u32 tableSize, u8 used);

  // LZW decoding of the image data at the file's position: the code size byte, then the sub-blocks.
  // When the reader already holds the start of the data (ReadFrameImage), decoding begins on those
  // bytes and reads on from where they end. A code size above 11 raises 28, as does a string that
  // leads to codes not yet defined.
  void DecodeInit(QvGIFDecode* decode);
  // Fills rows rows of width pixels, the first at destination, each next one stride bytes on.
  // Answers the pixels placed, the first ones of the rows in order: all width x rows of them unless
  // the stream ended. The pixels after those placed are the caller's to set: a stream that ends
  // early may leave a few of them written.
  u64 Decode(QvGIFDecode* decode, u8* destination, u32 width, u32 rows, u32 stride);
  void DecodeEnd(QvGIFDecode* decode);

  // LZW encoding: EncodeInit writes the code size byte (at least 2) and the first clear code, each
  // Encode continues the stream, EncodeEnd finishes it with the end code and the terminator. Pixels
  // must lie below 2 to the power of the code size written.
  // pixels, when known, is the frame's size: a small frame gets a small string table.
  void EncodeInit(QvGIFEncode* encode, u8 bits, u64 pixels = ~u64(0));
  void Encode(QvGIFEncode* encode, const u8* source, u32 width, u32 rows, u32 stride);
  void EncodeEnd(QvGIFEncode* encode);
  void FreeEncoderMemory(QvGIFEncode* encode);

  // pixels: the frame's, when known; a full string table is then kept while it pays (QvGIFEncode.h).
  static void InitEncoder(QvGIFEncode* encode, u16 size, u64 pixels = ~u64(0));
  static void ClearEncoder(QvGIFEncode* encode);
  static void ClearCodeTable(QvGIFEncode* encode);
  static void IncCodeSize(QvGIFEncode* encode);
  // The code of the string prefix + pixel, or -1 once it has been given the next code.
  static i16 CheckCodeTable(QvGIFEncode* encode, i16 prefix, u8 pixel);
  void PutCode(QvGIFEncode* encode, u32 code);
  void PutByte(QvGIFEncode* encode, u8 byte);

 protected:
  // Output of the writing side, gathered and written in large pieces. A step that fails drops what
  // it gathered and not yet wrote. While announced frames are still to come, a finished step's
  // bytes stay in the buffer (HoldingOutput): they go out when it fills, with the trailer, or at
  // Close. Otherwise every step ends with FlushEmitted, so nothing is left pending.
  void Emit(const void* data, u32 count);
  void EmitByte(u8 value) { Emit(&value, 1); }
  void EmitWord(u16 value);
  void FlushEmitted();
  void FlushOutput() override { FlushEmitted(); }

 private:
  // Steps of reading.
  static void ReadGIFTag(QvFile& file);
  static u8 ReadGIFVersion(QvFile& file);
  void ReadLogScrDesc();
  void ReadColorTable(u32 count, QvColorTable* table);
  void ReadGraphicControl(QvGIFFrameInfo* record);
  void ReadImageBlockInfo(QvGIFFrameInfo* record);
  void ScanFrame();
  void GrowScreenToHold(u32 left, u32 top, u32 width, u32 height);
  void ScanExtension();
  void ScanCommentExt();
  void ScanApplicationExt();
  void ScanGraphicControl();
  void SkipSubBlocks();
  QvGIFGlobalInfo* GIFGlobalInfo() const;

  // The reading window: bytes [mWindowStart, mWindowStart + mWindowCount) of the file.
  const u8* Fetch(u32 count);
  void LoadWindow(u32 position);
  u8 GetByte();
  u16 GetWord();
  void Skip(u32 count);

  // Steps of writing.
  void WriteLogScrDesc(QvGIFGlobalInfo* global);
  void WriteColorTable(const QvColorTable* table);
  void WriteNetscapeExt(const QvGIFGlobalInfo* global);
  void WriteComment(const QvGIFComment* comment);
  void WriteGraphicControl(const QvGIFFrameInfo* record);

  std::vector<QvGIFFramePosition> mFramePositions;
  u8 mGraphicControlSeen = 0;
  u32 mGraphicControlPosition = 0;
  QvGIFFrameInfo* mCurrentFrameInfo = nullptr;
  u32 mDataPosition = 0;  // the current frame's code size byte
  bool mFrameBackedByData = false;

  u32 mFileLength = 0;  // fetched once per read open
  u32 mPosition = 0;    // where the reader stands
  std::unique_ptr<u8[]> mWindow;
  u32 mWindowStart = 0;
  u32 mWindowCount = 0;

  // Bytes of the image data the reader already holds, handed to the next DecodeInit.
  const u8* mDecodeInput = nullptr;
  u32 mDecodeInputCount = 0;
  u32 mDecodeInputEnd = 0;
  u32 mDecodeFileLength = 0;
  // The decoder's arrays and read-ahead: made for a read's first frame, kept for the others (a
  // document of many small frames would otherwise make and fault in a block for each), let go of
  // when the file closes.
  std::unique_ptr<u8[]> mDecodeBlock;
  // How many codes from 0 on hold their one-pixel strings in the block's tables, from an earlier
  // frame of the read: decoding writes only the entries from the clear code on.
  u32 mDecodePixelCodes = 0;

  // Ends a writing step: its bytes are kept while more of the run follows, else written.
  void EndStep();
  bool HoldingOutput() const { return mCurrentFrame < mFrameCount; }

  u32* mLentEncodeTable = nullptr;
  std::unique_ptr<u8[]> mOut;
  u32 mOutCount = 0;
  u32 mOutKept = 0;  // bytes of finished steps at the start of the buffer, not yet written
};

// The next code of the stream; the end code when the image data's terminator is met.
u16 GetCode(QvFile* file, QvGIFDecode* decode);
