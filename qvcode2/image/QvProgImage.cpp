/*
 * Presents a borrowed image as partly loaded. Draw calls send the rows above mRowsVisible to the
 * wrapped image, with srcRect's bottom clamped, and send the rest to FillInvisibleArea. That
 * function paints mFill, directly or through a mask's FillMasked. The base image's size is kept
 * equal to the wrapped image's size by SetImagePtr. Every editing or blending override throws
 * kQvErrNotSupported.
 */
#include "qvcode2/image/QvProgImage.h"

#include <algorithm>

#include "qvcode2/base/QvErrorCode.h"

// The base starts at 0 x 0; SetImagePtr then takes the wrapped image's size.
QvProgImage::QvProgImage(QvImage* image) : QvImage(0, 0, kQvImageTypePlain) { SetImagePtr(image); }

QvProgImage::QvProgImage(QvImage* image, u32 rowsVisible, const QvRGBColor& fill)
    : QvImage(0, 0, kQvImageTypePlain), mFill(fill) {
  SetImagePtr(image);
  // This runs after SetImagePtr, so the given count stands even for a null image. Drawing still
  // checks mImage before using it.
  SetRowsVisible(rowsVisible);
}

void QvProgImage::SetImagePtr(QvImage* image) {
  mImage = image;
  // A non-null image keeps the current row count.
  if (!image) mRowsVisible = 0;
  QvImage::SetSize(image ? image->GetWidth() : 0, image ? image->GetHeight() : 0);
}

void QvProgImage::SetRowsVisible(u32 rows) { mRowsVisible = rows; }

void QvProgImage::DrawAsRGB(QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes, u16 pixelBytes, u16 rIndex,
                            u16 gIndex, u16 bIndex, void* dst) const {
  // For example, with srcRect rows 10 to 50 and 30 rows visible, the image draws rows 10 to 29,
  // and rows 30 to 49 are filled starting 20 rows lower in the destination.
  if (mImage && mRowsVisible > 0 && srcRect.top < mRowsVisible)
    mImage->DrawAsRGB({srcRect.left, srcRect.top, std::min(srcRect.bottom, mRowsVisible), srcRect.right}, dstPt,
                      dstRowBytes, pixelBytes, rIndex, gIndex, bIndex, dst);
  // The fill runs whenever srcRect reaches below the visible rows, even when no image is set.
  if (srcRect.bottom > mRowsVisible)
    FillInvisibleArea(nullptr, srcRect, dstPt, dstRowBytes, pixelBytes, rIndex, gIndex, bIndex, dst);
}

void QvProgImage::DrawAsRGBMasked(QvImage* mask, QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes,
                                  u16 pixelBytes, u16 rIndex, u16 gIndex, u16 bIndex, void* dst) {
  if (mImage && mRowsVisible > 0 && srcRect.top < mRowsVisible)
    mImage->DrawAsRGBMasked(mask, {srcRect.left, srcRect.top, std::min(srcRect.bottom, mRowsVisible), srcRect.right},
                            dstPt, dstRowBytes, pixelBytes, rIndex, gIndex, bIndex, dst);
  if (srcRect.bottom > mRowsVisible)
    FillInvisibleArea(mask, srcRect, dstPt, dstRowBytes, pixelBytes, rIndex, gIndex, bIndex, dst);
}

void QvProgImage::FillInvisibleArea(QvImage* mask, QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes,
                                    u16 pixelBytes, u16 rIndex, u16 gIndex, u16 bIndex, void* dst) const {
  // The check is repeated so that direct callers with a fully visible rect do nothing.
  if (srcRect.bottom <= mRowsVisible) return;
  // The destination point moves down by the visible rows skipped, so the fill lines up under the
  // drawn part.
  if (srcRect.top < mRowsVisible) {
    dstPt.v += mRowsVisible - srcRect.top;
    srcRect.top = mRowsVisible;
  }
  // With a mask, the whole hidden part is handed to the mask's FillMasked, and no rectangle is
  // filled here.
  if (mask) {
    mask->FillMasked(mFill, srcRect, dstPt, dstRowBytes, pixelBytes, rIndex, gIndex, bIndex, dst);
    return;
  }
  // An inverted or empty horizontal span gives width 0.
  const u32 width = srcRect.right > srcRect.left ? srcRect.right - srcRect.left : 0;
  // The rectangle is in destination coordinates, {left, top, bottom, right}, with as many rows as
  // the hidden part of srcRect.
  SetRGBPixelData(mFill, {dstPt.h, dstPt.v, dstPt.v + (srcRect.bottom - srcRect.top), dstPt.h + width}, dstRowBytes,
                  pixelBytes, rIndex, gIndex, bIndex, dst);
}

// This and the other overrides below support only drawing, and always throw kQvErrNotSupported.
QvImage* QvProgImage::Duplicate() { QV_THROW(kQvErrNotSupported); }

QvImage* QvProgImage::Get(QvUnsRect32) { QV_THROW(kQvErrNotSupported); }

void QvProgImage::Set(const QvUnsPoint32&, QvImage*) { QV_THROW(kQvErrNotSupported); }

QvImage* QvProgImage::Rotate(float, const QvRGBColor&) { QV_THROW(kQvErrNotSupported); }

QvImage* QvProgImage::Rotate(float) { QV_THROW(kQvErrNotSupported); }

QvImage* QvProgImage::FlipHoriz() { QV_THROW(kQvErrNotSupported); }

QvImage* QvProgImage::FlipVert() { QV_THROW(kQvErrNotSupported); }

QvImage* QvProgImage::Resize(u32, u32) { QV_THROW(kQvErrNotSupported); }

void QvProgImage::BlendAsRGBAtRatio(float, QvUnsRect32, QvUnsPoint32, u32, u16, u16, u16, u16, void*) {
  QV_THROW(kQvErrNotSupported);
}

void QvProgImage::BlendAsRGBAtRatio(float, QvImage*, QvUnsRect32, QvUnsPoint32, u32, u16, u16, u16, u16, void*) {
  QV_THROW(kQvErrNotSupported);
}

void QvProgImage::MaskRGB(QvUnsRect32, QvUnsPoint32, u32, u16, u16, u16, u16, void*, u32, void*) {
  QV_THROW(kQvErrNotSupported);
}

void QvProgImage::BlendRGB(float, QvUnsRect32, QvUnsPoint32, u32, u16, u16, u16, u16, void*, u32, void*) {
  QV_THROW(kQvErrNotSupported);
}

void QvProgImage::BlendRGBMasked(float, QvUnsRect32, QvUnsPoint32, u32, u16, u16, u16, u16, void*, u32, void*) {
  QV_THROW(kQvErrNotSupported);
}
