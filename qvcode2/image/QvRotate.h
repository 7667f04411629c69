#pragma once
// What every image class's rotation shares: the angle arithmetic, the size of the turned picture,
// the walk of its pixels back into the source, the bilinear sampling step and the exact quarter
// turn. Angles are single-precision radians; a positive angle turns the picture clockwise on the
// screen (rows run top-down), so a quarter turn moves the left column to the top row.
//
// The arithmetic keeps the precision of each step (single or double) as it is: the sizes and the
// sampled pixels of a rotation depend on it.

#include <cmath>
#include <memory>
#include <new>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/base/QvTypes.h"
#include "qvcode2/image/QvBitmapImage.h"
#include "qvcode2/image/QvRealImage.h"

inline constexpr float QvPI = 3.1415927f;

inline float QvSin(float x) { return std::sin(x); }
inline float QvCos(float x) { return std::cos(x); }

namespace QvRotate {

// Within this of 1, a cosine or sine makes the angle a quarter turn (about 0.256 degrees).
inline constexpr double kQuarterTurnSlack = 0.99999;

// An angle that is not a finite number cannot be turned into a size or a quarter (21).
inline void CheckAngle(float angle) {
  if (!std::isfinite(angle)) QV_THROW(kQvErrParam);
}

inline bool IsQuarterTurn(float c, float s) {
  return std::fabs(double(c)) > kQuarterTurnSlack || std::fabs(double(s)) > kQuarterTurnSlack;
}

// 0 to 3 quarter turns clockwise. One degree is added before reducing, so that angles a little
// under a multiple of 90 degrees (89.8) count as that multiple.
u32 Quarter(float angle);

// The bounding box of the turned w x h picture, each side made odd so that the result has a centre
// pixel. A box larger than w + h raises 28; a side past 32 bits raises 2.
QvUnsPoint32 TurnedSize(u32 w, u32 h, float c, float s);

// The size of what Rotate makes of a w x h image: a quarter turn's or the turned bounding box.
// Raises as the rotation would (21, 28, 2).
QvUnsPoint32 ResultSize(u32 w, u32 h, float angle);

// Locks an image for the rotation and answers its pixels; no address raises 2.
class Lock {
 public:
  explicit Lock(const QvRealImage& image) : mLock(image) {
    if (!mLock.Pixels()) QV_THROW(kQvErrMemory);
  }
  u8* Pixels() const { return mLock.Pixels(); }

