#pragma once
// A two-state picture button: value 1 shows the on graphic, 0 the off graphic, each with a pressed
// form while the mouse is down on it. A click toggles the value (and so broadcasts), showing the
// transition graphic on the way when there is one.

#include "platform/framework/LControl.h"

class LToggleButton : public LControl {
 public:
  enum : ClassIDT { class_ID = FourCC("tbut") };
  // A graphic id that stands for none.
  static constexpr ResIDT kNoGraphic = 32767;

  LToggleButton(const SPaneInfo& paneInfo, MessageT valueMessage, ResType graphicsType, ResIDT onID,
                ResIDT onPushedID, ResIDT offID, ResIDT offPushedID, ResIDT transitionID);
  explicit LToggleButton(LStream* stream);

  ResIDT GetOnID() const { return mOnID; }
  ResIDT GetOnPushedID() const { return mOnPushedID; }
  ResIDT GetOffID() const { return mOffID; }
  ResIDT GetOffPushedID() const { return mOffPushedID; }
  ResIDT GetTransitionID() const { return mTransitionID; }

  void HotSpotAction(SInt16 hotSpot, Boolean currInside, Boolean prevInside) override;
  void HotSpotResult(SInt16 hotSpot) override;

 protected:
  void DrawSelf() override;
  virtual void DrawGraphic(ResIDT graphicID);

  ResType mGraphicsType = FourCC("PICT");
  ResIDT mOnID = kNoGraphic;
  ResIDT mOnPushedID = kNoGraphic;
  ResIDT mOffID = kNoGraphic;
  ResIDT mOffPushedID = kNoGraphic;
  ResIDT mTransitionID = kNoGraphic;
};
