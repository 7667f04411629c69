/*
 * A horizontal slider for the current frame index. Its value stays within min…max and maps
 * linearly onto a track that is inset 5 pixels from each end. A press on the thumb drags it: the
 * value is broadcast while dragging and is kept only if the button comes up within the frame's
 * height. Otherwise it reverts. A press beside the thumb steps the value by one, with repeat.
 * msg_KLSetFrame moves the slider without broadcasting. Every drawing goes into an offscreen the
 * size of the frame and is then copied to the window in one piece.
 */
#include "application/controls/CFrameSlide.h"

#include <algorithm>

#include "application/controls/KLFrameDrawing.h"
#include "application/controls/StOffscreenDrawing.h"
#include "application/document/CGIFDoc.h"
#include "application/windows/CFramesWindow.h"
#include "platform/framework/UDrawingState.h"
#include "platform/toolbox/MacEvents.h"
#include "platform/toolbox/MacTicks.h"

namespace {

constexpr RGBColor kSlideFace = {0xCE00, 0xCE00, 0xCE00};
constexpr RGBColor kSlideShadow = {0x7300, 0x7300, 0x7300};
constexpr SInt16 kTrackInset = 5;
constexpr SInt16 kThumbHalfWidth = 3;
// Holding beside the thumb steps at once, again after 40 ticks, then every 8.
constexpr UInt32 kFirstRepeatTicks = 39;
constexpr UInt32 kRepeatTicks = 7;

}  // namespace

CFrameSlide::CFrameSlide(const SPaneInfo& paneInfo, MessageT valueMessage, SInt32 value, SInt32 minValue,
                         SInt32 maxValue)
    : LControl(paneInfo, valueMessage, value, minValue, maxValue) {
  MakeOffscreen();
}

CFrameSlide::CFrameSlide(LStream* stream) : LControl(stream) { MakeOffscreen(); }

CFrameSlide::~CFrameSlide() = default;

void CFrameSlide::MakeOffscreen() {
  // The thumb position is set now so that hot-spot tests work before the first drawing.
  mOffscreen = std::make_unique<LGWorld>(Rect{0, 0, mFrameSize.height, mFrameSize.width}, 32);
  mThumbPos = ThumbPosFromValue(mValue);
}

SInt16 CFrameSlide::ThumbPosFromValue(SInt32 value) const {
  Rect frame;
  CalcLocalFrameRect(frame);
  const SInt64 start = frame.left + kTrackInset;
  // The 64-bit product cannot overflow. With frame 0…110 (track 100) and range 0…9, value 3 gives
  // 5 + 300 / 9 = 38.
  const SInt64 track = SInt64(frame.right - frame.left) - 2 * kTrackInset;
  const SInt64 range = SInt64(mMaxValue) - mMinValue;
  // An empty range or a track with no width puts the thumb at the track's start.
  if (range == 0 || track <= 0) return SInt16(start);
  return SInt16(std::clamp<SInt64>(start + (SInt64(value) - mMinValue) * track / range, -32768, 32767));
}

SInt32 CFrameSlide::ValueFromThumbPos(SInt32 position) const {
  Rect frame;
  CalcLocalFrameRect(frame);
  const SInt64 track = SInt64(frame.right - frame.left) - 2 * kTrackInset;
  if (track <= 0) return mMinValue;
  const SInt64 range = SInt64(mMaxValue) - mMinValue;
  // Adding track / 2 rounds to the nearest value: position 38 gives (33 × 9 + 50) / 100 = 3. The
  // result is not clamped; callers clamp it.
  return SInt32(((SInt64(position) - frame.left - kTrackInset) * range + track / 2) / track + mMinValue);
}

void CFrameSlide::SetValue(SInt32 value) {
  // A new range may have left the value outside it (the control's SetMinValue and SetMaxValue set
  // the value they have): it is clamped then, even though it did not change.
  if (value == mValue && mValue >= mMinValue && mValue <= mMaxValue) return;
  LControl::SetValue(value);
  mThumbPos = ThumbPosFromValue(mValue);
  Refresh();
}

void CFrameSlide::ListenToMessage(MessageT message, void* ioParam) {
  if (message != msg_KLSetFrame || ioParam == nullptr) return;
  const auto* record = static_cast<const KLSetFrameRecord*>(ioParam);
  if (record->frameIndex == nullptr) return;
  // Assigned directly, without broadcasting and without clamping, so following the document sends
  // nothing back.
  mValue = SInt32(*record->frameIndex);
  mThumbPos = ThumbPosFromValue(mValue);
  Refresh();
}

SInt16 CFrameSlide::FindHotSpot(Point localPt) const {
  // The thumb is tested first, so a press on it never counts as a side.
  for (SInt16 spot : {kThumbSpot, kLeftSpot, kRightSpot}) {
    if (PointInHotSpot(localPt, spot)) return spot;
  }
  return 0;
}

Boolean CFrameSlide::PointInHotSpot(Point localPt, SInt16 hotSpot) const {
  if (!LControl::PointInHotSpot(localPt, hotSpot)) return false;
  switch (hotSpot) {
    // When min equals max, there is no thumb to grab.
    case kThumbSpot: return std::abs(localPt.h - mThumbPos) <= kThumbHalfWidth && mMaxValue != mMinValue;
    // Which side was hit depends on where the thumb stands now.
    case kLeftSpot: return localPt.h < mThumbPos;
    case kRightSpot: return localPt.h > mThumbPos;
    default: return false;
  }
}

