/*
 * Base for the frame-placement actions. Redo calls the subclass's ChangePosition on each selected
 * frame's record through ChangeSelectedFrameRecords, and undo restores the records. Static helpers
 * work out far-edge and centred places, range-check coordinates and test whether the selection
 * fits along an axis.
 */
#include "application/actions/CKLFramePosAction.h"

#include "application/actions/KLEverySelectedFrame.h"
#include "application/document/CGIFDoc.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/image/QvImage.h"

CKLFramePosAction::CKLFramePosAction(short stringListID, short item, CGIFDoc* doc)
    : CQvKLAction(stringListID, item, 0, doc) {
  SetUpdateFlags(
      UpdateFlags{.docWindow = true, .framesWindow = true, .background = true, .thumbnails = Thumbnails::kSaved});
}

void CKLFramePosAction::RedoSelf() {
  QvAnimation* animation = GetAnimPtr();
  ChangeSelectedFrameRecords(
      [&](QvImage* frame, QvGIFFrameInfo& record) { ChangePosition(animation, frame, &record); });
}

void CKLFramePosAction::UndoSelf() { RestoreFrameInfo(); }

// Without the guard the unsigned difference wraps and the frame lands near 65535.
u16 CKLFramePosAction::FarEdge(u32 screen, u32 size) { return size < screen ? u16(screen - size) : 0; }

// Example: screen 100 and size 35 give 65 >> 1 = 32, rounded down; size 120 gives 0.
u16 CKLFramePosAction::Middle(u32 screen, u32 size) { return size < screen ? u16((screen - size) >> 1) : 0; }

u16 CKLFramePosAction::Coordinate(i64 value) {
  // Negative values and values past 16 bits are refused before the narrowing cast could wrap them.
  if (value < 0 || value > 65535) QV_THROW(21);
  return u16(value);
}

bool CKLFramePosAction::FitsAlong(CGIFDoc* document, u16 at, bool horizontal) {
  QvAnimation* animation = document->GetAnimPtr();
  const u64 screen = horizontal ? animation->GetGlobalWidth() : animation->GetGlobalHeight();
  return KLEverySelectedFrame(document, [&](QvImage* frame, const QvGIFFrameInfo&) {
    // The sum is taken in 64 bits, so a start of 65535 plus a wide frame cannot wrap. For example,
    // start 40 with width 60 on a screen of 100 just fits.
    return at + u64(horizontal ? frame->GetWidth() : frame->GetHeight()) <= screen;
  });
}
