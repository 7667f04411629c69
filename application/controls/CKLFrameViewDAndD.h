#pragma once
// The drag and drop of frames and files on a document's canvas: one attachment shared by every
// canvas, which owns nothing. It answers the canvas's drag messages (a FrameViewDragInfo each):
// 30002 drags the document's current frame out, 30003 inserts a drop at the current frame, 30004
// says whether the drag may drop. Errors of the library end the message quietly; the drag task
// reports what a drop's reading and inserting raise.

#include "platform/framework/LAttachment.h"
#include "platform/framework/LPane.h"
#include "platform/toolbox/MacDrag.h"

class CGIFDoc;
class CQvFrameView;

class CKLFrameViewDAndD : public LAttachment {
 public:
  CKLFrameViewDAndD() : LAttachment(msg_AnyMessage, true) {}

  // The document of the window the canvas sits in; null when it is not in a document window.
  static CGIFDoc* GetFrameVDocPtr(CQvFrameView* view);
  void DoFrameVDrag(CQvFrameView* view, SMouseDownEvent& event);
  // A frame let go over the window it was dragged from changes nothing.
  void DoFrameVDrop(CQvFrameView* view, DragRef drag);
  // The whole drag's answer: every item acceptable and all of one kind.
  bool AcceptFrameVDragItem(CQvFrameView* view, DragRef drag, DragItemRef item);

 protected:
  void ExecuteSelf(MessageT message, void* ioParam) override;
};
