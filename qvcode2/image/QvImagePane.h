#pragma once
// A free-standing view of one image inside a rectangle of the current port, enlarged n:1 or reduced
// 1:n (n up to 8), scrolled, or centred where the rectangle is larger than the image, with an optional
// transparency mask shown over a pattern. The image is rendered once into a 32-bit offscreen (with an
// 8-pixel margin of the blend colour at the right and bottom) and copied, scaled, on every draw.
//
// The zoom factor holds the multiplier in its high 16 bits and the divisor in its low 16 bits:
// 0x10001 is 1:1, 0x30001 is 3:1, 0x10004 is 1:4.

#include "platform/toolbox/QDOffscreen.h"
#include "platform/toolbox/Quickdraw.h"
#include "qvcode2/base/QvGeometry.h"

class QvImage;

class QvImagePane {
 public:
  static constexpr u32 kOneToOne = 0x10001;
  static constexpr u32 kMaxScale = 8;
  static constexpr u32 kMargin = 8;
  static constexpr SInt16 kBackPatternID = 5016;
  static constexpr SInt16 kMaskPatternID = 5017;
  static QvRGBColor sDefaultBlendColor;

  using RenderHook = void (*)(QvImagePane* pane);

  QvImagePane();
  // Raises 2 when the offscreen cannot be made.
  QvImagePane(const QvIntRect32& viewable, QvImage* image, u8 option);
  virtual ~QvImagePane();
  QvImagePane(const QvImagePane&) = delete;
  QvImagePane& operator=(const QvImagePane&) = delete;

  virtual void Draw();
  virtual void DrawToDevice(SInt16 depth, SInt16 flags, GDHandle device);
  virtual void ScrollTo(long h, long v);
  virtual void SetZoomFactor(u32 factor);
  // Null keeps the image; (QvImage*)-1 drops it and its offscreen; another is rendered again.
  virtual void ImageChanged(QvImage* image);
  // Renders the rectangle of the image again.
  virtual void RectChanged(const QvUnsRect32& rect);

  u32 GetZoomFactor() const { return mZoom; }
  QvIntPoint32 GetScrollPos() const { return {i32(mScrollH), i32(mScrollV)}; }
  void ZoomIn();
  void ZoomOut();
  // {width, height} of the image at the magnification; the viewable size without an image.
  QvUnsPoint32 GetImageSizeAtMag() const;
  void Scroll(long dh, long dv) { ScrollTo(mScrollH + dh, mScrollV + dv); }
  // True when there is an image and the point lies on it.
  bool ScreenToImage(QvIntPoint32 screen, QvIntPoint32& image) const;
  bool ImageToScreen(QvIntPoint32 image, QvIntPoint32& screen) const;
  void SetViewableRect(const QvIntRect32& viewable);
  const QvIntRect32& GetViewableRect() const { return mViewable; }
  // Installs the mask, renders again, and hands back the previous one (the caller owns it).
  QvImage* SwapTransparency(QvImage* mask);
  QvImage* GetImage() const { return mImage; }
  GWorldPtr GetGWorld() const { return mGWorld; }

 private:
  void Init(const QvIntRect32& viewable, QvImage* image, u8 option);
  QvUnsPoint32 NeededGWorldSize() const;
  void AllocGWorld();
  void DisposeOffscreen();
  void UpdateGWorld();
  void Render(const QvUnsRect32& rect);
  u32 Multiplier() const { return mZoom >> 16; }
  u32 Divisor() const { return mZoom & 0xFFFF; }
  // The offset of the image's top-left inside the viewable rectangle, per axis: minus the scroll
  // position, or half the room left over when the image is smaller.
  long OriginH() const;
  long OriginV() const;

  u8 mOption = 0;
  QvIntRect32 mViewable{};
  QvImage* mImage = nullptr;
  GWorldPtr mGWorld = nullptr;
  QvImage* mMask = nullptr;
  u32 mZoom = kOneToOne;
  long mScrollH = 0;
  long mScrollV = 0;
  QvRGBColor mBlendColor{};
  RenderHook mPreRender = nullptr;
  RenderHook mPostRender = nullptr;
};
