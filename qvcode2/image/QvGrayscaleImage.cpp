/*
 * Implements the 8-bit grey image, where mBlackValue decides through Level which grey level a
 * stored value shows. The conversions out of and into other image kinds, drawing, masking and the
 * bitmap conversions all read pixels through Level. Resizing keeps the raw values and the black
 * value. Pixel work locks the image with QvImageLock first, and row offsets are computed in 64
 * bits.
 */
#include "qvcode2/image/QvGrayscaleImage.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/image/QvBitmapImage.h"
#include "qvcode2/image/QvImageConverter.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/image/QvRGBImage.h"
#include "qvcode2/image/QvResample.h"

QvGrayscaleImage::QvGrayscaleImage(u32 width, u32 height, u8 background, u8 blackValue, QvRowBytesProc proc,
                                   QvBaseBuffer* buffer, u8 clear)
    : QvRealImage(width, height, 8, 1, proc, buffer, kQvImageTypeGray, clear),
      mBackground(background),
      mBlackValue(blackValue) {}

// Builds at the other image's size with zeroed pixels, then assignment copies the values, the
// pixels and the format record.
QvGrayscaleImage::QvGrayscaleImage(const QvGrayscaleImage& other, QvRowBytesProc proc, QvBaseBuffer* buffer)
    : QvGrayscaleImage(other.GetWidth(), other.GetHeight(), 0, kDefaultBlack, proc, buffer, 1) {
  *this = other;
}

QvGrayscaleImage::QvGrayscaleImage(const QvRGBImage& rgb, QvRowBytesProc proc, QvBaseBuffer* buffer)
    : QvGrayscaleImage(rgb.GetWidth(), rgb.GetHeight(), 0, kDefaultBlack, proc, buffer, 1) {
  if (rgb.GetRowBytes() == 0 || rgb.IsLocked()) QV_THROW(kQvErrUnhandled);
  QvImageLock from(rgb);
  QvImageLock to(*this);
  for (u32 y = 0; y < GetHeight(); ++y) {
    // The source is read as 3 bytes per pixel (s[0], s[1], s[2]). The offset is widened because
    // 70000 rows of 70000 bytes would pass 2^32.
    const u8* s = from.Pixels() + u64(y) * rgb.GetRowBytes();
    u8* d = to.Pixels() + u64(y) * GetRowBytes();
    for (u32 x = 0; x < GetWidth(); ++x, s += 3) d[x] = u8(QvGrayLuminance(s[0], s[1], s[2]));
  }
}

QvGrayscaleImage::QvGrayscaleImage(const QvBitmapImage& bitmap, QvRowBytesProc proc, QvBaseBuffer* buffer)
    : QvGrayscaleImage(bitmap.GetWidth(), bitmap.GetHeight(), 0, 255, proc, buffer, 1) {
  if (bitmap.GetRowBytes() == 0) QV_THROW(kQvErrUnhandled);
  QvBitmapColor background;
  bitmap.GetBackgroundColor(background);
  // Under this image's black value 255, the value 255 shows black, so a black bitmap background
  // stays black.
  mBackground = background == kQvBitmapBlack ? 255 : 0;
  const u8 black = bitmap.GetBitmapBlackValue();
  QvImageLock from(bitmap);
  QvImageLock to(*this);
  for (u32 y = 0; y < GetHeight(); ++y) {
    u8* d = to.Pixels() + u64(y) * GetRowBytes();
    for (u32 x = 0; x < GetWidth(); ++x)
      d[x] = QvBitmapImage::GetPixel(from.Pixels(), bitmap.GetRowBytes(), x, y) == black ? 255 : 0;
  }
}

QvGrayscaleImage& QvGrayscaleImage::operator=(const QvGrayscaleImage& other) {
  if (this == &other) return *this;
  // Resizing first lets the paste at 0, 0 cover the whole of other.
  SetSize(other.GetWidth(), other.GetHeight());
  mBackground = other.mBackground;
  SetClientValue(other.GetClientValue());
  // The black value is copied before Set, so both images agree on it when SetSelf checks the
  // source.
  mBlackValue = other.mBlackValue;
  Set({0, 0}, const_cast<QvGrayscaleImage*>(&other));
  CopyFormatInfo(&other);
  return *this;
}

