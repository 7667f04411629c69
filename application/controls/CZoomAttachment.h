#pragma once
// The zoom tool's attachment: while on, a click on a canvas asks the target commander to zoom in
// about the clicked point, or out with the Option (Alt) key. The canvas's own click handling does
// not run.

#include "platform/framework/LAttachment.h"
#include "qvcode2/base/QvTypes.h"

class CZoomAttachment : public LAttachment {
 public:
  CZoomAttachment(long zoomIn, long zoomOut, u8 on);

  void TurnOnZoom();
  void TurnOffZoom();

 protected:
  // Sends the command with a QvIntPoint32, the click's global point. 'nilP' for a null parameter.
  void ExecuteSelf(MessageT message, void* ioParam) override;

 private:
  long mZoomIn;
  long mZoomOut;
};
