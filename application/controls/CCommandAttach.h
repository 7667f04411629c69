#pragma once
// The move tool's attachment: while on, a click on the canvas goes to the target commander as a
// command with the mouse-down record, through ProcessCommand so that the target's own attachments
// see it first.

#include "platform/framework/LAttachment.h"
#include "qvcode2/base/QvTypes.h"

class CCommandAttach : public LAttachment {
 public:
  // `trigger` is the message reacted to while on; off, nothing matches.
  CCommandAttach(u8 on, u8 executeHost, long trigger, long command);

  virtual void TurnOn();
  virtual void TurnOff();

 protected:
  void ExecuteSelf(MessageT message, void* ioParam) override;

 private:
  long mTrigger;
  long mCommand;
};
