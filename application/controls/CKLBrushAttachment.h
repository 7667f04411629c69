#pragma once
// What the alpha and defuzz tools share: while on, a click on the current frame of a canvas (its
// right and bottom edges included) sends the brush's command to the current document, which runs
// the brush; the document reads the mouse itself and not the parameter. A click elsewhere, on a
// canvas without frames or with no document current does nothing. The canvas's own click handling
// runs afterwards.

#include "platform/framework/LAttachment.h"
#include "qvcode2/base/QvTypes.h"

class CKLBrushAttachment : public LAttachment {
 public:
  CKLBrushAttachment(u8 on, long command);

  virtual void TurnOn();
  virtual void TurnOff();

 protected:
  void ExecuteSelf(MessageT message, void* ioParam) override;

 private:
  long mCommand;
};
