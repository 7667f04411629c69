#pragma once
// A window for dialogs built from view resources. It listens to its default and cancel buttons,
// which Return/Enter and Escape/Command-period press (their value messages, normally 900 and 901,
// reach the dialog box first and then every other listener, such as a StDialogHandler). Tab moves
// the target between its edit fields (Shift-Tab backwards); when the dialog activates, its first
// field becomes the target with its text selected, or the field that was the target before.

#include "platform/framework/LListener.h"
#include "platform/framework/LWindow.h"

class LControl;
class LEditField;

class LDialogBox : public LWindow, public LListener {
 public:
  enum : ClassIDT { class_ID = FourCC("dlgb") };

  LDialogBox(LCommander* super, const Rect& globalBounds, ConstStr255Param title, UInt32 attributes);
  explicit LDialogBox(LStream* stream);
  ~LDialogBox() override;

  // The button (a control) that Return/Enter presses; 0 for none. A standard push button shows
  // the default ring.
  virtual void SetDefaultButton(PaneIDT buttonID);
  PaneIDT GetDefaultButtonID() const { return mDefaultButtonID; }
  // The button that Escape and Command-period press; 0 for none.
  virtual void SetCancelButton(PaneIDT buttonID);
  PaneIDT GetCancelButtonID() const { return mCancelButtonID; }

  Boolean HandleKeyPress(const EventRecord& keyEvent) override;
  void ListenToMessage(MessageT message, void* ioParam) override;
  void Activate() override;
  void Deactivate() override;
  void FinishCreate() override;

  // Presses a button as a click released over it would (no effect when it is missing, hidden or
  // disabled); false when nothing was pressed.
  Boolean PressButton(PaneIDT buttonID);

 protected:
  PaneIDT mDefaultButtonID = 0;
  PaneIDT mCancelButtonID = 0;

 private:
  LControl* FindButton(PaneIDT buttonID);
  void SwitchToField(LEditField* field);

  LCommander* mLatentTarget = nullptr;
};
