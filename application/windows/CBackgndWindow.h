#pragma once
// The floating background-colour window: the current document's background colour and the saved
// colours.

#include "platform/framework/LListener.h"
#include "platform/framework/LWindow.h"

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

 private:
  CommandT mUpdateCommand = 0;
};
