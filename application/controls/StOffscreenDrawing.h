#pragma once
// How the custom controls draw: into an offscreen of their own, re-based on the control's frame
// (local coordinates), then copied to the window in one piece. While this object lives the
// offscreen is the current port; the port and device before it come back when it goes.

#include "platform/framework/LGWorld.h"
#include "platform/framework/LPane.h"

class StOffscreenDrawing {
 public:
  StOffscreenDrawing(LGWorld& offscreen, const Rect& frame);
  ~StOffscreenDrawing();
  StOffscreenDrawing(const StOffscreenDrawing&) = delete;
  StOffscreenDrawing& operator=(const StOffscreenDrawing&) = delete;

  // Copies the offscreen to the frame of the current port with black and white as the fore and
  // back colours (so nothing is colourised); the port's colours are kept.
  static void CopyToFrame(const LGWorld& offscreen, GrafPtr port, const Rect& frame, SInt16 mode);
  // Whether the clip of the drawing under way (the pane focused, its local coordinates at
  // `localOrigin` of the port) takes in all of the pane that is in sight: a copy then replaces the
  // whole of what the pane shows.
  static bool ClipHoldsRevealed(const LPane& pane, const SPoint32& localOrigin);

 private:
  LGWorld& mOffscreen;
};
