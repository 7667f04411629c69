#pragma once
// The base of the actions that change which colour indices of the current frame are transparent
// (the dropper and the palette window's buttons). The frame's mask is saved. A frame that ends up
// with transparent pixels also gets its graphic control block, which is where a saved file keeps the
// transparency; undo and redo exchange that flag together with the mask.

#include "application/actions/CQvKLAction.h"

enum QvTransAction : u8 {
  kQvTransSetIndex = 0,     // the index becomes the only transparent one
  kQvTransAddIndex = 1,     // the index becomes transparent too
  kQvTransRemoveIndex = 2,  // the index becomes opaque
};

class CKLTransparencyAction : public CQvKLAction {
 protected:
  CKLTransparencyAction(short stringListID, short item, u8 alreadyDone, CGIFDoc* doc);

  // First run: saves the current frame's mask. Later runs and undo: exchanges the saved mask and
  // graphic control flag with the frame's. Nothing when the animation has no frames.
  void RedoSelf() override;
  void UndoSelf() override;

  // The first run's change of frame `index`, whose mask is saved already; it calls Apply or leaves
  // the frame alone.
  virtual void ChangeFrame(u32 index) = 0;
  // Applies op for colour index `colour` to frame `index`, refusing (21) an index past the frame's
  // colour table.
  void Apply(u32 index, QvTransAction op, u32 colour);

 private:
  void Swap();

  u8 mSavedHasGC = 0;
};
