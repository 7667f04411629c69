// A plain dialog run through the movable-modal loop: ended by keys and clicks, the Edit menu's
// keys acting on its field, refused keys, and the menus put back afterwards.

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "MenuBarTestSupport.h"
#include "mccode2/McBaseDialog.h"
#include "mccode2/McDialogUtil.h"
#include "mccode2/McMenuUtil.h"
#include "mccode2/McMovableModal.h"
#include "platform/host/HeadlessHost.h"
#include "platform/toolbox/MacMenus.h"
#include "platform/toolbox/MacResources.h"
#include "platform/toolbox/MacScrap.h"
#include "platform/toolbox/MacWindows.h"
#include "qvcode2/base/QvErrorCode.h"

namespace {

// Dialog 500 of the toolbox fixture: item 1 OK, 2 Cancel, 5 the first edit field.
class ScriptedDialog : public McBaseDialog {
 public:
  // Item 1 is the default and item 2 the cancel item, so Return and Enter end the dialog on 1, and
  // Escape and Command-period end it on 2.
  ScriptedDialog() : McBaseDialog(500, nullptr, nullptr) { SetDefaultAndCancelButtons(1, 2); }
  std::function<void(DialogRef)> onFirstIdle;
  std::function<Boolean(SInt16)> filterKey;
  void Idle() override {
    // The callback is cleared before it runs, so it fires on the first idle only.
    if (onFirstIdle) std::exchange(onFirstIdle, nullptr)(GetDialog());
  }
  // With no filter set, every key is accepted.
  Boolean FilterKey(SInt16 item) override { return filterKey ? filterKey(item) : true; }
};

class BaseDialogTest : public MenuBarTest {
 protected:
  void SetUp() override {
    MenuBarTest::SetUp();
    // This resource file supplies dialog 500 and must stay open until TearDown.
    mRes = OpenResFileAtPath(KINO_TEST_RSRC);
    ASSERT_GT(mRes, 0);
    AddMenu(1, "Kinoloop", {"About", "-", "Help"});
    AddMenu(129, "File", {"Open/O", "Close/W"});
    mEdit = AddMenu(130, "Edit", {"Undo/Z", "-", "Cut/X", "Copy/C", "Paste/V", "Select All/A"});
    // Item 2 of mMenus[1] starts disabled, so the state the dialog must put back is mixed rather
    // than all enabled.
    DisableMenuItem(mMenus[1], 2);
  }
  void TearDown() override {
    CloseResFile(mRes);
    MenuBarTest::TearDown();
  }
  std::vector<bool> MenuStates() const {
    std::vector<bool> out;
    for (MenuHandle m : mMenus) {
      // Every menu's enabled flags are flattened into one list, so a before snapshot and an after
      // snapshot compare in one step.
      const std::vector<bool> one = EnabledOf(m);
      out.insert(out.end(), one.begin(), one.end());
    }
    return out;
  }
  void ClickItem(DialogRef dialog, DialogItemIndex item) {
    // The dialog's port must be current so LocalToGlobal converts the item's local centre using
    // that window's origin. Point takes the vertical coordinate before the horizontal one.
    SetPort(GetDialogPort(dialog));
    const Rect r = GetItemRect(dialog, item);
    Point p{SInt16((r.top + r.bottom) / 2), SInt16((r.left + r.right) / 2)};
    LocalToGlobal(&p);
    // This posts a full click: press and release at the same point.
    mHost->PostMouseDown(p.h, p.v);
    mHost->PostMouseUp(p.h, p.v);
  }

