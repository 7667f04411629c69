#pragma once
// A drag started by a click: DoDrag makes the drag, calls AddFlavors, then MakeDragRegion for the
// outline (global coordinates), then tracks it; it returns when the drag ended, after any drop was
// received.

#include "platform/toolbox/MacDrag.h"
#include "platform/toolbox/MacEvents.h"

class LDragTask {
 public:
  explicit LDragTask(const EventRecord& mouseDown);
  LDragTask(const LDragTask&) = delete;
  LDragTask& operator=(const LDragTask&) = delete;
  virtual ~LDragTask();

  // TrackDrag's answer: noErr when a drop was accepted, userCanceledErr when not.
  virtual OSErr DoDrag();
  DragRef GetDragReference() const { return mDragRef; }
  RgnHandle GetDragRegion() const { return mDragRegion; }

 protected:
  virtual void AddFlavors(DragRef drag);
  virtual void MakeDragRegion(DragRef drag, RgnHandle region);
  // Adds a one-pixel outline of the global rectangle to the drag region and makes it the item's
  // bounds.
  virtual void AddRectDragItem(DragItemRef item, const Rect& globalRect);

  DragRef mDragRef = nullptr;
  RgnHandle mDragRegion = nullptr;
  EventRecord mEventRecord;
};
