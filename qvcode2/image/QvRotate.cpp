/*
 * Rotation for the RGB, indexed, grayscale and bitmap image classes, built on the shared steps in
 * QvRotate.h. Each Rotate(angle, background) refuses a locked source and builds a Turn from the
 * angle. If its cosine or sine is within the quarter-turn slack, it hands off to Rotate90, which
 * copies pixels exactly through QuarterTurn and TurnQuarters. Any other angle makes a new image
 * sized to the turned bounding box. RGB, indexed and grayscale sources are sampled bilinearly,
 * while bitmaps take the nearest source pixel. The result is returned as a raw pointer released
 * from a unique_ptr.
 */
#include "qvcode2/image/QvRotate.h"

#include <cstring>
#include <limits>

#include "qvcode2/image/QvBitmapImage.h"
#include "qvcode2/image/QvGrayscaleImage.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/image/QvRGBImage.h"

namespace QvRotate {

u32 Quarter(float angle) {
  CheckAngle(angle);
  const float degrees = angle * 180.0f / QvPI;
  if (!std::isfinite(degrees)) QV_THROW(kQvErrParam);
  // fmod of the whole number of degrees reduces exactly what repeated additions of 360 would.
  double d = std::fmod(double(std::trunc(degrees) + 1.0f), 360.0);
  // fmod keeps the sign of its first operand, so negative angles are moved up into 0..360: -90
  // degrees gives trunc(-90) + 1 = -89, then 271, then quarter 3.
  if (d < 0) d += 360.0;
  // Example: 89.8 degrees gives trunc 89 + 1 = 90, so quarter 1; 88.9 gives 89, so quarter 0.
  return u32(d) / 90;
}

QvUnsPoint32 TurnedSize(u32 w, u32 h, float c, float s) {
  const double ac = std::fabs(double(c)), as = std::fabs(double(s));
  // The | 1 makes each side odd: w = 100, h = 50 at 30 degrees gives trunc(43.3 + 50) = 93 for the
  // height and trunc(86.6 + 25) = 111 for the width.
  const u64 newH = u64(std::trunc(double(h) * ac + double(w) * as)) | 1;
  const u64 newW = u64(std::trunc(double(w) * ac + double(h) * as)) | 1;
  // Summed in 64 bits, since w + h can pass 32 bits; the u32 check below then catches sides that
  // do.
  const u64 limit = u64(w) + h;
  if (limit < newH || limit < newW) QV_THROW(kQvErrData);
  if (newW > std::numeric_limits<u32>::max() || newH > std::numeric_limits<u32>::max()) QV_THROW(kQvErrMemory);
  return {u32(newW), u32(newH)};
}

QvUnsPoint32 ResultSize(u32 w, u32 h, float angle) {
  CheckAngle(angle);
  // The negative angle gives the map from the result back into the source, the same one Turn uses.
  const float c = QvCos(-angle), s = QvSin(-angle);
  if (!IsQuarterTurn(c, s)) return TurnedSize(w, h, c, s);
  // An odd number of quarter turns swaps width and height.
  if (Quarter(angle) % 2) return {h, w};
  return {w, h};
}

namespace {

// Calls copy(x, y, sx, sy) for every result pixel with the source pixel that lands there.
template <class Copy>
void WalkQuarters(u32 q, u32 w, u32 h, u32 dstW, u32 dstH, Copy copy) {
  for (u32 y = 0; y < dstH; ++y) {
    for (u32 x = 0; x < dstW; ++x) {
      switch (q) {
        // For q = 1, result (x, y) takes source (y, h - 1 - x), so the result's top row is the
        // source's left column read bottom to top.
        case 1: copy(x, y, y, h - 1 - x); break;
        case 2: copy(x, y, w - 1 - x, h - 1 - y); break;
        // Reached for q = 3; TurnQuarters refuses every other value before walking.
        default: copy(x, y, w - 1 - y, x); break;
      }
    }
  }
}

}  // namespace

void TurnQuarters(const QvRealImage& source, QvRealImage& result, u32 q) {
  if (q < 1 || q > 3) QV_THROW(kQvErrData);
  const u32 w = source.GetWidth(), h = source.GetHeight();
  const u32 dstW = result.GetWidth(), dstH = result.GetHeight();
  const bool across = q != 2;
  // The result must already have the quarter-turned size; a mismatch is an internal error, not bad
  // input.
  if (dstW != (across ? h : w) || dstH != (across ? w : h)) QV_THROW(kQvErrInternal);
  CheckRows(result);
  Lock from(source);
  Lock to(result);
  const u8* src = from.Pixels();
  u8* dst = to.Pixels();
  const u32 srcRowBytes = source.GetRowBytes(), dstRowBytes = result.GetRowBytes();
  const u32 bits = u32(source.GetBitsPerChannel()) * source.GetChannels();
  // One-bit pixels are bit-packed and go through the bitmap accessors; anything else is copied as
  // bits / 8 whole bytes.
  if (bits == 1) {
    WalkQuarters(q, w, h, dstW, dstH, [&](u32 x, u32 y, u32 sx, u32 sy) {
      QvBitmapImage::SetPixel(dst, dstRowBytes, x, y, QvBitmapImage::GetPixel(src, srcRowBytes, sx, sy));
    });
    return;
  }
  const u32 pixelBytes = bits / 8;
  WalkQuarters(q, w, h, dstW, dstH, [&](u32 x, u32 y, u32 sx, u32 sy) {
    // Offsets are formed in 64 bits so that large rows times row bytes cannot wrap.
    std::memcpy(dst + u64(y) * dstRowBytes + u64(x) * pixelBytes, src + u64(sy) * srcRowBytes + u64(sx) * pixelBytes,
                pixelBytes);
  });
}

}  // namespace QvRotate

