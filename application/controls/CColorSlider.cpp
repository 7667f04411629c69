/*
 * Draws and tracks a slider for one colour channel, chosen by mChannel (0 red, 1 green, 2 blue),
 * over a gradient of the current colour. Everything is drawn into the offscreen mGWorld and then
 * copied to the window. SetValue writes the channel into mColor and broadcasts the whole colour
 * with the channel's message; ListenToMessage takes in other sliders' components the same way.
 * mDrawn records the last state whose whole picture reached the screen, so SetColor can skip
 * redrawing an unchanged colour. CopyToWindow and DrawSelf keep that record honest.
 */
#include "application/controls/CColorSlider.h"

#include <algorithm>

#include "application/controls/StOffscreenDrawing.h"
#include "mccode2/McDrawString.h"
#include "platform/framework/UDrawingState.h"
#include "platform/toolbox/MacAppearance.h"
#include "platform/toolbox/MacEvents.h"
#include "platform/toolbox/MacTicks.h"

namespace {

constexpr RGBColor kBlack = {0, 0, 0};
constexpr RGBColor kGrey = {32767, 32767, 32767};

// An arrow steps at the press, once more after this many ticks held, then every kRepeatTicks.
constexpr UInt32 kFirstRepeatTicks = 39;
// Both comparisons below are strict, so the first repeat comes after 40 ticks held and later ones
// every 8.
constexpr UInt32 kRepeatTicks = 7;

void Line(SInt32 h1, SInt32 v1, SInt32 h2, SInt32 v2) {
  MoveTo(SInt16(h1), SInt16(v1));
  LineTo(SInt16(h2), SInt16(v2));
}

}  // namespace

void QvToAppleRGB(QvRGBColor color, RGBColor& outColor) {
  // Multiplying by 257 spreads 0–255 over the full 16-bit range: 255 becomes 65535 and 128 becomes
  // 32896.
  outColor = {UInt16(color.red * 257), UInt16(color.green * 257), UInt16(color.blue * 257)};
}

// Copies only the component named by the message from the QvRGBColor at from; null or any other
// message returns false and leaves into untouched.
bool CopyColorComponent(MessageT message, const void* from, QvRGBColor& into) {
  if (!from) return false;
  const auto& colour = *static_cast<const QvRGBColor*>(from);
  switch (message) {
    case msg_RedChanged: into.red = colour.red; return true;
    case msg_GreenChanged: into.green = colour.green; return true;
    case msg_BlueChanged: into.blue = colour.blue; return true;
    default: return false;
  }
}

CColorSlider::CColorSlider() = default;

CColorSlider::CColorSlider(const SPaneInfo& paneInfo, MessageT valueMessage, SInt32 value)
    : LControl(paneInfo, valueMessage, value, 0, 127),
      mGWorld(std::make_unique<LGWorld>(Rect{0, 0, mFrameSize.height, mFrameSize.width}, 32)) {}

CColorSlider::CColorSlider(LStream* stream)
    : LControl(stream), mGWorld(std::make_unique<LGWorld>(Rect{0, 0, mFrameSize.height, mFrameSize.width}, 32)) {
  // The user constant picks the channel; a value above 2 gives no component in Component and no
  // label in DrawSelf.
  mChannel = u16(mUserCon);
}

CColorSlider::~CColorSlider() = default;

Rect CColorSlider::PartRect(SInt16 top, SInt16 left, SInt16 bottom, SInt16 right) const {
  Rect frame;
  CalcLocalFrameRect(frame);
  // The arguments are offsets from the frame's top-left, so the part rects follow the pane
  // wherever it lies.
  return {SInt16(frame.top + top), SInt16(frame.left + left), SInt16(frame.top + bottom), SInt16(frame.left + right)};
}

UInt8* CColorSlider::Component() {
  switch (mChannel) {
    case 0: return &mColor.red;
    case 1: return &mColor.green;
    case 2: return &mColor.blue;
    default: return nullptr;
  }
}

