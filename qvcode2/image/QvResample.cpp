#include "qvcode2/image/QvResample.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "qvcode2/image/QvColorTable.h"
#include "qvcode2/quant/Qv15BitColor.h"

// Positions in the fixed-point paths count 1/1024 of a pixel. Every product and position is formed
// in 64 bits: footprints of large reductions exceed 32 bits, and so do the per-pixel sums.
//
// The fixed-point arithmetic is exact enough only while a destination pixel gathers few source
// samples (spreading) or while it covers at least one whole source pixel (averaging). Outside those
// ranges each routine measures positions in units that tile both grids exactly (a source pixel is
// dstSize units, a destination pixel srcSize units) and divides once per destination pixel, so every
// factor of enlargement or reduction gives the area-weighted mean with nothing truncated to zero.
// Because one grid's size is the other's unit, the sums stay below 255 x srcWidth x srcHeight.

namespace {

constexpr u64 kOne = 1024;

bool AnyZero(u32 a, u32 b, u32 c, u32 d) { return a == 0 || b == 0 || c == 0 || d == 0; }

// Overlap of [a0, a1) and [b0, b1).
u64 Overlap(u64 a0, u64 a1, u64 b0, u64 b1) { return std::min(a1, b1) - std::max(a0, b0); }

// The quick mode's thinning step: the mean of size / 40 and size / 80, each taken as a signed 16-bit
// value, at least 1.
u32 QuickStep(u32 size) {
  const i32 step = (i32(i16(size / 40)) + i32(i16(size / 80))) / 2;
  return step < 1 ? 1 : u32(step);
}

}  // namespace

void QvResize8Bit(const u8* src, u8* dst, u16 channels, u16 srcPixelBytes, u16 dstPixelBytes, u32 srcRowBytes,
                  u32 dstRowBytes, u32 srcWidth, u32 srcHeight, u32 dstWidth, u32 dstHeight, u8 quick) {
  if (AnyZero(srcWidth, srcHeight, dstWidth, dstHeight)) return;
  const u32 sx = quick ? QuickStep(srcWidth) : 1;
  const u32 sy = quick ? QuickStep(srcHeight) : 1;
  const u64 pixelStep = u64(srcPixelBytes) * sx;
  const u64 rowStep = u64(srcRowBytes) * sy;
  const u64 nW = srcWidth / sx;
  const u64 nH = srcHeight / sy;
  const u64 xs = dstWidth * kOne / nW;
  const u64 ys = dstHeight * kOne / nH;

  if (xs >= kOne / 2 && ys >= kOne / 2) {
    // Each sample's footprint is at least half a destination pixel along each axis, so a
    // destination pixel takes at most three pieces per axis and the truncation of each piece costs
    // little.
    const i64 limit = i64(u64(dstHeight) * dstRowBytes) - dstPixelBytes;
    for (u64 j = 0; j < nH; ++j) {
      const u8* sampleRow = src + j * rowStep;
      for (u64 i = 0; i < nW; ++i) {
        const u8* sample = sampleRow + i * pixelStep;
        for (u64 y = j * ys, yEnd = y + ys; y < yEnd;) {
          const u64 hp = std::min(kOne - (y & (kOne - 1)), yEnd - y);
          for (u64 x = i * xs, xEnd = x + xs; x < xEnd;) {
            const u64 wp = std::min(kOne - (x & (kOne - 1)), xEnd - x);
            const u64 o = (y >> 10) * dstRowBytes + (x >> 10) * dstPixelBytes;
            if (i64(o) <= limit)
              for (u16 c = 0; c < channels; ++c) dst[o + c] = u8(dst[o + c] + ((sample[c] * hp * wp) >> 20));
            x += wp;
          }
          y += hp;
        }
      }
    }
    return;
  }

  // Many samples per destination pixel: gather each pixel's exact sum, then truncate once.
  const u64 dW = dstWidth, dH = dstHeight;
  const u64 area = nW * nH;
  for (u64 Y = 0; Y < dH; ++Y) {
    const u64 top = Y * nH, bottom = top + nH;
    const u64 j0 = top / dH, j1 = (bottom - 1) / dH;
    for (u64 X = 0; X < dW; ++X) {
      const u64 left = X * nW, right = left + nW;
      const u64 i0 = left / dW, i1 = (right - 1) / dW;
      u8* out = dst + Y * dstRowBytes + X * dstPixelBytes;
      for (u16 c = 0; c < channels; ++c) {
        u64 sum = 0;
        for (u64 j = j0; j <= j1; ++j) {
          const u64 hp = Overlap(j * dH, (j + 1) * dH, top, bottom);
          const u8* sample = src + j * rowStep + c;
          for (u64 i = i0; i <= i1; ++i) sum += sample[i * pixelStep] * hp * Overlap(i * dW, (i + 1) * dW, left, right);
        }
        out[c] = u8(out[c] + sum / area);
      }
    }
  }
}

