#include "qvcode2/readers/QvReadImage.h"

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/image/QvPixelUtil.h"

void QvReadImage::InterleaveRow8Bit(u16 offset, u16 stride, const u8* source, u8* destination, u32 count) {
  QvInterleaveChannel(destination + offset, source, count, stride);
}

QvReadImage::ReadPass::ReadPass(QvReadImage& reader) : mReader(reader) { mReader.Open(kRead, 1, 0); }

QvReadImage::ReadPass::~ReadPass() {
  if (!mReader.IsOpen()) return;
  try {
    mReader.QvFile::Close();
  } catch (const QvErrorCode&) {
    // Already leaving with the error that ended the pass; that one is what the caller needs.
  }
}

void QvReadImage::ReadPass::Close() { mReader.QvFile::Close(); }
