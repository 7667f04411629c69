#pragma once
// Walks over member lists (listeners, attachments, periodicals) call out to code that may add,
// remove or destroy members, or destroy the list's owner. A walk works on a snapshot and calls a
// member only while it is still in the live list; the owner's token tells the walk whether the
// owner itself survived the last call.

#include <memory>

class LiveToken {
 public:
  LiveToken() : mAlive(std::make_shared<bool>(true)) {}
  LiveToken(const LiveToken&) : LiveToken() {}
  LiveToken& operator=(const LiveToken&) { return *this; }
  ~LiveToken() { *mAlive = false; }

  // Held by a walk; reads false once the owner is gone.
  std::shared_ptr<const bool> Watch() const { return mAlive; }

 private:
  std::shared_ptr<bool> mAlive;
};
