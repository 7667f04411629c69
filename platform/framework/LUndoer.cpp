/*
 * Keeps the single undoable action of its host and answers the three messages that concern it.
 * msg_PostAction hands an action to PostAction. A command-status query for cmd_Undo fills the menu
 * item through FindUndoStatus. cmd_Undo runs ToggleAction. For any other message the host is left
 * to act.
 */
#include "platform/framework/LUndoer.h"

#include <cstring>
#include <memory>

#include "platform/framework/LAction.h"
#include "platform/toolbox/MacResources.h"

LUndoer::LUndoer() : LAttachment(msg_AnyMessage, true) {}

LUndoer::LUndoer(LStream* stream) : LAttachment(stream) {
  // Whatever the resource says, the undoer must see every message to find its three.
  SetMessage(msg_AnyMessage);
}

LUndoer::~LUndoer() { DropAction(); }

void LUndoer::DropAction() {
  LAction* old = mAction;
  mAction = nullptr;
  if (!old) return;
  // The local deleter frees the action even when Finalize throws. mAction was cleared first, so it
  // never points at a deleted action.
  struct Deleter {
    LAction* action;
    ~Deleter() { delete action; }
  } deleter{old};
  old->Finalize();
}

void LUndoer::PostAction(LAction* action) {
  if (action && action == mAction) return;
  if (action && !action->IsPostable()) {
    struct Deleter {
      LAction* action;
      ~Deleter() { delete action; }
    } deleter{action};
    action->Redo();
    return;
  }
  if (action && mAction && mAction->IsDone()) {
    // The unique_ptr deletes the new action if MergeWith absorbs it or throws. release keeps the
    // action alive, to be held, when MergeWith answers false.
    std::unique_ptr<LAction> next(action);
    if (mAction->MergeWith(*next)) return;
    next.release();
  }
  DropAction();
  mAction = action;
  if (mAction) mAction->Redo();
}

void LUndoer::ToggleAction() {
  if (!mAction) return;
  if (mAction->CanUndo()) {
    mAction->Undo();
  } else if (mAction->CanRedo()) {
    mAction->Redo();
  }
}

void LUndoer::FindUndoStatus(SCommandStatus* status) {
  if (mAction) {
    *status->enabled = true;
    Str255 redoText, undoText;
    mAction->GetDescription(redoText, undoText);
    const unsigned char* text = mAction->CanRedo() ? redoText : undoText;
    std::memcpy(status->name, text, std::size_t(text[0]) + 1);
  } else {
    *status->enabled = false;
    GetIndString(status->name, kUndoerStringsID, 1);
  }
}

void LUndoer::ExecuteSelf(MessageT message, void* ioParam) {
  // The host executes by default. Each handled case turns that off so the host does not act on the
  // message too.
  SetExecuteHost(true);
  switch (message) {
    case msg_PostAction:
      SetExecuteHost(false);
      PostAction(static_cast<LAction*>(ioParam));
      break;
    case msg_CommandStatus: {
      auto* status = static_cast<SCommandStatus*>(ioParam);
      if (status && status->command == cmd_Undo) {
        SetExecuteHost(false);
        FindUndoStatus(status);
      }
      break;
    }
    case cmd_Undo:
      SetExecuteHost(false);
      ToggleAction();
      break;
    default: break;
  }
}
