#pragma once
// Controls drawn and tracked by the Control Manager: push buttons, check boxes, radio buttons,
// pop-up menus, sliders and progress bars.
//
// Each pane keeps a toolbox control in its window as its drawing and tracking engine. The pane's
// value, range and states are the truth: they are handed to the toolbox control right before it
// draws or tracks, in the local coordinates FocusDraw sets up. Between those moments the toolbox
// control stays hidden, so toolbox calls never draw on their own with another pane's focus, and a
// hidden pane or window draws nothing.

#include <string>

#include "platform/framework/LControl.h"
#include "platform/toolbox/MacControls.h"

class LStdControl : public LControl {
 public:
  enum : ClassIDT { class_ID = FourCC("sctl") };

  LStdControl(const SPaneInfo& paneInfo, MessageT valueMessage, SInt32 value, SInt32 minValue, SInt32 maxValue,
              SInt16 procID, ConstStr255Param title);
  // A bare standard control from a stream is a push button.
  explicit LStdControl(LStream* stream) : LStdControl(stream, pushButProc) {}
  LStdControl(LStream* stream, SInt16 procID);
  ~LStdControl() override;

  // The toolbox control, brought up to date; null while the pane is in no window.
  ControlRef GetMacControl();
  SInt16 GetProcID() const { return mProcID; }

  virtual void GetDescriptor(Str255 outDescriptor) const;
  virtual void SetDescriptor(ConstStr255Param descriptor);

  SInt16 FindHotSpot(Point localPt) const override;
  Boolean PointInHotSpot(Point localPt, SInt16 hotSpot) const override;
  Boolean TrackHotSpot(SInt16 hotSpot, Point localPt, SInt16 modifiers) override;
  // Shows the part pressed while the mouse is over it.
  void HotSpotAction(SInt16 hotSpot, Boolean currInside, Boolean prevInside) override;

 protected:
  void DrawSelf() override;
  void EnableSelf() override;
  void DisableSelf() override;
  void ActivateSelf() override;
  void DeactivateSelf() override;

  // Makes the toolbox control in `window` at `bounds` (hidden); kinds with more to set override it.
  virtual ControlRef MakeMacControl(WindowPtr window, const Rect& bounds);
  // Hands kind-specific state to the toolbox control before it draws or tracks.
  virtual void PrepareMacControl(ControlRef) {}
  // Where the toolbox control stands within the local frame (the frame itself by default).
  virtual void CalcMacControlRect(Rect& ioFrame) const;
  // Called by the toolbox while it tracks a part that acts as it is held (a slider's thumb).
  virtual void TrackAction(ControlPartCode) {}
  static void ActionProc(ControlRef control, ControlPartCode part);

  // Brings the toolbox control up to date; `tracking` shows it enabled whatever the window's state.
  ControlRef Prepare(Boolean tracking);

  SInt16 mProcID;
  std::string mTitle;
  ControlRef mMacControl = nullptr;
};

// A push button: a click broadcasts its value message. The default button of a dialog shows a
// ring inside its frame.
class LStdButton : public LStdControl {
 public:
  enum : ClassIDT { class_ID = FourCC("push") };

  LStdButton(const SPaneInfo& paneInfo, MessageT valueMessage, ConstStr255Param title);
  explicit LStdButton(LStream* stream);

  void SetDefaultButton(Boolean isDefault);
  Boolean IsDefaultButton() const { return mIsDefault; }

  void HotSpotResult(SInt16 hotSpot) override;

 protected:
  void PrepareMacControl(ControlRef control) override;
  void CalcMacControlRect(Rect& ioFrame) const override;

 private:
  Boolean mIsDefault = false;
};

// A bevel button: acts as a push button.
class LBevelButton : public LStdButton {
 public:
  enum : ClassIDT { class_ID = FourCC("bevb") };

  using LStdButton::LStdButton;
  explicit LBevelButton(LStream* stream) : LStdButton(stream) {}
};

// A check box: a click toggles it between 0 and 1 (a mixed value 2 turns on).
class LStdCheckBox : public LStdControl {
 public:
  enum : ClassIDT { class_ID = FourCC("cbox") };

  LStdCheckBox(const SPaneInfo& paneInfo, MessageT valueMessage, SInt32 value, ConstStr255Param title);
  explicit LStdCheckBox(LStream* stream);

  void HotSpotResult(SInt16 hotSpot) override;
};

// A radio button: a click turns it on; one already on stays on and broadcasts nothing. A radio
// group (LRadioGroup) turns the others of its group off.
class LStdRadioButton : public LStdControl {
 public:
  enum : ClassIDT { class_ID = FourCC("rbut") };

  LStdRadioButton(const SPaneInfo& paneInfo, MessageT valueMessage, SInt32 value, ConstStr255Param title);
  explicit LStdRadioButton(LStream* stream);

  void HotSpotResult(SInt16 hotSpot) override;
};

// A slider: its value follows the thumb while it is dragged, broadcasting each change.
class LSlider : public LStdControl {
 public:
  enum : ClassIDT { class_ID = FourCC("slid") };

  LSlider(const SPaneInfo& paneInfo, MessageT valueMessage, SInt32 value, SInt32 minValue, SInt32 maxValue);
  explicit LSlider(LStream* stream);

  Boolean TrackHotSpot(SInt16 hotSpot, Point localPt, SInt16 modifiers) override;
  void HotSpotResult(SInt16 hotSpot) override;

 protected:
  void TrackAction(ControlPartCode part) override;
};
