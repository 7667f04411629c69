#pragma once
// One frame of an animation: an 8-bit indexed image that carries the frame's GIF record as its
// format record, a 1-bit transparency mask of the same size and a background colour. The frame is an
// image to the animation and the drawing code, but its pixels, palette and record are the indexed
// image's.
//
// Transparency lives in two places kept in step: the mask (a pixel is transparent when its bit
// equals the mask's black value, 1 for every mask the frame makes) and the record's transparency
// flag, which every operation that changes the mask as a whole sets to whether the mask holds a
// transparent pixel. The record's transparent index is the one index a file shows as transparent;
// ResolveTransparencyToIndex makes the pixels agree with it before writing.
//
// Operations raise 27 when a part they need (image, mask, GIF record) is missing and 2 when a part
// or copy cannot be made; constructors free what they made before raising.

#include <memory>

#include "qvcode2/base/QvGeometry.h"
#include "qvcode2/base/QvTypes.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/image/QvBitmapImage.h"
#include "qvcode2/image/QvImage.h"

class QvIndexedImage;
class QvRGBImage;

class QvGIFFrame : public QvImage {
 public:
  static constexpr u8 kMaskBlack = 1;
  // What a frame mask is cleared to: with black value 1 that writes 0 bits, all opaque.
  static constexpr QvBitmapColor kMaskBackground = kQvBitmapWhite;
  static constexpr QvRGBColor kDefaultBackground = {0, 0, 0};
  static constexpr float kMinLZWRatio = 0.006f;

  // A cleared frame: palette of one black entry, all opaque, a record made from the default.
  QvGIFFrame(u32 width, u32 height);
  // A frame holding a copy of image (pixels, palette and record); its transparency follows the
  // record's flag and transparent index. The argument stays the caller's.
  explicit QvGIFFrame(const QvIndexedImage* image);
  // The same, taking the image itself (a reader's, say) instead of a copy; it is the frame's from
  // the call on, also when construction fails.
  explicit QvGIFFrame(std::unique_ptr<QvIndexedImage> image);
  // Copies of both; the flag follows the mask, the transparent index stays as the record has it. A
  // mask of another size than the image raises 21.
  QvGIFFrame(const QvIndexedImage* image, const QvBitmapImage* mask);
  QvGIFFrame(const QvGIFFrame& other);
  // Copies other's image, mask, background colour and size; a failed copy leaves this frame as it
  // was.
  QvGIFFrame& operator=(const QvGIFFrame& other);
  ~QvGIFFrame() override;

  // The record that frames made from images without a GIF record copy; start-up sets it from the
  // preferences. Made on first use and destroyed at exit, so no other static's order matters.
  static QvGIFFrameInfo* GetDefaultFrameInfoPtr();

  // A cleared image of that size with a one-entry black palette; the caller owns it.
  static QvIndexedImage* GetNewImage(u32 width, u32 height);
  // An all-opaque mask of that size (black value 1, background white); the caller owns it.
  static QvBitmapImage* GetNewMask(u32 width, u32 height);
  // Gives the image a GIF record when it holds none (or one of another format): a copy of the default
  // at 0,0 with the image's size, a local table copied from the image's palette and code size 8.
  static void SetupFormatInfo(QvIndexedImage* image);

  QvImage* Duplicate() override;
  // Forgets the parts without deleting them; only for a frame under construction.
  void Init() override;

  // The parts stay the frame's.
  QvIndexedImage* GetImagePtr() const;
  QvBitmapImage* GetMaskPtr() const;
  // Takes image and hands the previous one to the caller; the transparency flag is left alone. 27 for
  // a null image, an image without record or a frame without image; 21 for an image of another size
  // than the frame. A refused image stays the caller's and nothing changes.
  QvIndexedImage* SwapImagePtr(QvIndexedImage* image);
  // Takes mask, hands the previous one to the caller and sets the flag from the new mask. 27 for a
  // null mask, a frame without mask or record; 21 for a mask of another size than the frame.
  QvBitmapImage* SwapMaskPtr(QvBitmapImage* mask);
  // Hand the part to the caller and forget it.
  QvIndexedImage* OrphanImagePtr();
  QvBitmapImage* OrphanMaskPtr();

  QvRGBColor& GetBackgroundColor() { return mBackground; }
  const QvRGBColor& GetBackgroundColor() const { return mBackground; }
  void SetBackgroundColor(const QvRGBColor& colour) { mBackground = colour; }

  // The image's record.
  using QvImage::GetFormatInfo;
  QvImgFmtFrameInfo* GetFormatInfo() override;
  // The image takes the record; null raises 27 and leaves it with the caller.
  void SetFormatInfo(QvImgFmtFrameInfo* record) override;
  QvImgFmtFrameInfo* ReleaseFormatInfo() override;

  // Transparency.
  u8 GetTransparencyFlag() const;
  u8 GetTransparencyIndex() const;
  // The record's flag only; a caller that paints the mask itself sets it from CheckMaskForBlack.
  void SetTransparencyFlag(u8 flag);
  // Some pixel of the mask is transparent.
  bool CheckMaskForBlack() const;
  // Every pixel opaque; flag 0.
  void SetTransparencyToNone();
  // Pixels of that index become transparent (black) or opaque (white); when any pixel had the index,
  // the flag follows the mask, otherwise nothing changes.
  void ChangeTransparencyByIndex(u8 index, QvBitmapColor colour);
  void AddIndexToTransparency(u8 index) { ChangeTransparencyByIndex(index, kQvBitmapBlack); }
  void RemoveIndexFromTransparency(u8 index) { ChangeTransparencyByIndex(index, kQvBitmapWhite); }
  // Exactly the pixels of that index transparent. On failure the previous mask and flag come back.
  // The record's transparent index is left alone.
  void SetTransparencyToIndex(u8 index);
  // From the record: its transparent index when its flag is set, otherwise none.
  void SetTransparencyFromFormatInfo();
  // Every transparent pixel gets that palette index; the mask is unchanged.
  void RemapMaskedToIndex(u8 index);
  // Before writing: gives every transparent pixel one index that no opaque pixel uses and makes it
  // the record's transparent index. Nothing happens when the flag is 0 and force is 0.
  void ResolveTransparencyToIndex(u8 force);

