#pragma once
// The abstract in-memory image: size, type tag, the frame's format record and the tile size of the
// temporary RGB buffer used by masked drawing and blending. Subclasses keep pixels (or, for the GIF
// frame, an indexed image and a mask) and implement the drawing, cropping, pasting and resampling.
//
// Rectangles are {left, top, bottom, right} with right and bottom exclusive. Drawing convention:
// pixel (x, y) of srcRect goes to the destination pixel at byte offset
// (dstPt.v + y - srcRect.top) x dstRowBytes + (dstPt.h + x - srcRect.left) x pixelBytes, its red,
// green and blue to bytes rIndex, gIndex and bIndex; other bytes of that pixel are left alone.
// Nothing is clipped: callers keep both rectangles inside their buffers.
//
// A subclass that overrides one overload of GetFormatInfo, Resize or Rotate brings the others back
// with a using-declaration.

#include "qvcode2/base/QvGeometry.h"
#include "qvcode2/base/QvTypes.h"
#include "qvcode2/image/QvImgFmtFrameInfo.h"

class QvList;

// Kind of pixel storage.
enum QvImageType : u8 {
  kQvImageTypePlain = 0,    // GIF frames, progressive images, plain pixel-owning pieces
  kQvImageTypeRGB = 1,      // RGB images; 16-bit offscreens
  kQvImageTypeRGB32 = 2,    // 32-bit offscreens
  kQvImageTypeGray = 4,     // grayscale and 1-bit images; 1-bit and 8-bit grey offscreens
  kQvImageTypeIndexed = 5,  // indexed images and 8-bit indexed offscreens
};

class QvImage {
 public:
  // Tile size of the temporary RGB buffer, in pixels; -1 in a coordinate means the whole rectangle.
  static constexpr QvIntPoint32 kDefaultOpBufSize = {100, 100};

  QvImage(u32 width, u32 height, QvImageType type);
  QvImage(const QvImage&) = delete;
  QvImage& operator=(const QvImage&) = delete;

  // A new image of this class equal to this one, format record copied; the caller owns it.
  virtual QvImage* Duplicate() = 0;
  // Stores the size only; pixel-owning classes also replace their storage.
  virtual void SetSize(u32 width, u32 height);
  virtual u32 GetWidth() const;
  virtual u32 GetHeight() const;
  virtual void SetOperationBufferSize(QvIntPoint32 size);
  // The held record or null; ownership stays.
  virtual QvImgFmtFrameInfo* GetFormatInfo();
  // Deletes the held record and takes the given one (null allowed); the record already held is kept.
  virtual void SetFormatInfo(QvImgFmtFrameInfo* record);
  // Takes a copy of the other image's record, or none when it has none.
  virtual void CopyFormatInfo(const QvImage* other);
  // Hands the held record to the caller and holds none.
  virtual QvImgFmtFrameInfo* ReleaseFormatInfo();
  // Releases the held record, takes the given one, and returns the released one.
  virtual QvImgFmtFrameInfo* SwapFormatInfo(QvImgFmtFrameInfo* record);
  virtual void DrawAsRGB(QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes, u16 pixelBytes, u16 rIndex,
                         u16 gIndex, u16 bIndex, void* dst) const = 0;
  // New image of the rectangle's pixels with a copy of the format record.
  virtual QvImage* Get(QvUnsRect32 rect) = 0;
  // Pastes all of src with its top-left pixel at pt.
  virtual void Set(const QvUnsPoint32& pt, QvImage* src) = 0;
  virtual QvImage* Rotate(float angle, const QvRGBColor& background) = 0;
  virtual QvImage* Rotate(float angle) = 0;
  virtual QvImage* FlipHoriz() = 0;
  virtual QvImage* FlipVert() = 0;
  virtual QvImage* Resize(u32 width, u32 height) = 0;
  virtual void DrawAsRGBMasked(QvImage* mask, QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes,
                               u16 pixelBytes, u16 rIndex, u16 gIndex, u16 bIndex, void* dst) = 0;
  // ratio 0 keeps the destination, 1 replaces it.
  virtual void BlendAsRGBAtRatio(float ratio, QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes,
                                 u16 pixelBytes, u16 rIndex, u16 gIndex, u16 bIndex, void* dst) = 0;
  virtual void BlendAsRGBAtRatio(float ratio, QvImage* mask, QvUnsRect32 srcRect, QvUnsPoint32 dstPt,
                                 u32 dstRowBytes, u16 pixelBytes, u16 rIndex, u16 gIndex, u16 bIndex, void* dst) = 0;
  // Called on a mask: copies packed R, G, B pixels of src (rows srcRowBytes apart, first pixel at the
  // rectangle's top-left) into dst where the mask lets them through.
  virtual void MaskRGB(QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes, u16 pixelBytes, u16 rIndex,
                       u16 gIndex, u16 bIndex, void* dst, u32 srcRowBytes, void* src) = 0;
  virtual void BlendRGB(float ratio, QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes, u16 pixelBytes,
                        u16 rIndex, u16 gIndex, u16 bIndex, void* dst, u32 srcRowBytes, void* src) = 0;
  virtual void BlendRGBMasked(float ratio, QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes, u16 pixelBytes,
                              u16 rIndex, u16 gIndex, u16 bIndex, void* dst, u32 srcRowBytes, void* src) = 0;
  virtual ~QvImage();
  // Width and height 0, no format record, the default tile size; the type tag and the client value
  // stay.
  virtual void Init();

