/*
 * Reads a Photoshop file with QvPSD and turns each layer into a frame. Read first records the
 * document's size, mode and depth. For each layer, CropLayer cuts the images to the document and
 * rebuilds the layer mask at the visible size, and PlaceLayer then paints it. In separate mode a
 * layer is painted alone over the background. In cumulative mode it is painted into mComposite,
 * which lasts across the layers of one Read and is reset when Read ends or fails.
 */
#include "application/actions/KLPSDLayerFrames.h"

#include <algorithm>
#include <new>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/files/QvFile.h"
#include "qvcode2/image/QvGrayscaleImage.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/image/QvPixelUtil.h"
#include "qvcode2/image/QvRGBImage.h"
#include "qvcode2/readers/QvPSD.h"
#include "qvcode2/readers/QvReadPSD.h"
#include "qvcode2/readers/QvReaderGuards.h"

namespace {

// The images a layer record hands out, deleted with the record's scope.
struct LayerImages {
  // Whatever image pointers PlaceLayer or CutTo have not taken or replaced are deleted here, so
  // every exit from a loop pass frees them.
  QvPSDLayerReturn_struct layer;
  LayerImages() = default;
  // Copying is deleted because two copies would delete the same images.
  LayerImages(const LayerImages&) = delete;
  LayerImages& operator=(const LayerImages&) = delete;
  ~LayerImages() {
    delete layer.colorImage;
    delete layer.transparencyImage;
    delete layer.layerMaskImage;
  }
};

template <typename T>
T* Made(T* made) {
  QV_THROW_IF_NULL(made, kQvErrMemory);
  return made;
}

QvUnsRect32 Offset(const QvIntRect32& rect, i32 left, i32 top) {
  // Differences are taken in 64 bits and then narrowed. For example, a layer at left -30 whose
  // visible part starts at 0 gives a cut starting at column 30 of the layer's own image.
  return {u32(i64(rect.left) - left), u32(i64(rect.top) - top), u32(i64(rect.bottom) - top),
          u32(i64(rect.right) - left)};
}

u32 Width(const QvIntRect32& r) { return u32(i64(r.right) - r.left); }
u32 Height(const QvIntRect32& r) { return u32(i64(r.bottom) - r.top); }

// Replaces the image by its part inside rect (in the image's own coordinates).
void CutTo(QvImage*& image, const QvUnsRect32& rect) {
  if (!image) return;
  // The part is taken before the source is deleted, so the pointer stays the only owner.
  QvImage* part = image->Get(rect);
  delete image;
  image = part;
}

QvGrayscaleImage* NewMask(u32 width, u32 height, u8 level) {
  auto* mask = Made(new (std::nothrow) QvGrayscaleImage(width, height, 0, 0, QvDefaultRowBytesProc, nullptr, 1));
  if (level != 0) {
    QvImageLock lock(*mask);
    // Each row is filled only for width pixels, stepping by the row bytes, and the offset is
    // computed in 64 bits.
    for (u32 y = 0; y < height; ++y) std::fill_n(lock.Pixels() + u64(y) * mask->GetRowBytes(), width, level);
  }
  return mask;
}

// A greyscale picture is placed as the same picture over a grey ramp.
void GreyToIndexed(QvImage*& image) {
  // A null pointer or any image that is not greyscale is left as it is.
  auto* grey = dynamic_cast<QvGrayscaleImage*>(image);
  if (!grey) return;
  QvImage* indexed = grey->ToIndexed();
  delete image;
  image = indexed;
}

}  // namespace

KLPSDLayerFrames::KLPSDLayerFrames(QvPSDLayerBlendMode mode, const QvRGBColor& background)
    : mMode(mode), mBackground(background) {}

KLPSDLayerFrames::~KLPSDLayerFrames() = default;

