#include "application/document/KLReadGIFFrames.h"

#include <algorithm>

#include "application/document/KLReadGIFFrame.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvGIFFile.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/progress/QvProgress.h"
#include "qvcode2/readers/QvReaderGuards.h"

namespace {

// What the program keeps for each frame besides its pixels and mask: the frame, image and mask objects
// with their buffers, the record, the copies of its colour table, and the frame's row in the frames
// window with its panes. Measured in the running program on GIFs of one-pixel frames: 7.1 to 7.2 KB a
// frame (20,000 frames 171 MB, 60,000 frames 455 MB, over 27 MB without a document).
constexpr u64 kFrameKeepBytes = 7 * 1024;

}  // namespace

void KLReadGIFFrames(QvGIFFile& file, const char* text, const std::function<void(QvGIFFrame*)>& take) {
  // One read for the whole file: what its frames keep adds up in one budget.
  const QvReadBudget budget;
  QvProgress progress;
  const u32 count = file.GetNumberOfFrames();
  // Counted for every frame before the first is read: a small file of very many tiny frames is
  // refused at once, not after minutes and gigabytes.
  QvChargeReadBytes(u64(count) * kFrameKeepBytes);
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
