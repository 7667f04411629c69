#pragma once
// The document window's frame slider: its value is the current frame (the document sets the
// maximum to the frame count − 1). A sunken box with a line and a raised thumb; the thumb can be
// dragged, and holding the mouse either side of it steps toward the mouse. Everything is drawn into
// an offscreen of the slider's size and copied to the window in one piece.

#include <memory>

#include "platform/framework/LControl.h"
#include "platform/framework/LGWorld.h"
#include "platform/framework/LListener.h"

class CFrameSlide : public LControl, public LListener {
 public:
  enum : ClassIDT { class_ID = FourCC("CFrS") };
  enum : SInt16 { kThumbSpot = 1, kLeftSpot = 2, kRightSpot = 3 };

  CFrameSlide(const SPaneInfo& paneInfo, MessageT valueMessage, SInt32 value, SInt32 minValue, SInt32 maxValue);
  explicit CFrameSlide(LStream* stream);
  ~CFrameSlide() override;

  // As the control's, then the thumb follows and the slider is drawn at the next update.
  void SetValue(SInt32 value) override;
  // 1022 ({sender, frame index}) takes the index as the value as it stands; nothing is broadcast.
  void ListenToMessage(MessageT message, void* ioParam) override;

  // Local coordinates. The track runs from 5 pixels inside the left edge to 5 inside the right; a
  // slider too narrow for a track puts every value at its start and reads every place as the
  // minimum.
  SInt16 ThumbPosFromValue(SInt32 value) const;
  SInt32 ValueFromThumbPos(SInt32 position) const;
  SInt16 GetThumbPos() const { return mThumbPos; }

  SInt16 FindHotSpot(Point localPt) const override;
  Boolean PointInHotSpot(Point localPt, SInt16 hotSpot) const override;
  void HotSpotAction(SInt16 hotSpot, Boolean currInside, Boolean prevInside) override;
  Boolean TrackHotSpot(SInt16 hotSpot, Point start, SInt16 modifiers) override;
  void HotSpotResult(SInt16) override {}

 protected:
  void DrawSelf() override;

 private:
  void MakeOffscreen();
  void DrawNow();
  Boolean TrackThumb(Point start);
  void TrackSide(SInt16 spot, Point start);
  // The mouse's vertical place lies within the frame.
  Boolean InsideVertically(Point mouse) const;

  std::unique_ptr<LGWorld> mOffscreen;
  SInt16 mThumbPos = 0;
  SInt16 mSavedThumbPos = 0;
  // Set while the thumb is dragged: it is drawn where the drag has put it, not where the value,
  // which changes only at the release, would put it.
  bool mDraggingThumb = false;
};
