#pragma once
// The hand tool's attachment: while on, a click on a canvas scrolls it with the mouse for as long as
// the button is held. Only positions over the canvas count: the mouse may leave it and come back,
// and the scroll goes on from the last position seen over it. The canvas's own click handling does
// not run.

#include "platform/framework/LAttachment.h"
#include "qvcode2/base/QvTypes.h"

class CHandAttachment : public LAttachment {
 public:
  // The value is kept for the document class's tool table and read by nothing.
  CHandAttachment(u8 on, long value);

  void TurnOnHand();
  void TurnOffHand();

 protected:
  // 'nilP' for a null parameter.
  void ExecuteSelf(MessageT message, void* ioParam) override;

 private:
  long mValue;
};
