#pragma once
// Drags frames out of the frame list. For now it carries the interface the list calls and does
// nothing: no drag starts, and a drop onto the list is not accepted.

#include "platform/toolbox/MacEvents.h"
#include "qvcode2/base/QvTypes.h"

class CGIFDoc;

class CKLDragTask {
 public:
  CKLDragTask(const EventRecord& event, u8 allSelected, CGIFDoc* doc)
      : mEvent(event), mAllSelected(allSelected), mDocument(doc) {}
  virtual ~CKLDragTask() = default;

  // Runs the drag until it is dropped or given up.
  virtual void DoDrag() {}

 private:
  EventRecord mEvent;
  u8 mAllSelected;
  CGIFDoc* mDocument;
};
