#pragma once
// Control Manager: push buttons, check boxes, radio buttons, pop-up menu buttons, scroll bars,
// sliders, progress bars, placards and static texts, drawn by the toolbox into their window.
//
// A control's rectangle is in its window's local coordinates. Values are 32-bit; the 16-bit calls
// read and set the same values (clamped to 16 bits when read). A value is always kept within
// minimum … maximum, and a maximum below the minimum is raised to it.
//
// Highlighting (HiliteControl): 0 normal, a part code shows that part pressed, 254 and 255 show the
// control dimmed; a dimmed or hidden control is never hit. Drawing happens at once into the
// window's backing store when the control is visible; the desktop shows it at the next present.

#include "platform/toolbox/MacMenus.h"
#include "platform/toolbox/MacWindows.h"

struct ControlRecord;
using ControlPtr = ControlRecord*;
using ControlHandle = ControlPtr*;
using ControlRef = ControlHandle;
using ControlPartCode = SInt16;

// Called while a part is tracked (TrackControl): for arrows and page areas at the press and then
// repeatedly while the mouse stays pressed inside the part; for a scroll bar's or slider's thumb
// each time the value changes as it is dragged (part kControlIndicatorPart).
using ControlActionProcPtr = void (*)(ControlRef control, ControlPartCode part);
using ControlActionUPP = ControlActionProcPtr;
inline ControlActionUPP NewControlActionUPP(ControlActionProcPtr proc) { return proc; }
inline void DisposeControlActionUPP(ControlActionUPP) {}
// Given to TrackControl: track with the control's own action (SetControlAction), if it has one.
inline const ControlActionUPP kControlUseOwnAction = reinterpret_cast<ControlActionUPP>(-1);

// Control definitions (NewControl's procID). The auto-toggle kinds change their own value when
// clicked; the others leave it to the caller. A vertical scroll bar is taller than wide.
enum : SInt16 {
  pushButProc = 0,
  checkBoxProc = 1,
  radioButProc = 2,
  useWFont = 8,  // accepted and ignored: controls use the toolbox's fonts
  scrollBarProc = 16,
  kControlSliderProc = 48,
  kControlProgressBarProc = 80,
  kControlPlacardProc = 224,
  kControlStaticTextProc = 288,
  kControlPushButtonProc = 368,
  kControlCheckBoxProc = 369,
  kControlRadioButtonProc = 370,
  kControlCheckBoxAutoToggleProc = 371,
  kControlRadioButtonAutoToggleProc = 372,
  // The pop-up menu button: NewControl's minimum is the menu's id, its maximum the width kept for
  // the title at the left (0: no title). The control then ranges over the menu's items, value 1.
  popupMenuProc = 1008,
};

enum : ControlPartCode {
  kControlNoPart = 0,
  kControlLabelPart = 1,
  kControlMenuPart = 2,
  kControlButtonPart = 10,
  kControlCheckBoxPart = 11,
  kControlRadioButtonPart = 11,
  kControlUpButtonPart = 20,
  kControlDownButtonPart = 21,
  kControlPageUpPart = 22,
  kControlPageDownPart = 23,
  kControlIndicatorPart = 129,
  kControlDisabledPart = 254,
  kControlInactivePart = 255,

  inButton = kControlButtonPart,
  inCheckBox = kControlCheckBoxPart,
  inUpButton = kControlUpButtonPart,
  inDownButton = kControlDownButtonPart,
  inPageUp = kControlPageUpPart,
  inPageDown = kControlPageDownPart,
  inThumb = kControlIndicatorPart,
};

enum : SInt32 {
  kControlCheckBoxUncheckedValue = 0,
  kControlCheckBoxCheckedValue = 1,
  kControlCheckBoxMixedValue = 2,
};

// Tags of SetControlData / GetControlData.
using ResTypeTag = FourCharCode;
inline constexpr ResTypeTag kControlProgressBarIndeterminateTag = FourCC("inde");  // Boolean
inline constexpr ResTypeTag kControlPushButtonDefaultTag = FourCC("dflt");         // Boolean: the default ring
// Characters (UTF-8, at most 255 bytes): what a pop-up menu button shows in place of its item's
// text; none shows the item's text again.
inline constexpr ResTypeTag kControlPopupButtonShownTextTag = FourCC("shtx");
inline constexpr OSErr errDataNotSupported = -30583;

// Null when the window is not a live window or memory runs out.
ControlRef NewControl(WindowPtr owner, const Rect* bounds, ConstStr255Param title, Boolean visible, SInt16 value,
                      SInt16 minimum, SInt16 maximum, SInt16 procID, SRefCon refCon);