std::vector<KLPSDLayerFrame> KLPSDLayerFrames::Read(const QvFileLocation& location) {
  std::vector<KLPSDLayerFrame> frames;
  QvFile file(location);
  // On a QvErrorCode the file is closed quietly and the composite dropped before rethrowing, so
  // the next Read starts with nothing painted.
  try {
    file.Open(QvFile::kRead, 1, 0);
    QvPSD psd;
    psd.ReadFile(&file);
    mColumns = psd.GetCols();
    mRows = psd.GetRows();
    mLayerCount = psd.GetLayerCount();
    mDocumentMode = psd.GetMode();
    mDepth = psd.GetDepth();
    // With no layers the file is closed and read again as one flattened image, which becomes the
    // only frame, at 0,0.
    if (mLayerCount == 0) {
      file.Close();
      QvReadPSD reader;
      reader.SetLocation(location);
      KLPSDLayerFrame frame;
      QvImage* image = reader.ReadSingleImageFile();
      GreyToIndexed(image);
      frame.image.reset(image);
      frames.push_back(std::move(frame));
      return frames;
    }
    for (u16 i = 0; i < mLayerCount; ++i) {
      // Each pass owns its record's images through LayerImages, so a skipped layer or a throw
      // frees them.
      LayerImages images;
      psd.ReadLayer(i, images.layer);
      QvIntRect32 visible{};
      // A layer with nothing inside the document gives no frame, so there can be fewer frames than
      // layers.
      if (!CropLayer(images.layer, visible)) continue;
      GreyToIndexed(images.layer.colorImage);
      frames.push_back(PlaceLayer(images.layer, visible));
    }
    file.Close();
  } catch (const QvErrorCode&) {
    QvCloseQuietly(file);
    mComposite.reset();
    throw;
  }
  mComposite.reset();
  return frames;
}

bool KLPSDLayerFrames::CropLayer(QvPSDLayerReturn_struct& layer, QvIntRect32& visible) const {
  QV_THROW_IF_NULL(layer.colorImage, kQvErrInternal);
  // Sizes are capped at 0x7FFFFFFF so they cannot turn negative as i32. A 640 by 480 document
  // becomes {0, 0, 480, 640}.
  const QvIntRect32 document{0, 0, i32(std::min<u32>(mRows, 0x7FFFFFFF)), i32(std::min<u32>(mColumns, 0x7FFFFFFF))};
  const QvIntRect32 placed{layer.left, layer.top, layer.bottom, layer.right};
  // The empty test also drops an intersection of zero width or height.
  if (!QvIntersect(document, placed, visible) || visible.IsEmpty()) return false;
  // The transparency channel belongs to the layer's own pixels.
  if (layer.transparencyImage && (layer.transparencyImage->GetWidth() != layer.colorImage->GetWidth() ||
                                  layer.transparencyImage->GetHeight() != layer.colorImage->GetHeight())) {
    // This is checked before cutting, because both images are cut with the same layer-relative
    // rectangle.
    QV_THROW(kQvErrData);
  }

  const QvUnsRect32 inLayer = Offset(visible, layer.left, layer.top);
  CutTo(layer.colorImage, inLayer);
  CutTo(layer.transparencyImage, inLayer);

  if (layer.layerMaskImage) {
    // The mask covers its own rectangle (the layer's when the record gives none); past it the
    // mask's default colour holds.
    const QvIntRect32 maskRect =
        layer.maskDataSize ? QvIntRect32{layer.maskLeft, layer.maskTop, layer.maskBottom, layer.maskRight} : placed;
    // The new mask has the visible size and starts at the default colour. The stored mask is
    // copied in only if its size matches its rectangle and that rectangle overlaps the visible
    // part.
    QvGrayscaleImage* mask = NewMask(Width(visible), Height(visible), layer.maskDefaultColor);
    QvIntRect32 covered{};
    if (Width(maskRect) == layer.layerMaskImage->GetWidth() && Height(maskRect) == layer.layerMaskImage->GetHeight() &&
        QvIntersect(maskRect, visible, covered) && !covered.IsEmpty()) {
      auto& source = static_cast<QvGrayscaleImage&>(*layer.layerMaskImage);
      QvImageLock from(source);
      QvImageLock to(*mask);
      // For a mask at left 100, a visible part at left 50 and an overlap starting at 120, columns
      // are copied from 20 in the stored mask to 70 in the new one.
      const QvUnsRect32 src = Offset(covered, maskRect.left, maskRect.top);
      const QvUnsRect32 dst = Offset(covered, visible.left, visible.top);
      QvImage::Copy8BitPixelData(1, source.GetRowBytes(), mask->GetRowBytes(), src, dst, from.Pixels(), to.Pixels());
    }
    // Replacing the record's mask means both PlaceLayer and LayerImages see only the cropped one.
    delete layer.layerMaskImage;
    layer.layerMaskImage = mask;
  }
  return true;
}

