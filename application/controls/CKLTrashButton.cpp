#include "application/controls/CKLTrashButton.h"

#include <new>
#include <vector>

#include "application/actions/CQvKLDelete.h"
#include "application/app/CKinoloopApp.h"
#include "application/app/QvHandleError.h"
#include "application/controls/CKLDragTask.h"
#include "application/document/CGIFDoc.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"

namespace {

CGIFDoc* CurrentDocument() {
  try {
    return CKinoloopApp::GetCurrentDocPtr();
  } catch (const QvErrorCode&) {
    return nullptr;
  }
}

}  // namespace

CKLTrashButton::CKLTrashButton(LStream* stream) : LButton(stream), LDragAndDrop(LButton::GetMacPort(), this) {}

Boolean CKLTrashButton::DragIsAcceptable(DragRef drag) {
  CGIFDoc* doc = CurrentDocument();
  if (doc == nullptr) return false;
  std::vector<u32> frames;
  // A drag without items names no document and is taken, as it deletes nothing.
  UInt16 count = 0;
  if (CountDragItems(drag, &count) == noErr && count == 0) return true;
  return CKLDragTask::GetDraggedFrames(drag, frames) == doc;
}

void CKLTrashButton::DoDragReceive(DragRef drag) {
  CGIFDoc* doc = CurrentDocument();
  if (doc == nullptr) return;
  std::vector<u32> frames;
  if (CKLDragTask::GetDraggedFrames(drag, frames) != doc || frames.empty()) return;
  QvRunReportingErrors([doc, &frames] {
    // The delete works on the selection: it becomes exactly the dragged frames, so a frame dragged
    // from a canvas goes and the other selected frames stay.
    QvAnimation* animation = doc->GetAnimPtr();
    animation->DeselectAll();
    for (u32 index : frames) animation->SelectAddFrame(index);
    auto* action = new (std::nothrow) CQvKLDelete(CQvKLAction::kActionStringsID, CQvKLDelete::kClearItem, 0, doc);
    QV_THROW_IF_NULL(action, kQvErrMemory);
    doc->PostAction(action);
  });
}
