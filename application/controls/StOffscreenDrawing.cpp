/*
 * Scoped offscreen drawing: construction re-bases the offscreen on the frame and begins drawing,
 * and destruction ends it. The static helpers copy the result out and test whether the clip covers
 * the pane.
 */
#include "application/controls/StOffscreenDrawing.h"

#include "platform/framework/UDrawingState.h"

StOffscreenDrawing::StOffscreenDrawing(LGWorld& offscreen, const Rect& frame) : mOffscreen(offscreen) {
  offscreen.SetBounds(frame);
  offscreen.BeginDrawing();
}

StOffscreenDrawing::~StOffscreenDrawing() { mOffscreen.EndDrawing(); }

void StOffscreenDrawing::CopyToFrame(const LGWorld& offscreen, GrafPtr port, const Rect& frame, SInt16 mode) {
  static constexpr RGBColor kBlack = {0, 0, 0}, kWhite = {65535, 65535, 65535};
  StColorState colours;
  RGBForeColor(&kBlack);
  RGBBackColor(&kWhite);
  offscreen.CopyImage(port, frame, mode);
}

bool StOffscreenDrawing::ClipHoldsRevealed(const LPane& pane, const SPoint32& localOrigin) {
  Rect revealed;
  pane.CalcRevealedRect(revealed);
  OffsetRect(&revealed, SInt16(-localOrigin.h), SInt16(-localOrigin.v));
  StRegion clip, rest, all(revealed);
  GetClip(clip);
  // Any part of the revealed area outside the clip survives the difference, so an empty rest means
  // the clip covers all of it.
  DiffRgn(all, clip, rest);
  return EmptyRgn(rest);
}
