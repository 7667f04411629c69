#pragma once
// The frames of a Photoshop document's layers, bottom layer first, for the layer import: every layer
// cut to the document, painted through its transparency and its layer mask, either over everything
// below it (cumulative) or alone over a background colour (separate). A document without layers
// gives its flattened image. Greyscale pictures become indexed images; the frames are RGB or
// indexed images, each with its place in the document.

#include <memory>
#include <vector>

#include "application/dialogs/QvPSDImportDialog.h"
#include "qvcode2/base/QvGeometry.h"

class QvFileLocation;
class QvGrayscaleImage;
class QvImage;
class QvRGBImage;
struct QvPSDLayerReturn_struct;

struct KLPSDLayerFrame {
  std::unique_ptr<QvImage> image;
  i32 left = 0;
  i32 top = 0;
};

class KLPSDLayerFrames {
 public:
  KLPSDLayerFrames(QvPSDLayerBlendMode mode, const QvRGBColor& background);
  ~KLPSDLayerFrames();
  KLPSDLayerFrames(const KLPSDLayerFrames&) = delete;
  KLPSDLayerFrames& operator=(const KLPSDLayerFrames&) = delete;

  // One frame per layer that shows inside the document; a layer wholly outside it, or hidden by its
  // mask's rectangle, gives none. Raises the readers' codes (the file is closed on every path).
  std::vector<KLPSDLayerFrame> Read(const QvFileLocation& location);

  u32 GetColumns() const { return mColumns; }
  u32 GetRows() const { return mRows; }
  u32 GetLayerCount() const { return mLayerCount; }
  // The document's colour mode and bits a channel, once Read has looked at it.
  u16 GetMode() const { return mDocumentMode; }
  u16 GetDepth() const { return mDepth; }

 private:
  // The layer's images cut to the part inside the document, which becomes `visible`; the layer mask,
  // read at its own rectangle, laid over that part (its default colour where it does not reach).
  // False when nothing of the layer is inside the document.
  bool CropLayer(QvPSDLayerReturn_struct& layer, QvIntRect32& visible) const;
  // The frame of a cropped layer.
  KLPSDLayerFrame PlaceLayer(QvPSDLayerReturn_struct& layer, const QvIntRect32& visible);

  QvPSDLayerBlendMode mMode;
  QvRGBColor mBackground;
  u32 mColumns = 0;
  u32 mRows = 0;
  u32 mLayerCount = 0;
  u16 mDocumentMode = 0;
  u16 mDepth = 0;
  // Everything painted so far in the cumulative mode.
  std::unique_ptr<QvRGBImage> mComposite;
};
