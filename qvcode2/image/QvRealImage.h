#pragma once
// The image that owns its pixels: rows of packed samples, top row first, in a QvBaseBuffer. It moves
// bytes for every pixel format (crop, paste, flips, new storage) and runs masked drawing and blending
// tile by tile: the drawn image renders each tile as packed R, G, B through its own DrawAsRGB and the
// mask, by its depth, decides how the tile reaches the destination.
//
// Pixel memory is reached only between LockImage and UnlockImage (a counted lock); QvImageLock does
// the pairing for a scope.

#include "qvcode2/base/QvBuffer.h"
#include "qvcode2/image/QvImage.h"

class QvRealImage;

// Bytes of one pixel row for an image of the given depth and size.
using QvRowBytesProc = u32 (*)(QvRealImage* image, u16 bitsPerChannel, u16 channels, u32 width, u32 height);

// Rows without spare bytes: width x channels x bits / 8 for 8 and 16 bits per channel, otherwise the
// packed 1-bit rule (channels x width + 7) / 8. A row longer than 32 bits can count raises 2.
u32 QvDefaultRowBytesProc(QvRealImage* image, u16 bitsPerChannel, u16 channels, u32 width, u32 height);
// The same, raised to a multiple of 4.
u32 Qv32AlignRowBytesProc(QvRealImage* image, u16 bitsPerChannel, u16 channels, u32 width, u32 height);

class QvRealImage : public QvImage {
 public:
  // Takes ownership of buffer (a new QvBuffer when null), also when construction fails. clear
  // zero-fills the pixels.
  QvRealImage(u32 width, u32 height, u16 bitsPerChannel, u16 channels, QvRowBytesProc proc, QvBaseBuffer* buffer,
              QvImageType type, u8 clear);
  ~QvRealImage() override;

  QvImage* Duplicate() override;
  // New, unfilled storage for the new size; the same size keeps the pixels. A failure leaves size,
  // row bytes and pixels as they were.
  void SetSize(u32 width, u32 height) override;
  // Each coordinate is a positive tile side or -1 for the whole rectangle; 0 and other negative
  // values raise 21.
  void SetOperationBufferSize(QvIntPoint32 size) override;
  void DrawAsRGB(QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes, u16 pixelBytes, u16 rIndex, u16 gIndex,
                 u16 bIndex, void* dst) const override;
  // The rectangle must lie inside the image (21).
  QvImage* Get(QvUnsRect32 rect) override;
  // The source must be a real image of this image's depth that the class accepts (SetSelf), and the
  // pasted area must lie inside this image; otherwise 21 and no pixel changes.
  void Set(const QvUnsPoint32& pt, QvImage* src) override;
  QvImage* Rotate(float angle, const QvRGBColor& background) override;
  QvImage* Rotate(float angle) override;
  QvImage* FlipHoriz() override;
  QvImage* FlipVert() override;
  using QvImage::Resize;
  QvImage* Resize(u32 width, u32 height) override;
  // srcRect must lie inside the image and the mask must have the image's size (21); a null mask
  // raises 27.
  void DrawAsRGBMasked(QvImage* mask, QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes, u16 pixelBytes,
                       u16 rIndex, u16 gIndex, u16 bIndex, void* dst) override;
  void BlendAsRGBAtRatio(float ratio, QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes, u16 pixelBytes,
                         u16 rIndex, u16 gIndex, u16 bIndex, void* dst) override;
  // A null mask blends everywhere; only 1-bit masks blend.
  void BlendAsRGBAtRatio(float ratio, QvImage* mask, QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes,
                         u16 pixelBytes, u16 rIndex, u16 gIndex, u16 bIndex, void* dst) override;
  // By the mask's depth: 1, 8 or 16 bits per channel; any other raises 38.
  void MaskRGB(QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes, u16 pixelBytes, u16 rIndex, u16 gIndex,
               u16 bIndex, void* dst, u32 srcRowBytes, void* src) override;
  void BlendRGB(float ratio, QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes, u16 pixelBytes, u16 rIndex,
                u16 gIndex, u16 bIndex, void* dst, u32 srcRowBytes, void* src) override;
  void BlendRGBMasked(float ratio, QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes, u16 pixelBytes, u16 rIndex,
                      u16 gIndex, u16 bIndex, void* dst, u32 srcRowBytes, void* src) override;

