/*
 * Implements the 1-bit image: copying, filling with the background, drawing into an RGB buffer,
 * masking and blending a packed R, G, B source through the bitmap, coverage resampling and
 * conversion to a two-entry indexed image. All pixel reads and writes here go through the static
 * GetPixel and SetPixel bit helpers, and the pixel loops run under a QvImageLock. The black value
 * travels with the bits: copies, pieces and resized bitmaps take this bitmap's black value so that
 * stored bits keep their colour, and SetSelf refuses a source whose black value differs.
 */
#include "qvcode2/image/QvBitmapImage.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/image/QvIndexedImage.h"

namespace {

// Calls apply(destination pixel, source pixel) for every pixel of srcRect whose mask bit is not
// black; the packed R, G, B source advances over black pixels as well.
template <class Apply>
void ForEachOpenPixel(const u8* mask, u32 maskRowBytes, u8 black, QvUnsRect32 srcRect, QvUnsPoint32 dstPt,
                      u32 dstRowBytes, u16 pixelBytes, void* dst, u32 srcRowBytes, const void* src, Apply apply) {
  // Source rows are packed srcRowBytes apart and start at srcRect's top-left, so source row 0
  // pairs with mask row srcRect.top; the destination row is offset by dstPt in whole rows and
  // pixels.
  for (u32 y = srcRect.top; y < srcRect.bottom; ++y) {
    const u8* s = static_cast<const u8*>(src) + u64(y - srcRect.top) * srcRowBytes;
    u8* d = static_cast<u8*>(dst) + u64(dstPt.v + u64(y - srcRect.top)) * dstRowBytes + u64(dstPt.h) * pixelBytes;
    for (u32 x = srcRect.left; x < srcRect.right; ++x, s += 3, d += pixelBytes)
      if (QvBitmapImage::GetPixel(mask, maskRowBytes, x, y) != black) apply(d, s);
  }
}

}  // namespace

// An empty bitmap with one 1-bit channel and no clearing; Duplicate uses it as the target of
// operator=.
QvBitmapImage::QvBitmapImage(QvRowBytesProc proc, QvBaseBuffer* buffer)
    : QvRealImage(0, 0, 1, 1, proc, buffer, kQvImageTypeGray, 0) {}

QvBitmapImage::QvBitmapImage(u32 width, u32 height, QvRowBytesProc proc, QvBaseBuffer* buffer, u8 clear)
    : QvRealImage(width, height, 1, 1, proc, buffer, kQvImageTypeGray, clear) {
  if (clear) SetBufferToBackground();
}

// The base is built at the other's size, then operator= copies the background, black value, client
// value, pixels and format record.
QvBitmapImage::QvBitmapImage(const QvBitmapImage& other, QvRowBytesProc proc, QvBaseBuffer* buffer)
    : QvRealImage(other.GetWidth(), other.GetHeight(), 1, 1, proc, buffer, kQvImageTypeGray, 0) {
  *this = other;
}

QvBitmapImage& QvBitmapImage::operator=(const QvBitmapImage& other) {
  if (this == &other) return *this;
  SetSize(other.GetWidth(), other.GetHeight());
  mBackground = other.mBackground;
  SetClientValue(other.GetClientValue());
  // The black value is copied before the pixels because SetSelf refuses a source bitmap whose
  // black value differs from this one's.
  mBlackValue = other.mBlackValue;
  Set({0, 0}, const_cast<QvBitmapImage*>(&other));
  CopyFormatInfo(&other);
  return *this;
}

void QvBitmapImage::SetBitmapBlackValue(u8 value) {
  if (value > 1) QV_THROW(kQvErrParam);
  mBlackValue = value;
}

QvImage* QvBitmapImage::Duplicate() {
  // If the copy below throws, the unique_ptr frees the new bitmap.
  std::unique_ptr<QvBitmapImage> copy(new (std::nothrow) QvBitmapImage(QvDefaultRowBytesProc, nullptr));
  QV_THROW_IF_NULL(copy, kQvErrMemory);
  *copy = *this;
  return copy.release();
}

