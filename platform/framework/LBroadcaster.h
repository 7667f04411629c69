#pragma once
// Broadcasters send messages to their listeners, synchronously, in the order the listeners were
// added. A listener may broadcast, add or remove listeners, or destroy a broadcaster or a listener
// (the sender included) from inside ListenToMessage: the broadcast carries on with the listeners
// that are still attached and stops when its broadcaster is gone.
//
// A dying broadcaster sends msg_BroadcasterDied (202) with itself, then lets its listeners go; a
// dying listener leaves every broadcaster it listens to.

#include "platform/framework/FrameworkTypes.h"
#include "platform/framework/LiveToken.h"
#include "platform/framework/MemberList.h"

class LListener;

class LBroadcaster {
 public:
  LBroadcaster() = default;
  // A copy starts with no listeners: links belong to the object that made them.
  LBroadcaster(const LBroadcaster&);
  LBroadcaster& operator=(const LBroadcaster&) = delete;
  virtual ~LBroadcaster();

  // Appends the listener; one already present is not added again.
  void AddListener(LListener* listener);
  void RemoveListener(LListener* listener);
  Boolean HasListener(const LListener* listener) const;
  void RemoveAllListeners();

  // While broadcasting is stopped, BroadcastMessage sends nothing.
  void StartBroadcasting() { mIsBroadcasting = true; }
  void StopBroadcasting() { mIsBroadcasting = false; }
  Boolean IsBroadcasting() const { return mIsBroadcasting; }

  virtual void BroadcastMessage(MessageT message, void* ioParam = nullptr);

 private:
  friend class LListener;
  void Detach(LListener* listener);

  MemberList<LListener> mListeners;
  Boolean mIsBroadcasting = true;
  LiveToken mLive;
};
