/*
 * Binds each control pane to a hidden toolbox control that does its drawing, hit testing and
 * tracking. The entry points call Prepare first. Prepare creates the toolbox control on demand in
 * the pane's current window and copies the bounds, title, range, value and dim state into it.
 * StMacControlShown then shows the control for a single toolbox call. Subclasses choose the kind
 * by proc ID, add kind-specific setup through MakeMacControl, PrepareMacControl and
 * CalcMacControlRect, and react to a finished click in HotSpotResult or to each tracking step in
 * TrackAction.
 */
#include "platform/framework/LStdControl.h"

#include <algorithm>
#include <cstring>

#include "platform/framework/SViewFields.h"
#include "platform/toolbox/MacTextUtils.h"

namespace {

// Shows the toolbox control, without drawing it, for as long as the pane draws or tracks with it.
class StMacControlShown {
 public:
  // The previous visibility is captured before showing so the destructor can restore it; the final
  // false shows the control without drawing it.
  explicit StMacControlShown(ControlRef control) : mControl(control), mWasVisible(IsControlVisible(control)) {
    SetControlVisibility(control, true, false);
  }
  ~StMacControlShown() {
    // The handle is checked because the control may have been disposed while it was shown; only a
    // live control gets its old visibility back.
    if (IsValidControlHandle(mControl)) SetControlVisibility(mControl, mWasVisible, false);
  }
  StMacControlShown(const StMacControlShown&) = delete;
  StMacControlShown& operator=(const StMacControlShown&) = delete;

 private:
  ControlRef mControl;
  Boolean mWasVisible;
};

}  // namespace

LStdControl::LStdControl(const SPaneInfo& paneInfo, MessageT valueMessage, SInt32 value, SInt32 minValue,
                         SInt32 maxValue, SInt16 procID, ConstStr255Param title)
    : LControl(paneInfo, valueMessage, value, minValue, maxValue), mProcID(procID), mTitle(PStringToString(title)) {}

LStdControl::LStdControl(LStream* stream, SInt16 procID) : LControl(stream), mProcID(procID) {
  // Reads this class's title field after LControl has consumed its own part of the stream.
  const SViewFields f(*stream, class_ID);
  Str255 title;
  f.Text("title", title);
  mTitle = PStringToString(title);
}

LStdControl::~LStdControl() { DisposeControl(mMacControl); }

ControlRef LStdControl::MakeMacControl(WindowPtr window, const Rect& bounds) {
  // Created hidden with placeholder value 0 and range 0 … 1, which Prepare overwrites before any
  // use; the pane pointer goes in the reference constant so ActionProc can find the pane again.
  return NewControl(window, &bounds, nullptr, false, 0, 0, 1, mProcID, SRefCon(this));
}

void LStdControl::CalcMacControlRect(Rect&) const {}

ControlRef LStdControl::Prepare(Boolean tracking) {
  WindowPtr window = GetMacPort();
  if (!window) return nullptr;
  Rect bounds;
  // When CalcLocalFrameRect fails, Prepare returns null, and callers then draw or track nothing.
  if (!CalcLocalFrameRect(bounds)) return nullptr;
  CalcMacControlRect(bounds);
  // A control that is gone, or that belongs to another window because the pane moved, is replaced
  // by a new one in the current window.
  if (!IsValidControlHandle(mMacControl) || GetControlOwner(mMacControl) != window) {
    DisposeControl(mMacControl);
    mMacControl = MakeMacControl(window, bounds);
    if (!mMacControl) return nullptr;
  }
  ControlRef c = mMacControl;
  Rect current;
  GetControlBounds(c, &current);
  // Bounds are set only when they differ, so a pane that has not moved leaves the toolbox
  // control's bounds alone.
  if (!EqualRect(&current, &bounds)) SetControlBounds(c, &bounds);
  Str255 title;
  StringToPString(mTitle, title);
  SetControlTitle(c, title);
  // Range first, so the value is never clamped by a stale range.
  SetControl32BitMinimum(c, mMinValue);
  SetControl32BitMaximum(c, mMaxValue);
  SetControl32BitValue(c, mValue);
  PrepareMacControl(c);
  // A disabled pane always dims; an inactive window dims only when not tracking, so a click in a
  // background window can still track the control.
  const Boolean dimmed = !IsEnabled() || (!tracking && !IsActive());
  const ControlPartCode hilite = GetControlHilite(c);
  if (dimmed) {
    HiliteControl(c, kControlInactivePart);
  } else if (hilite == kControlInactivePart || hilite == kControlDisabledPart) {
    HiliteControl(c, 0);
  }
  return c;
}

