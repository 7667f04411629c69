/*
 * An 8-bit image whose pixels are indices into a palette it owns. The full copy goes through
 * operator=, which copies the size, background index, palette, client value, pixels and format
 * record, so the copy constructor and Duplicate both rely on it. GetSelf makes an empty piece that
 * shares the palette, and SetSelf refuses any source that is not indexed with an equal palette.
 * DrawAsRGB expands indices through QvFullPalette, and Resize resamples through an inverse colour
 * map built from the palette.
 */
#include "qvcode2/image/QvIndexedImage.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/image/QvImageConverter.h"
#include "qvcode2/image/QvResample.h"
#include "qvcode2/quant/Qv15BitColor.h"

QvIndexedImage::QvIndexedImage(u32 width, u32 height, const QvColorTable* palette, QvRowBytesProc proc,
                               QvBaseBuffer* buffer, u8 clear)
    : QvRealImage(width, height, 8, 1, proc, buffer, kQvImageTypeIndexed, clear) {
  // Without a palette the image gets a one-entry table.
  if (palette)
    mPalette = *palette;
  else
    mPalette.SetTableSize(1);
}

// A cleared image of the other's size is made first; assignment then copies everything else.
QvIndexedImage::QvIndexedImage(const QvIndexedImage& other, QvRowBytesProc proc, QvBaseBuffer* buffer)
    : QvIndexedImage(other.GetWidth(), other.GetHeight(), nullptr, proc, buffer, 1) {
  *this = other;
}

QvIndexedImage& QvIndexedImage::operator=(const QvIndexedImage& other) {
  if (this == &other) return *this;
  SetSize(other.GetWidth(), other.GetHeight());
  mBackgroundIndex = other.mBackgroundIndex;
  mPalette = other.mPalette;
  SetClientValue(other.GetClientValue());
  // Copies the other image's pixels to (0, 0). The const_cast is there because Set takes a
  // non-const source.
  Set({0, 0}, const_cast<QvIndexedImage*>(&other));
  CopyFormatInfo(&other);
  return *this;
}

QvImage* QvIndexedImage::Duplicate() {
  // A 0×0 image that the assignment resizes; the unique_ptr frees it if the assignment throws.
  std::unique_ptr<QvIndexedImage> copy(new (std::nothrow)
                                           QvIndexedImage(0, 0, nullptr, QvDefaultRowBytesProc, nullptr, 0));
  QV_THROW_IF_NULL(copy, kQvErrMemory);
  *copy = *this;
  return copy.release();
}

QvRealImage* QvIndexedImage::GetSelf(QvUnsRect32 rect) {
  auto* piece = new (std::nothrow)
      QvIndexedImage(rect.right - rect.left, rect.bottom - rect.top, &mPalette, QvDefaultRowBytesProc, nullptr, 1);
  QV_THROW_IF_NULL(piece, kQvErrMemory);
  return piece;
}

void QvIndexedImage::SetSelf(const QvUnsPoint32&, QvRealImage* src) {
  auto* indexed = dynamic_cast<QvIndexedImage*>(src);
  // Only checks the source and copies nothing; a mismatch raises kQvErrParam.
  if (!indexed || indexed->mPalette != mPalette) QV_THROW(kQvErrParam);
}

void QvIndexedImage::SetBufferToBackground() {
  QvImageLock lock(*this);
  // The whole buffer is filled, row padding included.
  std::memset(lock.Pixels(), mBackgroundIndex, GetBufferBytes());
}

u8 QvIndexedImage::GetPixel(u32 x, u32 y) const {
  if (x >= GetWidth() || y >= GetHeight()) QV_THROW(kQvErrParam);
  QvImageLock lock(*this);
  // The row offset is computed in 64 bits so large images do not overflow it.
  return lock.Pixels()[u64(y) * GetRowBytes() + x];
}

void QvIndexedImage::DrawAsRGB(QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes, u16 pixelBytes, u16 rIndex,
                               u16 gIndex, u16 bIndex, void* dst) const {
  CheckInside(srcRect);
  const QvFullPalette colours(mPalette);
  QvImageLock lock(*this);
  for (u32 y = srcRect.top; y < srcRect.bottom; ++y) {
    const u8* s = lock.Pixels() + u64(y) * GetRowBytes() + srcRect.left;
    u8* d = DestPixel(dst, srcRect, dstPt, dstRowBytes, pixelBytes, srcRect.left, y);
    for (u32 x = srcRect.left; x < srcRect.right; ++x, ++s, d += pixelBytes) {
      // QvFullPalette has 256 entries, so any index can be looked up, and one past the palette
      // reads black.
      const u8* c = colours.rgb + *s * 3;
      d[rIndex] = c[0];
      d[gIndex] = c[1];
      d[bIndex] = c[2];
    }
  }
}

QvIndexedImage* QvIndexedImage::Resize(u8 quick, u32 width, u32 height) {
  // The new image owns the buffer from its constructor on, even when that fails.
  QvBaseBuffer* buffer = CloneBuffer();
  std::unique_ptr<QvIndexedImage> result(new (std::nothrow)
                                             QvIndexedImage(width, height, &mPalette, GetRowBytesProc(), buffer, 1));
  // If construction failed, the buffer was never handed over, so it is freed here.
  if (!result) {
    delete buffer;
    QV_THROW(kQvErrMemory);
  }
  // The inverse map has one entry per 15-bit colour and is filled from the palette, so resampled
  // colours come back as palette indices.
  std::unique_ptr<u8[]> invMap(new (std::nothrow) u8[kQv15BitColors]);
  QV_THROW_IF_NULL(invMap, kQvErrMemory);
  QvMakeInvColorMap(&mPalette, invMap.get());

  QvImageLock from(*this);
  QvImageLock to(*result);
  QvInvResizeIndexed(&mPalette, invMap.get(), from.Pixels(), to.Pixels(), 1, 1, GetRowBytes(), result->GetRowBytes(),
                     GetWidth(), GetHeight(), width, height, quick);
  return result.release();
}

QvIndexedImage::operator QvRGBImage() const { return QvImageConverter::ToRGBValue(this); }

QvIndexedImage* QvIndexedImage::QuickResize(float factor) {
  // The quick flag changes nothing here, so the base's scaling serves.
  return static_cast<QvIndexedImage*>(QvImage::Resize(factor));
}
