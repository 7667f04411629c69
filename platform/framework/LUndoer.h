#pragma once
// The undoer: an attachment of a document (owned by it) that holds one action.
//
// Posting an action (msg_PostAction reaching the undoer): the held action, when there is one and
// it is not the new one, is finalised and deleted; the new action is held and its Redo runs (which
// does nothing for an action made as already done). An exception from that Redo leaves the action
// held and not done. Before that, a held action that is done is offered the new one (MergeWith):
// when it takes the new action's change, it stays held and the new action is deleted, neither run
// nor finalised; when MergeWith throws, the new action is deleted and the exception passes on.
// Posting the held action again does nothing. Posting null finalises, deletes
// and forgets the held action. An action that is not postable runs once and is deleted, and the
// held action stays.
//
// The Undo command (11) toggles: Undo when the held action can be undone, else Redo. Its menu item
// is enabled while an action is held and reads the action's redo text while it can be redone, its
// undo text while it can be undone; with nothing held the item is disabled and reads item 1 of
// 'STR#' 150.

#include "platform/framework/LAttachment.h"

class LAction;

inline constexpr ResIDT kUndoerStringsID = 150;

class LUndoer : public LAttachment {
 public:
  enum : ClassIDT { class_ID = FourCC("undo") };

  LUndoer();
  // Stream form: the attachment's fields.
  explicit LUndoer(LStream* stream);
  ~LUndoer() override;

  LAction* GetAction() const { return mAction; }
  void PostAction(LAction* action);
  void ToggleAction();

 protected:
  void ExecuteSelf(MessageT message, void* ioParam) override;
  void FindUndoStatus(SCommandStatus* status);

 private:
  void DropAction();

  LAction* mAction = nullptr;
};
