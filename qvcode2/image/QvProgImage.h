#pragma once
// An image that is still arriving: it shows the image it wraps down to a number of rows and paints
// the rows below them in a fill colour. It owns no pixels and only draws; every other image
// operation raises 37.

#include "qvcode2/image/QvImage.h"

class QvProgImage : public QvImage {
 public:
  static constexpr QvRGBColor kDefaultFill = {255, 255, 255};

  // No rows visible, white fill. The image is not owned and may be null.
  explicit QvProgImage(QvImage* image);
  QvProgImage(QvImage* image, u32 rowsVisible, const QvRGBColor& fill);

  // The visible rows of srcRect from the image, the rest of it in the fill colour.
  void DrawAsRGB(QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes, u16 pixelBytes, u16 rIndex, u16 gIndex,
                 u16 bIndex, void* dst) const override;
  // The same, through the mask.
  void DrawAsRGBMasked(QvImage* mask, QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes, u16 pixelBytes,
                       u16 rIndex, u16 gIndex, u16 bIndex, void* dst) override;

  QvImage* Duplicate() override;
  QvImage* Get(QvUnsRect32 rect) override;
  void Set(const QvUnsPoint32& pt, QvImage* src) override;
  QvImage* Rotate(float angle, const QvRGBColor& background) override;
  QvImage* Rotate(float angle) override;
  QvImage* FlipHoriz() override;
  QvImage* FlipVert() override;
  using QvImage::Resize;
  QvImage* Resize(u32 width, u32 height) override;
  void BlendAsRGBAtRatio(float ratio, QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes, u16 pixelBytes,
                         u16 rIndex, u16 gIndex, u16 bIndex, void* dst) override;
  void BlendAsRGBAtRatio(float ratio, QvImage* mask, QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes,
                         u16 pixelBytes, u16 rIndex, u16 gIndex, u16 bIndex, void* dst) override;
  void MaskRGB(QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes, u16 pixelBytes, u16 rIndex, u16 gIndex,
               u16 bIndex, void* dst, u32 srcRowBytes, void* src) override;
  void BlendRGB(float ratio, QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes, u16 pixelBytes, u16 rIndex,
                u16 gIndex, u16 bIndex, void* dst, u32 srcRowBytes, void* src) override;
  void BlendRGBMasked(float ratio, QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes, u16 pixelBytes, u16 rIndex,
                      u16 gIndex, u16 bIndex, void* dst, u32 srcRowBytes, void* src) override;

  // Paints the fill colour over the part of srcRect below the visible rows, through the mask when
  // there is one; the destination point is that of srcRect's top row.
  virtual void FillInvisibleArea(QvImage* mask, QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes,
                                 u16 pixelBytes, u16 rIndex, u16 gIndex, u16 bIndex, void* dst) const;
  // Takes the image's size (0 x 0 for null); null also hides every row.
  virtual void SetImagePtr(QvImage* image);
  virtual void SetRowsVisible(u32 rows);

  QvImage* GetImagePtr() const { return mImage; }
  u32 GetRowsVisible() const { return mRowsVisible; }
  const QvRGBColor& GetFillColor() const { return mFill; }

 private:
  QvImage* mImage = nullptr;
  u32 mRowsVisible = 0;
  QvRGBColor mFill = kDefaultFill;
};
