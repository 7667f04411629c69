// Finding and tracking controls under the mouse.

#include <algorithm>
#include <cstdlib>

#include "platform/toolbox/ControlsInternal.h"
#include "platform/toolbox/EventsInternal.h"

using namespace ctl;

namespace {

// Arrows and page areas act at the press, again after this many ticks held, then at this interval.
constexpr UInt32 kRepeatDelay = 15;
// A held arrow acts at the press, again once 15 ticks have passed, and then every 3 ticks after
// that.
constexpr UInt32 kRepeatInterval = 3;
// A scroll bar's thumb dragged farther than this from the bar goes back to where it was.
constexpr SInt32 kThumbSlop = 40;

// Hidden or dimmed controls take no clicks, and neither do controls whose owner is no longer a
// valid window.
bool Hittable(const ControlRecord& c) { return c.visible && !Dimmed(c) && IsValidWindowPtr(c.owner); }

// GetMouse reports in the current port's coordinates, so the owner's port is made current for the
// call and then restored.
Point LocalMouse(WindowPtr window) {
  GrafPtr saved;
  GetPort(&saved);
  SetPort(window);
  Point p;
  GetMouse(&p);
  SetPort(saved);
  return p;
}

bool Repeats(ControlPartCode part) {
  return part == kControlUpButtonPart || part == kControlDownButtonPart || part == kControlPageUpPart ||
         part == kControlPageDownPart;
}

// Follows the mouse until release, setting the value whenever it changes and calling the action
// each time. For a horizontal thumb at left 30 pressed at h 34, the grab is 4, so the thumb's
// leading edge stays 4 pixels behind the mouse.
ControlPartCode TrackThumb(ControlRecord& c, Point start, ControlActionUPP action) {
  ControlRef ref = RefOf(&c);
  const bool vertical = Vertical(c);
  const SInt32 original = c.value;
  const Rect thumb = PartRect(c, kControlIndicatorPart);
  // Where the thumb was grabbed, along the axis, from its leading edge; a slider pressed off its
  // thumb takes the thumb's middle to the mouse.
  SInt32 grab = vertical ? start.v - thumb.top : start.h - thumb.left;
  if (!PtInRect(start, &thumb)) grab = vertical ? (thumb.bottom - thumb.top) / 2 : (thumb.right - thumb.left) / 2;
  // A scroll bar's travel begins past its up arrow, while a slider's begins at its own edge.
  const SInt32 trackStart = c.kind == Kind::kScrollBar
                                ? (vertical ? PartRect(c, kControlUpButtonPart).bottom : PartRect(c, kControlUpButtonPart).right)
                                : (vertical ? c.bounds.top : c.bounds.left);
  HiliteControl(ref, kControlIndicatorPart);
  bool released = false;
  bool inside = true;
  for (;;) {
    const Point p = LocalMouse(c.owner);
    // The distance from the bar across its axis is 0 inside the bounds. A scroll bar dragged more
    // than kThumbSlop away returns to its original value; a slider never does.
    const SInt32 across = vertical ? std::max<SInt32>(std::max<SInt32>(c.bounds.left - p.h, p.h - c.bounds.right), 0)
                                   : std::max<SInt32>(std::max<SInt32>(c.bounds.top - p.v, p.v - c.bounds.bottom), 0);
    inside = c.kind == Kind::kSlider || across <= kThumbSlop;
    const SInt32 wanted = inside ? ValueForThumbOffset(c, (vertical ? p.v : p.h) - grab - trackStart) : original;
    if (wanted != c.value) {
      SetControl32BitValue(ref, wanted);
      if (action) action(ref, kControlIndicatorPart);
      if (!RecordOf(ref)) return kControlNoPart;  // the action disposed of the control
    }
    // The loop makes one more pass after release, so the mouse position at release is applied.
    if (released) break;
    released = !StillDown();
  }
  HiliteControl(ref, 0);
  // A scroll bar released beyond the slop reports no part, with its value back at the original.
  return inside ? kControlIndicatorPart : kControlNoPart;
}

// The menu opens at the box to the right of the title, converted to global coordinates. The low
// word of the result is the chosen item, and 0 means nothing was chosen, which leaves the value as
// it was.
ControlPartCode TrackPopup(ControlRecord& c) {
  ControlRef ref = RefOf(&c);
  HiliteControl(ref, kControlMenuPart);
  Rect box = c.bounds;
  box.left = SInt16(std::min<SInt32>(box.right, box.left + c.titleWidth));
  GrafPtr saved;
  GetPort(&saved);
  SetPort(c.owner);
  Point corner = {box.top, box.left};
  LocalToGlobal(&corner);
  SetPort(saved);
  const SInt32 choice = PopUpMenuSelect(c.menu, corner.v, corner.h, SInt16(c.value));
  // Menu selection can run code that disposes of the control, so the handle is checked again
  // before use.
  if (!RecordOf(ref)) return kControlNoPart;
  HiliteControl(ref, 0);
  const SInt16 item = SInt16(choice & 0xFFFF);
  if (item == 0) return kControlNoPart;
  SetControl32BitValue(ref, item);
  return kControlMenuPart;
}

}  // namespace