  SInt16 mRes = 0;
  MenuHandle mEdit = nullptr;
};

TEST_F(BaseDialogTest, EndsOnTheDefaultOrCancelItemAndPutsTheMenusBack) {
  struct Case {
    const char* what;
    std::function<void(ScriptedDialog&)> answer;
    SInt16 item;
  };
  const Case cases[] = {
      {"Return", [&](ScriptedDialog&) { mHost->PostSpecialKey(host::kCharReturn); }, 1},
      {"Enter", [&](ScriptedDialog&) { mHost->PostSpecialKey(host::kCharEnter); }, 1},
      {"Escape", [&](ScriptedDialog&) { mHost->PostSpecialKey(host::kCharEscape); }, 2},
      {"Command-period", [&](ScriptedDialog&) { mHost->PostKey(".", host::kModControl); }, 2},
      {"click on OK", [&](ScriptedDialog& d) { d.onFirstIdle = [&](DialogRef r) { ClickItem(r, 1); }; }, 1},
      {"click on Cancel", [&](ScriptedDialog& d) { d.onFirstIdle = [&](DialogRef r) { ClickItem(r, 2); }; }, 2},
  };
  // The snapshot is taken once, before any dialog runs, as the state every case must put back.
  const std::vector<bool> before = MenuStates();
  for (const Case& c : cases) {
    ScriptedDialog dialog;
    bool menusDisabledDuring = false;
    auto answer = c.answer;
    // By default the first idle records whether mMenus[1]'s title was disabled while the dialog
    // ran. The click cases' answer then overwrites this callback.
    dialog.onFirstIdle = [&](DialogRef) { menusDisabledDuring = !IsMenuItemEnabled(mMenus[1], 0); };
    answer(dialog);
    // Each case must end on its own item, leave no dialog or window behind, and put every menu's
    // enabled state back.
    EXPECT_EQ(dialog.DoDialog(), c.item) << c.what;
    EXPECT_EQ(dialog.GetDialog(), nullptr) << c.what;
    EXPECT_EQ(GetWindowList(), nullptr) << c.what;
    EXPECT_EQ(MenuStates(), before) << c.what;
    if (std::string(c.what).starts_with("click")) continue;  // the script replaced the check
    EXPECT_TRUE(menusDisabledDuring) << c.what;
  }
}

TEST_F(BaseDialogTest, TheEditMenusKeysActOnTheFieldAndRefusedKeysBeep) {
  ClearCurrentScrap();
  ScriptedDialog dialog;
  // The filter refuses every key, yet Command-A and Command-C still act, so the Edit menu's keys
  // are not passed through this filter.
  dialog.filterKey = [](SInt16) { return false; };
  mHost->PostKey("a", host::kModControl);  // Select All
  mHost->PostKey("c", host::kModControl);  // Copy
  mHost->PostKey("7");                     // refused by the dialog's key filter
  mHost->PostSpecialKey(host::kCharReturn);
  // The count is taken just before the dialog runs, so only its beeps are measured.
  const UInt64 beeps = mHost->BeepCount();
  EXPECT_EQ(dialog.DoDialog(), 1);
  ScrapRef scrap = nullptr;
  GetCurrentScrap(&scrap);
  Size size = 0;
  ASSERT_EQ(GetScrapFlavorSize(scrap, FourCC("TEXT"), &size), noErr);
  std::string copied(size_t(size), '\0');
  GetScrapFlavorData(scrap, FourCC("TEXT"), &size, copied.data());
  EXPECT_EQ(copied, "Untitled") << "Command-A selected the whole field, Command-C copied it";
  EXPECT_EQ(mHost->BeepCount() - beeps, 1u) << "the refused key beeped";
}

TEST_F(BaseDialogTest, MenuEnablingNeedsAMenuBar) {
  McMMHandleMenuEnabling();
  EXPECT_FALSE(IsMenuItemEnabled(mMenus[0], 0));
  EXPECT_FALSE(IsMenuItemEnabled(mMenus[0], 1));
  // Without a menu bar, both McMMHandleMenuEnabling and DoDialog throw, each with its own code,
  // and the failed dialog leaves no window behind.
  ClearMenuBar();
  try {
    McMMHandleMenuEnabling();
    ADD_FAILURE() << "no error";
  } catch (const QvErrorCode& e) {
    EXPECT_EQ(e.GetErrorCode(), 27u);
  }
  ScriptedDialog dialog;
  try {
    dialog.DoDialog();
    ADD_FAILURE() << "no error";
  } catch (const QvErrorCode& e) {
    EXPECT_EQ(e.GetErrorCode(), 2u);
  }
  EXPECT_EQ(GetWindowList(), nullptr);
}

}  // namespace

namespace {

TEST_F(BaseDialogTest, ThePlainErrorAlertShowsTheMessageAndTheNumber) {
  const SInt16 app = OpenResFileAtPath(KINO_APP_RSRC);
  ASSERT_GT(app, 0);
  ClearShownAlerts();
  // Return is queued before the alert appears, so the alert's loop is answered as soon as it
  // starts.
  mHost->PostSpecialKey(host::kCharReturn);
  McErrorDialog(PStr("The disk is full.").bytes, -34);
  ASSERT_EQ(ShownAlerts().size(), 1u);
  EXPECT_EQ(ShownAlerts()[0].alertID, kMcErrorAlertID);
  // The alert comes from the resource file opened above, not from a built-in one.
  EXPECT_FALSE(ShownAlerts()[0].builtIn);
  EXPECT_EQ(ShownAlerts()[0].texts, (std::vector<std::string>{"The disk is full.", "Error -34"}));
  CloseResFile(app);
}

}  // namespace

namespace {

TEST_F(BaseDialogTest, TheEditMenuFollowsTheFocusedFieldAndStaysSoAfterTheCall) {
  ClearCurrentScrap();
  // Passing -1 as the behind-window puts the new dialog in front of every other window.
  DialogRef dialog = GetNewDialog(500, nullptr, reinterpret_cast<WindowPtr>(-1));
  ASSERT_NE(dialog, nullptr);
  SelectDialogItemText(dialog, 5, 0, 3);  // part of "Untitled"
  McMenuUtil::AdjustDialogEditMenu(dialog);
  // Menu, Undo, separator, Cut, Copy, Paste, Select All.
  std::vector<bool> enabled;
  for (UInt16 i = 0; i <= 6; ++i) enabled.push_back(IsMenuItemEnabled(mEdit, i));
  // With part of the field selected, Cut, Copy and Select All are on, while Undo and the separator
  // are off. Paste is also off, since the scrap was cleared at the start.
  EXPECT_EQ(enabled, (std::vector<bool>{true, false, false, true, true, false, true}));
  // Selecting 0 to 32767 takes in the whole field, whatever its length.
  SelectDialogItemText(dialog, 5, 0, 32767);
  McMenuUtil::AdjustDialogEditMenu(dialog);
  EXPECT_FALSE(IsMenuItemEnabled(mEdit, 6)) << "all is selected already";
  DisposeDialog(dialog);
}

}  // namespace
