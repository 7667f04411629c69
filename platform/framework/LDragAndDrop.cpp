/*
 * Keeps a registry of every drop area and routes the toolbox's drag tracking and receive callbacks
 * to them. The first area made installs one tracking handler and one receive handler with no
 * window, so they hear drags in all windows; the last area destroyed removes them. Tracking finds
 * the deepest active area under the mouse in the drag's window, and Switch makes it sCurrent,
 * asking it once per entry whether it accepts. When the drag leaves a window, the tracking area
 * and its answer are kept in sLeft and sLeftAccepted. Receive delivers the drop only to that same
 * accepting area.
 */
#include "platform/framework/LDragAndDrop.h"

#include <algorithm>

#include "platform/framework/LPane.h"
#include "platform/framework/LView.h"

// Every live drop area in the order it was made; later areas win ties in AreaUnderMouse.
std::vector<LDragAndDrop*> LDragAndDrop::sDropAreas;
LDragAndDrop* LDragAndDrop::sCurrent = nullptr;
Boolean LDragAndDrop::sAccepted = false;
// The area that was tracking when the drag last left a window, and whether it had accepted;
// Receive reads both and clears sLeft.
LDragAndDrop* LDragAndDrop::sLeft = nullptr;
Boolean LDragAndDrop::sLeftAccepted = false;

namespace {

// Counts the superviews above the pane: a pane with no superview gives 0, a pane inside a view
// inside another view gives 2, and a null pane gives 0.
int Depth(const LPane* pane) {
  int depth = 0;
  for (const LView* v = pane ? pane->GetSuperView() : nullptr; v; v = v->GetSuperView()) ++depth;
  return depth;
}

}  // namespace

LDragAndDrop::LDragAndDrop(WindowPtr macWindow, LPane* pane) : mMacWindow(macWindow), mPane(pane) {
  // Only the first area installs the shared handlers, so there is never more than one pair.
  if (sDropAreas.empty()) {
    InstallTrackingHandler(&LDragAndDrop::Tracking, nullptr, nullptr);
    InstallReceiveHandler(&LDragAndDrop::Receive, nullptr, nullptr);
  }
  sDropAreas.push_back(this);
}

LDragAndDrop::~LDragAndDrop() {
  // Clearing these means the static tracking state never points at a destroyed area between
  // tracking messages.
  if (sCurrent == this) sCurrent = nullptr;
  if (sLeft == this) sLeft = nullptr;
  std::erase(sDropAreas, this);
  if (sDropAreas.empty()) {
    RemoveTrackingHandler(&LDragAndDrop::Tracking, nullptr);
    RemoveReceiveHandler(&LDragAndDrop::Receive, nullptr);
  }
}

Boolean LDragAndDrop::DropAreaIsActive() const { return mPane && mPane->IsVisible() && mPane->IsEnabled(); }

// GlobalToPortPoint converts the copy in place, so the frame test is made in port coordinates.
Boolean LDragAndDrop::PointInDropArea(Point globalPoint) const {
  if (!mPane) return false;
  mPane->GlobalToPortPoint(globalPoint);
  return mPane->PointIsInFrame(globalPoint.h, globalPoint.v);
}

// Item indexes run from 1. A failing count, a failing item lookup or any single refused item
// refuses the whole drag; a drag with no items is accepted.
Boolean LDragAndDrop::DragIsAcceptable(DragRef drag) {
  UInt16 count = 0;
  if (CountDragItems(drag, &count) != noErr) return false;
  for (UInt16 i = 1; i <= count; ++i) {
    DragItemRef item = 0;
    if (GetDragItemReferenceNumber(drag, i, &item) != noErr || !ItemIsAcceptable(drag, item)) return false;
  }
  return true;
}

// Refuses by default, so an area takes nothing until a subclass accepts items.
Boolean LDragAndDrop::ItemIsAcceptable(DragRef, DragItemRef) { return false; }

void LDragAndDrop::EnterDropArea(DragRef drag, Boolean) { HiliteDropArea(drag); }
void LDragAndDrop::LeaveDropArea(DragRef drag) { UnhiliteDropArea(drag); }
void LDragAndDrop::InsideDropArea(DragRef) {}
void LDragAndDrop::DoDragReceive(DragRef) {}

void LDragAndDrop::FocusDropArea() {
  if (mPane) mPane->FocusDraw();
}

