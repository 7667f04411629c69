// Drawing, geometry, rotation and analysis of a GIF frame: what the canvas, playback, the thumbnails,
// the edit actions and the export optimiser ask of a frame beyond its transparency bookkeeping.

#include <algorithm>
#include <memory>
#include <new>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/image/QvMaskRow.h"
#include "qvcode2/image/QvRGBImage.h"
#include "qvcode2/image/QvResample.h"
#include "qvcode2/image/QvRotate.h"
#include "qvcode2/quant/QvQuantRemap.h"

namespace {

// The most a GIF record can say of a side.
constexpr u32 kMaxRecordSide = 0xFFFF;

void RequireInside(const QvUnsRect32& rect, u32 width, u32 height) {
  if (rect.left > rect.right || rect.top > rect.bottom || rect.right > width || rect.bottom > height)
    QV_THROW(kQvErrParam);
}

// The result of a geometry operation, built from the parts it made (deleted here) and given the
// frame's background colour.
QvGIFFrame* FrameFromParts(std::unique_ptr<QvImage> image, std::unique_ptr<QvImage> mask,
                           const QvRGBColor& background) {
  auto* indexed = dynamic_cast<QvIndexedImage*>(image.get());
  auto* bitmap = dynamic_cast<QvBitmapImage*>(mask.get());
  if (!indexed || !bitmap) QV_THROW(kQvErrInternal);
  auto* frame = new (std::nothrow) QvGIFFrame(indexed, bitmap);
  QV_THROW_IF_NULL(frame, kQvErrMemory);
  frame->SetBackgroundColor(background);
  return frame;
}

// A new image of the frame has no record of its own, or one of the old size: the frame keeps its
// place, timing and palette settings at the image's size.
void KeepRecordAtNewSize(const QvIndexedImage& frameImage, QvIndexedImage& image) {
  auto* record = dynamic_cast<const QvGIFFrameInfo*>(frameImage.GetFormatInfo());
  if (!record) return;
  std::unique_ptr<QvGIFFrameInfo> sized(static_cast<QvGIFFrameInfo*>(record->Duplicate()));
  QV_THROW_IF_NULL(sized, kQvErrMemory);
  sized->mWidth = u16(image.GetWidth());
  sized->mHeight = u16(image.GetHeight());
  image.SetFormatInfo(sized.release());
}

}  // namespace

void QvGIFFrame::DrawGIF(u8 fillBackground, QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes, u16 pixelBytes,
                         u16 rIndex, u16 gIndex, u16 bIndex, void* dst) const {
  RequireImageAndMask();
  RequireInside(srcRect, mImage->GetWidth(), mImage->GetHeight());
  if (!GetTransparencyFlag()) {
    mImage->DrawAsRGB(srcRect, dstPt, dstRowBytes, pixelBytes, rIndex, gIndex, bIndex, dst);
    return;
  }
  if (fillBackground) {
    const QvUnsRect32 area{dstPt.h, dstPt.v, dstPt.v + (srcRect.bottom - srcRect.top),
                           dstPt.h + (srcRect.right - srcRect.left)};
    SetRGBPixelData(mBackground, area, dstRowBytes, pixelBytes, rIndex, gIndex, bIndex, dst);
  }
  mImage->DrawAsRGBMasked(mMask, srcRect, dstPt, dstRowBytes, pixelBytes, rIndex, gIndex, bIndex, dst);
}

void QvGIFFrame::DrawAsRGB(QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes, u16 pixelBytes, u16 rIndex,
                           u16 gIndex, u16 bIndex, void* dst) const {
  DrawGIF(1, srcRect, dstPt, dstRowBytes, pixelBytes, rIndex, gIndex, bIndex, dst);
}

void QvGIFFrame::BlendAsRGBAtRatio(float ratio, QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes,
                                   u16 pixelBytes, u16 rIndex, u16 gIndex, u16 bIndex, void* dst) {
  RequireImageAndMask();
  mImage->BlendAsRGBAtRatio(ratio, mMask, srcRect, dstPt, dstRowBytes, pixelBytes, rIndex, gIndex, bIndex, dst);
}

QvGIFFrame* QvGIFFrame::Get(QvUnsRect32 rect) {
  RequireImageAndMask();
  RequireInside(rect, GetWidth(), GetHeight());
  std::unique_ptr<QvImage> image(mImage->Get(rect));
  std::unique_ptr<QvImage> mask(mMask->Get(rect));
  return FrameFromParts(std::move(image), std::move(mask), mBackground);
}