namespace {

// Adds the samples of a row's pixels [from, to) to sums, one fetch a pixel.
template <int Channels, typename Fetch>
auto SumEachPixel(Fetch fetch, u16 srcPixelBytes) {
  return [fetch, srcPixelBytes](const u8* row, u64 from, u64 to, u64* sums) {
    u32 sample[Channels];
    for (u64 c = from; c < to; ++c) {
      fetch(row + c * srcPixelBytes, sample);
      for (int k = 0; k < Channels; ++k) sums[k] += sample[k];
    }
  };
}

// Destination-driven averaging shared by the RGB, indexed and one-channel forms. Fetch(pixel, out)
// gives the Channels sample values of a source pixel; Store(pixel, means) writes a destination pixel;
// SumSpan(row, from, to, sums) adds the samples of a run of a row's pixels.
template <int Channels, typename Fetch, typename Store, typename SumSpan>
void InvResize(const u8* src, u8* dst, u16 srcPixelBytes, u16 dstPixelBytes, u32 srcRowBytes, u32 dstRowBytes,
               u32 srcWidth, u32 srcHeight, u32 dstWidth, u32 dstHeight, Fetch fetch, Store store, SumSpan sumSpan) {
  if (AnyZero(srcWidth, srcHeight, dstWidth, dstHeight)) return;
  u32 sample[Channels];
  u64 sums[Channels];
  u32 means[Channels];

  if (dstWidth <= srcWidth && dstHeight <= srcHeight) {
    // Reduction: every destination pixel covers at least one whole source pixel, so its area in
    // 1/1024 units is at least 1024 and the per-column rounding is negligible.
    const u64 xs = srcWidth * kOne / dstWidth;
    const u64 ys = srcHeight * kOne / dstHeight;
    for (u64 j = 0; j < dstHeight; ++j) {
      const u64 y0 = j * ys, y1 = y0 + ys;
      const u64 r0 = y0 >> 10, r1 = (y1 >> 10) + ((y1 & (kOne - 1)) != 0);
      for (u64 i = 0; i < dstWidth; ++i) {
        const u64 x0 = i * xs, x1 = x0 + xs;
        const u64 c0 = x0 >> 10, c1 = (x1 >> 10) + ((x1 & (kOne - 1)) != 0);
        const u64 area = ((y1 - y0) * (x1 - x0)) >> 10;
        std::fill(sums, sums + Channels, 0);
        for (u64 r = r0; r < r1; ++r) {
          const u64 h = std::min((r + 1) * kOne, y1) - std::max(r * kOne, y0);
          const u8* row = src + r * srcRowBytes;
          auto add = [&](u64 c, u64 weight) {
            fetch(row + c * srcPixelBytes, sample);
            for (int k = 0; k < Channels; ++k) sums[k] += (sample[k] * weight + 512) >> 10;
          };
          add(c0, h * (std::min((c0 + 1) * kOne, x1) - x0));
          if (c1 - c0 > 1) {
            // The whole source pixels between weigh h each ((s·h·1024 + 512) >> 10 is s·h): summed
            // first, weighed once.
            u64 whole[Channels] = {};
            sumSpan(row, c0 + 1, c1 - 1, whole);
            for (int k = 0; k < Channels; ++k) sums[k] += whole[k] * h;
            add(c1 - 1, h * (x1 - (c1 - 1) * kOne));
          }
        }
        for (int k = 0; k < Channels; ++k) means[k] = u32(std::min<u64>(sums[k] / area, 255));
        store(dst + j * dstRowBytes + i * dstPixelBytes, means);
      }
    }
    return;
  }

  // Enlargement along either axis: exact units, one division per destination pixel.
  const u64 sW = srcWidth, sH = srcHeight, dW = dstWidth, dH = dstHeight;
  const u64 area = sW * sH;
  for (u64 j = 0; j < dH; ++j) {
    const u64 top = j * sH, bottom = top + sH;
    const u64 r0 = top / dH, r1 = (bottom - 1) / dH;
    for (u64 i = 0; i < dW; ++i) {
      const u64 left = i * sW, right = left + sW;
      const u64 c0 = left / dW, c1 = (right - 1) / dW;
      std::fill(sums, sums + Channels, 0);
      for (u64 r = r0; r <= r1; ++r) {
        const u64 h = Overlap(r * dH, (r + 1) * dH, top, bottom);
        const u8* row = src + r * srcRowBytes;
        for (u64 c = c0; c <= c1; ++c) {
          const u64 weight = h * Overlap(c * dW, (c + 1) * dW, left, right);
          fetch(row + c * srcPixelBytes, sample);
          for (int k = 0; k < Channels; ++k) sums[k] += sample[k] * weight;
        }
      }
      for (int k = 0; k < Channels; ++k) means[k] = u32(std::min<u64>(sums[k] / area, 255));
      store(dst + j * dstRowBytes + i * dstPixelBytes, means);
    }
  }
}

}  // namespace

