#pragma once
// The receiving side of LBroadcaster. ListenToMessage is also called directly by code that
// wants a window or view to react as if it had heard a broadcast.

#include <vector>

#include "platform/framework/FrameworkTypes.h"

class LBroadcaster;

class LListener {
 public:
  LListener() = default;
  // A copy listens to nothing.
  LListener(const LListener&);
  LListener& operator=(const LListener&) = delete;
  virtual ~LListener();

  virtual void ListenToMessage(MessageT message, void* ioParam) = 0;

  // While listening is stopped, broadcasts pass this listener by.
  void StartListening() { mIsListening = true; }
  void StopListening() { mIsListening = false; }
  Boolean IsListening() const { return mIsListening; }
  Boolean HasBroadcaster(const LBroadcaster* broadcaster) const;

 private:
  friend class LBroadcaster;
  std::vector<LBroadcaster*> mBroadcasters;
  Boolean mIsListening = true;
};
