/*
 * Replaces the current frame with a resampled copy of the requested size that stays inside the
 * logical screen. The first run checks the size, pulls the position back so that the new size
 * fits, gives the new frame a copy of the old GIF record carrying the new position and size,
 * appends it to the save list and swaps it in with RestoreFrames. After that, each run or undo
 * swaps the old and the new frame.
 */
#include "application/actions/CResizeAction.h"

#include <memory>
#include <utility>

#include "application/document/CGIFDoc.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"

CResizeAction::CResizeAction(u8 alreadyDone, CGIFDoc* doc, long width, long height)
    : CQvKLAction(kActionStringsID, kItem, alreadyDone, doc),
      mWidth(static_cast<i32>(width)),
      mHeight(static_cast<i32>(height)) {
  // The frame is replaced: the palette window must let go of the old frame's table.
  SetUpdateFlags(UpdateFlags{
      .docWindow = true, .framesWindow = true, .palette = true, .globalSize = true, .thumbnails = Thumbnails::kAll});
}

void CResizeAction::RedoSelf() {
  if (!IsVirgin()) {
    RestoreFrames();
    return;
  }
  QvAnimation* animation = GetAnimPtr();
  const u32 screenWidth = animation->GetGlobalWidth(), screenHeight = animation->GetGlobalHeight();
  // A frame larger than the screen cannot be placed inside it.
  if (mWidth <= 0 || mHeight <= 0 || u32(mWidth) > screenWidth || u32(mHeight) > screenHeight) QV_THROW(kQvErrParam);
  const u32 w = u32(mWidth), h = u32(mHeight);

  const u32 current = GetDocument()->GetCurrentFrame();
  QvGIFFrame* frame = GetGIFFrame(current);
  auto* old = dynamic_cast<QvGIFFrameInfo*>(frame->GetFormatInfo());
  QV_THROW_IF_NULL(old, kQvErrInternal);
  u32 left = old->mLeft, top = old->mTop;
  // With left 80 and w 40 on a 100-wide screen, left becomes 60; w is at most the screen width, so
  // this cannot underflow.
  if (left + w > screenWidth) left = screenWidth - w;
  if (top + h > screenHeight) top = screenHeight - h;

  // resized is owned here until AppendListItem takes it, so a throw before then frees it and
  // leaves the document as it was.
  std::unique_ptr<QvGIFFrame> resized(frame->Resize(w, h));
  QV_THROW_IF_NULL(resized, kQvErrMemory);
  resized->CopyFormatInfo(frame);
  auto* record = dynamic_cast<QvGIFFrameInfo*>(resized->GetFormatInfo());
  QV_THROW_IF_NULL(record, kQvErrInternal);
  record->mLeft = static_cast<u16>(left);
  record->mTop = static_cast<u16>(top);
  // The copied record still has the old size.
  record->mWidth = static_cast<u16>(resized->GetWidth());
  record->mHeight = static_cast<u16>(resized->GetHeight());

  AppendListItem(current, std::move(resized));
  RestoreFrames();
}

void CResizeAction::UndoSelf() { RestoreFrames(); }
