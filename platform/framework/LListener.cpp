/*
 * Tracks which broadcasters a listener is attached to, and detaches it from each of them when the
 * listener is destroyed.
 */
#include "platform/framework/LListener.h"

#include <algorithm>

#include "platform/framework/LBroadcaster.h"

LListener::LListener(const LListener& other) : mIsListening(other.mIsListening) {}

LListener::~LListener() {
  for (LBroadcaster* broadcaster : mBroadcasters) broadcaster->Detach(this);
}

Boolean LListener::HasBroadcaster(const LBroadcaster* broadcaster) const {
  return std::find(mBroadcasters.begin(), mBroadcasters.end(), broadcaster) != mBroadcasters.end();
}
