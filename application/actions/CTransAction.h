#pragma once
// The palette window's transparency buttons: the selected colour index becomes the current frame's
// only transparent colour, becomes transparent as well, or becomes opaque.

#include "application/actions/CKLTransparencyAction.h"

class CTransAction : public CKLTransparencyAction {
 public:
  // An index past the current frame's colour table (the palette's "none" among them) is refused by
  // the first run (21), which then changes nothing.
  CTransAction(QvTransAction op, u32 colourIndex, short stringListID, short item, u8 alreadyDone, CGIFDoc* doc);

 protected:
  void ChangeFrame(u32 index) override;

 private:
  QvTransAction mOperation;
  u32 mColourIndex;
};
