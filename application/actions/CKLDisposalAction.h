#pragma once
// Sets the disposal method and the user-input flag of every selected frame; each then has a graphic
// control extension.

#include "application/actions/CQvKLAction.h"
#include "qvcode2/gif/QvGIFDisposal.h"

class CKLDisposalAction : public CQvKLAction {
 public:
  static constexpr short kItem = 6;

  CKLDisposalAction(QvGIFDisposal disposal, u8 userInput, short stringListID, short item, u8 alreadyDone, CGIFDoc* doc);

 protected:
  void RedoSelf() override;
  void UndoSelf() override;

 private:
  u8 mDisposal;
  u8 mUserInput;
};
