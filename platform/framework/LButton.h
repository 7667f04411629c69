#pragma once
// A picture button: shows its normal graphic, its pushed graphic while pressed, and broadcasts its
// value message when a press is released over it. Graphics are 'PICT' resources drawn into the
// frame; a missing picture draws nothing.

#include "platform/framework/LControl.h"

class LButton : public LControl {
 public:
  enum : ClassIDT { class_ID = FourCC("butn") };

  LButton(const SPaneInfo& paneInfo, MessageT valueMessage, ResIDT normalID, ResIDT pushedID);
  explicit LButton(LStream* stream);

  // New graphics; the caller redraws.
  void SetGraphics(ResIDT normalID, ResIDT pushedID);
  ResIDT GetNormalGraphicID() const { return mNormalID; }
  ResIDT GetPushedGraphicID() const { return mPushedID; }

  void HotSpotAction(SInt16 hotSpot, Boolean currInside, Boolean prevInside) override;
  void HotSpotResult(SInt16 hotSpot) override;

 protected:
  void DrawSelf() override;
  virtual void DrawGraphic(ResIDT graphicID);

  ResType mGraphicsType = FourCC("PICT");
  ResIDT mNormalID = 0;
  ResIDT mPushedID = 0;
};

// Draws 'PICT' `id` into a rectangle of the current port; false when there is no such picture.
Boolean DrawPictureResource(ResIDT id, const Rect& frame);
