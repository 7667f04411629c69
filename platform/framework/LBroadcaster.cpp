#include "platform/framework/LBroadcaster.h"

#include <algorithm>

#include "platform/framework/LListener.h"

LBroadcaster::LBroadcaster(const LBroadcaster& other) : mIsBroadcasting(other.mIsBroadcasting) {}

LBroadcaster::~LBroadcaster() {
  // Listeners may drop references to this broadcaster when they hear that it dies; they may not
  // keep it alive, so whatever they do, every link is undone afterwards.
  BroadcastMessage(msg_BroadcasterDied, this);
  RemoveAllListeners();
}

void LBroadcaster::AddListener(LListener* listener) {
  if (!mListeners.Add(listener)) return;
  listener->mBroadcasters.push_back(this);
}

void LBroadcaster::RemoveListener(LListener* listener) {
  if (!mListeners.Remove(listener)) return;
  auto& broadcasters = listener->mBroadcasters;
  broadcasters.erase(std::remove(broadcasters.begin(), broadcasters.end(), this), broadcasters.end());
}

Boolean LBroadcaster::HasListener(const LListener* listener) const {
  return mListeners.Contains(listener);
}

void LBroadcaster::RemoveAllListeners() {
  while (!mListeners.Empty()) RemoveListener(mListeners.Members().back().item);
}

void LBroadcaster::Detach(LListener* listener) { mListeners.Remove(listener); }

void LBroadcaster::BroadcastMessage(MessageT message, void* ioParam) {
  if (!mIsBroadcasting) return;
  const auto alive = mLive.Watch();
  mListeners.Walk([&](const MemberList<LListener>::Member& m) {
    if (m.item->IsListening()) m.item->ListenToMessage(message, ioParam);
    return *alive;
  });
}
