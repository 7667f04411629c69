/*
 * Draws a colour swatch in an offscreen of the pane's frame size, then copies it to the window in
 * one piece. The offscreen is erased and framed, and while enabled an inset rectangle is filled
 * with the colour. Every colour change, enable or disable redraws at once.
 */
#include "application/controls/CSwatch.h"

#include "application/controls/StOffscreenDrawing.h"
#include "platform/framework/UDrawingState.h"

namespace {

// Between the black frame and the colour.
constexpr SInt16 kColorInset = 3;

}  // namespace

CSwatch::CSwatch() = default;

CSwatch::CSwatch(const SPaneInfo& paneInfo, const QvRGBColor& color)
    : LPane(paneInfo),
      mGWorld(std::make_unique<LGWorld>(Rect{0, 0, mFrameSize.height, mFrameSize.width}, 32)),
      mColor(color) {}

CSwatch::CSwatch(LStream* stream)
    : LPane(stream), mGWorld(std::make_unique<LGWorld>(Rect{0, 0, mFrameSize.height, mFrameSize.width}, 32)) {}

CSwatch::~CSwatch() = default;

void CSwatch::SetColor(const QvRGBColor* color) {
  if (!color) return;
  mColor = *color;
  Draw(nullptr);
}

void CSwatch::ListenToMessage(MessageT message, void* ioParam) {
  // A dying broadcaster's notice carries no colour, and the window may be going with it.
  if (message == msg_BroadcasterDied) return;
  CopyColorComponent(message, ioParam, mColor);
  Draw(nullptr);
}

void CSwatch::EnableSelf() { Draw(nullptr); }
void CSwatch::DisableSelf() { Draw(nullptr); }

void CSwatch::DrawSelf() {
  if (!mGWorld) return;
  Rect frame;
  CalcLocalFrameRect(frame);
  {
    StOffscreenDrawing drawing(*mGWorld, frame);
    // Normalising sets a black pen on a white background, so the erase comes out white and the
    // frame black.
    StColorPenState::Normalize();
    EraseRect(&frame);
    FrameRect(&frame);
    if (IsEnabled()) {
      Rect inside = frame;
      // For example, a 20 × 20 frame leaves a 14 × 14 fill, three pixels in on each side.
      InsetRect(&inside, kColorInset, kColorInset);
      RGBColor colour;
      QvToAppleRGB(mColor, colour);
      RGBForeColor(&colour);
      PaintRect(&inside);
    }
  }
  StOffscreenDrawing::CopyToFrame(*mGWorld, GetMacPort(), frame, ditherCopy);
}
