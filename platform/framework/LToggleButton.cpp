/*
 * Draws a two-state picture button and runs its click. DrawSelf shows the on or off picture for
 * the value. HotSpotAction swaps in the pushed picture as the mouse enters or leaves the button
 * while tracking. HotSpotResult briefly shows the transition picture and then flips the value
 * between 0 and 1. All drawing goes through DrawGraphic, which draws only 'PICT' graphics.
 */
#include "platform/framework/LToggleButton.h"

#include "platform/framework/LButton.h"
#include "platform/framework/SViewFields.h"
#include "platform/toolbox/MacEvents.h"

namespace {

// How long the transition graphic shows between the two states.
constexpr UInt32 kTransitionTicks = 4;

}  // namespace

LToggleButton::LToggleButton(const SPaneInfo& paneInfo, MessageT valueMessage, ResType graphicsType, ResIDT onID,
                             ResIDT onPushedID, ResIDT offID, ResIDT offPushedID, ResIDT transitionID)
    : LControl(paneInfo, valueMessage, 0, 0, 1),
      mGraphicsType(graphicsType),
      mOnID(onID),
      mOnPushedID(onPushedID),
      mOffID(offID),
      mOffPushedID(offPushedID),
      mTransitionID(transitionID) {}

LToggleButton::LToggleButton(LStream* stream) : LControl(stream) {
  const SViewFields f(*stream, class_ID);
  mGraphicsType = ResType(f.Int("graphicsType"));
  mOnID = ResIDT(f.Int("onID"));
  mOnPushedID = ResIDT(f.Int("onPushedID"));
  mOffID = ResIDT(f.Int("offID"));
  mOffPushedID = ResIDT(f.Int("offPushedID"));
  mTransitionID = ResIDT(f.Int("transitionID"));
}

void LToggleButton::DrawSelf() { DrawGraphic(GetValue() != 0 ? mOnID : mOffID); }

void LToggleButton::DrawGraphic(ResIDT graphicID) {
  // Any other graphics type, or the kNoGraphic id, draws nothing; so does a frame for which
  // CalcLocalFrameRect answers false.
  if (mGraphicsType != FourCC("PICT") || graphicID == kNoGraphic) return;
  Rect frame;
  if (!CalcLocalFrameRect(frame)) return;
  DrawPictureResource(graphicID, frame);
}

void LToggleButton::HotSpotAction(SInt16, Boolean currInside, Boolean prevInside) {
  // Only a crossing of the frame edge redraws; staying inside or staying outside draws nothing.
  if (currInside == prevInside) return;
  const Boolean on = GetValue() != 0;
  FocusDraw();
  if (currInside) {
    DrawGraphic(on ? mOnPushedID : mOffPushedID);
  } else {
    DrawGraphic(on ? mOnID : mOffID);
  }
}

void LToggleButton::HotSpotResult(SInt16) {
  if (mTransitionID != kNoGraphic && IsVisible()) {
    FocusDraw();
    DrawGraphic(mTransitionID);
    UInt32 finalTicks;
    // Blocks for kTransitionTicks (4 ticks of a sixtieth of a second) so the transition picture is
    // seen before the value changes.
    Delay(kTransitionTicks, &finalTicks);
  }
  SetValue(GetValue() != 0 ? 0 : 1);
}
