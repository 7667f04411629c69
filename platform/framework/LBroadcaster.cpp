#include "platform/framework/LBroadcaster.h"

#include <algorithm>

#include "platform/framework/LListener.h"

namespace {

template <typename T>
void Erase(std::vector<T*>& list, const T* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

LBroadcaster::LBroadcaster(const LBroadcaster& other) : mIsBroadcasting(other.mIsBroadcasting) {}

LBroadcaster::~LBroadcaster() {
  // Listeners may drop references to this broadcaster when they hear that it dies; they may not
  // keep it alive, so whatever they do, every link is undone afterwards.
  BroadcastMessage(msg_BroadcasterDied, this);
  RemoveAllListeners();
}

void LBroadcaster::AddListener(LListener* listener) {
  if (!listener || HasListener(listener)) return;
  mListeners.push_back(listener);
  listener->mBroadcasters.push_back(this);
}

void LBroadcaster::RemoveListener(LListener* listener) {
  if (!listener || !HasListener(listener)) return;
  Erase(mListeners, listener);
  Erase(listener->mBroadcasters, static_cast<const LBroadcaster*>(this));
}

Boolean LBroadcaster::HasListener(const LListener* listener) const {
  return std::find(mListeners.begin(), mListeners.end(), listener) != mListeners.end();
}

void LBroadcaster::RemoveAllListeners() {
  while (!mListeners.empty()) RemoveListener(mListeners.back());
}

void LBroadcaster::Detach(LListener* listener) { Erase(mListeners, listener); }

void LBroadcaster::BroadcastMessage(MessageT message, void* ioParam) {
  if (!mIsBroadcasting) return;
  const auto alive = mLive.Watch();
  const std::vector<LListener*> snapshot = mListeners;
  for (LListener* listener : snapshot) {
    // A listener removed (or destroyed) by an earlier one is no longer in the list.
    if (!HasListener(listener) || !listener->IsListening()) continue;
    listener->ListenToMessage(message, ioParam);
    if (!*alive) return;
  }
}