ControlRef LStdControl::GetMacControl() { return Prepare(false); }

void LStdControl::GetDescriptor(Str255 outDescriptor) const { StringToPString(mTitle, outDescriptor); }

void LStdControl::SetDescriptor(ConstStr255Param descriptor) {
  mTitle = PStringToString(descriptor);
  // The new title is drawn at once rather than waiting for an update.
  Draw(nullptr);
}

void LStdControl::DrawSelf() {
  ControlRef c = Prepare(false);
  if (!c) return;
  StMacControlShown shown(c);
  Draw1Control(c);
}

SInt16 LStdControl::FindHotSpot(Point localPt) const {
  // FocusDraw and Prepare change the pane and its toolbox control, so this const hit test works
  // through a non-const pointer.
  auto* self = const_cast<LStdControl*>(this);
  self->FocusDraw();
  ControlRef c = self->Prepare(true);
  if (!c) return 0;
  StMacControlShown shown(c);
  // Returns the part under the point, or 0 when there is none or Prepare failed.
  return TestControl(c, localPt);
}

Boolean LStdControl::PointInHotSpot(Point localPt, SInt16 hotSpot) const { return FindHotSpot(localPt) == hotSpot; }

void LStdControl::ActionProc(ControlRef control, ControlPartCode part) {
  // Routes the toolbox callback to the pane that MakeMacControl stored in the reference constant;
  // a zero reference does nothing.
  if (auto* self = reinterpret_cast<LStdControl*>(GetControlReference(control))) self->TrackAction(part);
}

Boolean LStdControl::TrackHotSpot(SInt16, Point localPt, SInt16) {
  FocusDraw();
  ControlRef c = Prepare(true);
  if (!c) return false;
  ControlPartCode part;
  {
    StMacControlShown shown(c);
    // Passing ActionProc lets subclasses such as LSlider see each tracking step through
    // TrackAction.
    part = TrackControl(c, localPt, &ActionProc);
  }
  // Tracking leaves the toolbox drawing as it ended; the pane draws its own state.
  Draw(nullptr);
  // True only when the mouse was released over a part.
  return part != kControlNoPart;
}

void LStdControl::HotSpotAction(SInt16 hotSpot, Boolean currInside, Boolean) {
  FocusDraw();
  ControlRef c = Prepare(true);
  if (!c) return;
  StMacControlShown shown(c);
  // Highlights the hot spot while the mouse is inside it and clears the highlight with 0 outside.
  HiliteControl(c, currInside ? hotSpot : 0);
}

// Each state change redraws at once, so that Prepare carries the new dim state to the toolbox
// control.
void LStdControl::EnableSelf() { Draw(nullptr); }
void LStdControl::DisableSelf() { Draw(nullptr); }
void LStdControl::ActivateSelf() { Draw(nullptr); }
void LStdControl::DeactivateSelf() { Draw(nullptr); }

// Push buttons.

namespace {
// The default ring stands this far outside the button.
constexpr SInt16 kDefaultRingInset = 4;
}  // namespace

LStdButton::LStdButton(const SPaneInfo& paneInfo, MessageT valueMessage, ConstStr255Param title)
    : LStdControl(paneInfo, valueMessage, 0, 0, 0, pushButProc, title) {}