void QvInvResizeRGB(const u8* src, u8* dst, u16 srcPixelBytes, u16 dstPixelBytes, u32 srcRowBytes, u32 dstRowBytes,
                    u32 srcWidth, u32 srcHeight, u32 dstWidth, u32 dstHeight, u8) {
  const auto fetch = [](const u8* p, u32* s) {
    s[0] = p[0];
    s[1] = p[1];
    s[2] = p[2];
  };
  InvResize<3>(
      src, dst, srcPixelBytes, dstPixelBytes, srcRowBytes, dstRowBytes, srcWidth, srcHeight, dstWidth, dstHeight, fetch,
      [](u8* p, const u32* m) {
        p[0] = u8(m[0]);
        p[1] = u8(m[1]);
        p[2] = u8(m[2]);
      },
      SumEachPixel<3>(fetch, srcPixelBytes));
}

namespace {

// The averaging on indexed pixels read through the palette's colours; store writes the means.
template <typename Store>
void InvResizeThroughPalette(const QvColorTable* palette, const u8* src, u8* dst, u16 srcPixelBytes,
                             u16 dstPixelBytes, u32 srcRowBytes, u32 dstRowBytes, u32 srcWidth, u32 srcHeight,
                             u32 dstWidth, u32 dstHeight, Store store) {
  if (AnyZero(srcWidth, srcHeight, dstWidth, dstHeight)) return;
  // A full 256-entry copy, so that a pixel value past a short (or empty) palette reads black
  // instead of memory beyond the palette.
  u8 colours[256 * 3] = {};
  const u32 count = palette ? std::min<u32>(palette->GetTableSize(), 256) : 0;
  if (count) std::memcpy(colours, palette->GetTablePtr(), count * 3);
  // Each colour's three samples packed in one word, 21 bits apart: a run of up to 8,192 pixels
  // (8,192 x 255 < 2^21) is summed with one addition a pixel and then unpacked.
  constexpr u64 kField = (u64(1) << 21) - 1;
  constexpr u64 kMostARun = 8192;
  u64 packed[256];
  for (int i = 0; i < 256; ++i) {
    packed[i] = colours[i * 3] | (u64(colours[i * 3 + 1]) << 21) | (u64(colours[i * 3 + 2]) << 42);
  }
  InvResize<3>(
      src, dst, srcPixelBytes, dstPixelBytes, srcRowBytes, dstRowBytes, srcWidth, srcHeight, dstWidth, dstHeight,
      [&colours](const u8* p, u32* s) {
        const u8* c = colours + *p * 3;
        s[0] = c[0];
        s[1] = c[1];
        s[2] = c[2];
      },
      store,
      [&packed, srcPixelBytes](const u8* row, u64 from, u64 to, u64* sums) {
        while (from < to) {
          const u64 end = std::min(to, from + kMostARun);
          u64 run = 0;
          for (; from < end; ++from) run += packed[row[from * srcPixelBytes]];
          sums[0] += run & kField;
          sums[1] += (run >> 21) & kField;
          sums[2] += run >> 42;
        }
      });
}

}  // namespace