QvRealImage* QvBitmapImage::GetSelf(QvUnsRect32 rect) {
  auto* piece = new (std::nothrow)
      QvBitmapImage(rect.right - rect.left, rect.bottom - rect.top, QvDefaultRowBytesProc, nullptr, 1);
  QV_THROW_IF_NULL(piece, kQvErrMemory);
  // The copied bits mean what they meant here only under the same black value.
  piece->mBlackValue = mBlackValue;
  return piece;
}

// Only validates the source; this method writes no pixels.
void QvBitmapImage::SetSelf(const QvUnsPoint32&, QvRealImage* src) {
  auto* bitmap = dynamic_cast<QvBitmapImage*>(src);
  if (!bitmap || bitmap->mBlackValue != mBlackValue) QV_THROW(kQvErrParam);
}

void QvBitmapImage::SetBufferToBackground() {
  if (!IsAllocated()) return;
  // A bit equal to the black value shows black, so the buffer is filled with ones exactly when
  // "black value is 1" and "background is black" agree. Example: black value 0 with a white
  // background gives false == false, so 0xFF, and bit 1 shows white.
  const bool ones = (mBlackValue == 1) == (mBackground == kQvBitmapBlack);
  QvImageLock lock(*this);
  std::memset(lock.Pixels(), ones ? 0xFF : 0x00, GetBufferBytes());
}

void QvBitmapImage::DrawAsRGB(QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes, u16 pixelBytes, u16 rIndex,
                              u16 gIndex, u16 bIndex, void* dst) const {
  CheckInside(srcRect);
  QvImageLock lock(*this);
  for (u32 y = srcRect.top; y < srcRect.bottom; ++y)
    for (u32 x = srcRect.left; x < srcRect.right; ++x) {
      const u8 value = GetPixel(lock.Pixels(), GetRowBytes(), x, y) == mBlackValue ? 0 : 255;
      u8* d = DestPixel(dst, srcRect, dstPt, dstRowBytes, pixelBytes, x, y);
      d[rIndex] = value;
      d[gIndex] = value;
      d[bIndex] = value;
    }
}

void QvBitmapImage::Mask1Bit(QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes, u16 pixelBytes, u16 rIndex,
                             u16 gIndex, u16 bIndex, void* dst, u32 srcRowBytes, void* src) {
  // Both buffers are required; a null one raises the internal error before anything is locked.
  if (!dst || !src) QV_THROW(kQvErrInternal);
  CheckInside(srcRect);
  QvImageLock lock(*this);
  ForEachOpenPixel(lock.Pixels(), GetRowBytes(), mBlackValue, srcRect, dstPt, dstRowBytes, pixelBytes, dst, srcRowBytes,
                   src, [=](u8* d, const u8* s) {
                     d[rIndex] = s[0];
                     d[gIndex] = s[1];
                     d[bIndex] = s[2];
                   });
}

void QvBitmapImage::BlendRGBMasked(float ratio, QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes,
                                   u16 pixelBytes, u16 rIndex, u16 gIndex, u16 bIndex, void* dst, u32 srcRowBytes,
                                   void* src) {
  if (!dst || !src) QV_THROW(kQvErrInternal);
  CheckInside(srcRect);
  // The weight is worked out once from ratio and reused for every channel of every open pixel.
  const i32 w = BlendWeight(ratio);
  QvImageLock lock(*this);
  ForEachOpenPixel(lock.Pixels(), GetRowBytes(), mBlackValue, srcRect, dstPt, dstRowBytes, pixelBytes, dst, srcRowBytes,
                   src, [=](u8* d, const u8* s) {
                     d[rIndex] = BlendByte(d[rIndex], s[0], w);
                     d[gIndex] = BlendByte(d[gIndex], s[1], w);
                     d[bIndex] = BlendByte(d[bIndex], s[2], w);
                   });
}

