#pragma once
// The scripting side of the application and its documents. Nothing is recorded on this platform,
// so the recording sends do nothing: an event sent to be recorded and not executed has no effect
// at all here.

#include "platform/toolbox/AppleEvents.h"

class LModelObject {
 public:
  LModelObject() = default;
  LModelObject(const LModelObject&) = default;
  virtual ~LModelObject() = default;

  void SendSelfAE(AEEventClass eventClass, AEEventID eventID, Boolean execute);
};