void QvInvResizeIndexed(const QvColorTable* palette, const u8* invMap, const u8* src, u8* dst, u16 srcPixelBytes,
                        u16 dstPixelBytes, u32 srcRowBytes, u32 dstRowBytes, u32 srcWidth, u32 srcHeight,
                        u32 dstWidth, u32 dstHeight, u8) {
  InvResizeThroughPalette(
      palette, src, dst, srcPixelBytes, dstPixelBytes, srcRowBytes, dstRowBytes, srcWidth, srcHeight, dstWidth,
      dstHeight, [invMap](u8* p, const u32* m) { *p = invMap[Qv15BitColor(u8(m[0]), u8(m[1]), u8(m[2]))]; });
}

void QvInvResizeIndexedToRGB(const QvColorTable* palette, const u8* src, u8* dst, u16 dstPixelBytes, u32 srcRowBytes,
                             u32 dstRowBytes, u32 srcWidth, u32 srcHeight, u32 dstWidth, u32 dstHeight) {
  InvResizeThroughPalette(palette, src, dst, 1, dstPixelBytes, srcRowBytes, dstRowBytes, srcWidth, srcHeight,
                          dstWidth, dstHeight, [](u8* p, const u32* m) {
                            p[0] = u8(m[0]);
                            p[1] = u8(m[1]);
                            p[2] = u8(m[2]);
                          });
}

void QvInvResize8Bit(const u8* src, u8* dst, u16 srcPixelBytes, u16 dstPixelBytes, u32 srcRowBytes, u32 dstRowBytes,
                     u32 srcWidth, u32 srcHeight, u32 dstWidth, u32 dstHeight, u8) {
  const auto fetch = [](const u8* p, u32* s) { s[0] = p[0]; };
  InvResize<1>(src, dst, srcPixelBytes, dstPixelBytes, srcRowBytes, dstRowBytes, srcWidth, srcHeight, dstWidth,
               dstHeight, fetch, [](u8* p, const u32* m) { p[0] = u8(m[0]); }, SumEachPixel<1>(fetch, srcPixelBytes));
}

QvUnsPoint32 QvConstrainResize(u32 boxWidth, u32 boxHeight, u32 width, u32 height) {
  // An empty box, or an image without either side, has no aspect to keep: the ratios would be
  // infinite or undefined.
  if (boxWidth == 0 || boxHeight == 0 || (width == 0 && height == 0)) return {0, 0};
  const double rw = double(width) / boxWidth;
  const double rh = double(height) / boxHeight;
  if (rh > rw) return {u32(std::trunc(width / rh)), boxHeight};
  return {boxWidth, u32(std::trunc(height / rw))};
}
