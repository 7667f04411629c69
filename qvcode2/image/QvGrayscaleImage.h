#pragma once
// The 8-bit, one-channel image: grey files and offscreens, turned into an indexed image with a grey
// palette before frames are made of it, and the 8-bit alpha mask of masked drawing (Mask8Bit).
//
// The black value says how a pixel value reads: with 0 a value v shows grey level v, with 255 it
// shows 255 - v. Only 0 and 255 are valid; the constructors store what they are given and drawing
// refuses anything else.

#include "qvcode2/image/QvRealImage.h"

class QvBitmapImage;
class QvIndexedImage;
class QvRGBImage;

class QvGrayscaleImage : public QvRealImage {
 public:
  static constexpr u8 kDefaultBlack = 0;

  // clear zero-fills the pixels (not the background level).
  QvGrayscaleImage(u32 width, u32 height, u8 background, u8 blackValue, QvRowBytesProc proc, QvBaseBuffer* buffer,
                   u8 clear);
  QvGrayscaleImage(const QvGrayscaleImage& other, QvRowBytesProc proc, QvBaseBuffer* buffer);
  // The luminance of every pixel, black value 0 and background 0. 38 when the source has no row
  // bytes or is locked.
  QvGrayscaleImage(const QvRGBImage& rgb, QvRowBytesProc proc, QvBaseBuffer* buffer);
  // The same picture: black value 255, a pixel that shows black 255 and one that shows white 0; the
  // background is the value of the bitmap's background. 38 when the bitmap has no row bytes.
  QvGrayscaleImage(const QvBitmapImage& bitmap, QvRowBytesProc proc, QvBaseBuffer* buffer);
  // Size, background, client value, black value, pixels and a copy of the format record.
  QvGrayscaleImage& operator=(const QvGrayscaleImage& other);

  u8 GetBackgroundColor() const { return mBackground; }
  u8 GetBlackValue() const { return mBlackValue; }
  // 0 or 255; anything else raises 21 and changes nothing.
  void SetBlackValue(u8 value);

  QvImage* Duplicate() override;
  // Grey levels into R, G and B. srcRect must lie inside (21); a black value other than 0 and 255
  // raises 38 once there is a row to draw.
  void DrawAsRGB(QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes, u16 pixelBytes, u16 rIndex, u16 gIndex,
                 u16 bIndex, void* dst) const override;
  // A cleared piece with background 0 and this image's black value, so that a crop shows the
  // picture it was cut from.
  QvRealImage* GetSelf(QvUnsRect32 rect) override;
  // Only grayscale images of the same black value paste (21).
  void SetSelf(const QvUnsPoint32& pt, QvRealImage* src) override;
  // As an alpha mask: each destination byte becomes (d x (255 - a) + s x a + 127) / 255, the opacity
  // a being the grey level this mask shows at the pixel.
  void Mask8Bit(QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes, u16 pixelBytes, u16 rIndex, u16 gIndex,
                u16 bIndex, void* dst, u32 srcRowBytes, void* src) override;
  void SetBufferToBackground() override;

  // Bilinear into a new grayscale image with this one's background level and black value; the
  // background colour's red byte is the pixel value of the corners.
  QvImage* Rotate(float angle, const QvRGBColor& background) override;
  // Corners of pixel value 0.
  QvImage* Rotate(float angle) override;
  virtual QvGrayscaleImage* Rotate90(float angle);

  using QvRealImage::Resize;
  QvImage* Resize(u32 width, u32 height) override { return Resize(0, width, height); }
  // Each source pixel spread over the new pixels it covers; quick reads a thinned grid of a large
  // source. The new image keeps the background, black value and format record.
  QvGrayscaleImage* Resize(u8 quick, u32 width, u32 height);
  QvGrayscaleImage* QuickResize(u32 width, u32 height) { return Resize(1, width, height); }
  QvGrayscaleImage* QuickResize(float factor);

  // The same picture in colour.
  operator QvRGBImage() const;
  // The same pixel bytes over a 256-entry grey ramp that shows each index as this image showed the
  // value: black first for black value 0, white first for 255. Background index 0, no format
  // record. 21 for an empty image.
  QvIndexedImage* ToIndexed();
  // Black where the shown grey level is at most threshold, white elsewhere; black value 1.
  QvBitmapImage* ToBitmap(u8 threshold);
  // Error diffusion of the shown grey levels (7, 3, 5, 1 sixteenths), left to right, rows top-down;
  // black value 1.
  QvBitmapImage* ToDitheredBitmap();

  // Bounding rectangle of the pixels whose value differs from value, grown from the image's centre
  // point, which it therefore always reaches; {0, 0, 0, 0} when it is empty.
  QvUnsRect32 RectByValue(u8 value);

  // As QvIndexedImage's: non-zero counts among the first count; 27 for null.
  static u32 CountHistogramUsed(const u32* histogram, u32 count);
  // As QvIndexedImage's: the first zero count with found 1, or count with found 0; 27 for null.
  static u32 FindHistogramFirstUnused(const u32* histogram, u32 count, u8& found);

 private:
  // The grey level a pixel value shows.
  u8 Level(u8 value) const { return mBlackValue == 255 ? u8(255 - value) : value; }
  // A new bitmap of this size, every pixel white.
  QvBitmapImage* NewWhiteBitmap() const;

  u8 mBackground = 0;
  u8 mBlackValue = kDefaultBlack;
};
