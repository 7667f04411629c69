/*
 * Turns a GIF frame by an angle. The image is turned first; when sampling yields an RGB result, it
 * is mapped back onto the frame's palette without dithering, and an indexed result is adopted as
 * it is. The mask is then turned with the same angle and background. Both parts become a new frame
 * that carries this frame's background colour.
 */
#include <memory>
#include <new>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/image/QvRGBImage.h"
#include "qvcode2/quant/QvQuantRemap.h"

QvImage* QvGIFFrame::Rotate(float angle, const QvRGBColor& background) {
  RequireImageAndMask();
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
    // The RGB intermediate is freed before the mask is turned.
    turned.reset();
  } else if (auto* indexed = dynamic_cast<QvIndexedImage*>(turned.get())) {
    turned.release();
    image.reset(indexed);
  } else {
    QV_THROW(kQvErrUnhandled);
  }
  std::unique_ptr<QvImage> turnedMask(mMask->Rotate(angle, background));
  auto* mask = dynamic_cast<QvBitmapImage*>(turnedMask.get());
  if (!mask) QV_THROW(kQvErrUnhandled);
  std::unique_ptr<QvGIFFrame> frame(new (std::nothrow) QvGIFFrame(image.get(), mask));
  QV_THROW_IF_NULL(frame, kQvErrMemory);
  frame->SetBackgroundColor(mBackground);
  return frame.release();
}

QvImage* QvGIFFrame::Rotate(float angle) { return Rotate(angle, mBackground); }
