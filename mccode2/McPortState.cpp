/*
 * Saves the current port at construction and restores it at destruction, whether or not a new port
 * was set.
 */
#include "mccode2/McPortState.h"

McPortState::McPortState(GrafPtr port) {
  GetPort(&mSavedPort);
  if (port) SetPort(port);
}

McPortState::~McPortState() { SetPort(mSavedPort); }
