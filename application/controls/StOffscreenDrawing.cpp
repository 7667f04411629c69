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