void QvGrayscaleImage::SetBlackValue(u8 value) {
  if (value != 0 && value != 255) QV_THROW(kQvErrParam);
  mBlackValue = value;
}

QvImage* QvGrayscaleImage::Duplicate() {
  std::unique_ptr<QvGrayscaleImage> copy(
      new (std::nothrow) QvGrayscaleImage(0, 0, 0, kDefaultBlack, QvDefaultRowBytesProc, nullptr, 0));
  QV_THROW_IF_NULL(copy, kQvErrMemory);
  *copy = *this;
  return copy.release();
}

void QvGrayscaleImage::DrawAsRGB(QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes, u16 pixelBytes,
                                 u16 rIndex, u16 gIndex, u16 bIndex, void* dst) const {
  CheckInside(srcRect);
  // An empty rectangle returns before the black value is checked, so a bad black value raises only
  // when there is something to draw.
  if (srcRect.top == srcRect.bottom) return;
  if (mBlackValue != 0 && mBlackValue != 255) QV_THROW(kQvErrUnhandled);
  QvImageLock lock(*this);
  for (u32 y = srcRect.top; y < srcRect.bottom; ++y) {
    const u8* s = lock.Pixels() + u64(y) * GetRowBytes() + srcRect.left;
    u8* d = DestPixel(dst, srcRect, dstPt, dstRowBytes, pixelBytes, srcRect.left, y);
    // Only the three colour bytes of each destination pixel are written, pixelBytes apart; any
    // other byte is left as it was.
    for (u32 x = srcRect.left; x < srcRect.right; ++x, ++s, d += pixelBytes) {
      const u8 level = Level(*s);
      d[rIndex] = level;
      d[gIndex] = level;
      d[bIndex] = level;
    }
  }
}

QvRealImage* QvGrayscaleImage::GetSelf(QvUnsRect32 rect) {
  auto* piece = new (std::nothrow) QvGrayscaleImage(rect.right - rect.left, rect.bottom - rect.top, 0, kDefaultBlack,
                                                    QvDefaultRowBytesProc, nullptr, 1);
  QV_THROW_IF_NULL(piece, kQvErrMemory);
  // The copied values show what they showed here only under the same black value.
  piece->mBlackValue = mBlackValue;
  return piece;
}

void QvGrayscaleImage::SetSelf(const QvUnsPoint32&, QvRealImage* src) {
  auto* grey = dynamic_cast<QvGrayscaleImage*>(src);
  // The dynamic_cast gives null for a source that is not grayscale, so that case and a different
  // black value both raise the same error.
  if (!grey || grey->mBlackValue != mBlackValue) QV_THROW(kQvErrParam);
}

void QvGrayscaleImage::Mask8Bit(QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes, u16 pixelBytes, u16 rIndex,
                                u16 gIndex, u16 bIndex, void* dst, u32 srcRowBytes, void* src) {
  if (!dst || !src) QV_THROW(kQvErrInternal);
  CheckInside(srcRect);
  QvImageLock lock(*this);
  // a = 0 keeps d, and a = 255 gives s exactly. With d = 0, s = 255 and a = 128: (0 + 32640 + 127)
  // / 255 = 128.
  auto mix = [](u8 d, u8 s, u32 a) { return u8((d * (255 - a) + s * a + 127) / 255); };
  for (u32 y = srcRect.top; y < srcRect.bottom; ++y) {
    const u8* m = lock.Pixels() + u64(y) * GetRowBytes() + srcRect.left;
    // The source rows count from the rectangle's top, while the mask is read at its own
    // coordinates.
    const u8* s = static_cast<const u8*>(src) + u64(y - srcRect.top) * srcRowBytes;
    u8* d = DestPixel(dst, srcRect, dstPt, dstRowBytes, pixelBytes, srcRect.left, y);
    for (u32 x = srcRect.left; x < srcRect.right; ++x, ++m, s += 3, d += pixelBytes) {
      const u32 a = Level(*m);
      d[rIndex] = mix(d[rIndex], s[0], a);
      d[gIndex] = mix(d[gIndex], s[1], a);
      d[bIndex] = mix(d[bIndex], s[2], a);
    }
  }
}

