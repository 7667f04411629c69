#pragma once
// JPEG files (JFIF, Exif, Adobe or any other segment first), decoded by libjpeg into an RGB or
// grey-scale image, reading the open data fork by reference number. The writer side (settings
// record, compression, destination manager) is here too for the day a command needs it.
//
// libjpeg reports errors by calling an exit procedure that must not return. Here it jumps back into
// the function that called libjpeg, which then cleans up in plain C style and raises the error once
// it is back in C++ code; no object with a destructor is alive across the jump.

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/image/QvImgFmtGlobalInfo.h"

class QvFile;
class QvFileLocation;
class QvImage;
class QvProgressIndicator;
class QvRealImage;

// The JPEG settings of the writer.
class QvJPEGGlobalInfo : public QvImgFmtGlobalInfo {
 public:
  void GetFormatName(char* name) const override;
  ~QvJPEGGlobalInfo() override = default;
  // 2 when the copy cannot be made.
  QvImgFmtGlobalInfo* Duplicate() const override;

  u8 mProgressive = 0;
  u8 mOptimizeCoding = 0;
  u8 mFullResColor = 0;  // no chroma subsampling
  u8 mQuality = 0;
  u8 mSmoothing = 0;
  u32 mHDensity = 0;  // dots per inch
  u32 mVDensity = 0;
};

// libjpeg's standard error manager whose exit jumps to jump with the value 1; its messages go nowhere.
struct QvJPEGErrorRecord {
  jpeg_error_mgr pub;
  jmp_buf jump;
};
jpeg_error_mgr* QvJPEGInitErrorRecord(QvJPEGErrorRecord& record);

// The start-of-image marker followed by another marker (0xFF and a code of 0xC0 to 0xFE) as the
// first 4 bytes, whatever segment comes first: JFIF, Exif, Adobe and the rest.
bool IsJPEGFile(QvFile* file);
// An RGB image for colour files, a grey-scale one (background 0, black value 0) for grey files;
// the caller owns it. The global record is not used.
QvImage* ReadJPEGImage(const QvFileLocation& location, QvImgFmtGlobalInfo** globalInfo);
// The library code for one of libjpeg's message codes.
QvErrorCode WkJPEGErrorToQv(int messageCode);

// Data source over an open data fork: 4,096-byte reads; the end of the file after some data ends the
// image with a warning and a made-up end marker, any other read error is an error.
void jpeg_fs_src(j_decompress_ptr cinfo, i16 refNum);
// Data destination over an open data fork; a failed or short write is libjpeg's write error.
void jpeg_fs_dest(j_compress_ptr cinfo, i16 refNum);

// Baseline, optimised coding, subsampled colour, quality 60, smoothing 20, 72 dots per inch.
void DefaultJPEGSettings(QvJPEGGlobalInfo& settings);
// Writes an 8-bit grey or RGB image as a JPEG file with the given settings (a JPEG record), or the
// defaults. Other kinds of image raise 37.
void WriteJPEGImage(const QvFileLocation& location, QvRealImage* image, QvImgFmtGlobalInfo* settings);
// Compresses the rows into the open file; answers code 0 on success, 3 when the user cancelled, or
// the error.
QvErrorCode CompressImage(const u8* pixels, u32 rowBytes, u32 width, u32 height, u8 grey,
                          const QvJPEGGlobalInfo& settings, i16 refNum, QvProgressIndicator* indicator);