using namespace QvRotate;

namespace {

// The cosine and sine that turn the result's pixels back into the source.
struct Turn {
  float c = 1;
  float s = 0;
  explicit Turn(float angle) {
    CheckAngle(angle);
    c = QvCos(-angle);
    s = QvSin(-angle);
  }
  bool Quarter() const { return IsQuarterTurn(c, s); }
};

// Turns a failed nothrow allocation into a memory error and takes ownership of the new image.
template <class Image>
std::unique_ptr<Image> Made(Image* image) {
  QV_THROW_IF_NULL(image, kQvErrMemory);
  return std::unique_ptr<Image>(image);
}

std::unique_ptr<QvRGBImage> NewRGB(u32 w, u32 h) {
  return Made(new (std::nothrow) QvRGBImage(w, h, QvDefaultRowBytesProc, nullptr, 1));
}

}  // namespace

// RGB.

QvImage* QvRGBImage::Rotate(float angle, const QvRGBColor& background) {
  CheckUnlocked(*this);
  const Turn turn(angle);
  // A quarter turn copies exactly and takes no background.
  if (turn.Quarter()) return Rotate90(angle);
  const u8 fill[3] = {background.red, background.green, background.blue};
  return TurnBilinear<3>(*this, turn.c, turn.s, fill, NewRGB,
                         [](const u8* row, u64 x, u8* v) { std::memcpy(v, row + x * 3, 3); })
      .release();
}

QvImage* QvRGBImage::Rotate(float angle) { return Rotate(angle, QvRGBColor{0, 0, 0}); }

QvRGBImage* QvRGBImage::Rotate90(float angle) {
  return QuarterTurn(*this, angle, [](u32 w, u32 h) { return NewRGB(w, h).release(); });
}

// Indexed.

QvImage* QvIndexedImage::Rotate(float angle, const QvRGBColor& background) {
  CheckUnlocked(*this);
  const Turn turn(angle);
  if (turn.Quarter()) return Rotate90(angle);
  const u8 fill[3] = {background.red, background.green, background.blue};
  // Bilinear mixing yields colours outside the palette, so the turned indexed image comes out as
  // RGB, read through the expanded palette.
  const QvFullPalette palette(mPalette);
  return TurnBilinear<3>(*this, turn.c, turn.s, fill, NewRGB,
                         [&palette](const u8* row, u64 x, u8* v) { std::memcpy(v, palette.rgb + u32(row[x]) * 3, 3); })
      .release();
}

QvImage* QvIndexedImage::Rotate(float angle) {
  const QvFullPalette palette(mPalette);
  // With no colour given, the background is the palette entry at the image's background index.
  const u8* entry = palette.rgb + u32(mBackgroundIndex) * 3;
  return Rotate(angle, QvRGBColor{entry[0], entry[1], entry[2]});
}

