#pragma once
// A plain Dialog Manager dialog run modally through the movable-modal loop, with hooks a subclass
// overrides: set-up and shut-down, idle time, item hits, user items, key filtering and clicks.
// While it runs the menus are set up for a modal dialog; they are as before afterwards.

#include "platform/toolbox/MacDialogs.h"

class McBaseDialog {
 public:
  McBaseDialog(SInt16 resourceID, ModalFilterUPP processEvent, void* data);

  virtual void SetDefaultAndCancelButtons(SInt16 defaultItem, SInt16 cancelItem);
  virtual void InitDialogSelf() {}
  virtual void ShutdownDialogSelf() {}
  // Called on passes that hit no item.
  virtual void Idle() {}
  // Answers the item that counts as hit (the item itself by default).
  virtual SInt16 ItemHit(SInt16 item) { return item; }
  virtual ~McBaseDialog();
  // Runs the dialog until the default or cancel item is hit and answers that item. Raises 2 when the
  // dialog cannot be made or there is no menu bar; an error on the way closes the dialog and puts
  // menus and port back before it passes on.
  virtual SInt16 DoDialog();
  virtual void DrawUserItem(SInt16 /*item*/) {}
  // Whether the focused field may take the key (not asked for Backspace).
  virtual Boolean FilterKey(SInt16 /*item*/) { return true; }
  // Whether a click in the item was handled here.
  virtual Boolean ClickItem(SInt16 /*item*/, Point /*where*/, UInt16 /*modifiers*/) { return false; }

  SInt16 GetDefaultItem() const { return mDefaultItem; }
  SInt16 GetCancelItem() const { return mCancelItem; }
  bool HaveAppearance() const { return mHasAppearance; }
  DialogRef GetDialog() const { return mDialog; }

  void InitDialog();
  void ShutdownDialog();
  // The item is drawn by DrawUserItem.
  void SetupUserItem(SInt16 item);

 private:
  static void UserItemProc(DialogRef dialog, DialogItemIndex item);
  static Boolean Filter(DialogRef dialog, EventRecord* event, DialogItemIndex* itemHit);
  static McBaseDialog* ObjectOf(DialogRef dialog);

  SInt16 mResourceID;
  DialogRef mDialog = nullptr;
  ModalFilterUPP mProcessEvent;
  void* mData;
  SInt16 mDefaultItem = 0;
  SInt16 mCancelItem = 0;
  bool mHasAppearance;
};
