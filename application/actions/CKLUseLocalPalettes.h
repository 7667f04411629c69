#pragma once
// Gives every selected frame that uses the global palette a local palette: its record's local table
// becomes a copy of its image's own table. Frames that have a local palette already stay as they are.

#include "application/actions/CKLPaletteModify.h"

class CKLUseLocalPalettes : public CKLPaletteModify {
 public:
  static constexpr short kItem = 33;

  CKLUseLocalPalettes(short stringListID, short item, CGIFDoc* doc);

 protected:
  void RedoSelf() override;
  void UndoSelf() override;
};
