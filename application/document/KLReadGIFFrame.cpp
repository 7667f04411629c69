#include "application/document/KLReadGIFFrame.h"

#include <memory>
#include <new>
#include <utility>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvGIFFile.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/readers/QvReaderGuards.h"

QvGIFFrame* KLReadGIFFrame(QvGIFFile& file) {
  const QvReadBudget budget;
  std::unique_ptr<QvImage> image(file.ReadNextFrame());
  auto* indexed = dynamic_cast<QvIndexedImage*>(image.get());
  QV_THROW_IF_NULL(indexed, 28);
  // The frame keeps the pixels read, which the reader counted, and adds its mask, which the data
  // backs as it backs the pixels.
  if (file.FrameBackedByData()) {
    QvCheckBackedImageSize(indexed->GetWidth(), indexed->GetHeight(), 1);
  } else {
    QvCheckImageSize(indexed->GetWidth(), indexed->GetHeight(), 1);
  }
  std::unique_ptr<QvIndexedImage> pixels(indexed);
  image.release();
  auto* frame = new (std::nothrow) QvGIFFrame(std::move(pixels));
  QV_THROW_IF_NULL(frame, 2);
  return frame;
}
