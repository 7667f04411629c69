#include "application/actions/CCropAction.h"

#include <memory>
#include <utility>

#include "application/document/CGIFDoc.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"

CCropAction::CCropAction(u8 alreadyDone, CGIFDoc* doc, QvUnsRect32 rect)
    : CQvKLAction(kActionStringsID, kItem, alreadyDone, doc), mRect(rect) {
  // The frame is replaced: the palette window must let go of the old frame's table.
  SetUpdateFlags(UpdateFlags{
      .docWindow = true, .framesWindow = true, .background = true, .palette = true, .thumbnails = Thumbnails::kSaved});
}

void CCropAction::RedoSelf() {
  if (!IsVirgin()) {
    RestoreFrames();
    return;
  }
  const u32 current = GetDocument()->GetCurrentFrame();
  QvGIFFrame* frame = GetGIFFrame(current);
  const QvUnsRect32& r = mRect;
  if (r.left >= r.right || r.top >= r.bottom || r.right > frame->GetWidth() || r.bottom > frame->GetHeight()) {
    QV_THROW(kQvErrParam);
  }
  auto* old = dynamic_cast<QvGIFFrameInfo*>(frame->GetFormatInfo());
  QV_THROW_IF_NULL(old, kQvErrInternal);

  std::unique_ptr<QvGIFFrame> cropped(frame->Get(r));
  QV_THROW_IF_NULL(cropped, kQvErrMemory);
  cropped->CopyFormatInfo(frame);
  auto* record = dynamic_cast<QvGIFFrameInfo*>(cropped->GetFormatInfo());
  QV_THROW_IF_NULL(record, kQvErrInternal);
  record->mLeft = static_cast<u16>(r.left + old->mLeft);
  record->mTop = static_cast<u16>(r.top + old->mTop);
  record->mWidth = static_cast<u16>(r.right - r.left);
  record->mHeight = static_cast<u16>(r.bottom - r.top);

  // The cropped frame goes in and the old frame itself is what the action keeps: one frame's worth
  // of undo state, no copy.
  AppendListItem(current, std::move(cropped));
  RestoreFrames();
}

void CCropAction::UndoSelf() { RestoreFrames(); }