// The pane's port frame goes to global coordinates and back through the port's current origin, so
// the highlight lands on the pane whatever focus set that origin. A pane without a port gets no
// highlight, and the previous port is restored afterwards.
void LDragAndDrop::HiliteDropArea(DragRef drag) {
  GrafPtr port = mPane ? mPane->GetMacPort() : nullptr;
  if (!port) return;
  Rect frame{};
  mPane->CalcPortFrameRect(frame);
  Point topLeft{frame.top, frame.left}, botRight{frame.bottom, frame.right};
  mPane->PortToGlobalPoint(topLeft);
  mPane->PortToGlobalPoint(botRight);
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(port);
  // In the port's coordinates as they stand, whatever origin the last focus left.
  GlobalToLocal(&topLeft);
  GlobalToLocal(&botRight);
  const Rect local{topLeft.v, topLeft.h, botRight.v, botRight.h};
  RgnHandle area = NewRgn();
  RectRgn(area, &local);
  ShowDragHilite(drag, area, true);
  DisposeRgn(area);
  SetPort(saved);
}

void LDragAndDrop::UnhiliteDropArea(DragRef drag) { HideDragHilite(drag); }

// Only areas in the drag's window that are active and contain the mouse compete, and the deepest
// wins. Example: a list at depth 3 inside a panel area at depth 2 takes the drag while the mouse
// is over the list. The result is null when no area qualifies.
LDragAndDrop* LDragAndDrop::AreaUnderMouse(WindowPtr window, DragRef drag) {
  Point mouse{};
  GetDragMouse(drag, &mouse, nullptr);
  LDragAndDrop* best = nullptr;
  int bestDepth = -1;
  for (LDragAndDrop* area : sDropAreas) {
    if (area->mMacWindow != window || !area->DropAreaIsActive() || !area->PointInDropArea(mouse)) continue;
    const int depth = Depth(area->mPane);
    // Among areas equally deep, the one made last lies on top.
    if (depth >= bestDepth) {
      best = area;
      bestDepth = depth;
    }
  }
  return best;
}

// Leaves the area tracking the drag, if any, and lets the new one (which may be null) decide.
void LDragAndDrop::Switch(LDragAndDrop* area, DragRef drag) {
  // Staying over the same area triggers nothing here; Tracking sends InsideDropArea itself.
  if (area == sCurrent) return;
  // Only an area that accepted ever heard EnterDropArea, so only such an area hears LeaveDropArea.
  if (sCurrent && sAccepted) sCurrent->LeaveDropArea(drag);
  sCurrent = area;
  sAccepted = false;
  if (!area) return;
  // Acceptance is asked once per entry, not on every mouse move.
  sAccepted = area->DragIsAcceptable(drag);
  // The area may have gone while it was asked.
  if (sCurrent == area && sAccepted) {
    DragAttributes attributes = 0;
    GetDragAttributes(drag, &attributes);
    area->EnterDropArea(drag, (attributes & kDragHasLeftSenderWindow) != 0);
  }
}

OSErr LDragAndDrop::Tracking(DragTrackingMessage message, WindowPtr window, void*, DragRef drag) {
  switch (message) {
    case kDragTrackingEnterWindow:
    case kDragTrackingInWindow:
      Switch(AreaUnderMouse(window, drag), drag);
      // Enter messages only switch areas; in-window messages also tell the accepting area that the
      // drag is still over it.
      if (sCurrent && sAccepted && message == kDragTrackingInWindow) sCurrent->InsideDropArea(drag);
      break;
    case kDragTrackingLeaveWindow:
      // A release comes right after this: the receive goes to the area the drag left, as it
      // decided when it entered.
      sLeft = sCurrent;
      sLeftAccepted = sAccepted;
      Switch(nullptr, drag);
      break;
    default: break;
  }
  return noErr;
}

// The drop goes through only when the mouse is over the very area that accepted before the leave
// message. sLeft is cleared either way, so a stale answer is never reused; dragNotAcceptedErr
// reports a refused drop.
OSErr LDragAndDrop::Receive(WindowPtr window, void*, DragRef drag) {
  LDragAndDrop* area = AreaUnderMouse(window, drag);
  const Boolean accepted = area && area == sLeft && sLeftAccepted;
  sLeft = nullptr;
  if (!accepted) return dragNotAcceptedErr;
  area->DoDragReceive(drag);
  return noErr;
}

// A failing attribute read answers false.
Boolean UDragAndDropUtils::CheckIfViewIsAlsoSender(DragRef drag) {
  DragAttributes attributes = 0;
  return GetDragAttributes(drag, &attributes) == noErr && (attributes & kDragInsideSenderWindow) != 0;
}