void QvGrayscaleImage::SetBufferToBackground() {
  QvImageLock lock(*this);
  // Every buffer byte is set, row padding included.
  std::memset(lock.Pixels(), mBackground, GetBufferBytes());
}

QvGrayscaleImage* QvGrayscaleImage::Resize(u8 quick, u32 width, u32 height) {
  QvBaseBuffer* buffer = CloneBuffer();
  // The image takes the buffer over as soon as its constructor runs, also when that fails.
  std::unique_ptr<QvGrayscaleImage> result(
      new (std::nothrow) QvGrayscaleImage(width, height, mBackground, mBlackValue, GetRowBytesProc(), buffer, 1));
  if (!result) {
    // A null result means the constructor never ran, so the buffer was not taken over and is freed
    // here.
    delete buffer;
    QV_THROW(kQvErrMemory);
  }
  {
    QvImageLock from(*this);
    QvImageLock to(*result);
    QvResize8Bit(from.Pixels(), to.Pixels(), 1, 1, 1, GetRowBytes(), result->GetRowBytes(), GetWidth(), GetHeight(),
                 width, height, quick);
  }
  result->CopyFormatInfo(this);
  return result.release();
}

QvGrayscaleImage* QvGrayscaleImage::QuickResize(float factor) {
  // Each dimension is scaled separately by the same factor.
  return QuickResize(ScaledSize(GetWidth(), factor), ScaledSize(GetHeight(), factor));
}

QvGrayscaleImage::operator QvRGBImage() const {
  // Drawn like every other conversion to colour, so an image of black value 255 keeps its picture
  // instead of coming out inverted.
  return QvImageConverter::ToRGBValue(this);
}

QvUnsRect32 QvGrayscaleImage::RectByValue(u8 value) {
  // The start rectangle has no area, and min and max only grow it. In a 4 × 4 image where only
  // pixel 0, 0 differs, the result is {0, 0, 2, 2}.
  QvUnsRect32 r{GetWidth() / 2, GetHeight() / 2, GetHeight() / 2, GetWidth() / 2};
  QvImageLock lock(*this);
  for (u32 y = 0; y < GetHeight(); ++y) {
    const u8* row = lock.Pixels() + u64(y) * GetRowBytes();
    for (u32 x = 0; x < GetWidth(); ++x) {
      if (row[x] == value) continue;
      r.top = std::min(r.top, y);
      r.left = std::min(r.left, x);
      r.bottom = std::max(r.bottom, y + 1);
      r.right = std::max(r.right, x + 1);
    }
  }
  // When no pixel differs, the start rectangle comes back unchanged and is replaced by zeros.
  if (r.IsEmpty()) return QvUnsRect32{0, 0, 0, 0};
  return r;
}

u32 QvGrayscaleImage::CountHistogramUsed(const u32* histogram, u32 count) {
  return QvIndexedImage::CountHistogramUsed(histogram, count);
}

u32 QvGrayscaleImage::FindHistogramFirstUnused(const u32* histogram, u32 count, u8& found) {
  return QvIndexedImage::FindHistogramFirstUnused(histogram, count, found);
}

