/*
 * Keeps a two-way link between observers and lists: each list holds its observers, each observer
 * holds the lists it is on, and whichever is destroyed first erases itself from the other. While
 * ForEach runs, Remove leaves a null in place so indexes stay, and the last EndNotifying compacts
 * them.
 */
#include "application/document/KLDocObserver.h"

#include <algorithm>
#include <iterator>

KLDocObserver::~KLDocObserver() {
  // Remove takes the list out of mLists, so each round starts from what is left.
  while (!mLists.empty()) mLists.back()->Remove(this);
}

KLDocObserverList::~KLDocObserverList() {
  for (KLDocObserver* observer : mObservers) {
    if (observer == nullptr) continue;
    auto& lists = observer->mLists;
    lists.erase(std::remove(lists.begin(), lists.end(), this), lists.end());
  }
}

void KLDocObserverList::Add(KLDocObserver* observer) {
  if (observer == nullptr || Contains(observer)) return;
  // The observer's side goes first so that a failed push_back can be undone, leaving both sides as
  // before.
  observer->mLists.push_back(this);
  try {
    mObservers.push_back(observer);
  } catch (...) {
    observer->mLists.pop_back();
    throw;
  }
}

void KLDocObserverList::Remove(KLDocObserver* observer) {
  auto at = std::find(mObservers.begin(), mObservers.end(), observer);
  if (observer == nullptr || at == mObservers.end()) return;
  if (mNotifying > 0) {
    *at = nullptr;
  } else {
    mObservers.erase(at);
  }
  auto& lists = observer->mLists;
  lists.erase(std::remove(lists.begin(), lists.end(), this), lists.end());
}

bool KLDocObserverList::Contains(const KLDocObserver* observer) const {
  return observer != nullptr && std::find(mObservers.begin(), mObservers.end(), observer) != mObservers.end();
}

std::vector<KLDocObserver*> KLDocObserverList::Snapshot() const {
  std::vector<KLDocObserver*> out;
  std::copy_if(mObservers.begin(), mObservers.end(), std::back_inserter(out),
               [](const KLDocObserver* observer) { return observer != nullptr; });
  return out;
}

void KLDocObserverList::EndNotifying() {
  // Only the outermost notification compacts; nested ForEach calls keep the nulls until it ends.
  if (--mNotifying == 0) mObservers.erase(std::remove(mObservers.begin(), mObservers.end(), nullptr), mObservers.end());
}
