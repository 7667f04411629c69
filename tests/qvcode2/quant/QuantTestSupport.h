/*
 * Builds small RGB and indexed images and colour tables from plain vectors, and reads them back,
 * so colour-reduction tests can state pixels and palettes as lists of tuples and bytes. RGB images
 * hold 3 bytes per pixel and indexed images 1 byte. Each row is GetRowBytes apart, and every pixel
 * read or write goes through a QvImageLock.
 */
#pragma once
// Small images and palettes for the colour-reduction tests.

#include <cstring>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "../image/ImageTestSupport.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/image/QvColorTable.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/image/QvRGBImage.h"

using Rgb = std::tuple<int, int, int>;

// An RGB image of w x h from pixels in reading order.
inline std::unique_ptr<QvRGBImage> MakeRGB(u32 w, u32 h, const std::vector<Rgb>& pixels) {
  auto image = std::make_unique<QvRGBImage>(w, h, QvDefaultRowBytesProc, nullptr, 1);
  QvImageLock lock(*image);
  for (u32 i = 0; i < pixels.size(); ++i) {
    // Pixel i sits at row i / w and column i % w; with w = 4, pixel 5 starts one row's bytes plus
    // 3 in. The row offset is widened to u64 before the multiply.
    u8* p = lock.Pixels() + u64(i / w) * image->GetRowBytes() + (i % w) * 3;
    p[0] = u8(std::get<0>(pixels[i]));
    p[1] = u8(std::get<1>(pixels[i]));
    p[2] = u8(std::get<2>(pixels[i]));
  }
  return image;
}

// w x h pixels, all made by f(x, y).
template <class F>
std::unique_ptr<QvRGBImage> MakeRGBBy(u32 w, u32 h, F f) {
  std::vector<Rgb> pixels;
  // x varies fastest, so the pixels come out in the reading order that MakeRGB expects.
  for (u32 y = 0; y < h; ++y)
    for (u32 x = 0; x < w; ++x) pixels.push_back(f(x, y));
  return MakeRGB(w, h, pixels);
}

inline QvColorTable MakeTable(const std::vector<Rgb>& colours) {
  QvColorTable table(u32(colours.size()));
  for (u32 i = 0; i < colours.size(); ++i)
    table.SetTableColor(i, u8(std::get<0>(colours[i])), u8(std::get<1>(colours[i])), u8(std::get<2>(colours[i])));
  return table;
}

inline std::vector<Rgb> Colours(const QvColorTable& table) {
  std::vector<Rgb> out;
  for (u32 i = 0; i < table.GetTableSize(); ++i) {
    const QvRGBColor c = table.GetTableColor(i);
    out.emplace_back(c.red, c.green, c.blue);
  }
  return out;
}

inline std::unique_ptr<QvIndexedImage> MakeIndexed(u32 w, u32 h, const QvColorTable& palette,
                                                   const std::vector<u8>& pixels) {
  auto image = std::make_unique<QvIndexedImage>(w, h, &palette, QvDefaultRowBytesProc, nullptr, 1);
  QvImageLock lock(*image);
  for (u32 i = 0; i < pixels.size(); ++i) lock.Pixels()[u64(i / w) * image->GetRowBytes() + i % w] = pixels[i];
  return image;
}

inline std::vector<u8> Indices(const QvIndexedImage& image) {
  std::vector<u8> out;
  QvImageLock lock(image);
  // Only the first width bytes of each row are read, which skips any row padding.
  for (u32 y = 0; y < image.GetHeight(); ++y)
    for (u32 x = 0; x < image.GetWidth(); ++x) out.push_back(lock.Pixels()[u64(y) * image.GetRowBytes() + x]);
  return out;
}

inline u32 DistinctColours(const QvColorTable& table) {
  const auto colours = Colours(table);
  // The set keeps each repeated colour once.
  return u32(std::set<Rgb>(colours.begin(), colours.end()).size());
}

// A smooth gradient of thousands of colours.
inline std::unique_ptr<QvRGBImage> Gradient(u32 w = 96, u32 h = 96) {
  // w and h must both exceed 1, because w - 1 and h - 1 are divisors. For the default size of 96,
  // x = 95 gives red 255, and blue runs from 0 at the top-left to 255 at the bottom-right.
  return MakeRGBBy(w, h, [&](u32 x, u32 y) { return Rgb(x * 255 / (w - 1), y * 255 / (h - 1), (x + y) * 255 / (w + h - 2)); });
}
