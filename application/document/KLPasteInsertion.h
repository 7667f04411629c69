#pragma once
// Where a paste hands its frames or its picture to the document. The full frame insertion (the
// palette and logical-size questions, pictures turned into frames) takes the place of these two
// functions; until then copied frames go in as they stand, as one undoable step, and a picture is
// refused.

#include <memory>

#include "application/app/KLFrameList.h"
#include "platform/toolbox/MacMemory.h"
#include "qvcode2/base/QvTypes.h"

class CGIFDoc;

struct KLHandleDisposer {
  void operator()(Handle handle) const {
    if (handle) DisposeHandle(handle);
  }
};
using KLHandle = std::unique_ptr<std::remove_pointer_t<Handle>, KLHandleDisposer>;

// Inserts the frames at index `at` (at most the frame count) and selects exactly them, posted to the
// document's undo as "Paste". The frames are the insertion's; nothing stays behind when it fails.
void KLInsertPastedFrames(CGIFDoc& doc, u32 at, KLFrameList frames);
// Inserts a frame made from the 'PICT' picture at `at`; the handle is disposed of in every case.
// Raises 37 for now: turning pictures into frames comes with the frame import.
void KLInsertPastedPicture(CGIFDoc& doc, u32 at, KLHandle picture);
