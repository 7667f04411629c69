#pragma once
// An undoable action. Redo runs RedoSelf and marks the action done; Undo runs UndoSelf and marks
// it not done. When RedoSelf or UndoSelf throws, the done flag stays as it was and the exception
// passes on untouched. Its texts are item `index` of 'STR#' `stringListID` (redo) and of
// `stringListID + 1` (undo); item 0 gives empty texts.
//
// An action may extend itself with the next one posted to its undoer (MergeWith): a run of small
// edits, such as arrow-key moves or slider steps, is then one undo step.

#include "platform/framework/FrameworkTypes.h"

class LAction {
 public:
  explicit LAction(ResIDT stringListID = 0, SInt16 index = 0, Boolean alreadyDone = false);
  LAction(const LAction&) = delete;
  LAction& operator=(const LAction&) = delete;
  virtual ~LAction();

  virtual void Finalize();
  virtual void Redo();
  virtual void Undo();
  virtual Boolean IsPostable() const;
  virtual Boolean CanRedo() const;
  virtual Boolean CanUndo() const;
  virtual void GetDescription(Str255 outRedoText, Str255 outUndoText) const;
  // Asked by the undoer that holds this action, while it is done, when `next` is posted to it.
  // True when this action took next's change into itself: the change is made, one undo takes back
  // both, and the undoer deletes next without running or finalising it. False (the default) leaves
  // everything as it was, and next is posted as usual.
  virtual bool MergeWith(LAction& next);

  Boolean IsDone() const { return mIsDone; }

 protected:
  virtual void RedoSelf() = 0;
  virtual void UndoSelf() = 0;

  ResIDT mStringListID;
  SInt16 mIndex;
  Boolean mIsDone;
};