void CColorSlider::SetColor(const QvRGBColor* color) {
  if (!color) return;
  mColor = *color;
  if (const UInt8* component = Component()) mValue = *component;
  // The same colour again (the palette window re-shows its pick on every frame of a playback)
  // leaves the picture the slider last drew whole on screen as it is.
  if (ShowsDrawnState()) return;
  Redraw();
}


bool CColorSlider::ShowsDrawnState() const {
  // Every recorded field must match, and the pane must be visible; a single difference forces a
  // redraw.
  return mDrawn.valid && mDrawn.color.red == mColor.red && mDrawn.color.green == mColor.green &&
         mDrawn.color.blue == mColor.blue && mDrawn.value == mValue && mDrawn.active == bool(IsActive()) &&
         mDrawn.enabled == bool(IsEnabled()) && IsVisible();
}

void CColorSlider::SetValue(SInt32 value) {
  UInt8* component = Component();
  // The change is judged before the write, so setting the value the component already holds
  // redraws but broadcasts nothing.
  const bool changed = component && *component != UInt8(value);
  if (component) *component = UInt8(value);
  mValue = value;
  if (changed) {
    QvRGBColor colour = mColor;
    // The message is msg_RedChanged offset by the channel, the same offset ListenToMessage
    // subtracts to recognise its own channel.
    BroadcastMessage(msg_RedChanged + mChannel, &colour);
  }
  mThumbPos = ThumbPosFromValue(u32(std::clamp<SInt32>(mValue, 0, 255)));
  Redraw();
}

void CColorSlider::ListenToMessage(MessageT message, void* ioParam) {
  // A dying broadcaster's notice carries no colour, and the window may be going with it.
  if (message == msg_BroadcasterDied) return;
  // Only a message for this slider's own channel moves mValue; the other channels still update
  // mColor, so the gradient is redrawn with them.
  if (CopyColorComponent(message, ioParam, mColor) && SInt32(message - msg_RedChanged) == mChannel) {
    mValue = *Component();
  }
  Redraw();
}

void CColorSlider::EnableSelf() { Redraw(); }
void CColorSlider::DisableSelf() { Redraw(); }

SInt16 CColorSlider::ThumbPosFromValue(u32 value) const {
  // Two values share each pixel except at the top end: 0 maps to left+1, 254 to left+128, and 255
  // to left+129.
  return SInt16(ColorBoxRect().left + value / 2 + (value == 255 ? 2 : 1));
}

SInt32 CColorSlider::ValueFromThumbPos(SInt16 position) const {
  const Rect box = ColorBoxRect();
  // This inverts ThumbPosFromValue for the even values: left+1 gives 0 and left+50 gives 98. The
  // extra decrement turns the last position, right-2, into an odd value.
  SInt32 value = 2 * (position - box.left) - 2;
  if (position == box.right - 2) --value;
  return value;
}

SInt16 CColorSlider::FindHotSpot(Point localPt) const {
  const Rect box = ColorBoxRect();
  // The thumb's hot spot is a band below the box, up to 4 pixels either side of the thumb's
  // centre.
  if (localPt.v > box.bottom && localPt.v < box.bottom + 8 && localPt.h > mThumbPos - 4 && localPt.h < mThumbPos + 4) {
    return kThumbSpot;
  }
  const Rect left = LeftArrowRect(), right = RightArrowRect();
  if (PtInRect(localPt, &left)) return kLeftArrowSpot;
  if (PtInRect(localPt, &right)) return kRightArrowSpot;
  return 0;
}

Boolean CColorSlider::PointInHotSpot(Point localPt, SInt16 hotSpot) const { return FindHotSpot(localPt) == hotSpot; }

void CColorSlider::HotSpotAction(SInt16 hotSpot, Boolean currInside, Boolean prevInside) {
  // The framework calls again as the mouse moves, but this press was followed to its release in
  // the first call.
  if (!currInside || prevInside) return;
  FocusDraw();
  Point press;
  GetMouse(&press);
  if (hotSpot == kThumbSpot) {
    TrackThumb(press);
  } else if (hotSpot == kLeftArrowSpot || hotSpot == kRightArrowSpot) {
    TrackArrow(hotSpot);
  }
}

