#include "application/windows/KLFloatingWindow.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/framework/LCommander.h"
#include "platform/toolbox/MacWindows.h"
#include "platform/toolbox/Quickdraw.h"

namespace {

Rect StructureOf(WindowPtr window) {
  Rect r{};
  GetWindowBounds(window, kWindowStructureRgn, &r);
  return r;
}

bool Overlap(const Rect& a, const Rect& b) {
  Rect common;
  return SectRect(&a, &b, &common);
}

bool Inside(const Rect& r, const Rect& room) {
  return r.left >= room.left && r.top >= room.top && r.right <= room.right && r.bottom <= room.bottom;
}

// Moves a window so that its whole frame, title bar included, starts at (left, top).
void MoveStructureTo(WindowPtr window, SInt32 left, SInt32 top) {
  const Rect structure = StructureOf(window);
  Rect content{};
  GetWindowBounds(window, kWindowContentRgn, &content);
  const SInt32 h = left + (content.left - structure.left), v = top + (content.top - structure.top);
  if (LWindow* object = LWindow::FetchWindowObject(window)) {
    object->MoveWindowTo(SInt16(h), SInt16(v));
  } else {
    MoveWindow(window, SInt16(h), SInt16(v), false);
  }
}

}  // namespace

void KLFloatingWindow::Deactivate() {
  if (mDeactivateSeen == 0) {
    mDeactivateSeen = 1;
    return;
  }
  LWindow::Deactivate();
}

void KLFloatingWindow::ClickInGoAway(const EventRecord& event) {
  if (!TrackGoAway(GetMacWindow(), event.where)) return;
  Hide();
  LCommander::SetUpdateCommandStatus(true);
}

void KLFloatingWindow::KeepInSight() {
  WindowPtr self = GetMacWindow();
  if (self == nullptr || !IsWindowVisible(self)) return;
  // The visible windows in front of this one.
  std::vector<WindowPtr> front;
  for (WindowPtr w = GetWindowList(); w != nullptr && w != self; w = GetNextWindow(w)) {
    if (IsWindowVisible(w)) front.push_back(w);
  }
  const Rect mine = StructureOf(self);
  std::vector<WindowPtr> covering;
  for (WindowPtr w : front) {
    if (Overlap(mine, StructureOf(w))) covering.push_back(w);
  }
  if (covering.empty()) return;

  Rect screen{};
  GetAvailableWindowPositioningBounds(nullptr, &screen);
  const SInt32 height = mine.bottom - mine.top;

  // Up or down, in its own column: just above or just below a window in front, nearest first.
  std::vector<SInt32> tops;
  for (WindowPtr w : front) {
    const Rect r = StructureOf(w);
    tops.push_back(r.top - height);
    tops.push_back(r.bottom);
  }
  std::sort(tops.begin(), tops.end(),
            [&](SInt32 a, SInt32 b) { return std::abs(a - mine.top) < std::abs(b - mine.top); });
  for (SInt32 top : tops) {
    const Rect placed{SInt16(top), mine.left, SInt16(top + height), mine.right};
    if (!Inside(placed, screen)) continue;
    if (std::none_of(front.begin(), front.end(), [&](WindowPtr w) { return Overlap(placed, StructureOf(w)); })) {
      MoveStructureTo(self, mine.left, top);
      return;
    }
  }

  // No such place: the covering windows step aside, to the left when there is room, else right.
  for (WindowPtr w : covering) {
    const Rect r = StructureOf(w);
    const SInt32 otherWidth = r.right - r.left;
    if (mine.left - otherWidth >= screen.left) {
      MoveStructureTo(w, mine.left - otherWidth, r.top);
    } else if (mine.right + otherWidth <= screen.right) {
      MoveStructureTo(w, mine.right, r.top);
    } else {
      // A screen too narrow for both side by side: this window comes to the front instead.
      BringToFront(self);
      return;
    }
  }
}