  // Unsupported for a frame (37).
  void DrawAsRGBMasked(QvImage* mask, QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes, u16 pixelBytes,
                       u16 rIndex, u16 gIndex, u16 bIndex, void* dst) override;
  void BlendAsRGBAtRatio(float ratio, QvImage* mask, QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes,
                         u16 pixelBytes, u16 rIndex, u16 gIndex, u16 bIndex, void* dst) override;
  void MaskRGB(QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes, u16 pixelBytes, u16 rIndex, u16 gIndex,
               u16 bIndex, void* dst, u32 srcRowBytes, void* src) override;
  void BlendRGB(float ratio, QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes, u16 pixelBytes, u16 rIndex,
                u16 gIndex, u16 bIndex, void* dst, u32 srcRowBytes, void* src) override;
  void BlendRGBMasked(float ratio, QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes, u16 pixelBytes, u16 rIndex,
                      u16 gIndex, u16 bIndex, void* dst, u32 srcRowBytes, void* src) override;

  // On the frame, its image and its mask.
  void SetOperationBufferSize(QvIntPoint32 size) override;

  // Drawing (QvGIFFrameDraw.cpp). Each raises 27 without image or mask, 21 for a source rectangle
  // outside the frame. With the transparency flag set only opaque pixels are drawn, over the frame's
  // background colour when fillBackground is not 0; without it every pixel of the rectangle is drawn.
  void DrawGIF(u8 fillBackground, QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes, u16 pixelBytes, u16 rIndex,
               u16 gIndex, u16 bIndex, void* dst) const;
  // DrawGIF with the background fill.
  void DrawAsRGB(QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes, u16 pixelBytes, u16 rIndex, u16 gIndex,
                 u16 bIndex, void* dst) const override;
  // Onion skinning: the opaque pixels blended over the destination, ratio being their weight.
  void BlendAsRGBAtRatio(float ratio, QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes, u16 pixelBytes,
                         u16 rIndex, u16 gIndex, u16 bIndex, void* dst) override;

  // Geometry: new frames (the caller's) with this frame's background colour; this frame stays as it
  // is. 27 without image or mask.
  //
  // The rectangle's pixels and mask, with this frame's record unchanged (place and size included).
  // A rectangle outside the frame raises 21.
  QvGIFFrame* Get(QvUnsRect32 rect) override;
  // The smallest rectangle holding every opaque pixel (1 x 1 at 0,0 when there is none), its record
  // moved and sized to that rectangle.
  QvGIFFrame* GetVisiblePortion();
  QvGIFFrame* FlipHoriz() override;
  QvGIFFrame* FlipVert() override;
  // Image and mask resampled (transparency follows the mask's coverage); the record is this
  // frame's with the new size. A side past what a record holds (65,535) raises 21.
  QvGIFFrame* Resize(u8 quick, u32 width, u32 height);
  using QvImage::Resize;
  QvGIFFrame* Resize(u32 width, u32 height) override { return Resize(0, width, height); }
  QvGIFFrame* QuickResize(u32 width, u32 height) { return Resize(1, width, height); }
  // Image and mask turned by the angle (radians, clockwise); between quarter turns the sampled
  // colours are mapped back onto the palette without diffusion, and the uncovered corners are
  // transparent unless the background colour is light. The record is this frame's at the new
  // size; a side past 65,535 raises 21.
  QvImage* Rotate(float angle, const QvRGBColor& background) override;
  // With this frame's background colour.
  QvImage* Rotate(float angle) override;

  // In place. New, unfilled storage for image and mask; the record takes the new size. A failure
  // leaves the frame as it was.
  void SetSize(u32 width, u32 height) override;
  // Pastes a frame with an equal palette (its pixels and its mask) at pt; the flag then follows the
  // mask. 27 for a null source or one without image or mask, 21 for a source that is not a frame,
  // has another palette or does not fit inside this frame at pt. A refused paste changes nothing.
  void Set(const QvUnsPoint32& pt, QvImage* src) override;

  // Analysis.
  //
  // Changes of index between neighbouring pixels of a row, per pixel: how poorly the frame will
  // compress, never below kMinLZWRatio. 38 when the image is locked.
  float GetPreviewEntropy() const;
  // A thumbnail (the caller's) of width x height, transparent pixels in the background colour.
  QvRGBImage* CreateIcon(u32 width, u32 height) const;

 private:
  // A mask of that size, black value 1 and background white, its pixels not yet written.
  static QvBitmapImage* NewUnfilledMask(u32 width, u32 height);
  // Deletes both parts.
  void FreeImages();
  // The image's GIF record; 27 without image or GIF record.
  QvGIFFrameInfo* RequireRecord() const;
  void RequireImageAndMask() const;
  // Raises 21 unless the image or mask has the frame's size.
  void RequireFrameSize(const QvImage& part) const;

  QvIndexedImage* mImage = nullptr;
  QvBitmapImage* mMask = nullptr;
  QvRGBColor mBackground = kDefaultBackground;
};
