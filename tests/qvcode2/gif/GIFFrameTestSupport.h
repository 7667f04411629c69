#pragma once
// Frames and images built in memory for the GIF frame tests, and read-backs of their pixels and masks.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/image/QvBitmapImage.h"
#include "qvcode2/image/QvIndexedImage.h"

// Inline, so that a test that leaves one unused still builds without warnings.
namespace {

using Bytes = std::vector<u8>;

// n distinct entries, neighbours one red step apart.
inline QvColorTable Ramp(u32 n) {
  QvColorTable table(n);
  for (u32 i = 0; i < n; ++i) table.SetTableColor(i, u8(i), 0, 0);
  return table;
}

inline std::unique_ptr<QvIndexedImage> MakeIndexed(u32 w, u32 h, const Bytes& pixels, const QvColorTable& palette) {
  auto image = std::make_unique<QvIndexedImage>(w, h, &palette, QvDefaultRowBytesProc, nullptr, 1);
  QvImageLock lock(*image);
  std::copy(pixels.begin(), pixels.end(), lock.Pixels());
  return image;
}

inline Bytes Pixels(const QvGIFFrame& frame) {
  const QvIndexedImage& image = *frame.GetImagePtr();
  QvImageLock lock(image);
  Bytes out;
  for (u32 y = 0; y < image.GetHeight(); ++y)
    for (u32 x = 0; x < image.GetWidth(); ++x) out.push_back(lock.Pixels()[y * image.GetRowBytes() + x]);
  return out;
}

// The mask's bits in row order, '1' for a set bit.
inline std::string MaskBits(const QvBitmapImage& mask) {
  QvImageLock lock(mask);
  std::string bits;
  for (u32 y = 0; y < mask.GetHeight(); ++y)
    for (u32 x = 0; x < mask.GetWidth(); ++x)
      bits += QvBitmapImage::GetPixel(lock.Pixels(), mask.GetRowBytes(), x, y) ? '1' : '0';
  return bits;
}
inline std::string MaskBits(const QvGIFFrame& frame) { return MaskBits(*frame.GetMaskPtr()); }

// Marks the pixels given by '1' transparent and sets the flag from the mask, as the alpha brush does.
inline void PaintMask(QvGIFFrame& frame, const std::string& bits) {
  QvBitmapImage& mask = *frame.GetMaskPtr();
  {
    QvImageLock lock(mask);
    for (u32 i = 0; i < bits.size(); ++i)
      QvBitmapImage::SetPixel(lock.Pixels(), mask.GetRowBytes(), i % mask.GetWidth(), i / mask.GetWidth(),
                              bits[i] == '1');
  }
  frame.SetTransparencyFlag(frame.CheckMaskForBlack());
}

inline QvGIFFrameInfo* Record(QvGIFFrame& frame) { return static_cast<QvGIFFrameInfo*>(frame.GetFormatInfo()); }

}  // namespace
