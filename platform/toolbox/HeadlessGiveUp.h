#pragma once
// A modal loop on the headless desktop takes its input from a test's script; once the script has
// run out, nothing can ever answer it. Each such loop (ModalDialog, the file choosers, the
// framework's dialog handler) asks this watch about every event it fetched: after one virtual
// minute with no event and no scripted input waiting, the loop gives up as a cancel would rather
// than spinning for ever. On a real desktop the watch never gives up.

#include "platform/toolbox/MacEvents.h"

class HeadlessGiveUp {
 public:
  // One virtual minute.
  static constexpr UInt32 kTicks = 60 * 60;

  // Starts counting now.
  HeadlessGiveUp();

  // Notes the event the loop just fetched: anything but a null event, or input still waiting,
  // starts the count again. True once the loop has waited kTicks without input.
  bool GaveUp(const EventRecord& event);

  // The sleep for WaitNextEvent in a loop that must not wait on a real desktop: none there, one
  // tick on the headless desktop, so that the virtual clock moves while the loop finds nothing.
  static UInt32 IdleSleep();
  // The sleep for a loop that waits for the user: `sleep` on a real desktop, one tick on the
  // headless one as for IdleSleep, so that tests see the same virtual time whatever it waits.
  static UInt32 ModalSleep(UInt32 sleep);

 private:
  UInt32 mLastInput;
};