QvGIFFrame* QvGIFFrame::GetVisiblePortion() {
  RequireImageAndMask();
  const u32 w = mMask->GetWidth(), h = mMask->GetHeight();
  u32 left = w, right = 0, top = h, bottom = 0;
  if (w && h) {
    const u8 black = mMask->GetBitmapBlackValue();
    QvImageLock lock(*mMask);
    for (u32 y = 0; y < h; ++y) {
      u32 first = 0, last = 0;
      if (!QvMaskRow::ShownSpan(lock.Pixels() + u64(y) * mMask->GetRowBytes(), w, black, first, last)) continue;
      left = std::min(left, first);
      right = std::max(right, last + 1);
      top = std::min(top, y);
      bottom = std::max(bottom, y + 1);
    }
  }
  // Nothing shows: keep one pixel, or none of a frame that has none.
  if (right <= left) {
    left = 0;
    right = std::min(w, 1u);
  }
  if (bottom <= top) {
    top = 0;
    bottom = std::min(h, 1u);
  }

  const QvGIFFrameInfo* record = RequireRecord();
  std::unique_ptr<QvGIFFrame> portion(Get(QvUnsRect32{left, top, bottom, right}));
  std::unique_ptr<QvGIFFrameInfo> moved(static_cast<QvGIFFrameInfo*>(record->Duplicate()));
  QV_THROW_IF_NULL(moved, kQvErrMemory);
  moved->mLeft = u16(moved->mLeft + left);
  moved->mTop = u16(moved->mTop + top);
  moved->mWidth = u16(right - left);
  moved->mHeight = u16(bottom - top);
  // Cutting may leave no transparent pixel: the flag stays the cut mask's.
  moved->mTransparencyFlag = portion->GetTransparencyFlag();
  portion->SetFormatInfo(moved.release());
  return portion.release();
}

QvGIFFrame* QvGIFFrame::FlipHoriz() {
  RequireImageAndMask();
  std::unique_ptr<QvImage> image(mImage->FlipHoriz());
  std::unique_ptr<QvImage> mask(mMask->FlipHoriz());
  return FrameFromParts(std::move(image), std::move(mask), mBackground);
}

QvGIFFrame* QvGIFFrame::FlipVert() {
  RequireImageAndMask();
  std::unique_ptr<QvImage> image(mImage->FlipVert());
  std::unique_ptr<QvImage> mask(mMask->FlipVert());
  return FrameFromParts(std::move(image), std::move(mask), mBackground);
}

QvGIFFrame* QvGIFFrame::Resize(u8 quick, u32 width, u32 height) {
  RequireImageAndMask();
  if (width > kMaxRecordSide || height > kMaxRecordSide) QV_THROW(kQvErrParam);
  std::unique_ptr<QvIndexedImage> image(mImage->Resize(quick, width, height));
  std::unique_ptr<QvImage> mask(mMask->Resize(quick, width, height));
  KeepRecordAtNewSize(*mImage, *image);
  return FrameFromParts(std::move(image), std::move(mask), mBackground);
}

QvImage* QvGIFFrame::Rotate(float angle, const QvRGBColor& background) {
  RequireImageAndMask();
  // Refused before any pixel is sampled: a turned frame can be far larger than the frame.
  const QvUnsPoint32 size = QvRotate::ResultSize(mImage->GetWidth(), mImage->GetHeight(), angle);
  if (size.h > kMaxRecordSide || size.v > kMaxRecordSide) QV_THROW(kQvErrParam);
  std::unique_ptr<QvImage> turned(mImage->Rotate(angle, background));
  std::unique_ptr<QvIndexedImage> image;
  if (auto* rgb = dynamic_cast<QvRGBImage*>(turned.get())) {
    // Sampling between pixels made new colours: back onto the frame's own palette, without
    // diffusion, which would speckle the flat areas.
    QvQuantRemap remap;
    remap.SetTargetTable(mImage->GetColorTablePtr());
    remap.SetDitherFlag(0);
    remap.SetInputImage(rgb);
    image.reset(remap.CreateOutputImage(nullptr));
  } else if (auto* indexed = dynamic_cast<QvIndexedImage*>(turned.get())) {
    turned.release();
    image.reset(indexed);
  } else {
    QV_THROW(kQvErrInternal);
  }
  turned.reset();
  std::unique_ptr<QvImage> mask(mMask->Rotate(angle, background));
  KeepRecordAtNewSize(*mImage, *image);
  return FrameFromParts(std::move(image), std::move(mask), mBackground);
}

QvImage* QvGIFFrame::Rotate(float angle) { return Rotate(angle, mBackground); }

