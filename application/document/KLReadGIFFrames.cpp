#include "application/document/KLReadGIFFrames.h"

#include "application/document/KLReadGIFFrame.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvGIFFile.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/progress/QvProgress.h"
#include "qvcode2/readers/QvReaderGuards.h"

void KLReadGIFFrames(QvGIFFile& file, const char* text, const std::function<void(QvGIFFrame*)>& take) {
  // One read for the whole file: what its frames keep adds up in one budget.
  const QvReadBudget budget;
  QvProgress progress;
  const u32 count = file.GetNumberOfFrames();
  QvProgress::Start(static_cast<u16>(count), text);
  for (u32 i = 0; i < count; ++i) {
    take(KLReadGIFFrame(file));
    if (QvProgress::Update(static_cast<u16>(i + 1))) QV_THROW(kQvErrNone);
  }
  QvProgress::Finish();
}