void CColorSlider::TrackThumb(Point press) {
  // The offset keeps the grab point: a press 3 pixels right of the thumb's centre keeps the mouse
  // 3 pixels right of it throughout the drag.
  const SInt32 offset = mThumbPos - press.h;
  const Rect box = ColorBoxRect();
  while (StillDown()) {
    FocusDraw();
    Point mouse;
    GetMouse(&mouse);
    // Clamped to the positions the thumb can take, box.left+1 to box.right-2.
    const SInt16 thumb = SInt16(std::clamp<SInt32>(mouse.h + offset, box.left + 1, box.right - 2));
    if (thumb != mThumbPos) SetValue(ValueFromThumbPos(thumb));
  }
}

void CColorSlider::Step(SInt16 spot) {
  // The arrows stop at 0 and 255, so holding an arrow at either end does nothing.
  if (spot == kLeftArrowSpot && mValue > 0) SetValue(mValue - 1);
  if (spot == kRightArrowSpot && mValue < 255) SetValue(mValue + 1);
}

void CColorSlider::TrackArrow(SInt16 spot) {
  DrawArrowNow(spot, true);
  Step(spot);
  const UInt32 pressed = TickCount();
  UInt32 last = pressed;
  bool repeating = false;
  while (StillDown()) {
    const UInt32 now = TickCount();
    // TickCount is unsigned, so the differences stay correct even across a wrap of the counter.
    if (repeating ? now - last > kRepeatTicks : now - pressed > kFirstRepeatTicks) {
      repeating = true;
      last = now;
      Step(spot);
    }
  }
  DrawArrowNow(spot, false);
}

void CColorSlider::HotSpotResult(SInt16) {
  // Both arrows are shown unpressed when tracking ends, whichever one was pressed.
  DrawArrowNow(kLeftArrowSpot, false);
  DrawArrowNow(kRightArrowSpot, false);
}

void CColorSlider::DrawArrowNow(SInt16 spot, Boolean pressed) {
  if (!mGWorld) return;
  Rect frame;
  CalcLocalFrameRect(frame);
  {
    // The offscreen drawing lasts only for this block, so it has ended before the copy to the
    // window.
    StOffscreenDrawing drawing(*mGWorld, frame);
    DrawArrow(spot, pressed);
  }
  CopyToWindow();
}

void CColorSlider::Redraw() {
  if (IsVisible()) Draw(nullptr);
}

void CColorSlider::DrawSelf() {
  if (!mGWorld) return;
  Rect frame;
  CalcLocalFrameRect(frame);
  // Drawn through a clip that leaves out part of the slider, the rest shows what it showed: the
  // picture is the state's only when the state is the one drawn before.
  const bool whole = StOffscreenDrawing::ClipHoldsRevealed(*this, GetLocalOrigin());
  const bool sameAsDrawn = ShowsDrawnState();
  {
    StOffscreenDrawing drawing(*mGWorld, frame);
    StColorPenState::Normalize();
    const Boolean active = IsActive();
    SetThemeBackground(active ? kThemeBrushUtilityWindowBackgroundActive : kThemeBrushUtilityWindowBackgroundInactive,
                       32, true);
    EraseRect(&frame);
    static const char* const kLabels[] = {"R:", "G:", "B:"};
    if (mChannel < 3) {
      const Rect label = {frame.top, SInt16(frame.left + 1), SInt16(frame.top + 12), SInt16(frame.left + 11)};
      McDrawString(label, kLabels[mChannel], kMcThemeTextColorBlack, kMcThemeSmallSystemFont, active, true);
    }
    DrawArrow(kLeftArrowSpot, false);
    DrawArrow(kRightArrowSpot, false);
    DrawColorBox();
    mThumbPos = ThumbPosFromValue(u32(std::clamp<SInt32>(mValue, 0, 255)));
    DrawThumb(mThumbPos);
    const DrawnState now{true, mColor, mValue, bool(active), bool(IsEnabled())};
    // The state is recorded only when the full picture reached the screen, or already matched what
    // was there; otherwise the record is cleared, so the next SetColor redraws.
    mDrawn = whole || sameAsDrawn ? now : DrawnState{};
  }
  StOffscreenDrawing::CopyToFrame(*mGWorld, GetMacPort(), frame, ditherCopy);
}