 private:
  QvImageLock mLock;
};

// Refuses a locked source (21) before anything is made.
inline void CheckUnlocked(const QvRealImage& image) {
  if (image.IsLocked()) QV_THROW(kQvErrParam);
}

// A source without pixels cannot be turned (21).
inline void CheckNotEmpty(const QvRealImage& image) {
  if (image.GetWidth() == 0 || image.GetHeight() == 0 || image.GetRowBytes() == 0) QV_THROW(kQvErrParam);
}

// A result whose rows cannot hold its width (2).
inline void CheckRows(const QvRealImage& image) {
  if (u64(image.GetRowBytes()) * 8 < u64(image.GetWidth()) * image.GetBitsPerChannel() * image.GetChannels())
    QV_THROW(kQvErrMemory);
}

// Calls visit(x, y, sx, sy) for every pixel (x, y) of the newW x newH result with the source point
// it is sampled at, the turned picture's centre on the source's centre.
template <class Visit>
void WalkTurned(u32 w, u32 h, u32 newW, u32 newH, float c, float s, Visit visit) {
  const i64 halfW = newW / 2, halfH = newH / 2;
  const float cx = float(w / 2), cy = float(h / 2);
  for (i64 dy = -halfH; dy <= halfH; ++dy) {
    for (i64 dx = -halfW; dx <= halfW; ++dx) {
      const double ox = double(dx) + 0.5, oy = double(dy) + 0.5;
      const float sx = (cx + float(double(c) * ox)) - float(double(s) * oy);
      const float sy = (cy + float(double(c) * oy)) + float(double(s) * ox);
      visit(u32(dx + halfW), u32(dy + halfH), sx, sy);
    }
  }
}

// One weighted source pixel added into a destination pixel of N channels. read(x, y, v) fills v
// with the source pixel's channels; outside the source the background counts instead. Samples up
// to three pixels outside the source fade into the background; farther ones reset the pixel to it.
template <int N, class Read>
void MixPixel(i64 x, i64 y, float weight, u8* dst, Read& read, const u8* background, u32 srcWidth, u32 srcHeight) {
  u8 v[N];
  if (x >= 0 && y >= 0 && x < i64(srcWidth) && y < i64(srcHeight)) {
    read(x, y, v);
  } else {
    for (int i = 0; i < N; ++i) v[i] = background[i];
  }
  if (x < -3 || y < -3 || x > i64(srcWidth) + 3 || y > i64(srcHeight) + 3) {
    for (int i = 0; i < N; ++i) dst[i] = background[i];
    return;
  }
  for (int i = 0; i < N; ++i) {
    const i64 add = i64(std::trunc(0.5 + double(float(v[i]) * weight)));
    const i64 sum = dst[i] + add;
    dst[i] = u8(sum > 255 ? 255 : sum);
  }
}

// The two source columns (or rows) of a bilinear sample at v and their weights.
struct Taps {
  i64 first;
  float firstWeight;
  float secondWeight;
};

inline Taps TapsAt(float v) {
  const float whole = std::trunc(v);
  float frac = v - whole;
  if (frac < 0) frac += 1;
  const i64 i = v >= 0 ? i64(whole) : i64(std::trunc(v - 1.0f));
  if (frac < 0.5f) return {i - 1, 0.5f - frac, 0.5f + frac};
  return {i, 1.5f - frac, frac - 0.5f};
}

// The bilinear sample at (sx, sy) into a destination pixel that holds zeros.
template <int N, class Read>
void SampleBilinear(float sx, float sy, u8* dst, Read& read, const u8* background, u32 srcWidth, u32 srcHeight) {
  const Taps col = TapsAt(sx), row = TapsAt(sy);
  MixPixel<N>(col.first, row.first, col.firstWeight * row.firstWeight, dst, read, background, srcWidth, srcHeight);
  MixPixel<N>(col.first, row.first + 1, col.firstWeight * row.secondWeight, dst, read, background, srcWidth, srcHeight);
  MixPixel<N>(col.first + 1, row.first, col.secondWeight * row.firstWeight, dst, read, background, srcWidth, srcHeight);
  MixPixel<N>(col.first + 1, row.first + 1, col.secondWeight * row.secondWeight, dst, read, background, srcWidth,
              srcHeight);
}

// Bilinear rotation of an 8-bit source of N channels into a new image of `make(newW, newH)`; read
// gives the channels of a source pixel from the locked source bytes. The source must be checked
// unlocked and not a quarter turn by the caller.
template <int N, class Source, class Make, class Read>
auto TurnBilinear(const Source& source, float c, float s, const u8* background, Make make, Read read) {
  Lock from(source);
  CheckNotEmpty(source);
  const u32 w = source.GetWidth(), h = source.GetHeight(), rowBytes = source.GetRowBytes();
  const QvUnsPoint32 size = TurnedSize(w, h, c, s);
  auto result = make(size.h, size.v);
  CheckRows(*result);
  Lock to(*result);
  const u8* src = from.Pixels();
  u8* dst = to.Pixels();
  const u32 dstRowBytes = result->GetRowBytes();
  auto readAt = [&](i64 x, i64 y, u8* v) { read(src + u64(y) * rowBytes, u64(x), v); };
  WalkTurned(w, h, size.h, size.v, c, s, [&](u32 x, u32 y, float sx, float sy) {
    SampleBilinear<N>(sx, sy, dst + u64(y) * dstRowBytes + u64(x) * N, readAt, background, w, h);
  });
  return result;
}

// Fills result, already made at the turned size, with the source turned by q (1 to 3) quarter
// turns clockwise; pixels of 1 bit or of whole bytes are copied exactly. Any other q raises 28.
void TurnQuarters(const QvRealImage& source, QvRealImage& result, u32 q);

// The quarter turn of any pixel-owning class: q = 0 is a copy by the class's copy constructor;
// otherwise make(width, height) gives the cleared result with the class's fields.
template <class Image, class Make>
Image* QuarterTurn(const Image& source, float angle, Make make) {
  CheckUnlocked(source);
  const u32 q = Quarter(angle);
  CheckNotEmpty(source);
  if (q == 0) {
    auto* copy = new (std::nothrow) Image(source, QvDefaultRowBytesProc, nullptr);
    QV_THROW_IF_NULL(copy, kQvErrMemory);
    return copy;
  }
  const bool across = q != 2;
  std::unique_ptr<Image> result(
      make(across ? source.GetHeight() : source.GetWidth(), across ? source.GetWidth() : source.GetHeight()));
  QV_THROW_IF_NULL(result, kQvErrMemory);
  TurnQuarters(source, *result, q);
  return result.release();
}

}  // namespace QvRotate
