#pragma once
// Removes the colours that no pixel uses and merges repeated colours, over the whole animation (the
// selection plays no part). With a global palette, the global palette is collapsed to the entries
// the frames using it need and those frames are remapped onto it; without one, every frame with a
// local palette has its own palette collapsed.

#include "application/actions/CQvKLAction.h"

class CKLCollapsePalettes : public CQvKLAction {
 public:
  static constexpr short kItem = 42;

  CKLCollapsePalettes(short stringListID, short item, CGIFDoc* doc);

 protected:
  void RedoSelf() override;
  void UndoSelf() override;

 private:
  void CollapseLocalPalettes();
  void CollapseGlobalPalette();
};
