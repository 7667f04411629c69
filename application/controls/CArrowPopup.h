#pragma once
// A small arrow icon (the first of 'SICN' 128) that pops up a menu when clicked. The menu is the
// 'MENU' whose id is the pane's user constant; the value is the current item, shown with a check
// mark, and choosing an item broadcasts the value message.

#include "platform/framework/LControl.h"
#include "platform/toolbox/MacMenus.h"

class CArrowPopup : public LControl {
 public:
  enum : ClassIDT { class_ID = FourCC("Capu") };
  static constexpr ResIDT kArrowIconID = 128;

  // No menu and no icon.
  CArrowPopup();
  CArrowPopup(const SPaneInfo& paneInfo, MessageT valueMessage, SInt32 value);
  explicit CArrowPopup(LStream* stream);
  ~CArrowPopup() override;
  CArrowPopup(const CArrowPopup&) = delete;
  CArrowPopup& operator=(const CArrowPopup&) = delete;

  MenuHandle GetMacMenuH() const { return mMenu; }
  MenuID GetMenuID() const { return mMenuID; }

 protected:
  // Loads the menu and the icon (a missing one throws err_NilPointer, leaving nothing loaded) and
  // marks the current item.
  void InitArrowPopup();
  void ClickSelf(const SMouseDownEvent& mouseDown) override;
  void DrawSelf() override;
  // A value set by code moves the check mark to its item too.
  void ValueChanged() override;

 private:
  // The check mark on the value's item, and on no other.
  void MarkValueItem();

  MenuHandle mMenu = nullptr;
  MenuID mMenuID = 0;
  Handle mIconList = nullptr;
};
