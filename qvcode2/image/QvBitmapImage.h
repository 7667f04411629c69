#pragma once
// The 1-bit image: pixels eight to a byte, most significant bit first. A pixel shows black when its
// bit equals the image's black value. Its main use is the transparency mask of a GIF frame (black
// value 1, black read as transparent): it masks and blends drawing through it (Mask1Bit,
// BlendRGBMasked) and shrinks with the frame's thumbnail (QuickResize).

#include "qvcode2/image/QvRealImage.h"

class QvIndexedImage;

enum QvBitmapColor : u8 {
  kQvBitmapBlack = 0,
  kQvBitmapWhite = 1,
};

class QvBitmapImage : public QvRealImage {
 public:
  // 0 x 0.
  QvBitmapImage(QvRowBytesProc proc, QvBaseBuffer* buffer);
  // Black value 1, background black; clear paints every pixel in the background (black).
  QvBitmapImage(u32 width, u32 height, QvRowBytesProc proc, QvBaseBuffer* buffer, u8 clear);
  QvBitmapImage(const QvBitmapImage& other, QvRowBytesProc proc, QvBaseBuffer* buffer);
  QvBitmapImage& operator=(const QvBitmapImage& other);

  u8 GetBitmapBlackValue() const { return mBlackValue; }
  // 0 or 1; anything else raises 21 and changes nothing.
  void SetBitmapBlackValue(u8 value);
  void GetBackgroundColor(QvBitmapColor& colour) const { colour = mBackground; }
  // The pixels are not touched.
  void SetBackgroundColor(QvBitmapColor colour) { mBackground = colour; }

  // Nothing is checked: callers keep (x, y) inside the bitmap and bit at 0 or 1.
  static u8 GetPixel(const u8* base, u32 rowBytes, u32 x, u32 y) {
    return (base[u64(y) * rowBytes + (x >> 3)] >> (7 - (x & 7))) & 1;
  }
  static u8 SetPixel(u8* base, u32 rowBytes, u32 x, u32 y, u8 bit) {
    u8& byte = base[u64(y) * rowBytes + (x >> 3)];
    const u8 mask = u8(0x80 >> (x & 7));
    byte = u8((byte & ~mask) | (bit ? mask : 0));
    return bit;
  }

  QvImage* Duplicate() override;
  // Black pixels draw (0, 0, 0), the others (255, 255, 255). srcRect must lie inside (21).
  void DrawAsRGB(QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes, u16 pixelBytes, u16 rIndex, u16 gIndex,
                 u16 bIndex, void* dst) const override;
  // Blends where the mask is not black; the source advances under black pixels too.
  void BlendRGBMasked(float ratio, QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes, u16 pixelBytes, u16 rIndex,
                      u16 gIndex, u16 bIndex, void* dst, u32 srcRowBytes, void* src) override;
  // A cleared bitmap of the rectangle's size with a black background whatever this one's is, but
  // with this one's black value, so that the bits copied into it keep their colour.
  QvRealImage* GetSelf(QvUnsRect32 rect) override;
  // Only bitmaps of the same black value paste (21).
  void SetSelf(const QvUnsPoint32& pt, QvRealImage* src) override;
  // Copies the source pixels where the mask is not black; under black pixels the destination stays.
  void Mask1Bit(QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes, u16 pixelBytes, u16 rIndex, u16 gIndex,
                u16 bIndex, void* dst, u32 srcRowBytes, void* src) override;
  // Nothing without pixel storage.
  void SetBufferToBackground() override;

  // Nearest pixel into a new bitmap with this one's background and black value. The corners are
  // white when the background colour's luminance is above 128, black otherwise.
  QvImage* Rotate(float angle, const QvRGBColor& background) override;
  // Corners in this bitmap's background colour; a background that is neither black nor white
  // raises 21.
  QvImage* Rotate(float angle) override;
  virtual QvBitmapImage* Rotate90(float angle);

  using QvRealImage::Resize;
  QvImage* Resize(u32 width, u32 height) override { return Resize(0, width, height); }
  // Coverage resampling: a new pixel gets bit 1 when set source pixels cover at least 128/255 of its
  // area. quick first thins out a large source (thumbnails). The new bitmap takes this one's
  // background and black value, and no format record.
  QvBitmapImage* Resize(u8 quick, u32 width, u32 height);
  QvBitmapImage* QuickResize(u32 width, u32 height) { return Resize(1, width, height); }
  // Two entries, [black value] black and the other white; each pixel's index is its bit.
  QvIndexedImage* ToIndexed();

 private:
  QvBitmapColor mBackground = kQvBitmapBlack;
  u8 mBlackValue = 1;
};
