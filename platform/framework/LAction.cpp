/*
 * The done flag gates Redo and Undo, so each runs its Self step only from the opposite state; a
 * second Redo while done does nothing.
 */
#include "platform/framework/LAction.h"

#include "platform/toolbox/MacResources.h"

LAction::LAction(ResIDT stringListID, SInt16 index, Boolean alreadyDone)
    : mStringListID(stringListID), mIndex(index), mIsDone(alreadyDone) {}

LAction::~LAction() = default;

void LAction::Finalize() {}

void LAction::Redo() {
  if (!CanRedo()) return;
  RedoSelf();
  mIsDone = true;
}

void LAction::Undo() {
  if (!CanUndo()) return;
  UndoSelf();
  mIsDone = false;
}

bool LAction::MergeWith(LAction&) { return false; }

Boolean LAction::IsPostable() const { return true; }
Boolean LAction::CanRedo() const { return !mIsDone; }
Boolean LAction::CanUndo() const { return mIsDone; }

void LAction::GetDescription(Str255 outRedoText, Str255 outUndoText) const {
  outRedoText[0] = 0;
  outUndoText[0] = 0;
  // A zero or negative index leaves both texts empty without reading any resource.
  if (mIndex <= 0) return;
  GetIndString(outRedoText, mStringListID, mIndex);
  GetIndString(outUndoText, SInt16(mStringListID + 1), mIndex);
}
