#pragma once
// Makes every selected frame wholly opaque. The masks are saved; the transparent index in the frame
// records stays as it was.

#include "application/actions/CQvKLAction.h"

class CKLRemoveTrans : public CQvKLAction {
 public:
  static constexpr short kItem = 31;

  CKLRemoveTrans(short stringListID, short item, CGIFDoc* doc);

 protected:
  void RedoSelf() override;
  void UndoSelf() override;
};
