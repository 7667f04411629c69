#pragma once
// The 24-bit true-colour image: each pixel the bytes R, G, B, rows width x 3 bytes with the default
// row-bytes procedure. Readers make it of colour files, any image becomes one through
// QvImageConverter::ToRGB, and colour reduction starts from it.

#include "qvcode2/image/QvRealImage.h"

class QvBitmapImage;

// Luminance weights of every grey conversion.
inline constexpr float kGrayRedWeight = 0.299f;
inline constexpr float kGrayGreenWeight = 0.587f;
inline constexpr float kGrayBlueWeight = 0.114f;

// The luminance of a colour in single precision, red and green summed first. The order and the
// precision are part of the result: some greys (37, 37, 37) come out just below their level.
inline float QvGrayLuminance(u8 r, u8 g, u8 b) {
  return float(r) * kGrayRedWeight + float(g) * kGrayGreenWeight + float(b) * kGrayBlueWeight;
}

struct QvRGBHistEntry24Bit {
  u8 red;
  u8 green;
  u8 blue;
  u32 count;
};

class QvRGBImage : public QvRealImage {
 public:
  // 0 x 0.
  QvRGBImage(QvRowBytesProc proc, QvBaseBuffer* buffer);
  // Background black; clear zero-fills, which is that background.
  QvRGBImage(u32 width, u32 height, QvRowBytesProc proc, QvBaseBuffer* buffer, u8 clear);
  QvRGBImage(const QvRGBImage& other, QvRowBytesProc proc, QvBaseBuffer* buffer);
  // Size, background, client value, pixels and a copy of the format record.
  QvRGBImage& operator=(const QvRGBImage& other);

  QvImage* Duplicate() override;
  // srcRect must lie inside the image (21).
  void DrawAsRGB(QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes, u16 pixelBytes, u16 rIndex, u16 gIndex,
                 u16 bIndex, void* dst) const override;
  // A cleared piece with a black background, whatever this image's is.
  QvRealImage* GetSelf(QvUnsRect32 rect) override;
  void SetBufferToBackground() override;

  void SetBackgroundColor(const QvRGBColor& colour) { mBackground = colour; }
  void GetBackgroundColor(QvRGBColor& colour) const { colour = mBackground; }

  // A new RGB image of the picture turned by the angle, bilinear, as large as the turned picture's
  // bounding box; pixels from outside the source show the background. Angles within a hair of a
  // quarter turn give Rotate90. 21 on a locked or empty image.
  QvImage* Rotate(float angle, const QvRGBColor& background) override;
  // Black corners, whatever this image's background is.
  QvImage* Rotate(float angle) override;
  // The exact quarter turn nearest below the angle (see QvRotate::Quarter); 0 quarters is a copy.
  virtual QvRGBImage* Rotate90(float angle);

  using QvRealImage::Resize;
  QvImage* Resize(u32 width, u32 height) override { return Resize(0, width, height); }
  // A new image of the size with this image's background and format record. quick averages the
  // source under each new pixel; otherwise each source pixel is spread over the pixels it covers.
  QvRGBImage* Resize(u8 quick, u32 width, u32 height);
  QvRGBImage* QuickResize(u32 width, u32 height) { return Resize(1, width, height); }
  // Sizes as QvImage::Resize(float) computes them.
  QvRGBImage* QuickResize(float factor);

  // Sharpens in place; 21 on a locked or empty image.
  void SharpenData(short amount);
  // Changes nothing unless both sides are at least 3. Pixels are sharpened in reading order, so the
  // upper and left neighbours a pixel reads are already sharpened.
  static void SharpenData(u8* pixels, u32 width, u32 height, u32 rowBytes, short amount);

  // The distinct colours with their counts, in order of first appearance. More than max colours
  // stop the count with overflow 1 and count max + 1. 27 for null entries; 38 on a locked or empty
  // image.
  void CalcHistogram(QvRGBHistEntry24Bit* entries, u32 max, u8& overflow, u32& count);

  // A new bitmap (black value 1): white where the luminance is above 128, black elsewhere. 21 on a
  // locked or empty image.
  QvBitmapImage* ToBitmap();
  // Paints the colour (white when null) where the mask's bit is 1, whatever its black value. The
  // mask must cover this image (21); 27 for a null mask.
  void ApplyMask(const QvBitmapImage* mask, const QvRGBColor* colour);

 private:
  QvRGBColor mBackground = {0, 0, 0};
};
