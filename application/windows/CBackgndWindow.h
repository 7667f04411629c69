#pragma once
// The floating background-colour window: the current document's background colour and the saved
// colours.

#include "platform/framework/LListener.h"
#include "platform/framework/LWindow.h"

class CBckgndAction;

class CBackgndWindow : public LWindow, public LListener {
 public:
  enum : ClassIDT { class_ID = FourCC("CbgW") };

  explicit CBackgndWindow(LStream* stream) : LWindow(stream) {}

  // The command sent to the current document with the new colour when the user changes it.
  void SetUpdateCmd(CommandT command) { mUpdateCommand = command; }
  CommandT GetUpdateCmd() const { return mUpdateCommand; }
  // Rebuilds the saved-colours popup from the preferences.
  void BuildPopupMenu() {}

  void ListenToMessage(MessageT, void*) override {}

  // The undo step that the colour changes since the first one fold into; null when the next change
  // starts a new one. Not owned: the document's undoer holds it, and it clears this when it ends.
  CBckgndAction* GetBckgndAction() const { return mBckgndAction; }
  void SetBckgndAction(CBckgndAction* action) { mBckgndAction = action; }

 private:
  CommandT mUpdateCommand = 0;
  CBckgndAction* mBckgndAction = nullptr;
};
