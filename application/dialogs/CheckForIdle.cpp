/*
 * Stops idling on destruction; any idle call latches the flag.
 */
#include "application/dialogs/CheckForIdle.h"

CheckForIdle::~CheckForIdle() { StopIdling(); }

void CheckForIdle::SpendTime(const EventRecord&) { mCalled = 1; }