void CColorSlider::CopyToWindow() {
  // A part drawn on its own (a pressed arrow, a dragged thumb) is not the picture of the state.
  mDrawn.valid = false;
  if (!mGWorld || !IsVisible() || !FocusDraw()) return;
  Rect frame;
  CalcLocalFrameRect(frame);
  StOffscreenDrawing::CopyToFrame(*mGWorld, GetMacPort(), frame, ditherCopy);
}

void CColorSlider::DrawArrow(SInt16 spot, Boolean pressed) {
  const bool left = spot == kLeftArrowSpot;
  const Rect r = left ? LeftArrowRect() : RightArrowRect();
  const SInt32 middle = (r.top + r.bottom) / 2;
  StColorPenState pen;
  EraseRect(&r);
  RGBForeColor(&kBlack);
  if (left) {
    Line(r.right, r.top, r.left, middle);
    Line(r.left, middle, r.right, r.bottom);
    Line(r.right, r.bottom, r.right, r.top);
  } else {
    Line(r.left, r.top, r.right, middle);
    Line(r.right, middle, r.left, r.bottom);
    Line(r.left, r.bottom, r.left, r.top);
  }
  if (IsEnabled()) {
    RGBForeColor(pressed ? &kBlack : &kGrey);
    // Columns from the wide end inwards: four, three, two and one inside pixels tall.
    for (SInt32 i = 0; i < 4; ++i) {
      // For the left arrow, the loop draws one column per step. At i=0 it draws left+4 from top+2
      // to top+8; at i=3 it draws left+1 at top+5 only, giving the wedge of the pressed or grey
      // fill.
      const SInt32 h = left ? r.left + 4 - i : r.right - 4 + i;
      Line(h, r.top + 2 + i, h, r.top + 8 - i);
    }
  }
}

void CColorSlider::DrawColorBox() {
  const Rect box = ColorBoxRect();
  StColorPenState pen;
  EraseRect(&box);
  RGBForeColor(&kBlack);
  FrameRect(&box);
  if (!IsEnabled()) return;
  RGBColor base;
  QvToAppleRGB(mColor, base);
  // Stepping k from 0 to 256 by 2 gives 129 columns, left+1 to left+129. The last uses 65535
  // because 256*257 overflows 16 bits. The other channels stay at the current colour's values.
  for (SInt32 k = 0; k <= 256; k += 2) {
    RGBColor c = base;
    const UInt16 level = k < 256 ? UInt16(k * 257) : UInt16(65535);
    if (mChannel == 0) c.red = level;
    if (mChannel == 1) c.green = level;
    if (mChannel == 2) c.blue = level;
    RGBForeColor(&c);
    const SInt32 h = box.left + 1 + k / 2;
    Line(h, box.top + 1, h, box.bottom - 2);
  }
}

void CColorSlider::DrawThumb(SInt16 position) {
  const Rect box = ColorBoxRect();
  // The strip under the box is widened 4 pixels on each side so that a thumb at either end fits.
  const Rect strip = {SInt16(box.bottom + 1), SInt16(box.left - 4), SInt16(box.bottom + 6), SInt16(box.right + 4)};
  StColorPenState pen;
  EraseRect(&strip);
  if (!IsEnabled()) return;
  const SInt32 p = position, base = strip.bottom - 1;
  RGBForeColor(&kBlack);
  // A black triangle with its apex at the strip's top and an 8-pixel base, then grey lines filling
  // its inside.
  Line(p, strip.top, p - 4, base);
  Line(p - 4, base, p + 4, base);
  Line(p + 4, base, p, strip.top);
  RGBForeColor(&kGrey);
  Line(p - 2, strip.top + 3, p + 2, strip.top + 3);
  Line(p - 1, strip.top + 2, p + 1, strip.top + 2);
  Line(p, strip.top + 1, p, strip.top + 1);
}
