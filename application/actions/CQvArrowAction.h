#pragma once
// The move tool: drags the current frame over the logical screen while the mouse button is held.
// Shift locks the move to the axis the mouse has moved farther along; the frame never leaves the
// screen; the canvas scrolls when the mouse nears its edge; leaving the window turns the move into a
// drag of the frame to another window, with the frame back where it started. Only the frame's record
// is kept for undo.

#include "application/actions/CQvKLAction.h"
#include "platform/framework/LPane.h"

class CQvArrowAction : public CQvKLAction {
 public:
  static constexpr short kItem = 3;
  // Auto-scroll: how near the edge the mouse must be, and how far one step scrolls.
  static constexpr long kScrollMargin = 4;
  static constexpr long kScrollStep = 16;

  CQvArrowAction(const SMouseDownEvent& event, short stringListID, short item, u8 alreadyDone, CGIFDoc* doc);

  // The move tool's click on the document's canvas (the framework's last clicked pane): runs the
  // drag, then posts the action when the frame moved and discards it otherwise. Nothing without
  // frames.
  static void TrackMove(CGIFDoc* doc, const SMouseDownEvent& event);

 protected:
  void RedoSelf() override;
  void UndoSelf() override;

 private:
  void Drag();

  SMouseDownEvent mEvent;
};