void CFrameSlide::HotSpotAction(SInt16 hotSpot, Boolean, Boolean) {
  // Steps are of one and stop at the ends of the range.
  if (hotSpot == kLeftSpot && mValue > mMinValue) SetValue(mValue - 1);
  if (hotSpot == kRightSpot && mValue < mMaxValue) SetValue(mValue + 1);
}

Boolean CFrameSlide::InsideVertically(Point mouse) const {
  Rect frame;
  CalcLocalFrameRect(frame);
  return mouse.v >= frame.top && mouse.v <= frame.bottom;
}

Boolean CFrameSlide::TrackHotSpot(SInt16 hotSpot, Point start, SInt16) {
  // Kept so a cancelled drag can put the thumb back.
  mSavedThumbPos = mThumbPos;
  if (hotSpot == kThumbSpot) return TrackThumb(start);
  if (hotSpot == kLeftSpot || hotSpot == kRightSpot) TrackSide(hotSpot, start);
  return true;
}

Boolean CFrameSlide::TrackThumb(Point start) {
  const SInt32 startValue = mValue;
  SInt32 candidate = mValue;
  // The offset keeps the pressed point of the thumb under the mouse, instead of jumping the
  // thumb's centre to the mouse.
  const SInt32 grab = start.h - mThumbPos;
  Rect frame;
  CalcLocalFrameRect(frame);
  Point mouse = start;
  SInt16 lastH = start.h;
  struct Dragging {
    bool& flag;
    explicit Dragging(bool& f) : flag(f) { flag = true; }
    ~Dragging() { flag = false; }
  } dragging(mDraggingThumb);
  while (StillDown()) {
    FocusDraw();
    GetMouse(&mouse);
    if (mouse.h == lastH) continue;
    lastH = mouse.h;
    const SInt32 wanted = std::clamp<SInt32>(mouse.h - grab, frame.left + kTrackInset, frame.right - kTrackInset);
    candidate = std::clamp(ValueFromThumbPos(wanted), mMinValue, mMaxValue);
    const SInt16 snapped = ThumbPosFromValue(candidate);
    // The thumb snaps to value positions, and it is redrawn only when the snapped position
    // changes.
    if (snapped == mThumbPos) continue;
    mThumbPos = snapped;
    DrawNow();
    // The document follows the drag; the control's own value waits for the release.
    if (mValueMessage != msg_Nothing) BroadcastMessage(mValueMessage, &candidate);
  }
  FocusDraw();
  GetMouse(&mouse);
  // Releasing within the frame's height keeps the value, which was already broadcast during the
  // drag. Releasing outside it restores both value and thumb and broadcasts the start value.
  if (InsideVertically(mouse)) {
    mValue = candidate;
    mThumbPos = ThumbPosFromValue(mValue);
  } else {
    mValue = startValue;
    mThumbPos = mSavedThumbPos;
    DrawNow();
    SInt32 value = startValue;
    if (mValueMessage != msg_Nothing) BroadcastMessage(mValueMessage, &value);
  }
  return true;
}

void CFrameSlide::TrackSide(SInt16 spot, Point start) {
  // The first step happens at the press.
  HotSpotAction(spot, true, false);
  DrawNow();
  const UInt32 pressed = TickCount();
  UInt32 last = pressed;
  bool repeating = false;
  while (StillDown()) {
    // Stepping stops once the thumb has come to the point held.
    if (!PointInHotSpot(start, spot)) continue;
    const UInt32 now = TickCount();
    // Unsigned subtraction still gives the elapsed ticks when the tick count wraps around.
    if (repeating ? now - last > kRepeatTicks : now - pressed > kFirstRepeatTicks) {
      repeating = true;
      last = now;
      HotSpotAction(spot, true, true);
      DrawNow();
    }
  }
}

void CFrameSlide::DrawNow() {
  if (IsVisible()) Draw(nullptr);
}

void CFrameSlide::DrawSelf() {
  // A slider without an offscreen draws nothing.
  if (!mOffscreen) return;
  Rect frame;
  CalcLocalFrameRect(frame);
  {
    StOffscreenDrawing drawing(*mOffscreen, frame);
    StColorPenState::Normalize();
    KLDraw3DBox(frame, kSlideFace, kSlideShadow);
    RGBForeColor(&kKLBlack);
    PenSize(1, 2);
    // The track line is 2 pixels tall and centred one pixel above the middle.
    const SInt16 middle = SInt16((frame.top + frame.bottom) / 2 - 1);
    MoveTo(SInt16(frame.left + kTrackInset), middle);
    LineTo(SInt16(frame.right - kTrackInset), middle);
    PenSize(1, 1);
    if (mMaxValue != mMinValue) {
      // The thumb follows the value except during a drag.
      if (!mDraggingThumb) mThumbPos = ThumbPosFromValue(mValue);
      const Rect thumb{SInt16(frame.top + 2), SInt16(mThumbPos - kThumbHalfWidth), SInt16(frame.bottom - 2),
                       SInt16(mThumbPos + kThumbHalfWidth)};
      KLDraw3DBox(thumb, kSlideFace, kSlideShadow);
    }
  }
  // The finished offscreen is copied to the window in a single step.
  StOffscreenDrawing::CopyToFrame(*mOffscreen, GetMacPort(), frame, srcCopy);
}
