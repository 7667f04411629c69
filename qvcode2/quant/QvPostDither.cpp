/*
 * Breaks up lone stripes in an indexed frame, in place. PostDither resolves the image's palette
 * into a full table and locks the pixels. QvPostDitherPixels then walks the interior rows two
 * pixels at a time. It swaps a pair only when three tests pass: the pixels match the stripe
 * pattern, both lie in calm surroundings by GetEdgeValueIndexed, and the two colours are close by
 * CheckForColorDiscrepancy.
 */
#include "qvcode2/quant/QvPostDither.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/image/QvIndexedImage.h"

namespace {

// A stripe is only broken up where the neighbourhood is calm; stronger edges are picture detail.
constexpr u32 kEdgeLimit = 180;
constexpr int kDiscrepancyLimit = 128;

void PostDither(QvIndexedImage* image, i32 transparentIndex) {
  if (!image) QV_THROW(kQvErrInternal);
  const QvFullPalette palette(*image->GetColorTablePtr());
  QvImageLock lock(*image);
  QvPostDitherPixels(lock.Pixels(), image->GetRowBytes(), image->GetWidth(), image->GetHeight(), palette.rgb,
                     transparentIndex);
}

}  // namespace

void QvPostDither(QvIndexedImage* image) { PostDither(image, -1); }

void QvPostDitherWithAlpha(QvIndexedImage* image, u8 transparentIndex) { PostDither(image, transparentIndex); }

// Reads the eight neighbours at pixel ± 1 and ± rowBytes, so the pixel must not lie on the image's
// border; the caller keeps x and y off it.
u32 GetEdgeValueIndexed(const u8* pixel, i32 rowBytes, const u8* palette) {
  const u8* up = pixel - rowBytes;
  const u8* down = pixel + rowBytes;
  auto colour = [palette](u8 index) { return palette + u32(index) * 3; };
  const u8* nw = colour(up[-1]);
  const u8* n = colour(up[0]);
  const u8* ne = colour(up[1]);
  const u8* w = colour(pixel[-1]);
  const u8* e = colour(pixel[1]);
  const u8* sw = colour(down[-1]);
  const u8* s = colour(down[0]);
  const u8* se = colour(down[1]);
  u32 edge = 0;
  for (int c = 0; c < 3; ++c) {
    const int gx = (ne[c] - nw[c]) + 2 * (e[c] - w[c]) + (se[c] - sw[c]);
    const int gy = (nw[c] + 2 * n[c] + ne[c]) - (sw[c] + 2 * s[c] + se[c]);
    edge = std::max(edge, u32(std::min(std::abs(gx) + std::abs(gy), 255)));
  }
  return edge;
}

bool CheckForColorDiscrepancy(const u8* colour1, const u8* colour2) {
  for (int c = 0; c < 3; ++c)
    if (std::abs(int(colour1[c]) - int(colour2[c])) > kDiscrepancyLimit) return true;
  return false;
}

void QvPostDitherPixels(u8* pixels, u32 rowBytes, u32 width, u32 height, const u8* palette, i32 transparentIndex) {
  // Besides leaving no interior, this keeps width - 2 below from wrapping as an unsigned value.
  if (width < 5 || height < 2) return;
  // A pass needs three rows, so inside a buffer of 32-bit size a row is well below 2^31 bytes.
  const i32 stride = i32(rowBytes);
  for (u32 y = 1; y + 1 < height; ++y) {
    u8* row = pixels + u64(y) * rowBytes;
    for (u32 x = 1; x + 2 <= width - 2; x += 2) {
      const u8 a = row[x], b = row[x + 1];
      // Example: indices 4, 7, 9, 7 from x - 1 become 4, 9, 7, 7. After a swap the next pair
      // starts on a, preceded by a, so that pair is skipped.
      if (row[x + 2] != a || b == a || row[x - 1] == a) continue;
      if (transparentIndex >= 0 && (a == transparentIndex || b == transparentIndex)) continue;
      // The cheap index tests come first. The Sobel reads see the row above and the pixels to the
      // left as this pass has already left them.
      if (GetEdgeValueIndexed(row + x, stride, palette) >= kEdgeLimit) continue;
      if (GetEdgeValueIndexed(row + x + 1, stride, palette) >= kEdgeLimit) continue;
      if (CheckForColorDiscrepancy(palette + u32(a) * 3, palette + u32(b) * 3)) continue;
      std::swap(row[x], row[x + 1]);
    }
  }
}