QvIndexedImage* QvIndexedImage::Rotate90(float angle) {
  return QuarterTurn(*this, angle, [this](u32 w, u32 h) {
    return Made(new (std::nothrow) QvIndexedImage(w, h, &mPalette, QvDefaultRowBytesProc, nullptr, 1)).release();
  });
}

// Grayscale.

QvImage* QvGrayscaleImage::Rotate(float angle, const QvRGBColor& background) {
  CheckUnlocked(*this);
  const Turn turn(angle);
  if (turn.Quarter()) return Rotate90(angle);
  // One channel, so only the red level of the background is used as the fill.
  const u8 fill[1] = {background.red};
  auto make = [this](u32 w, u32 h) {
    return Made(new (std::nothrow) QvGrayscaleImage(w, h, mBackground, mBlackValue, QvDefaultRowBytesProc, nullptr, 1));
  };
  return TurnBilinear<1>(*this, turn.c, turn.s, fill, make, [](const u8* row, u64 x, u8* v) { v[0] = row[x]; })
      .release();
}

QvImage* QvGrayscaleImage::Rotate(float angle) { return Rotate(angle, QvRGBColor{0, 0, 0}); }

QvGrayscaleImage* QvGrayscaleImage::Rotate90(float angle) {
  return QuarterTurn(*this, angle, [this](u32 w, u32 h) {
    return Made(new (std::nothrow) QvGrayscaleImage(w, h, mBackground, mBlackValue, QvDefaultRowBytesProc, nullptr, 1))
        .release();
  });
}

// Bitmap.

namespace {

std::unique_ptr<QvBitmapImage> NewBitmapLike(u32 w, u32 h, QvBitmapColor background, u8 black) {
  auto bitmap = Made(new (std::nothrow) QvBitmapImage(w, h, QvDefaultRowBytesProc, nullptr, 1));
  bitmap->SetBitmapBlackValue(black);
  bitmap->SetBackgroundColor(background);
  return bitmap;
}

}  // namespace

QvImage* QvBitmapImage::Rotate(float angle, const QvRGBColor& background) {
  // A background brighter than 128 fills with the value opposite mBlackValue; any other fills with
  // mBlackValue.
  const u8 fill =
      QvGrayLuminance(background.red, background.green, background.blue) > 128.0f ? u8(1 - mBlackValue) : mBlackValue;
  CheckUnlocked(*this);
  const Turn turn(angle);
  if (turn.Quarter()) return Rotate90(angle);
  Lock from(*this);
  CheckNotEmpty(*this);
  const u32 w = GetWidth(), h = GetHeight(), rowBytes = GetRowBytes();
  const QvUnsPoint32 size = TurnedSize(w, h, turn.c, turn.s);
  auto result = NewBitmapLike(size.h, size.v, mBackground, mBlackValue);
  CheckRows(*result);
  Lock to(*result);
  const u32 dstRowBytes = result->GetRowBytes();
  WalkTurned(w, h, size.h, size.v, turn.c, turn.s, [&](u32 x, u32 y, float sx, float sy) {
    // Adding 0.5 and truncating toward zero picks the nearest pixel for non-negative points, but a
    // point at -0.7 also lands on column 0.
    const i64 ix = i64(std::trunc(double(sx) + 0.5)), iy = i64(std::trunc(double(sy) + 0.5));
    const bool inside = ix >= 0 && iy >= 0 && ix < i64(w) && iy < i64(h);
    SetPixel(to.Pixels(), dstRowBytes, x, y, inside ? GetPixel(from.Pixels(), rowBytes, u32(ix), u32(iy)) : fill);
  });
  return result.release();
}

QvImage* QvBitmapImage::Rotate(float angle) {
  // Only a black or white background maps to a fill level; any other raises 21.
  if (mBackground != kQvBitmapBlack && mBackground != kQvBitmapWhite) QV_THROW(kQvErrParam);
  const u8 level = mBackground == kQvBitmapWhite ? 255 : 0;
  return Rotate(angle, QvRGBColor{level, level, level});
}

QvBitmapImage* QvBitmapImage::Rotate90(float angle) {
  return QuarterTurn(*this, angle,
                     [this](u32 w, u32 h) { return NewBitmapLike(w, h, mBackground, mBlackValue).release(); });
}
