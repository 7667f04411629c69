/*
 * Runs the move tool. TrackMove makes an action and redoes it at once. The first run saves the
 * current frame's record, then Drag follows the mouse, writing the record's left and top and
 * redrawing as it goes. The action is posted only when the position changed. Later runs and undo
 * exchange the saved record with the frame's.
 */
#include "application/actions/CQvArrowAction.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "application/actions/CKLCanvasInput.h"
#include "application/actions/KLModifiers.h"
#include "application/actions/QvAutoScroll.h"
#include "application/document/CGIFDoc.h"
#include "application/document/KLCanvas.h"
#include "platform/framework/LScroller.h"
#include "platform/toolbox/Quickdraw.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"

namespace {

// A value above the maximum becomes the maximum, a negative one 0.
u16 Clamp(long value, long maximum) { return u16(std::clamp(value, 0L, maximum)); }

// Points on the right or bottom edge of the port still count as inside.
bool InsidePort(const LPane& pane, Point local) {
  const GrafPtr port = pane.GetMacPort();
  // With no port there is nothing to leave, so the drag goes on.
  if (port == nullptr) return true;
  // The point is converted to port coordinates before it is compared with portRect.
  pane.LocalToPortPoint(local);
  const Rect& r = port->portRect;
  return local.h >= r.left && local.h <= r.right && local.v >= r.top && local.v <= r.bottom;
}

}  // namespace

CQvArrowAction::CQvArrowAction(const SMouseDownEvent& event, short stringListID, short item, u8 alreadyDone,
                               CGIFDoc* doc)
    : CQvKLAction(stringListID, item, alreadyDone, doc), mEvent(event) {
  SetUpdateFlags(
      UpdateFlags{.docWindow = true, .framesWindow = true, .background = true, .thumbnails = Thumbnails::kSaved});
}

void CQvArrowAction::TrackMove(CGIFDoc* doc, const SMouseDownEvent& event) {
  QV_THROW_IF_NULL(doc, kQvErrInternal);
  QvAnimation* animation = doc->GetAnimPtr();
  if (animation->GetCount() == 0) return;
  const u32 current = doc->GetCurrentFrame();
  auto* frame = dynamic_cast<QvGIFFrame*>(animation->GetFrame(current));
  QV_THROW_IF_NULL(frame, kQvErrInternal);
  // This reference stays on the frame's live record, which Drag writes; the saved copy is a
  // separate object.
  const QvGIFFrameInfo& record = GetGIFRecord(*frame);
  const u16 left = record.mLeft, top = record.mTop;

  auto action = std::make_unique<CQvArrowAction>(event, kActionStringsID, kItem, 0, doc);
  // Redo rather than RedoSelf, so the document is marked modified and told of the change.
  action->Redo();
  if (record.mLeft == left && record.mTop == top) {
    // An unmoved frame, for example after a click without a drag or a drag back to the start,
    // leaves no undo step.
    action->Finalize();
    return;
  }
  // The action is released from the unique_ptr and handed to the document here.
  doc->PostAction(action.release());
}

void CQvArrowAction::RedoSelf() {
  if (GetAnimPtr()->GetCount() == 0) return;
  if (!IsVirgin()) {
    RestoreFrameInfo();
    return;
  }
  SaveFrameInfoAtIndex(GetDocument()->GetCurrentFrame());
  Drag();
}

void CQvArrowAction::UndoSelf() {
  if (GetAnimPtr()->GetCount() == 0) return;
  RestoreFrameInfo();
}

void CQvArrowAction::Drag() {
  QvAnimation* animation = GetAnimPtr();
  QvGIFFrame* frame = GetGIFFrame(GetListItemDocIndex(0));
  QvGIFFrameInfo& record = GetGIFRecord(*frame);
  // A frame wider or taller than the screen stays at 0 on that axis.
  const long maxX = std::max(0L, long(i64(animation->GetGlobalWidth()) - i64(frame->GetWidth())));
  const long maxY = std::max(0L, long(i64(animation->GetGlobalHeight()) - i64(frame->GetHeight())));
  // Offsets are always added to the starting position, never to the last one, so clamping does not
  // accumulate while the mouse wanders past an edge.
  const long startLeft = record.mLeft, startTop = record.mTop;

  auto* canvas = dynamic_cast<KLCanvas*>(LPane::GetLastPaneClicked());
  QV_THROW_IF_NULL(canvas, kQvErrInternal);
  LView* pane = &canvas->GetCanvasView();
  auto* scroller = dynamic_cast<LScroller*>(pane->GetSuperView());
  QV_THROW_IF_NULL(scroller, kQvErrInternal);

  CKLCanvasInput& input = CKLCanvasInput::Get();
  const Point start = input.GetMouse(*pane);
  Point previous = start;
  u16 modifiers = input.GetModifiers();
  while (input.StillDown()) {
    Point current = input.GetMouse(*pane);
    if (!InsidePort(*scroller, current)) {
      // The position returns to the start, so TrackMove finds no move and discards the action.
      record.mLeft = u16(startLeft);
      record.mTop = u16(startTop);
      canvas->Redraw();
      canvas->StartFrameDrag(mEvent);
      return;
    }
    // The scroll steps are added to the point, so a scroll with a still mouse still counts as
    // movement below.
    const QvScrollSteps steps = QvHandleAutoScroll(scroller, pane, kScrollMargin, kScrollStep, previous, current, 0);
    current.h = SInt16(current.h + steps.h);
    current.v = SInt16(current.v + steps.v);
    // Nothing moved and no modifier changed, so there is no redraw. Pressing or releasing Shift
    // alone goes on, so the axis lock updates at once.
    if (current.h == previous.h && current.v == previous.v && input.GetModifiers() == modifiers) continue;

    long dx = long(current.h) - start.h, dy = long(current.v) - start.v;
    // dx and dy are scaled for the canvas magnification before they reach the record.
    CKLCanvasInput::ScalePointFromMag(canvas->GetMagnification(), dx, dy);
    if ((input.GetModifiers() & kKLModShift) != 0) {
      // Along the axis the mouse has moved farther; the other stays where it started.
      const bool horizontal = std::labs(dx) > std::labs(dy);
      record.mLeft = horizontal ? Clamp(startLeft + dx, maxX) : u16(startLeft);
      record.mTop = horizontal ? u16(startTop) : Clamp(startTop + dy, maxY);
    } else {
      record.mLeft = Clamp(startLeft + dx, maxX);
      record.mTop = Clamp(startTop + dy, maxY);
    }
    // previous and modifiers are updated only after a real change, to match the check above.
    previous = current;
    modifiers = input.GetModifiers();
    canvas->Redraw();
  }
}
