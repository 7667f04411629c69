/*
 * Implements the shared reader helpers: one colour plane spread into interleaved pixels, and the
 * read pass that opens the file read-only and calls QvCloseQuietly when leaving scope.
 */
#include "qvcode2/readers/QvReadImage.h"

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/image/QvPixelUtil.h"

void QvReadImage::InterleaveRow8Bit(u16 offset, u16 stride, const u8* source, u8* destination, u32 count) {
  QvInterleaveChannel(destination + offset, source, count, stride);
}

QvReadImage::ReadPass::ReadPass(QvReadImage& reader) : mReader(reader) { mReader.Open(kRead, 1, 0); }

QvReadImage::ReadPass::~ReadPass() { QvCloseQuietly(mReader); }

void QvReadImage::ReadPass::Close() { mReader.QvFile::Close(); }
