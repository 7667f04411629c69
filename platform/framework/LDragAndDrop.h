#pragma once
// Drop areas: a pane of a window that takes drags. While a drag moves over a window, the deepest
// visible, enabled drop area under the mouse tracks it: asked once on entering whether it accepts
// the drag (DragIsAcceptable: by default every item passes ItemIsAcceptable); an accepting area
// hears EnterDropArea, InsideDropArea at least once a tick while the drag is over it (also while
// the mouse rests), LeaveDropArea when the drag leaves or is released, and DoDragReceive once on a
// release over it. An area that refuses the drag gets none of these.

#include <vector>

#include "platform/toolbox/MacDrag.h"

class LPane;

class LDragAndDrop {
 public:
  LDragAndDrop(WindowPtr macWindow, LPane* pane);
  LDragAndDrop(const LDragAndDrop&) = delete;
  LDragAndDrop& operator=(const LDragAndDrop&) = delete;
  virtual ~LDragAndDrop();

  WindowPtr GetMacWindow() const { return mMacWindow; }
  LPane* GetDropPane() const { return mPane; }
  // The area's pane is shown and enabled.
  virtual Boolean DropAreaIsActive() const;
  // Whether the global point lies in the area's frame.
  virtual Boolean PointInDropArea(Point globalPoint) const;

  virtual Boolean DragIsAcceptable(DragRef drag);
  virtual Boolean ItemIsAcceptable(DragRef drag, DragItemRef item);
  virtual void EnterDropArea(DragRef drag, Boolean dragHasLeftSender);
  virtual void LeaveDropArea(DragRef drag);
  virtual void InsideDropArea(DragRef drag);
  virtual void DoDragReceive(DragRef drag);
  // Focuses the area's pane for drawing.
  virtual void FocusDropArea();
  // The frame shown inside the area while an accepted drag is over it.
  virtual void HiliteDropArea(DragRef drag);
  virtual void UnhiliteDropArea(DragRef drag);

  // Every drop area, for tests and the tracking.
  static const std::vector<LDragAndDrop*>& GetDropAreas() { return sDropAreas; }

 protected:
  WindowPtr mMacWindow;
  LPane* mPane;

 private:
  static OSErr Tracking(DragTrackingMessage message, WindowPtr window, void* refCon, DragRef drag);
  static OSErr Receive(WindowPtr window, void* refCon, DragRef drag);
  static LDragAndDrop* AreaUnderMouse(WindowPtr window, DragRef drag);
  static void Switch(LDragAndDrop* area, DragRef drag);

  static std::vector<LDragAndDrop*> sDropAreas;
  // The area tracking the drag now, and whether it accepted it.
  static LDragAndDrop* sCurrent;
  static Boolean sAccepted;
  static LDragAndDrop* sLeft;
  static Boolean sLeftAccepted;
};

namespace UDragAndDropUtils {
// Whether the drag is inside the window it started from.
Boolean CheckIfViewIsAlsoSender(DragRef drag);
}  // namespace UDragAndDropUtils
