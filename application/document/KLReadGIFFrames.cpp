#include "application/document/KLReadGIFFrames.h"

#include <memory>
#include <new>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvGIFFile.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/progress/QvProgress.h"
#include "qvcode2/readers/QvReaderGuards.h"

void KLReadGIFFrames(QvGIFFile& file, const char* text, const std::function<void(QvGIFFrame*)>& take) {
  QvProgress progress;
  const u32 count = file.GetNumberOfFrames();
  QvProgress::Start(static_cast<u16>(count), text);
  for (u32 i = 0; i < count; ++i) {
    std::unique_ptr<QvGIFFrame> frame;
    {
      // A frame's pixels, then the copy and mask the document's frame is made of, in one read's
      // memory: a damaged file cannot make one frame take twice what a read may.
      const QvReadBudget budget;
      std::unique_ptr<QvImage> image(file.ReadNextFrame());
      auto* indexed = dynamic_cast<QvIndexedImage*>(image.get());
      QV_THROW_IF_NULL(indexed, kQvErrData);
      QvCheckImageSize(indexed->GetWidth(), indexed->GetHeight(), 8);
      QvCheckImageSize(indexed->GetWidth(), indexed->GetHeight(), 1);
      frame.reset(new (std::nothrow) QvGIFFrame(indexed));
      QV_THROW_IF_NULL(frame, kQvErrMemory);
    }
    take(frame.release());
    if (QvProgress::Update(static_cast<u16>(i + 1))) QV_THROW(kQvErrNone);
  }
  QvProgress::Finish();
}
