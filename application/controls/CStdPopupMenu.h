#pragma once
// A standard pop-up menu whose value is set quietly by code and which tells its listeners after
// every choice, also when the item already shown is chosen again.

#include <string>

#include "platform/framework/LStdPopupMenu.h"

class CStdPopupMenu : public LStdPopupMenu {
 public:
  enum : ClassIDT { class_ID = FourCC("CPoP") };

  CStdPopupMenu(const SPaneInfo& paneInfo, MessageT valueMessage, SInt16 titleWidth, ResIDT menuID,
                ConstStr255Param title);
  explicit CStdPopupMenu(LStream* stream);

  // Clamps into the range and shows the item; broadcasts nothing.
  void SetValue(SInt32 value) override;
  // Pops the menu; a new choice becomes the value (quietly), then the value message is broadcast,
  // also when the item already shown was chosen. A menu left with no item chosen changes and
  // broadcasts nothing. True when an item was chosen.
  Boolean TrackHotSpot(SInt16 hotSpot, Point localPt, SInt16 modifiers) override;

  // What the button shows in place of its item's text, whatever the value, until it is given
  // another; empty shows the item's text. The menu and the value stay as they are.
  void SetShownText(const std::string& text);
  const std::string& GetShownText() const { return mShownText; }

 protected:
  void PrepareMacControl(ControlRef control) override;

 private:
  std::string mShownText;
};
