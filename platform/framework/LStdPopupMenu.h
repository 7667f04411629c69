#pragma once
// Pop-up menus whose value is the chosen item, 1 … the menu's item count. Choosing an item sets the
// value (broadcast when it changed). The pane owns its menu, so code may add or change items; the
// range follows the item count when the menu pops up.

#include "platform/framework/LStdControl.h"
#include "platform/toolbox/MacMenus.h"

class LStdPopupMenu : public LStdControl {
 public:
  enum : ClassIDT { class_ID = FourCC("popm") };

  // The menu of 'MENU' `menuID` (an empty menu when there is none), its title in the `titleWidth`
  // pixels at the left.
  LStdPopupMenu(const SPaneInfo& paneInfo, MessageT valueMessage, SInt16 titleWidth, ResIDT menuID,
                ConstStr255Param title);
  explicit LStdPopupMenu(LStream* stream);
  ~LStdPopupMenu() override;

  MenuHandle GetMacMenuH() const { return mMenu; }
  // Takes over the menu (the pane disposes of it); the range becomes 1 … its item count.
  void SetMacMenuH(MenuHandle menu);

  Boolean TrackHotSpot(SInt16 hotSpot, Point localPt, SInt16 modifiers) override;
  void HotSpotResult(SInt16 hotSpot) override;

 protected:
  ControlRef MakeMacControl(WindowPtr window, const Rect& bounds) override;
  void PrepareMacControl(ControlRef control) override;
  // The range after the menu changed: 1 … item count (at least 1).
  void AdjustRangeToMenu();

  MenuHandle mMenu = nullptr;
  SInt16 mTitleWidth = 0;
};

// The pop-up button of option dialogs: a standard pop-up menu whose items code fills in.
class LPopupButton : public LStdPopupMenu {
 public:
  enum : ClassIDT { class_ID = FourCC("popb") };

  using LStdPopupMenu::LStdPopupMenu;
  explicit LPopupButton(LStream* stream) : LStdPopupMenu(stream) {}
};