  // A new, cleared image of this class and depth, the rectangle's size, the class's default fields.
  virtual QvRealImage* GetSelf(QvUnsRect32 rect);
  // Refuses (throws) a source that this class cannot paste.
  virtual void SetSelf(const QvUnsPoint32& pt, QvRealImage* src);
  virtual void Mask1Bit(QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes, u16 pixelBytes, u16 rIndex,
                        u16 gIndex, u16 bIndex, void* dst, u32 srcRowBytes, void* src);
  virtual void Mask8Bit(QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes, u16 pixelBytes, u16 rIndex,
                        u16 gIndex, u16 bIndex, void* dst, u32 srcRowBytes, void* src);
  virtual void Mask16Bit(QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes, u16 pixelBytes, u16 rIndex,
                         u16 gIndex, u16 bIndex, void* dst, u32 srcRowBytes, void* src);
  virtual void SetBufferToBackground();
  // Row bytes from the procedure, then storage of exactly row bytes x height; storage of that size
  // already held is kept with its contents. A size past 32 bits raises 2.
  virtual void AllocBuffer();
  // Releases the storage; the buffer object stays.
  virtual void FreeBuffer();
  virtual u32 CalcRowBytes();

  void* LockImage();
  const void* LockImage() const;
  void UnlockImage() const;
  bool IsLocked() const;
  u32 GetRowBytes() const { return mRowBytes; }
  u16 GetBitsPerChannel() const { return mBitsPerChannel; }
  u16 GetChannels() const { return mChannels; }
  QvRowBytesProc GetRowBytesProc() const { return mRowBytesProc; }
  // A new, empty buffer of this image's buffer's kind, a QvBuffer when that kind cannot clone itself;
  // the caller owns it.
  QvBaseBuffer* CloneBuffer() const { return NewBufferLike(mBuffer); }
  // A buffer object with storage, and neither side 0.
  bool IsAllocated() const;

 protected:
  // For images whose pixels live outside the buffer's own storage (an offscreen's): the depth
  // and row bytes that storage reports.
  void SetPixelLayout(u16 bitsPerChannel, u16 channels, u32 rowBytes) {
    mBitsPerChannel = bitsPerChannel;
    mChannels = channels;
    mRowBytes = rowBytes;
  }
  QvBaseBuffer* GetBuffer() const { return mBuffer; }
  // Byte count of the whole pixel block.
  u64 GetBufferBytes() const { return u64(mRowBytes) * GetHeight(); }
  // Raises 21 unless rect lies inside the image.
  void CheckInside(const QvUnsRect32& rect) const;
  // Where pixel (x, y) of srcRect lands in a destination laid out by the drawing convention.
  static u8* DestPixel(void* dst, const QvUnsRect32& srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes, u16 pixelBytes,
                       u32 x, u32 y) {
    return static_cast<u8*>(dst) + u64(dstPt.v + u64(y - srcRect.top)) * dstRowBytes +
           (dstPt.h + u64(x - srcRect.left)) * pixelBytes;
  }
  // The source weight of a blend in 1/256: ratio x 256 truncated toward zero. A ratio that is not a
  // number raises 21.
  static i32 BlendWeight(float ratio);
  // One channel of a blend at weight w (BlendWeight), kept within 0 to 255.
  static u8 BlendByte(u8 d, u8 s, i32 w);

 private:
  static QvBaseBuffer* NewBufferLike(const QvBaseBuffer* buffer);
  static void DisposeBuffer(QvBaseBuffer* buffer) noexcept;
  void ReleaseStorage() noexcept;

  QvBaseBuffer* mBuffer = nullptr;
  u16 mBitsPerChannel = 0;
  u16 mChannels = 0;
  u32 mRowBytes = 0;
  QvRowBytesProc mRowBytesProc = nullptr;
};

// Holds one lock of an image for a scope.
class QvImageLock {
 public:
  explicit QvImageLock(const QvRealImage& image) : mImage(image), mPixels(const_cast<void*>(image.LockImage())) {}
  QvImageLock(const QvImageLock&) = delete;
  QvImageLock& operator=(const QvImageLock&) = delete;
  ~QvImageLock() { mImage.UnlockImage(); }
  u8* Pixels() const { return static_cast<u8*>(mPixels); }

 private:
  const QvRealImage& mImage;
  void* mPixels;
};
