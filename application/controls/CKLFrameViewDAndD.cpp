/*
 * Relays a canvas's drag messages to the drag task. The canvas's document is found through the
 * window that holds it. A drag out carries the current frame, and a drop goes in at the current
 * frame. Library errors are caught per message.
 */
#include "application/controls/CKLFrameViewDAndD.h"

#include "application/controls/CKLDragTask.h"
#include "application/controls/CQvFrameView.h"
#include "application/document/CGIFDoc.h"
#include "application/windows/CDocWindow.h"
#include "platform/framework/LDragAndDrop.h"
#include "platform/framework/UDesktop.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"

CGIFDoc* CKLFrameViewDAndD::GetFrameVDocPtr(CQvFrameView* view) {
  if (view == nullptr) return nullptr;
  LView* top = view;
  while (top->GetSuperView() != nullptr) top = top->GetSuperView();
  auto* window = dynamic_cast<CDocWindow*>(top);
  return window != nullptr ? dynamic_cast<CGIFDoc*>(window->GetDocPtr()) : nullptr;
}

void CKLFrameViewDAndD::DoFrameVDrag(CQvFrameView* view, SMouseDownEvent& event) {
  CGIFDoc* doc = GetFrameVDocPtr(view);
  if (doc == nullptr) return;
  // A flag of 0 puts only the current frame in the drag, not the selection.
  CKLDragTask task(event.macEvent, 0, doc);
  task.DoDrag();
}

void CKLFrameViewDAndD::DoFrameVDrop(CQvFrameView* view, DragRef drag) {
  CGIFDoc* doc = GetFrameVDocPtr(view);
  if (doc == nullptr) return;
  // Counted before the drop, so an empty animation takes the drop at index 0.
  const u32 count = doc->GetAnimPtr()->GetCount();
  LView::OutOfFocus(nullptr);
  view->FocusDropArea();
  if (UDragAndDropUtils::CheckIfViewIsAlsoSender(drag)) return;
  CKLDragTask::DoDragReceive(doc, count > 0 ? doc->GetCurrentFrame() : 0, drag);
  UDesktop::SelectDeskWindow(doc->GetWindowPtr());
}

bool CKLFrameViewDAndD::AcceptFrameVDragItem(CQvFrameView*, DragRef drag, DragItemRef) {
  return CKLDragTask::DragIsAcceptable(drag);
}

void CKLFrameViewDAndD::ExecuteSelf(MessageT message, void* ioParam) {
  auto* info = static_cast<FrameViewDragInfo*>(ioParam);
  try {
    switch (message) {
      case msg_KLFrameViewDragStart: DoFrameVDrag(info->view, info->mouseDown); break;
      case msg_KLFrameViewDragReceive: DoFrameVDrop(info->view, info->drag); break;
      case msg_KLFrameViewItemAcceptable:
        // The answer is stored as 1 or 0 in the record for the canvas to read back.
        info->acceptable = AcceptFrameVDragItem(info->view, info->drag, info->item) ? 1 : 0;
        break;
      default: break;
    }
  } catch (const QvErrorCode&) {
    // The drag task has reported what the user needs to know.
  }
}
