#pragma once
// Edits one component of a colour: a label ("R:", "G:" or "B:"), a left arrow, a box showing the
// ramp of that component from 0 to 255 with the other two fixed, a right arrow, and a triangular
// thumb under the box. The value is the component, 0 … 255; each change made through SetValue is
// broadcast with the whole colour as 6000 + channel (red, green, blue).
//
// The channel is the pane's user constant. The parts sit at fixed places from the frame's
// top-left and reach 161 pixels across and 18 down; a smaller frame shows what fits. Everything
// is drawn into an offscreen of the frame's size and copied to the window in one piece.

#include <memory>

#include "application/app/KLMessages.h"
#include "platform/framework/LControl.h"
#include "platform/framework/LGWorld.h"
#include "platform/framework/LListener.h"
#include "qvcode2/base/QvGeometry.h"

// Each 8-bit component c becomes the 16-bit c × 257.
void QvToAppleRGB(QvRGBColor color, RGBColor& outColor);

// Copies the component a slider's message names (6000 red, 6001 green, 6002 blue) from the colour
// `from` into `into`; false for any other message or without a colour.
bool CopyColorComponent(MessageT message, const void* from, QvRGBColor& into);

class CColorSlider : public LControl, public LListener {
 public:
  enum : ClassIDT { class_ID = FourCC("Crgb") };
  enum : SInt16 { kThumbSpot = 1, kLeftArrowSpot = 2, kRightArrowSpot = 3 };

  // No offscreen: a slider made so draws nothing.
  CColorSlider();
  // Range 0 … 127, no channel.
  CColorSlider(const SPaneInfo& paneInfo, MessageT valueMessage, SInt32 value);
  explicit CColorSlider(LStream* stream);
  ~CColorSlider() override;

  // Takes the colour and its channel's component as the value, and redraws; broadcasts nothing.
  void SetColor(const QvRGBColor* color);
  void GetColor(QvRGBColor* outColor) const { *outColor = mColor; }
  u16 GetChannel() const { return mChannel; }

  // The channel's component and the value become `value` (callers keep it in 0 … 255); a changed
  // component is broadcast, then the thumb moves.
  void SetValue(SInt32 value) override;

  // 6000 … 6002 with a colour: takes that component (and, for its own channel, the value, quietly);
  // then, for any message, redraws.
  void ListenToMessage(MessageT message, void* ioParam) override;

  // Where the thumb's apex stands for a value, and back (local coordinates).
  SInt16 ThumbPosFromValue(u32 value) const;
  SInt32 ValueFromThumbPos(SInt16 position) const;

  SInt16 FindHotSpot(Point localPt) const override;
  Boolean PointInHotSpot(Point localPt, SInt16 hotSpot) const override;
  // Keeps control until the button comes up: the thumb follows the mouse; an arrow steps at the
  // press, again after 40 ticks, then every 8.
  void HotSpotAction(SInt16 hotSpot, Boolean currInside, Boolean prevInside) override;
  void HotSpotResult(SInt16 hotSpot) override;

  // The parts in local coordinates, from the frame as it is now.
  Rect LeftArrowRect() const { return PartRect(1, 15, 11, 20); }
  Rect RightArrowRect() const { return PartRect(1, 156, 11, 161); }
  Rect ColorBoxRect() const { return PartRect(1, 23, 12, 154); }

 protected:
  void DrawSelf() override;
  void EnableSelf() override;
  void DisableSelf() override;

 private:
  Rect PartRect(SInt16 top, SInt16 left, SInt16 bottom, SInt16 right) const;
  UInt8* Component();
  // Draws the whole slider now, when it shows.
  void Redraw();
  // The parts, drawn into the offscreen while it is the current port.
  void DrawArrow(SInt16 spot, Boolean pressed);
  void DrawColorBox();
  void DrawThumb(SInt16 position);
  // One arrow drawn into the offscreen, then the offscreen copied to the window.
  void DrawArrowNow(SInt16 spot, Boolean pressed);
  void CopyToWindow();
  // Whether the slider as it stands now is what its last whole drawing showed.
  bool ShowsDrawnState() const;
  void TrackThumb(Point press);
  void TrackArrow(SInt16 spot);
  void Step(SInt16 spot);

  std::unique_ptr<LGWorld> mGWorld;
  u16 mChannel = 0;
  QvRGBColor mColor = {0, 0, 0};
  SInt16 mThumbPos = 0;
  // What the last whole drawing showed; not valid once a part was drawn on its own since.
  struct DrawnState {
    bool valid = false;
    QvRGBColor color = {0, 0, 0};
    SInt32 value = 0;
    bool active = false;
    bool enabled = false;
  } mDrawn;
};
