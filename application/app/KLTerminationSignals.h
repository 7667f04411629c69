#pragma once
// SIGTERM, SIGINT and SIGHUP end the program as Quit without saving does. The handler itself only
// removes the temporary files of a save in progress, so that none is left behind (the old file
// stays as it was), and leaves a flag; the quit runs from the event loop once no modal work is under
// way.
// A second signal of the same kind ends the program at once, as it would without the handler.

#include <signal.h>

#include "platform/framework/LPeriodical.h"

class StTerminationSignals : public LPeriodical {
 public:
  // Installs the handlers for as long as the object lives; the actions before it come back after it.
  StTerminationSignals();
  ~StTerminationSignals() override;
  StTerminationSignals(const StTerminationSignals&) = delete;
  StTerminationSignals& operator=(const StTerminationSignals&) = delete;

  // Once a signal has come: the quit sequence with 'no  ', from the application's own pass (not
  // from a dialog's, whose caller still holds the document).
  void SpendTime(const EventRecord& event) override;
  // At once when a signal has come and the quit may run; else nothing until an event (the signal
  // wakes the event loop).
  UInt32 TicksUntilDue() const override;

 private:
  struct sigaction mPrevious[3] = {};
};

// Whether a termination signal has come: the program is ending, and nobody may be left to answer an
// alert.
bool KLTerminationRequested();
