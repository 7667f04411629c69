#pragma once
// The 8-bit image whose pixels index its own palette: the pixel store of every GIF frame and what
// colour reduction produces. Besides the image operations it keeps the palette bookkeeping that
// transparency, export and the palette commands rely on: histograms of index use, remapping of
// indices, collapsing the palette to the colours in use and finding the entry that matters least.
//
// Pixel values at or past the palette's count are allowed; they draw black.

#include <cstring>

#include "qvcode2/image/QvColorTable.h"
#include "qvcode2/image/QvRealImage.h"

class QvBitmapImage;
class QvRGBImage;

// Histograms and remap tables cover every value a pixel can hold.
inline constexpr u32 kQvIndexCount = 256;

// Every pixel value's colour: the palette's entries, black past its count, so no pixel value can
// read beyond the table.
struct QvFullPalette {
  u8 rgb[kQvIndexCount * 3] = {};
  explicit QvFullPalette(const QvColorTable& palette) {
    const u32 count = palette.GetTableSize() < kQvIndexCount ? palette.GetTableSize() : kQvIndexCount;
    if (count) std::memcpy(rgb, palette.GetTablePtr(), count * 3);
  }
};

class QvIndexedImage : public QvRealImage {
 public:
  // The palette is copied; without one the image gets a single black entry. Background index 0.
  QvIndexedImage(u32 width, u32 height, const QvColorTable* palette, QvRowBytesProc proc, QvBaseBuffer* buffer,
                 u8 clear);
  QvIndexedImage(const QvIndexedImage& other, QvRowBytesProc proc, QvBaseBuffer* buffer);
  // Size, background index, palette, client value, pixels and format record.
  QvIndexedImage& operator=(const QvIndexedImage& other);

  QvImage* Duplicate() override;
  void DrawAsRGB(QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes, u16 pixelBytes, u16 rIndex, u16 gIndex,
                 u16 bIndex, void* dst) const override;
  // A cleared image of the rectangle's size with a copy of the palette and background index 0.
  QvRealImage* GetSelf(QvUnsRect32 rect) override;
  // Only indexed images with an equal palette paste (21).
  void SetSelf(const QvUnsPoint32& pt, QvRealImage* src) override;
  void SetBufferToBackground() override;

  QvColorTable* GetColorTablePtr() { return &mPalette; }
  const QvColorTable* GetColorTablePtr() const { return &mPalette; }
  QvColorTable* GetColorTableP() { return &mPalette; }
  u8 GetBackgroundIndex() const { return mBackgroundIndex; }
  // The index at (x, y); a point outside the image raises 21.
  u8 GetPixel(u32 x, u32 y) const;

  // The palette colours sampled bilinearly into a new RGB image (background black); a quarter
  // turn gives an indexed image through Rotate90.
  QvImage* Rotate(float angle, const QvRGBColor& background) override;
  // The background index's colour fills the corners.
  QvImage* Rotate(float angle) override;
  // An indexed image with a copy of the palette (background index 0, no format record); 0 quarters
  // is a copy.
  virtual QvIndexedImage* Rotate90(float angle);

  using QvRealImage::Resize;
  QvImage* Resize(u32 width, u32 height) override { return Resize(0, width, height); }
  // Resampled through the palette's colours back onto the palette. The new image has a copy of the
  // palette, background index 0 and no format record. quick changes nothing for indexed images.
  QvIndexedImage* Resize(u8 quick, u32 width, u32 height);
  QvIndexedImage* QuickResize(u32 width, u32 height) { return Resize(1, width, height); }
  QvIndexedImage* QuickResize(float factor);

  // The palette colours of the pixels, drawn as DrawAsRGB draws them.
  operator QvRGBImage() const;

  // Palette bookkeeping (IndexedImagePalette.cpp). hist and map are arrays of kQvIndexCount entries.
  //
  // Clears all of hist and counts every pixel. 27 for a null array; 21 for an empty or locked image.
  void CalcHistogram(u32* hist) const;
  // Clears all of hist and counts the pixels whose mask bit is not black (the opaque pixels of a
  // frame). 27 for a null array or mask; 21 for a mask smaller than this image.
  void CalcHistogramMasked(u32* hist, const QvBitmapImage* mask) const;
  // Non-zero entries among the first n.
  static u32 CountHistogramUsed(const u32* hist, u32 n);
  // The first index below n with a zero count and found = 1; n and found = 0 when there is none.
  static u32 FindHistogramFirstUnused(const u32* hist, u32 n, u8& found);
  void RemapByTable(const u8* map);
  void RemapIndex(u8 from, u8 to);
  // A new palette (caller owns) without the entries no pixel uses and with repeated colours folded
  // into their first occurrence; map receives every old index's new one. Values past the palette map
  // to themselves, so such pixels stay outside the palette.
  static QvColorTable* CollapseTable(const QvColorTable* palette, const u32* hist, u8* map);
  void CollapseTable();
  void OptimizeColorTable() { CollapseTable(); }
  // Collapses, then also folds colours closer than threshold.
  void OptimizeTable(long threshold);
  // The entry whose loss costs least (its count times its distance to the nearest other entry) and
  // that nearest entry, over the n entries of lowest count. Changes hist: picked entries read
  // 0x7FFFFFFF afterwards.
  void FindLeastSigIndex(u32* hist, u8 n, u8& least, u8& nearest) const;

 private:
  QvColorTable mPalette;
  u8 mBackgroundIndex = 0;
};