QvBitmapImage* QvBitmapImage::Resize(u8 quick, u32 width, u32 height) {
  std::unique_ptr<QvBitmapImage> result(new (std::nothrow)
                                            QvBitmapImage(width, height, QvDefaultRowBytesProc, nullptr, 1));
  QV_THROW_IF_NULL(result, kQvErrMemory);
  // Background and black value carry over so the copied bits keep their meaning; the bits
  // themselves are resampled raw, so a set bit counts as covering whatever colour it shows.
  result->mBackground = mBackground;
  result->mBlackValue = mBlackValue;
  if (width == 0 || height == 0) return result.release();

  QvImageLock to(*result);
  // Every bit starts at 0 and the loop below only sets bits to 1, so pixels that are not covered
  // enough stay 0.
  std::memset(to.Pixels(), 0, result->GetBufferBytes());

  // Quick mode reads every rowStep-th row and every colStep-th column of a large source.
  u64 sw = GetWidth(), sh = GetHeight();
  u64 rowStep = 1, colStep = 1;
  if (quick) {
    // Example: an 800-row source gives (20 + 10) / 2 = 15, so rows 0, 15, ..., 780 are read and sh
    // becomes 53; sources under 120 rows or columns keep a step of 1.
    rowStep = std::max<u64>(1, (sh / 40 + sh / 80) / 2);
    sh /= rowStep;
    colStep = std::max<u64>(1, (sw / 40 + sw / 80) / 2);
    sw /= colStep;
  }
  // Nothing covers any new pixel, as for a source without a set bit.
  if (sw == 0 || sh == 0) return result.release();

  // Exact geometry: along x a source pixel i spans [i x width, (i + 1) x width) and a new pixel X
  // spans [X x sw, (X + 1) x sw); likewise along y. A new pixel's area is sw x sh units, and the
  // covered area is summed without rounding, so a strong reduction keeps what it covers.
  const unsigned __int128 needed = static_cast<unsigned __int128>(128) * sw * sh;
  std::vector<u64> covered;
  covered.resize(width);
  QvImageLock from(*this);
  const u8* source = from.Pixels();
  const u32 srcRowBytes = GetRowBytes();
  for (u64 Y = 0; Y < height; ++Y) {
    std::fill(covered.begin(), covered.end(), 0);
    const u64 top = Y * sh, bottom = top + sh;
    // j starts at the first source row that overlaps new row Y and stops past it; since bottom <=
    // height x sh, j never reaches sh.
    for (u64 j = top / height; j * height < bottom; ++j) {
      const u64 wy = std::min((j + 1) * height, bottom) - std::max(j * height, top);
      const u8* row = source + j * rowStep * srcRowBytes;
      for (u64 i = 0; i < sw; ++i) {
        // With zero row bytes and y 0, GetPixel reads bit i x colStep of this row; clear bits add
        // nothing.
        if (!GetPixel(row, 0, u32(i * colStep), 0)) continue;
        const u64 left = i * width, right = left + width;
        for (u64 X = left / sw; X * sw < right; ++X)
          covered[X] += (std::min((X + 1) * sw, right) - std::max(X * sw, left)) * wy;
      }
    }
    for (u64 X = 0; X < width; ++X)
      if (static_cast<unsigned __int128>(covered[X]) * 255 >= needed)
        SetPixel(to.Pixels(), result->GetRowBytes(), u32(X), u32(Y), 1);
  }
  return result.release();
}

QvIndexedImage* QvBitmapImage::ToIndexed() {
  QvColorTable palette(2);
  palette.SetTableColor(mBlackValue, 0, 0, 0);
  palette.SetTableColor(1 - mBlackValue, 255, 255, 255);
  std::unique_ptr<QvIndexedImage> result(
      new (std::nothrow) QvIndexedImage(GetWidth(), GetHeight(), &palette, QvDefaultRowBytesProc, nullptr, 1));
  QV_THROW_IF_NULL(result, kQvErrMemory);
  if (GetWidth() == 0 || GetHeight() == 0) return result.release();
  QvImageLock from(*this);
  QvImageLock to(*result);
  for (u32 y = 0; y < GetHeight(); ++y) {
    u8* row = to.Pixels() + u64(y) * result->GetRowBytes();
    // One byte per pixel holding the bit itself, which the palette above maps back to black or
    // white.
    for (u32 x = 0; x < GetWidth(); ++x) row[x] = GetPixel(from.Pixels(), GetRowBytes(), x, y);
  }
  return result.release();
}
