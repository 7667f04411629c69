#pragma once
// Runs a dialog built from a view resource modally, one event at a time.
//
// The handler is the dialog's supercommander and listens to every control of the dialog; DoDialog
// handles one event and answers the last message heard during it (msg_Nothing for none). With no
// event waiting it sleeps until the next one comes or a periodical is due (a field's caret blinks),
// so a dialog left open costs no processor time; a dialog pumped by a long operation (a
// progress dialog) turns the sleep off and DoDialog answers at once. Clicks and keys go to the dialog; of the Command-keys only the Edit commands reach the
// dialog's target, the others beep, as do clicks outside the dialog and in the menu bar, so no
// command of the program runs while the dialog is up. Update, activate and suspend/resume events
// of every window are handled, so the windows behind redraw; idlers run on passes without an
// event and repeaters on every pass. The desktop is deactivated while the handler lives.
//
// On the headless desktop a pass without an event counts as a one-tick wait on the virtual clock,
// and after one virtual minute without input DoDialog gives up: it beeps and answers msg_Cancel,
// as if the user had cancelled (and again on every later pass that finds no input), so a test
// whose script has run out ends the dialog's loop instead of spinning for ever. A dialog that does
// not wait for the user (a progress dialog pumped by a long operation) turns this off, so a long
// run without input is never taken for a cancel.

#include "platform/framework/LCommander.h"
#include "platform/framework/LListener.h"
#include "platform/toolbox/HeadlessGiveUp.h"

class LWindow;

class StDialogHandler : public LCommander, public LListener {
 public:
  // The dialog of view resource `dialogID` below this handler (hidden unless the resource shows
  // it). A missing or unbuildable resource leaves the handler without a dialog.
  StDialogHandler(ResIDT dialogID, LCommander* super);
  // Deletes the dialog.
  ~StDialogHandler() override;

  LWindow* GetDialog() const { return mDialog; }

  virtual MessageT DoDialog();
  // Whether DoDialog gives up after a virtual minute without input (the default).
  void SetGivesUp(bool givesUp) { mGivesUp = givesUp; }
  // Whether DoDialog sleeps while no event is waiting (the default).
  void SetSleepsWhenIdle(bool sleeps) { mSleepsWhenIdle = sleeps; }

  void ListenToMessage(MessageT message, void* ioParam) override;
  Boolean AllowSubRemoval(LCommander* sub) override;

 protected:
  void HandleMouseDown(const EventRecord& event);
  void HandleKeyDown(const EventRecord& event);
  void HandleWindowEvent(const EventRecord& event);

  LWindow* mDialog = nullptr;
  MessageT mMessage = msg_Nothing;
  HeadlessGiveUp mGiveUp;
  bool mGivesUp = true;
  bool mSleepsWhenIdle = true;
};
