/*
 * Draws picture buttons from 'PICT' resources and switches between the normal and pushed graphic
 * while the mouse is tracked, then broadcasts the value message on release.
 */
#include "platform/framework/LButton.h"

#include "platform/framework/SViewFields.h"
#include "platform/toolbox/QDPictures.h"

Boolean DrawPictureResource(ResIDT id, const Rect& frame) {
  PicHandle picture = GetPicture(id);
  if (!picture) return false;
  DrawPicture(picture, &frame);
  // The picture is released after each draw, so every redraw loads it again.
  KillPicture(picture);
  return true;
}

LButton::LButton(const SPaneInfo& paneInfo, MessageT valueMessage, ResIDT normalID, ResIDT pushedID)
    : LControl(paneInfo, valueMessage, 0, 0, 0), mNormalID(normalID), mPushedID(pushedID) {}

LButton::LButton(LStream* stream) : LControl(stream) {
  const SViewFields f(*stream, class_ID);
  mGraphicsType = ResType(f.Int("graphicsType"));
  mNormalID = ResIDT(f.Int("normalID"));
  mPushedID = ResIDT(f.Int("pushedID"));
}

void LButton::SetGraphics(ResIDT normalID, ResIDT pushedID) {
  mNormalID = normalID;
  mPushedID = pushedID;
}

void LButton::DrawSelf() { DrawGraphic(mNormalID); }

void LButton::DrawGraphic(ResIDT graphicID) {
  // Any other graphics type draws nothing.
  if (mGraphicsType != FourCC("PICT")) return;
  Rect frame;
  if (!CalcLocalFrameRect(frame)) return;
  DrawPictureResource(graphicID, frame);
}

void LButton::HotSpotAction(SInt16, Boolean currInside, Boolean prevInside) {
  // Only a crossing of the frame edge redraws, so moving within the frame or outside it draws
  // nothing.
  if (currInside == prevInside) return;
  FocusDraw();
  DrawGraphic(currInside ? mPushedID : mNormalID);
}

void LButton::HotSpotResult(SInt16) { BroadcastValueMessage(); }
