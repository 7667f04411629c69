#pragma once
// Where the floating windows open: apart from one another where the screen has room for that. The
// places a session leaves (a palette grown on a short screen, windows dragged over one another) or
// the layouts' places on a screen of another size may overlap; at the start each window that stands
// over one higher up in its column (the windows sharing part of its width) moves down below it,
// and the column moves up again as far as it then runs past the screen's bottom. Where the column
// does not fit, a lower window stays over the content of the one above it, in front of it, below
// its title bar, so that every title bar shows and takes a click.

#include <vector>

#include "platform/toolbox/MacTypes.h"

class LWindow;

struct KLPlacedWindow {
  Rect frame;       // the whole window, title bar and frame included, global coordinates
  SInt16 titleBar;  // the rows of the frame above the content: the title bar and its frame line
};

// The new tops of the windows' frames, in the order given; only vertical moves. `screen` is the room
// windows may take (below the menu bar).
std::vector<SInt16> KLSettleFloatingPlaces(const std::vector<KLPlacedWindow>& windows, const Rect& screen);

// Places the visible windows of `windows` so, and brings each window that still overlaps one above
// it in front of that one.
void KLSettleFloatingWindows(const std::vector<LWindow*>& windows);