void QvGIFFrame::SetSize(u32 width, u32 height) {
  RequireImageAndMask();
  auto* record = dynamic_cast<QvGIFFrameInfo*>(mImage->GetFormatInfo());
  if (record && (width > kMaxRecordSide || height > kMaxRecordSide)) QV_THROW(kQvErrParam);
  std::unique_ptr<QvImage> kept(mImage->Duplicate());
  if (!dynamic_cast<QvIndexedImage*>(kept.get())) QV_THROW(kQvErrMemory);
  mImage->SetSize(width, height);
  try {
    mMask->SetSize(width, height);
  } catch (...) {
    delete mImage;
    mImage = static_cast<QvIndexedImage*>(kept.release());
    throw;
  }
  QvImage::SetSize(width, height);
  if (record) {
    record->mWidth = u16(width);
    record->mHeight = u16(height);
  }
}

void QvGIFFrame::Set(const QvUnsPoint32& pt, QvImage* src) {
  if (!src) QV_THROW(kQvErrInternal);
  auto* source = dynamic_cast<QvGIFFrame*>(src);
  if (!source) QV_THROW(kQvErrParam);
  RequireImageAndMask();
  source->RequireImageAndMask();
  QvGIFFrameInfo* record = RequireRecord();
  if (u64(pt.h) + source->mImage->GetWidth() > GetWidth() || u64(pt.v) + source->mImage->GetHeight() > GetHeight())
    QV_THROW(kQvErrParam);
  // Only the whole frame fits over itself, and pasting it there changes no pixel.
  if (source == this) return;

  std::unique_ptr<QvImage> kept(mImage->Duplicate());
  if (!dynamic_cast<QvIndexedImage*>(kept.get())) QV_THROW(kQvErrMemory);
  mImage->Set(pt, source->mImage);
  try {
    mMask->Set(pt, source->mMask);
  } catch (...) {
    delete mImage;
    mImage = static_cast<QvIndexedImage*>(kept.release());
    throw;
  }
  record->mTransparencyFlag = CheckMaskForBlack();
}

float QvGIFFrame::GetPreviewEntropy() const {
  const QvIndexedImage* image = GetImagePtr();
  if (image->IsLocked()) QV_THROW(kQvErrUnhandled);
  const u32 w = image->GetWidth(), h = image->GetHeight();
  // An empty frame costs nothing to send but the least any frame costs.
  if (w == 0 || h == 0) return kMinLZWRatio;
  u64 changes = 0;
  {
    QvImageLock lock(*image);
    for (u32 y = 0; y < h; ++y) {
      const u8* row = lock.Pixels() + u64(y) * image->GetRowBytes();
      for (u32 x = 1; x < w; ++x) changes += row[x] != row[x - 1];
    }
  }
  const float entropy = float(changes) / float(w) / float(h);
  return entropy < kMinLZWRatio ? kMinLZWRatio : entropy;
}

QvRGBImage* QvGIFFrame::CreateIcon(u32 width, u32 height) const {
  RequireImageAndMask();
  // Shrunk from the indices through the palette: the colours of the frame drawn in RGB and shrunk,
  // without the frame drawn whole first (a thumbnail of each frame is made after every open).
  std::unique_ptr<QvRGBImage> icon(new (std::nothrow) QvRGBImage(width, height, QvDefaultRowBytesProc, nullptr, 1));
  QV_THROW_IF_NULL(icon, kQvErrMemory);
  {
    QvImageLock from(*mImage);
    QvImageLock to(*icon);
    QvInvResizeIndexedToRGB(mImage->GetColorTablePtr(), from.Pixels(), to.Pixels(), 3, mImage->GetRowBytes(),
                            icon->GetRowBytes(), mImage->GetWidth(), mImage->GetHeight(), width, height);
  }
  std::unique_ptr<QvBitmapImage> mask(mMask->QuickResize(width, height));
  if (width && height) {
    const u8 black = mask->GetBitmapBlackValue();
    QvImageLock pixels(*icon);
    QvImageLock bits(*mask);
    for (u32 y = 0; y < height; ++y) {
      u8* p = pixels.Pixels() + u64(y) * icon->GetRowBytes();
      for (u32 x = 0; x < width; ++x, p += 3)
        if (QvBitmapImage::GetPixel(bits.Pixels(), mask->GetRowBytes(), x, y) == black) {
          p[0] = mBackground.red;
          p[1] = mBackground.green;
          p[2] = mBackground.blue;
        }
    }
  }
  return icon.release();
}
