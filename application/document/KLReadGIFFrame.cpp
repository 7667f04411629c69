#include "application/document/KLReadGIFFrame.h"

#include <memory>
#include <new>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvGIFFile.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/readers/QvReaderGuards.h"

QvGIFFrame* KLReadGIFFrame(QvGIFFile& file) {
  const QvReadBudget budget;
  // Charging nothing answers the read's tag, with which the pixels read are given back below.
  const u64 tag = QvChargeReadBytes(0);
  std::unique_ptr<QvImage> image(file.ReadNextFrame());
  auto* indexed = dynamic_cast<QvIndexedImage*>(image.get());
  QV_THROW_IF_NULL(indexed, 28);
  const u64 pixels = QvCheckImageSize(indexed->GetWidth(), indexed->GetHeight(), 8);
  QvCheckImageSize(indexed->GetWidth(), indexed->GetHeight(), 1);
  auto* frame = new (std::nothrow) QvGIFFrame(indexed);
  QV_THROW_IF_NULL(frame, 2);
  // The pixels read live on only in the frame: within a read of many frames (a document's) they are
  // given back, so that only what the frames keep adds up.
  image.reset();
  QvReleaseReadBytes(tag, pixels);
  return frame;
}
