// The saved menu state and the modal-dialog menu set-up, on menus built in code.

#include "MenuBarTestSupport.h"
#include "mccode2/McMenuState.h"
#include "mccode2/McMenuUtil.h"
#include "qvcode2/base/QvErrorCode.h"

namespace {

using MenuStateTest = MenuBarTest;

// The saved state has to cover 40 items, each distinct, plus index 0, the menu's own enabled flag.
TEST_F(MenuStateTest, AMenuOfFortyItemsComesBackItemForItem) {
  std::vector<std::string> items;
  for (int i = 1; i <= 40; ++i) items.push_back("Item " + std::to_string(i));
  MenuHandle file = AddMenu(128, "File", {"New", "Open", "-", "Quit"});
  MenuHandle big = AddMenu(129, "Frames", items);
  // An irregular pattern that tells item 1 from item 33 and item 40 from the rest.
  for (UInt16 i = 1; i <= 40; ++i) (i % 3 == 0 || i == 40) ? DisableMenuItem(big, i) : EnableMenuItem(big, i);
  // Item 33 is disabled and item 32 enabled against the modulo pattern. The File menu as a whole
  // is disabled while its items stay as they were.
  DisableMenuItem(big, 33);
  EnableMenuItem(big, 32);
  DisableMenuItem(file, 0);
  const std::vector<bool> bigBefore = EnabledOf(big), fileBefore = EnabledOf(file);
  {
    // The state is saved here and restored at the closing brace. In between, every menu is
    // disabled and the Frames items are flipped to an alternating pattern.
    McMenuState saved;
    McMenuUtil::DisableAllMenus();
    for (UInt16 i = 1; i <= 40; ++i) (i % 2) ? DisableMenuItem(big, i) : EnableMenuItem(big, i);
    EnableMenuItem(big, 40);
    EnableMenuItem(file, 0);
    // This guard makes sure the changes really differ from the saved state; otherwise the restore
    // checks after the brace would prove nothing.
    ASSERT_NE(EnabledOf(big), bigBefore);
  }
  EXPECT_EQ(EnabledOf(big), bigBefore);
  EXPECT_EQ(EnabledOf(file), fileBefore);
}

TEST_F(MenuStateTest, AMenuRemovedMeanwhileIsLeftAloneAndNoBarRaises2) {
  MenuHandle a = AddMenu(128, "A", {"One"});
  AddMenu(129, "B", {"Two"});
  {
    McMenuState saved;
    // Menu 129 is removed while the state is saved. The restore must skip it and still bring A's
    // item 1 back to enabled.
    DeleteMenu(129);
    DisableMenuItem(a, 1);
  }
  EXPECT_TRUE(IsMenuItemEnabled(a, 1));
  // With an empty bar there is no state to save, so constructing McMenuState raises error code 2.
  ClearMenuBar();
  try {
    McMenuState none;
    ADD_FAILURE() << "no error";
  } catch (const QvErrorCode& e) {
    EXPECT_EQ(e.GetErrorCode(), 2u);
  }
  EXPECT_EQ(McMenuUtil::FindItemWithCmdKey(nullptr, 'C'), 0);
}

TEST_F(MenuStateTest, TheModalSetUpKeepsTheFirstMenusItemsAfterTheSeparatorAndTheEditMenuStaysAdjusted) {
  MenuHandle app = AddMenu(128, "Kinoloop", {"About", "-", "Help"});
  MenuHandle file = AddMenu(129, "File", {"Open/O"});
  // The "/" in each item sets its command key. The separator counts as item 2, so Paste with 'V'
  // is item 5.
  MenuHandle edit = AddMenu(130, "Edit", {"Undo/Z", "-", "Cut/X", "Copy/C", "Paste/V", "Select All/A"});
  EXPECT_EQ(McMenuUtil::FindItemWithCmdKey(edit, 'V'), 5);
  // With three menus in the bar, index 3 yields no menu.
  EXPECT_EQ(McMenuUtil::GetMenuFromBar(3), nullptr);
  // After the call the first menu stays enabled with item 1 off and item 3, past the separator,
  // on. The File menu is off as a whole.
  McMenuUtil::SetupModalDialogMenus(nullptr);
  EXPECT_TRUE(IsMenuItemEnabled(app, 0));
  EXPECT_FALSE(IsMenuItemEnabled(app, 1));
  EXPECT_TRUE(IsMenuItemEnabled(app, 3));
  EXPECT_FALSE(IsMenuItemEnabled(file, 0));
  // Without a focused field the Edit menu is off, and stays so after the call.
  EXPECT_FALSE(IsMenuItemEnabled(edit, 0));
  EXPECT_FALSE(IsMenuItemEnabled(edit, 4));
}

}  // namespace
