/*
 * Holds an 8-bit, 3-channel RGB image in a QvRealImage buffer, with pixels packed R, G, B and rows
 * GetRowBytes apart. All pixel access goes through a QvImageLock. Copying is centralised in
 * operator=, which the copy constructor and Duplicate both use. The other members work directly on
 * the locked bytes: drawing into interleaved destinations, resizing through QvResample, in-place
 * sharpening, an exact-colour histogram, thresholding to a bitmap, and painting through a mask.
 */
#include "qvcode2/image/QvRGBImage.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/image/QvBitmapImage.h"
#include "qvcode2/image/QvResample.h"

// An empty 0 x 0 image, not cleared.
QvRGBImage::QvRGBImage(QvRowBytesProc proc, QvBaseBuffer* buffer) : QvRGBImage(0, 0, proc, buffer, 0) {}

QvRGBImage::QvRGBImage(u32 width, u32 height, QvRowBytesProc proc, QvBaseBuffer* buffer, u8 clear)
    : QvRealImage(width, height, 8, 3, proc, buffer, kQvImageTypeRGB, clear) {}

// A buffer of the other image's size is made and cleared, then operator= copies the pixels and
// settings.
QvRGBImage::QvRGBImage(const QvRGBImage& other, QvRowBytesProc proc, QvBaseBuffer* buffer)
    : QvRGBImage(other.GetWidth(), other.GetHeight(), proc, buffer, 1) {
  *this = other;
}

QvRGBImage& QvRGBImage::operator=(const QvRGBImage& other) {
  // The self-assignment guard avoids resizing an image onto itself before copying from it.
  if (this == &other) return *this;
  // The size is set first, then the pixels are copied from the origin, then format info.
  // const_cast is used because Set takes a non-const source.
  SetSize(other.GetWidth(), other.GetHeight());
  mBackground = other.mBackground;
  SetClientValue(other.GetClientValue());
  Set({0, 0}, const_cast<QvRGBImage*>(&other));
  CopyFormatInfo(&other);
  return *this;
}

QvImage* QvRGBImage::Duplicate() {
  // Default row bytes and no buffer are used, and assignment does all the copying.
  std::unique_ptr<QvRGBImage> copy(new (std::nothrow) QvRGBImage(QvDefaultRowBytesProc, nullptr));
  QV_THROW_IF_NULL(copy, kQvErrMemory);
  *copy = *this;
  return copy.release();
}

void QvRGBImage::DrawAsRGB(QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes, u16 pixelBytes, u16 rIndex,
                           u16 gIndex, u16 bIndex, void* dst) const {
  CheckInside(srcRect);
  // An empty rect returns after the bounds check, without locking.
  if (srcRect.IsEmpty()) return;
  QvImageLock lock(*this);
  const u64 rowLength = u64(srcRect.right - srcRect.left) * 3;
  for (u32 y = srcRect.top; y < srcRect.bottom; ++y) {
    const u8* s = lock.Pixels() + u64(y) * GetRowBytes() + u64(srcRect.left) * 3;
    u8* d = DestPixel(dst, srcRect, dstPt, dstRowBytes, pixelBytes, srcRect.left, y);
    // When the destination is packed 3-byte RGB in source order, each row is one memcpy.
    if (pixelBytes == 3 && rIndex == 0 && gIndex == 1 && bIndex == 2) {
      std::memcpy(d, s, rowLength);
      continue;
    }
    // Otherwise channels go to their indexed bytes, and the other bytes of a wider destination
    // pixel are left alone.
    for (u32 x = srcRect.left; x < srcRect.right; ++x, s += 3, d += pixelBytes) {
      d[rIndex] = s[0];
      d[gIndex] = s[1];
      d[bIndex] = s[2];
    }
  }
}

