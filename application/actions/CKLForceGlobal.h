#pragma once
// Maps every selected frame that has a local palette onto the global palette, optionally using at
// most a number of its entries. The global palette itself does not change. The new images are made
// first and swapped in at the end, so a failure or a cancel leaves the document untouched.

#include "application/actions/CKLPaletteModify.h"

class CKLForceGlobal : public CKLPaletteModify {
 public:
  static constexpr short kItem = 37;

  // With reduce set at most colours entries (1 to 256, else 21) are used per frame. An animation
  // without a global palette to map onto raises 37: the command is not offered then.
  CKLForceGlobal(u8 reduce, u16 colours, short stringListID, short item, CGIFDoc* doc);

  // Whether the command can run on the document: it has a global palette.
  static bool IsPossible(CGIFDoc* doc);

 protected:
  void RedoSelf() override;
  void UndoSelf() override;

 private:
  u8 mReduce;
  u16 mColors;
};
