/*
 * Owns a drag reference and its outline region from construction to destruction and runs a drag in
 * a fixed order: AddFlavors, MakeDragRegion, then TrackDrag. Subclasses fill in the two hooks;
 * AddRectDragItem helps build the outline.
 */
#include "platform/framework/LDragTask.h"

#include "platform/framework/FrameworkTypes.h"

LDragTask::LDragTask(const EventRecord& mouseDown) : mEventRecord(mouseDown) {
  // A failing NewDrag throws before the region exists, so nothing is left to dispose.
  if (OSErr err = NewDrag(&mDragRef)) throw MakeExceptionCode(err);
  mDragRegion = NewRgn();
  // The drag is disposed here because the destructor does not run when a constructor throws.
  if (!mDragRegion) {
    DisposeDrag(mDragRef);
    throw err_NilPointer;
  }
}

LDragTask::~LDragTask() {
  if (mDragRef) DisposeDrag(mDragRef);
  if (mDragRegion) DisposeRgn(mDragRegion);
}

OSErr LDragTask::DoDrag() {
  AddFlavors(mDragRef);
  MakeDragRegion(mDragRef, mDragRegion);
  return TrackDrag(mDragRef, &mEventRecord, mDragRegion);
}

void LDragTask::AddFlavors(DragRef) {}

void LDragTask::MakeDragRegion(DragRef, RgnHandle) {}

void LDragTask::AddRectDragItem(DragItemRef item, const Rect& globalRect) {
  RgnHandle outer = NewRgn();
  RgnHandle inner = NewRgn();
  if (!outer || !inner) {
    if (outer) DisposeRgn(outer);
    if (inner) DisposeRgn(inner);
    throw err_NilPointer;
  }
  // The outer rectangle minus its 1-pixel inset leaves a border ring. For example, a 10×10
  // rectangle gives a 1-pixel frame around an 8×8 hole, and that ring is added to the drag region.
  RectRgn(outer, &globalRect);
  CopyRgn(outer, inner);
  InsetRgn(inner, 1, 1);
  DiffRgn(outer, inner, outer);
  UnionRgn(mDragRegion, outer, mDragRegion);
  DisposeRgn(outer);
  DisposeRgn(inner);
  SetDragItemBounds(mDragRef, item, &globalRect);
}
