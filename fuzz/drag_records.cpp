// Drag items as another program or a damaged drag may hand them over: any flavour data must be
// judged without a crash or a read past its end, and a frame record names no open document here.
//
// Input: a run of items, each one byte choosing the flavour ('KlDr', 'PICT' or 'hfs '), one byte of
// length, then that many bytes of flavour data (cut short where the input ends).
#include <algorithm>
#include <vector>

#include "application/controls/CKLDragTask.h"
#include "jqal/JqLog.h"
#include "platform/toolbox/MacDrag.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    JqSetLogMask(0);
    return true;
  }();
  (void)ready;
  DragRef drag = nullptr;
  if (NewDrag(&drag) != noErr) return 0;
  constexpr FlavorType kFlavors[] = {CKLDragTask::kFrameFlavor, CKLDragTask::kPictureFlavor, CKLDragTask::kFileFlavor};
  DragItemRef item = 0;
  size_t at = 0;
  while (at + 2 <= size) {
    const FlavorType type = kFlavors[data[at] % 3];
    const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
    AddDragItemFlavor(drag, item++, type, length ? data + at + 2 : nullptr, Size(length), 0);
    at += 2 + length;
  }
  for (DragItemRef i = 0; i < item; ++i) {
    OSType kind = 0;
    CKLDragTask::ItemIsAcceptable(drag, i, kind);
  }
  CKLDragTask::DragIsAcceptable(drag);
  CKLDragTask::GetDragPrefFlavor(drag);
  std::vector<u32> frames;
  CKLDragTask::GetDraggedFrames(drag, frames);
  DisposeDrag(drag);
  return 0;
}
