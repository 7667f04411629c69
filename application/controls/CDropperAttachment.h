#pragma once
// The dropper tool's attachment: while on, a click on the canvas goes straight to the target
// commander's ObeyCommand with the mouse-down record.

#include "platform/framework/LAttachment.h"
#include "qvcode2/base/QvTypes.h"

class CDropperAttachment : public LAttachment {
 public:
  CDropperAttachment(u8 on, long command);

  virtual void TurnOnDropper();
  virtual void TurnOffDropper();

 protected:
  // 'nilP' without a target commander.
  void ExecuteSelf(MessageT message, void* ioParam) override;

 private:
  long mCommand;
};