KLPSDLayerFrame KLPSDLayerFrames::PlaceLayer(QvPSDLayerReturn_struct& layer, const QvIntRect32& visible) {
  KLPSDLayerFrame frame;
  frame.left = visible.left;
  frame.top = visible.top;
  const u32 width = Width(visible), height = Height(visible);
  const QvUnsRect32 whole{0, 0, height, width};

  if (mMode == kQvPSDSeparate) {
    // The layer mask plays no part here: the frame shows the layer's own pixels.
    if (!layer.transparencyImage) {
      // The colour image moves to the frame, and nulling the record's pointer keeps LayerImages
      // from deleting it.
      frame.image.reset(layer.colorImage);
      layer.colorImage = nullptr;
      return frame;
    }
    // The layer is painted at 0,0, through its transparency, over a buffer filled with the
    // background colour.
    auto* image = Made(new (std::nothrow) QvRGBImage(width, height, QvDefaultRowBytesProc, nullptr, 1));
    frame.image.reset(image);
    image->SetBackgroundColor(mBackground);
    image->SetBufferToBackground();
    QvImageLock lock(*image);
    layer.colorImage->DrawAsRGBMasked(layer.transparencyImage, whole, {0, 0}, image->GetRowBytes(), 3, 0, 1, 2,
                                      lock.Pixels());
    return frame;
  }

  // The composite is made once per Read, at the document's size, by the first cumulative layer.
  if (!mComposite) {
    // The document's size comes from the file: a few bytes may claim a picture of gigabytes.
    QvCheckImageSize(mColumns, mRows, 24);
    mComposite.reset(Made(new (std::nothrow) QvRGBImage(mColumns, mRows, QvDefaultRowBytesProc, nullptr, 1)));
  }
  std::unique_ptr<QvGrayscaleImage> product;
  // The layer is painted through its transparency, else its layer mask, else nothing. When both
  // exist their product is used.
  QvImage* mask = layer.transparencyImage ? layer.transparencyImage : layer.layerMaskImage;
  if (layer.transparencyImage && layer.layerMaskImage) {
    auto& alpha = static_cast<QvGrayscaleImage&>(*layer.transparencyImage);
    auto& layerMask = static_cast<QvGrayscaleImage&>(*layer.layerMaskImage);
    product.reset(Made(new (std::nothrow) QvGrayscaleImage(width, height, alpha.GetBackgroundColor(),
                                                           alpha.GetBlackValue(), QvDefaultRowBytesProc, nullptr, 1)));
    QvImageLock a(alpha), b(layerMask), out(*product);
    // Both channels were brought to the visible size by CropLayer, so one width and height serve
    // all three buffers.
    QvCompositeMult8Bit(a.Pixels(), b.Pixels(), out.Pixels(), alpha.GetRowBytes(), layerMask.GetRowBytes(),
                        product->GetRowBytes(), width, height);
    mask = product.get();
  }
  {
    // The lock is scoped so that it is released before the composite's part is taken below.
    QvImageLock lock(*mComposite);
    const QvUnsPoint32 at{u32(visible.left), u32(visible.top)};
    if (mask) {
      layer.colorImage->DrawAsRGBMasked(mask, whole, at, mComposite->GetRowBytes(), 3, 0, 1, 2, lock.Pixels());
    } else {
      layer.colorImage->DrawAsRGB(whole, at, mComposite->GetRowBytes(), 3, 0, 1, 2, lock.Pixels());
    }
  }
  // The frame is a new image of the composite's visible part, showing this layer over every
  // earlier one, while mComposite carries on for the next layer.
  frame.image.reset(mComposite->Get(Offset(visible, 0, 0)));
  return frame;
}
