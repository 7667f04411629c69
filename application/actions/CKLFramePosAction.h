#pragma once
// The base of the actions that place the selected frames inside the logical screen. The first run
// saves the selected frames' records and gives each a new left and top; undo and redo swap the
// records, so undo gives back each whole record.
//
// The actions check no bounds: the dialogs check positions and offsets before an action is made. A
// new place that does not fit the record's 16-bit fields is refused (21) and nothing changes.

#include "application/actions/CQvKLAction.h"

class CKLFramePosAction : public CQvKLAction {
 public:
  CKLFramePosAction(short stringListID, short item, CGIFDoc* doc);

 protected:
  void RedoSelf() override;
  void UndoSelf() override;

  // Writes the frame's new left and top into record, the frame's own GIF record.
  virtual void ChangePosition(QvAnimation* animation, QvImage* frame, QvGIFFrameInfo* record) = 0;

  // The place that puts a frame of the given size against the far edge of the screen, or in its
  // middle (rounded down). A frame larger than the screen has no such place and goes to 0.
  static u16 FarEdge(u32 screen, u32 size);
  static u16 Middle(u32 screen, u32 size);
  // Whether every selected frame starting at `at` on one axis ends inside the logical screen.
  static bool FitsAlong(CGIFDoc* document, u16 at, bool horizontal);
  // value as a record coordinate; 21 outside 0 to 65535.
  static u16 Coordinate(i64 value);
};