QvIndexedImage* QvGrayscaleImage::ToIndexed() {
  if (GetWidth() == 0 || GetHeight() == 0 || GetRowBytes() == 0) QV_THROW(kQvErrParam);
  QvColorTable ramp;
  // The ramp's order matches Level, so index v shows what value v showed here.
  ramp.BecomeGrayscalePalette(mBlackValue == 255 ? 255 : 0);
  std::unique_ptr<QvIndexedImage> result(
      new (std::nothrow) QvIndexedImage(GetWidth(), GetHeight(), &ramp, QvDefaultRowBytesProc, nullptr, 1));
  QV_THROW_IF_NULL(result, kQvErrMemory);
  QvImageLock from(*this);
  QvImageLock to(*result);
  for (u32 y = 0; y < GetHeight(); ++y)
    std::memcpy(to.Pixels() + u64(y) * result->GetRowBytes(), from.Pixels() + u64(y) * GetRowBytes(), GetWidth());
  return result.release();
}

QvBitmapImage* QvGrayscaleImage::NewWhiteBitmap() const {
  std::unique_ptr<QvBitmapImage> bitmap(
      new (std::nothrow) QvBitmapImage(GetWidth(), GetHeight(), QvDefaultRowBytesProc, nullptr, 1));
  QV_THROW_IF_NULL(bitmap, kQvErrMemory);
  {
    QvImageLock lock(*bitmap);
    // Fills every bit with the value that is not the bitmap's black value; with black value 1,
    // zero bytes are white.
    std::memset(lock.Pixels(), bitmap->GetBitmapBlackValue() ? 0x00 : 0xFF,
                u64(bitmap->GetRowBytes()) * bitmap->GetHeight());
  }
  return bitmap.release();
}

QvBitmapImage* QvGrayscaleImage::ToBitmap(u8 threshold) {
  std::unique_ptr<QvBitmapImage> result(NewWhiteBitmap());
  const u8 black = result->GetBitmapBlackValue();
  QvImageLock from(*this);
  QvImageLock to(*result);
  for (u32 y = 0; y < GetHeight(); ++y) {
    const u8* row = from.Pixels() + u64(y) * GetRowBytes();
    for (u32 x = 0; x < GetWidth(); ++x)
      if (Level(row[x]) <= threshold) QvBitmapImage::SetPixel(to.Pixels(), result->GetRowBytes(), x, y, black);
  }
  return result.release();
}

QvBitmapImage* QvGrayscaleImage::ToDitheredBitmap() {
  std::unique_ptr<QvBitmapImage> result(NewWhiteBitmap());
  const u32 w = GetWidth();
  // current holds the error carried into this row, and next gathers the error for the row below.
  // Value-initialised to zero, with at least one element so that a zero width still allocates.
  std::unique_ptr<i16[]> current(new (std::nothrow) i16[w ? w : 1]());
  std::unique_ptr<i16[]> next(new (std::nothrow) i16[w ? w : 1]());
  if (!current || !next) QV_THROW(kQvErrMemory);
  const u8 black = result->GetBitmapBlackValue();
  QvImageLock from(*this);
  QvImageLock to(*result);
  for (u32 y = 0; y < GetHeight(); ++y) {
    const u8* row = from.Pixels() + u64(y) * GetRowBytes();
    // After the swap, next holds the finished row's errors, so it is zeroed before it gathers new
    // ones.
    std::fill(next.get(), next.get() + w, 0);
    int carry = 0;
    for (u32 x = 0; x < w; ++x) {
      const int t = Level(row[x]) + carry + current[x];
      int e = t;
      // Above 127 the pixel stays white and owes t - 255; otherwise it turns black and owes t. For
      // level 200 with no carried error, e = -55 and q = -3, so -21 goes right, -15 below, -9
      // below-left and -3 below-right.
      if (t > 127)
        e = t - 255;
      else
        QvBitmapImage::SetPixel(to.Pixels(), result->GetRowBytes(), x, y, black);
      // Division truncates toward zero, as the diffusion's arithmetic wants.
      const int q = e / 16;
      carry = 7 * q;
      next[x] = i16(next[x] + 5 * q);
      if (x > 0) next[x - 1] = i16(next[x - 1] + 3 * q);
      if (x + 1 < w) next[x + 1] = i16(next[x + 1] + q);
    }
    // The gathered errors become the next row's input.
    std::swap(current, next);
  }
  return result.release();
}