LStdButton::LStdButton(LStream* stream) : LStdControl(stream, pushButProc) {}

void LStdButton::SetDefaultButton(Boolean isDefault) {
  if (mIsDefault == isDefault) return;
  mIsDefault = isDefault;
  // The toolbox erases the ring itself when a button stops being the default, in whatever focus is
  // current then; a fresh control has no ring to erase, and the update redraws the area.
  if (!isDefault) {
    DisposeControl(mMacControl);
    mMacControl = nullptr;
  }
  Refresh();
}

void LStdButton::PrepareMacControl(ControlRef control) {
  // A non-default button needs no tag, because clearing the default state disposed its toolbox
  // control and the fresh one starts without a ring.
  if (!mIsDefault) return;
  const Boolean isDefault = true;
  SetControlData(control, 0, kControlPushButtonDefaultTag, sizeof isDefault, &isDefault);
}

void LStdButton::CalcMacControlRect(Rect& ioFrame) const {
  // Shrinks the toolbox control by the ring width on each side so the ring stays inside the pane's
  // frame; a frame of (0,0,20,80) becomes (4,4,16,76).
  if (mIsDefault) InsetRect(&ioFrame, kDefaultRingInset, kDefaultRingInset);
}

// A push button has no value of its own to change, so a click only broadcasts.
void LStdButton::HotSpotResult(SInt16) { BroadcastValueMessage(); }

// Check boxes and radio buttons.

LStdCheckBox::LStdCheckBox(const SPaneInfo& paneInfo, MessageT valueMessage, SInt32 value, ConstStr255Param title)
    : LStdControl(paneInfo, valueMessage, value, 0, 2, checkBoxProc, title) {}

// A layout that gives a two-state control no range would leave it unable ever to turn on.
LStdCheckBox::LStdCheckBox(LStream* stream) : LStdControl(stream, checkBoxProc) {
  if (GetMaxValue() < 1) SetMaxValue(1);
}

void LStdCheckBox::HotSpotResult(SInt16) { SetValue(GetValue() == 0 ? 1 : 0); }

LStdRadioButton::LStdRadioButton(const SPaneInfo& paneInfo, MessageT valueMessage, SInt32 value,
                                 ConstStr255Param title)
    : LStdControl(paneInfo, valueMessage, value, 0, 1, radioButProc, title) {}

LStdRadioButton::LStdRadioButton(LStream* stream) : LStdControl(stream, radioButProc) {
  // As with check boxes, a stream range below 1 is raised so the button can ever be turned on.
  if (GetMaxValue() < 1) SetMaxValue(1);
}

// Always sets 1; turning the other buttons off is left to a radio group.
void LStdRadioButton::HotSpotResult(SInt16) { SetValue(1); }

// Sliders.

LSlider::LSlider(const SPaneInfo& paneInfo, MessageT valueMessage, SInt32 value, SInt32 minValue, SInt32 maxValue)
    : LStdControl(paneInfo, valueMessage, value, minValue, maxValue, kControlSliderProc, nullptr) {}

LSlider::LSlider(LStream* stream) : LStdControl(stream, kControlSliderProc) {}

Boolean LSlider::TrackHotSpot(SInt16 hotSpot, Point localPt, SInt16 modifiers) {
  // The shared tracking calls TrackAction on each step while the thumb moves.
  const Boolean inside = LStdControl::TrackHotSpot(hotSpot, localPt, modifiers);
  // A slider keeps the value where it was released, inside or not.
  if (IsValidControlHandle(mMacControl)) SetValue(GetControl32BitValue(mMacControl));
  return inside;
}

// Empty because the value was already taken during and after tracking.
void LSlider::HotSpotResult(SInt16) {}

void LSlider::TrackAction(ControlPartCode) {
  // Copies the toolbox value after each step, so the pane's value follows the thumb as it moves.
  if (IsValidControlHandle(mMacControl)) SetValue(GetControl32BitValue(mMacControl));
}
