#pragma once
// Builds a new 256-colour global palette from the frames that use the global palette and the
// selected frames, and maps all of them onto it; a selected frame with a local palette then uses the
// global one. The new images and the new global record are made first and put in with one swap at
// the end, so a failure or a cancel leaves the document untouched.

#include "application/actions/CKLPaletteModify.h"

class CKLAdjustGlobal : public CKLPaletteModify {
 public:
  static constexpr short kItem = 36;

  CKLAdjustGlobal(short stringListID, short item, CGIFDoc* doc);

 protected:
  void RedoSelf() override;
  void UndoSelf() override;
};