QvRealImage* QvRGBImage::GetSelf(QvUnsRect32 rect) {
  // A new cleared image of the rectangle's size; no pixels are copied into it here.
  auto* piece =
      new (std::nothrow) QvRGBImage(rect.right - rect.left, rect.bottom - rect.top, QvDefaultRowBytesProc, nullptr, 1);
  QV_THROW_IF_NULL(piece, kQvErrMemory);
  return piece;
}

void QvRGBImage::SetBufferToBackground() {
  QvImageLock lock(*this);
  for (u32 y = 0; y < GetHeight(); ++y) {
    u8* p = lock.Pixels() + u64(y) * GetRowBytes();
    // Only the width × 3 bytes of each row are set; row padding is untouched.
    for (u32 x = 0; x < GetWidth(); ++x, p += 3) {
      p[0] = mBackground.red;
      p[1] = mBackground.green;
      p[2] = mBackground.blue;
    }
  }
}

QvRGBImage* QvRGBImage::Resize(u8 quick, u32 width, u32 height) {
  QvBaseBuffer* buffer = CloneBuffer();
  // The image takes the buffer over as soon as its constructor runs, also when that fails.
  std::unique_ptr<QvRGBImage> result(new (std::nothrow) QvRGBImage(width, height, GetRowBytesProc(), buffer, 1));
  // The constructor never ran, so the cloned buffer is still owned here.
  if (!result) {
    delete buffer;
    QV_THROW(kQvErrMemory);
  }
  {
    QvImageLock from(*this);
    QvImageLock to(*result);
    // A nonzero quick selects QvInvResizeRGB and passes quick along; zero selects QvResize8Bit.
    if (quick)
      QvInvResizeRGB(from.Pixels(), to.Pixels(), 3, 3, GetRowBytes(), result->GetRowBytes(), GetWidth(), GetHeight(),
                     width, height, quick);
    else
      QvResize8Bit(from.Pixels(), to.Pixels(), 3, 3, 3, GetRowBytes(), result->GetRowBytes(), GetWidth(), GetHeight(),
                   width, height, 0);
  }
  // Format info and background carry over; the client value does not.
  result->CopyFormatInfo(this);
  result->mBackground = mBackground;
  return result.release();
}

QvRGBImage* QvRGBImage::QuickResize(float factor) {
  // Each dimension is scaled separately by ScaledSize.
  return QuickResize(ScaledSize(GetWidth(), factor), ScaledSize(GetHeight(), factor));
}

void QvRGBImage::SharpenData(short amount) {
  if (IsLocked() || GetWidth() == 0 || GetHeight() == 0 || GetRowBytes() == 0) QV_THROW(kQvErrParam);
  QvImageLock lock(*this);
  SharpenData(lock.Pixels(), GetWidth(), GetHeight(), GetRowBytes(), amount);
}

void QvRGBImage::SharpenData(u8* pixels, u32 width, u32 height, u32 rowBytes, short amount) {
  // The border pixels are never changed, and images smaller than 3 × 3 are left as they are.
  if (width < 3 || height < 3) return;
  for (u32 y = 1; y + 1 < height; ++y) {
    u8* row = pixels + u64(y) * rowBytes;
    for (u32 x = 1; x + 1 < width; ++x) {
      for (u32 c = 0; c < 3; ++c) {
        u8* p = row + u64(x) * 3 + c;
        const u8* up = p - rowBytes;
        const u8* down = p + rowBytes;
        // Work is in place, so the neighbours above and to the left have already been sharpened.
        // The weights 5 × 4 + 4 × 4 make 36, so mean is a weighted average of the eight neighbours
        // without the centre.
        const i32 edges = p[-3] + p[3] + up[0] + down[0];
        const i32 corners = up[-3] + up[3] + down[-3] + down[3];
        const i32 mean = (5 * edges + 4 * corners) / 36;
        // value = p + (p − mean) × amount / 32, then clamped. For example, p=100, mean=80 and
        // amount=16 give 110.
        const i32 value = (((i32(*p) - mean) * amount) >> 5) + *p;
        *p = u8(std::clamp(value, 0, 255));
      }
    }
  }
}

