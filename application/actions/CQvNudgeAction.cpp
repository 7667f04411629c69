/*
 * Moves the current frame of a GIF document one pixel per arrow key, keeping the position from
 * before the move so that undo and redo can exchange it with the live one. HandleArrowKey builds
 * an action that is already done, lets Do move the frame and posts it to the document, where the
 * open run may take it in through MergeWith. Redo and undo both call SwapPosition, and undo and
 * Finalize close the run through Release.
 */
#include "application/actions/CQvNudgeAction.h"

#include <memory>

#include "application/document/CGIFDoc.h"
#include "platform/framework/UDesktop.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"

namespace {

// Left goes in the low 16 bits and top in the high 16; left 5 and top 3 pack to 0x00030005.
u32 PackPosition(const QvGIFFrameInfo& record) { return u32(record.mLeft) | (u32(record.mTop) << 16); }

}  // namespace

CQvNudgeAction::CQvNudgeAction(short stringListID, short item, CGIFDoc* doc, i8)
    : CQvKLAction(stringListID, item, 1, doc), mFrame(doc->GetCurrentFrame()), mVisit(doc->GetFrameVisit()) {
  SetUpdateFlags(UpdateFlags{.docWindow = true, .framesWindow = true, .thumbnails = Thumbnails::kAll});
  // The position is saved before any move, so it is the one a whole run goes back to.
  mSavedPosition = PackPosition(GetGIFRecord(*GetGIFFrame(mFrame)));
}

bool CQvNudgeAction::HandleArrowKey(CGIFDoc* doc, i8 key) {
  QV_THROW_IF_NULL(doc, kQvErrInternal);
  // Keys 28 to 31 are the arrows; any other key is left to the caller.
  if (key < kKeyLeft || key > kKeyDown) return false;
  if (doc->GetAnimPtr()->GetCount() == 0) return false;
  auto action = std::make_unique<CQvNudgeAction>(kActionStringsID, kItem, doc, key);
  // A key that moves nothing makes no undo step: the action is finalized here and freed when the
  // unique_ptr goes out of scope.
  if (!action->Do(key)) {
    action->Finalize();
    return false;
  }
  // The open run of this frame takes the move in; otherwise the move starts a run of its own.
  doc->PostAction(action.release());
  return true;
}

bool CQvNudgeAction::MergeWith(LAction& next) {
  auto* move = dynamic_cast<CQvNudgeAction*>(&next);
  // A run takes in later moves only while it is open and done, on the same document and frame, and
  // while no other frame has been current since it started.
  return move != nullptr && mLive && IsDone() && move->GetDocument() == GetDocument() && move->mFrame == mFrame &&
         GetDocument()->GetFrameVisit() == mVisit;
}

bool CQvNudgeAction::Do(i8 key) {
  CGIFDoc* doc = GetDocument();
  if (UDesktop::FetchTopRegular() != doc->GetWindowPtr()) return false;
  if (doc->GetCurrentFrame() != mFrame) return false;
  QvGIFFrame* frame = GetGIFFrame(mFrame);
  QvGIFFrameInfo& record = GetGIFRecord(*frame);
  QvAnimation* animation = GetAnimPtr();
  // The sums are u64 so that left plus width cannot wrap; with left 90 and width 10 on a 100-wide
  // screen, right is 100 and Right is refused.
  const u64 right = u64(record.mLeft) + frame->GetWidth();
  const u64 bottom = u64(record.mTop) + frame->GetHeight();
  switch (key) {
    case kKeyLeft:
      if (record.mLeft == 0) return false;
      --record.mLeft;
      break;
    case kKeyRight:
      if (right >= animation->GetGlobalWidth()) return false;
      ++record.mLeft;
      break;
    case kKeyUp:
      if (record.mTop == 0) return false;
      --record.mTop;
      break;
    case kKeyDown:
      if (bottom >= animation->GetGlobalHeight()) return false;
      ++record.mTop;
      break;
    default: return false;
  }
  doc->SetModified(true);
  HandleUpdate();
  return true;
}

void CQvNudgeAction::SwapPosition() {
  QvGIFFrameInfo& record = GetGIFRecord(*GetGIFFrame(mFrame));
  const u32 live = PackPosition(record);
  record.mLeft = u16(mSavedPosition & 0xFFFF);
  record.mTop = u16(mSavedPosition >> 16);
  mSavedPosition = live;
}

void CQvNudgeAction::RedoSelf() { SwapPosition(); }

void CQvNudgeAction::UndoSelf() {
  SwapPosition();
  // Once undone, the run is closed, so the next key starts a new step instead of extending this
  // one.
  Release();
}

void CQvNudgeAction::Finalize() {
  Release();
  CQvKLAction::Finalize();
}

void CQvNudgeAction::Release() { mLive = false; }
