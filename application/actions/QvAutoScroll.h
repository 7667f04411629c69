#pragma once
// Scrolling a canvas while the mouse drags something over it: a step is taken only while the mouse
// moves towards an edge of the scroller and lies within a margin of it, and never so far that space
// beyond the image comes into view.

#include "platform/toolbox/MacTypes.h"
#include "qvcode2/base/QvTypes.h"

class LScroller;
class LView;

struct QvScrollSteps {
  long h = 0;
  long v = 0;
};

// The steps applied (0 on an axis that did not scroll, or a step reduced to stay on the image).
// previous and current are local points of the view. 27 for a null scroller or view.
QvScrollSteps QvHandleAutoScroll(LScroller* scroller, LView* view, long margin, long step, Point previous,
                                 Point current, u8 refresh);
// Reduces each step so that no gap opens between the image and the view's frame, then scrolls; the
// steps taken are written back. Whether it scrolled. 27 for a null view.
bool QvScrollPinnedImageBy(LView* view, long& dh, long& dv, u8 refresh);