// A control from the 'CNTL' resource `resourceID`; null when it is missing or broken.
ControlRef GetNewControl(SInt16 resourceID, WindowPtr owner);
// Null and unknown controls are ignored. Disposing of a window disposes of its controls.
void DisposeControl(ControlRef control);
void KillControls(WindowPtr window);
// False for anything that is not a live control.
Boolean IsValidControlHandle(ControlRef control);

// The visible, active control under a local point and the part hit (0 and null when none).
ControlPartCode FindControl(Point localPt, WindowPtr window, ControlRef* control);
// The part of the control under a local point; 0 when it is hidden, dimmed or missed.
ControlPartCode TestControl(ControlRef control, Point localPt);
// Tracks a press at startPt (local) while the button is held, showing the part pressed while the
// mouse is over it. Answers the part when released inside it, else 0. Thumbs and sliders follow the
// mouse and keep the value where they were released (a thumb released far from the bar goes back).
// A pop-up menu button pops its menu and takes the chosen item as its value (0 when none chosen).
// The auto-toggle kinds change their value on a release inside. An action of kControlUseOwnAction
// stands for the control's own action (none when it has none).
ControlPartCode TrackControl(ControlRef control, Point startPt, ControlActionUPP action);

void HiliteControl(ControlRef control, ControlPartCode part);
ControlPartCode GetControlHilite(ControlRef control);
Boolean IsControlHilited(ControlRef control);
// Active means not dimmed (HiliteControl 255 deactivates, 0 activates).
Boolean IsControlActive(ControlRef control);
OSErr ActivateControl(ControlRef control);
OSErr DeactivateControl(ControlRef control);

SInt16 GetControlValue(ControlRef control);
void SetControlValue(ControlRef control, SInt16 value);
SInt16 GetControlMinimum(ControlRef control);
void SetControlMinimum(ControlRef control, SInt16 minimum);
SInt16 GetControlMaximum(ControlRef control);
void SetControlMaximum(ControlRef control, SInt16 maximum);
SInt32 GetControl32BitValue(ControlRef control);
void SetControl32BitValue(ControlRef control, SInt32 value);
SInt32 GetControl32BitMinimum(ControlRef control);
void SetControl32BitMinimum(ControlRef control, SInt32 minimum);
SInt32 GetControl32BitMaximum(ControlRef control);
void SetControl32BitMaximum(ControlRef control, SInt32 maximum);
// A scroll bar's thumb shows the view's share of minimum … maximum + viewSize; 0 gives a fixed thumb.
void SetControlViewSize(ControlRef control, SInt32 viewSize);
SInt32 GetControlViewSize(ControlRef control);

void SetControlTitle(ControlRef control, ConstStr255Param title);
void GetControlTitle(ControlRef control, StringPtr title);
SRefCon GetControlReference(ControlRef control);
void SetControlReference(ControlRef control, SRefCon refCon);
WindowPtr GetControlOwner(ControlRef control);
SInt16 GetControlProcID(ControlRef control);
ControlActionUPP GetControlAction(ControlRef control);
void SetControlAction(ControlRef control, ControlActionUPP action);

void ShowControl(ControlRef control);
void HideControl(ControlRef control);
Boolean IsControlVisible(ControlRef control);
OSErr SetControlVisibility(ControlRef control, Boolean visible, Boolean draw);
// Moves the rectangle's top-left to (h, v) local; sizes keep the top-left.
void MoveControl(ControlRef control, SInt16 h, SInt16 v);
void SizeControl(ControlRef control, SInt16 width, SInt16 height);
Rect* GetControlBounds(ControlRef control, Rect* bounds);
void SetControlBounds(ControlRef control, const Rect* bounds);

void Draw1Control(ControlRef control);
// Every visible control of the window, oldest first; UpdateControls only those meeting the region.
void DrawControls(WindowPtr window);
void UpdateControls(WindowPtr window, RgnHandle updateRegion);
// Moves indeterminate progress bars on; call it on null events.
void IdleControls(WindowPtr window);
// Ticks until IdleControls next has a step to draw in the window; kSleepUntilEvent when it has
// no indeterminate progress bar.
UInt32 IdleControlsTicks(WindowPtr window);

// The menu of a pop-up menu button (null for any other control).
MenuRef GetControlPopupMenuHandle(ControlRef control);
void SetControlPopupMenuHandle(ControlRef control, MenuRef menu);

// kControlProgressBarIndeterminateTag on progress bars, kControlPushButtonDefaultTag on push
// buttons, kControlPopupButtonShownTextTag on pop-up menu buttons; any other tag answers
// errDataNotSupported.
OSErr SetControlData(ControlRef control, ControlPartCode part, ResTypeTag tag, Size size, const void* data);
OSErr GetControlData(ControlRef control, ControlPartCode part, ResTypeTag tag, Size bufferSize, void* buffer,
                     Size* actualSize);