void QvRGBImage::CalcHistogram(QvRGBHistEntry24Bit* entries, u32 max, u8& overflow, u32& count) {
  if (!entries) QV_THROW(kQvErrInternal);
  if (IsLocked() || GetWidth() == 0 || GetHeight() == 0 || GetRowBytes() == 0) QV_THROW(kQvErrUnhandled);
  // Only the first max entries are cleared, and the colour search is linear, so time grows with
  // pixels × distinct colours.
  std::fill(entries, entries + max, QvRGBHistEntry24Bit{0, 0, 0, 0});
  count = 0;
  QvImageLock lock(*this);
  for (u32 y = 0; y < GetHeight(); ++y) {
    const u8* p = lock.Pixels() + u64(y) * GetRowBytes();
    for (u32 x = 0; x < GetWidth(); ++x, p += 3) {
      QvRGBHistEntry24Bit* const end = entries + count;
      QvRGBHistEntry24Bit* found = std::find_if(entries, end, [p](const QvRGBHistEntry24Bit& e) {
        return e.red == p[0] && e.green == p[1] && e.blue == p[2];
      });
      if (found != end) {
        ++found->count;
        continue;
      }
      // count is raised before the check. On the (max+1)th distinct colour it ends at max + 1 with
      // overflow 1, and the entries hold the first max colours.
      if (++count > max) {
        overflow = 1;
        return;
      }
      *end = QvRGBHistEntry24Bit{p[0], p[1], p[2], 1};
    }
  }
  overflow = 0;
}

QvBitmapImage* QvRGBImage::ToBitmap() {
  if (IsLocked() || GetWidth() == 0 || GetHeight() == 0 || GetRowBytes() == 0) QV_THROW(kQvErrParam);
  std::unique_ptr<QvBitmapImage> result(
      new (std::nothrow) QvBitmapImage(GetWidth(), GetHeight(), QvDefaultRowBytesProc, nullptr, 1));
  QV_THROW_IF_NULL(result, kQvErrMemory);
  // The bitmap's black value decides which bit means dark; white is the other bit.
  const u8 black = result->GetBitmapBlackValue();
  const u8 white = u8(1 - black);
  QvImageLock from(*this);
  QvImageLock to(*result);
  for (u32 y = 0; y < GetHeight(); ++y) {
    const u8* p = from.Pixels() + u64(y) * GetRowBytes();
    for (u32 x = 0; x < GetWidth(); ++x, p += 3)
      QvBitmapImage::SetPixel(to.Pixels(), result->GetRowBytes(), x, y,
                              QvGrayLuminance(p[0], p[1], p[2]) > 128.0f ? white : black);
  }
  return result.release();
}

void QvRGBImage::ApplyMask(const QvBitmapImage* mask, const QvRGBColor* colour) {
  if (!mask) QV_THROW(kQvErrInternal);
  // The mask is read at this image's positions with its own row length, so it must be as large.
  if (mask->GetWidth() < GetWidth() || mask->GetHeight() < GetHeight()) QV_THROW(kQvErrParam);
  // With no colour given, masked pixels are painted white.
  const QvRGBColor paint = colour ? *colour : QvRGBColor{255, 255, 255};
  QvImageLock bits(*mask);
  QvImageLock lock(*this);
  for (u32 y = 0; y < GetHeight(); ++y) {
    u8* p = lock.Pixels() + u64(y) * GetRowBytes();
    for (u32 x = 0; x < GetWidth(); ++x, p += 3) {
      // Pixels whose mask bit reads 0 are skipped; any nonzero bit is painted, whatever the mask's
      // black value.
      if (!QvBitmapImage::GetPixel(bits.Pixels(), mask->GetRowBytes(), x, y)) continue;
      p[0] = paint.red;
      p[1] = paint.green;
      p[2] = paint.blue;
    }
  }
}
