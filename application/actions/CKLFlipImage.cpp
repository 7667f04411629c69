/*
 * Flips the document's current frame. The first redo makes a flipped copy and queues it in the
 * save list under the frame's index. Each redo or undo then calls RestoreFrames to exchange the
 * save list with the animation's frames.
 */
#include "application/actions/CKLFlipImage.h"

#include <memory>
#include <utility>

#include "application/document/CGIFDoc.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvGIFFrame.h"

CKLFlipImage::CKLFlipImage(short stringListID, short item, u8 alreadyDone, CGIFDoc* doc, QvKLFlipDirection direction)
    : CQvKLAction(stringListID, item, alreadyDone, doc), mDirection(direction) {
  // Frames are replaced: the palette window must let go of the old frame's table.
  SetUpdateFlags(UpdateFlags{
      .docWindow = true, .framesWindow = true, .background = true, .palette = true, .thumbnails = Thumbnails::kSaved});
}

void CKLFlipImage::AppendFlippedFrameToSaveList(u32 index) {
  QvGIFFrame* frame = GetGIFFrame(index);
  // The flipped frame is owned here until it is appended, so a throw in between frees it.
  std::unique_ptr<QvGIFFrame> flipped(mDirection == kQvKLFlipVertical ? frame->FlipVert() : frame->FlipHoriz());
  QV_THROW_IF_NULL(flipped, kQvErrInternal);
  flipped->CopyFormatInfo(frame);
  AppendListItem(index, std::move(flipped));
}

void CKLFlipImage::RedoSelf() {
  if (IsVirgin()) AppendFlippedFrameToSaveList(GetDocument()->GetCurrentFrame());
  RestoreFrames();
}

void CKLFlipImage::UndoSelf() { RestoreFrames(); }
