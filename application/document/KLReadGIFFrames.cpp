#include "application/document/KLReadGIFFrames.h"

#include <algorithm>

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
  // A run counts to 65535 at most: more frames are reported in proportion, so the bar fills once.
  constexpr u32 kMostARunCounts = 0xFFFF;
  const u16 total = static_cast<u16>(std::min(count, kMostARunCounts));
  QvProgress::Start(total, text);
  for (u32 i = 0; i < count; ++i) {
    take(KLReadGIFFrame(file));
    const u64 done = u64(i + 1) * total / count;
    if (QvProgress::Update(static_cast<u16>(done))) QV_THROW(kQvErrNone);
  }
  QvProgress::Finish();
}