ControlPartCode TestControl(ControlRef control, Point localPt) {
  ControlRecord* c = RecordOf(control);
  if (!c || !Hittable(*c)) return kControlNoPart;
  return PartAt(*c, localPt);
}

// A point outside a control's bounds is skipped without asking PartAt. A control whose part there
// is none lets the search fall through to the controls beneath it.
ControlPartCode FindControl(Point localPt, WindowPtr window, ControlRef* control) {
  if (control) *control = nullptr;
  const auto& all = AllControls();
  // The newest control is drawn last, so it is the one on top.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    ControlRecord* c = *it;
    if (c->owner != window || !Hittable(*c) || !PtInRect(localPt, &c->bounds)) continue;
    const ControlPartCode part = PartAt(*c, localPt);
    if (part == kControlNoPart) continue;
    if (control) *control = RefOf(c);
    return part;
  }
  return kControlNoPart;
}

// kControlUseOwnAction stands for the control's stored action. A pop-up is tracked as a menu
// whatever part was hit. Only arrows and page areas with an action repeat; other parts just follow
// the mouse with their hilite.
ControlPartCode TrackControl(ControlRef control, Point startPt, ControlActionUPP action) {
  ControlRecord* c = RecordOf(control);
  if (!c || !Hittable(*c)) return kControlNoPart;
  if (action == kControlUseOwnAction) action = c->action;
  const ControlPartCode part = PartAt(*c, startPt);
  if (part == kControlNoPart) return kControlNoPart;
  if (c->kind == Kind::kPopup) return TrackPopup(*c);
  if (part == kControlIndicatorPart) return TrackThumb(*c, startPt, action);

  const bool repeats = Repeats(part) && action != nullptr;
  HiliteControl(control, part);
  bool inside = true;
  if (repeats) {
    action(control, part);
    if (!RecordOf(control)) return kControlNoPart;
  }
  UInt32 next = TickCount() + kRepeatDelay;
  while (StillDown()) {
    // The hilite follows the mouse into and out of the pressed part.
    const bool now = PartAt(*c, LocalMouse(c->owner)) == part;
    if (now != inside) {
      inside = now;
      HiliteControl(control, inside ? part : 0);
    }
    // The signed difference keeps the comparison right when the tick counter wraps.
    if (repeats && inside && SInt32(TickCount() - next) >= 0) {
      action(control, part);
      if (!RecordOf(control)) return kControlNoPart;
      next = TickCount() + kRepeatInterval;
    }
  }
  // Whether the click counts is judged by where the mouse is at release.
  inside = PartAt(*c, LocalMouse(c->owner)) == part;
  HiliteControl(control, 0);
  if (!inside) return kControlNoPart;
  // An auto-toggling check box flips between unchecked and checked. A radio button is set to 1,
  // and other buttons in its group are left as they are.
  if (c->autoToggle) {
    if (c->kind == Kind::kCheckBox) {
      SetControl32BitValue(control, c->value == kControlCheckBoxUncheckedValue ? kControlCheckBoxCheckedValue
                                                                                : kControlCheckBoxUncheckedValue);
    } else {
      SetControl32BitValue(control, 1);
    }
  }
  return part;
}