  QvIntPoint32* GetOperationBufferSize() { return &mOpBufSize; }
  const QvImgFmtFrameInfo* GetFormatInfo() const { return const_cast<QvImage*>(this)->GetFormatInfo(); }
  void SetImageType(QvImageType type) { mImageType = type; }
  QvImageType GetImageType() const { return mImageType; }
  u32 GetClientValue() const { return mClientValue; }
  void SetClientValue(u32 value) { mClientValue = value; }

  // Resize(trunc(width x factor), trunc(height x factor)) in single precision. A negative or
  // undefined size raises 21, a size past 32 bits raises 2.
  QvImage* Resize(float factor);
  // trunc(size x factor) in single precision, checked as above before it becomes an unsigned size.
  static u32 ScaledSize(u32 size, float factor);

  // Deletes every image that the list's elements hold and nulls the items; then, when asked,
  // removes the elements too.
  static void DeleteImageList(QvList* list, u8 removeElements);

  // Copies srcRect of src to dst with its top-left pixel at (dstRect.left, dstRect.top); the rest
  // of dstRect is not used. Depths 8, 16 and 1 bits per channel; any other depth copies nothing.
  static void CopyPixelData(u16 bitsPerChannel, u16 channels, u32 srcRowBytes, u32 dstRowBytes,
                            const QvUnsRect32& srcRect, const QvUnsRect32& dstRect, const void* src, void* dst);
  static void Copy8BitPixelData(u16 channels, u32 srcRowBytes, u32 dstRowBytes, const QvUnsRect32& srcRect,
                                const QvUnsRect32& dstRect, const void* src, void* dst);
  static void Copy16BitPixelData(u16 channels, u32 srcRowBytes, u32 dstRowBytes, const QvUnsRect32& srcRect,
                                 const QvUnsRect32& dstRect, const void* src, void* dst);
  static void Copy32BitPixelData(u16 channels, u32 srcRowBytes, u32 dstRowBytes, const QvUnsRect32& srcRect,
                                 const QvUnsRect32& dstRect, const void* src, void* dst);
  // Bits most significant first; destination bits outside the copied run stay as they were.
  static void Copy1BitPixelData(u16 channels, u32 srcRowBytes, u32 dstRowBytes, const QvUnsRect32& srcRect,
                                const QvUnsRect32& dstRect, const void* src, void* dst);
  // count units of 1, 2 or 4 bytes from each of `rows` rows.
  static void Blit8Bit(u32 count, u32 rows, const u8* src, u32 srcRowBytes, u8* dst, u32 dstRowBytes);
  static void Blit16Bit(u32 count, u32 rows, const u8* src, u32 srcRowBytes, u8* dst, u32 dstRowBytes);
  static void Blit32Bit(u32 count, u32 rows, const u8* src, u32 srcRowBytes, u8* dst, u32 dstRowBytes);
  // From each source pixel, dstPixelBytes bytes starting at channelOffset, packed into the
  // destination (x, R, G, B to R, G, B with offset 1).
  static void Strip8BitPixelData(u16 srcPixelBytes, u16 dstPixelBytes, u16 channelOffset, u32 srcRowBytes,
                                 u32 dstRowBytes, const QvUnsRect32& srcRect, const QvUnsRect32& dstRect,
                                 const void* src, void* dst);
  // The reverse: each source pixel's bytes go to channelOffset of a wider destination pixel, whose
  // other bytes stay.
  static void Pad8BitPixelData(u16 srcPixelBytes, u16 dstPixelBytes, u16 channelOffset, u32 srcRowBytes,
                               u32 dstRowBytes, const QvUnsRect32& srcRect, const QvUnsRect32& dstRect,
                               const void* src, void* dst);
  // Fills rect, in the destination's own pixel coordinates, with one colour.
  static void SetRGBPixelData(const QvRGBColor& colour, QvUnsRect32 rect, u32 dstRowBytes, u16 pixelBytes,
                              u16 rIndex, u16 gIndex, u16 bIndex, void* dst);

  // Called on a mask: paints the colour into the destination wherever the mask lets pixels through,
  // a tile of the operation buffer size at a time.
  void FillMasked(const QvRGBColor& colour, QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes, u16 pixelBytes,
                  u16 rIndex, u16 gIndex, u16 bIndex, void* dst);

  // Tile width and height for a rectangle of w x h pixels with the given operation buffer size: a
  // coordinate of -1 (or any value below 1, which could never finish a row) takes the whole side.
  static QvUnsPoint32 TileSize(QvIntPoint32 opBufSize, u32 w, u32 h);

 private:
  QvImageType mImageType = kQvImageTypePlain;
  u32 mWidth = 0;
  u32 mHeight = 0;
  QvImgFmtFrameInfo* mFormatInfo = nullptr;
  QvIntPoint32 mOpBufSize = kDefaultOpBufSize;
  u32 mClientValue = 0;
};
