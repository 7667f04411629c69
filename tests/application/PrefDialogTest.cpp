// The preferences dialog over the preference file: what it shows, what OK and Cancel store, and
// the settings surviving a restart.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application/app/CKinoloopApp.h"
#include "application/app/KLSavedPalettes.h"
#include "application/controls/CColorSlider.h"
#include "application/controls/CSwatch.h"
#include "application/dialogs/CPrefDialog.h"
#include "application/document/CGIFDoc.h"
#include "platform/framework/LStdPopupMenu.h"
#include "qvcode2/image/QvColorTable.h"
#include "support/AppHarness.h"

namespace {

struct Setting {
  u32 key;
  i32 value;
};

// A value for every key of the dialog, none of them its default.
const Setting kChanged[] = {
    {FourCC("rfwp"), 0}, {FourCC("cndl"), 0},   {FourCC("sqdi"), 0},   {FourCC("sldi"), 0}, {FourCC("dsps"), 2},
    {FourCC("rudm"), 1}, {FourCC("dltm"), 70},  {FourCC("loop"), 2},   {FourCC("lval"), 9}, {FourCC("algn"), 5},
    {FourCC("bgre"), 0}, {FourCC("bggr"), 128}, {FourCC("bgbl"), 200}, {FourCC("pal1"), 1}, {FourCC("pal2"), 1},
    {FourCC("bitd"), 0}, {FourCC("clrs"), 100}, {FourCC("pal3"), 2},   {FourCC("dthr"), 0}, {FourCC("dtra"), 7},
    {FourCC("pal4"), 1},
};

std::string KeyName(u32 key) { return {char(key >> 24), char(key >> 16), char(key >> 8), char(key)}; }

i32 Pref(u32 key) {
  i32 value = 0;
  CKinoloopApp::GetPref(key, &value, sizeof value);
  return value;
}

void SetPref(u32 key, i32 value) { CKinoloopApp::SetPref(key, &value, sizeof value); }

std::string Text(LPane* pane) {
  Str255 text;
  pane->GetDescriptor(text);
  return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

}  // namespace

class PrefDialogTest : public AppHarness {
 protected:
  CPrefDialog* Open(CKinoloopApp& app) {
    auto* dialog = dynamic_cast<CPrefDialog*>(LWindow::CreateWindow(CPrefDialog::res_ID, &app));
    EXPECT_NE(dialog, nullptr);
    if (dialog) dialog->Show();
    return dialog;
  }

  static LPane* Pane(CPrefDialog* dialog, u32 id) {
    LPane* pane = dialog->FindPaneByID(PaneIDT(id));
    EXPECT_NE(pane, nullptr) << id;
    return pane;
  }

  // Sets the controls of a key as the user would: the button of the value on and the others of its
  // group off, or the control's own value.
  static void Choose(CPrefDialog* dialog, const Setting& setting) {
    const SPrefDialogRow* chosen = nullptr;
    for (const SPrefDialogRow* row = prefDialogTable; row->pane != u32(-1); ++row) {
      if (row->key != setting.key) continue;
      if (row->value < 0) {
        Pane(dialog, row->pane)->SetValue(setting.value);
      } else if (row->value == setting.value) {
        chosen = row;
      } else {
        Pane(dialog, row->pane)->SetValue(0);
      }
    }
    if (chosen) Pane(dialog, chosen->pane)->SetValue(1);
  }

  // What the controls of a key say the preference is.
  static i32 Shown(CPrefDialog* dialog, u32 key) {
    for (const SPrefDialogRow* row = prefDialogTable; row->pane != u32(-1); ++row) {
      if (row->key != key) continue;
      const i32 value = Pane(dialog, row->pane)->GetValue();
      if (row->value < 0) return value;
      if (value != 0) return row->value;
    }
    return -1000;
  }
};

TEST_F(PrefDialogTest, AFreshFileOpensWithTheDefaults) {
  CKinoloopApp app;
  ASSERT_TRUE(Start(app));
  // The start's new document comes to the front first, as before any menu choice.
  ASSERT_TRUE(Settle());
  CPrefDialog* dialog = Open(app);
  ASSERT_NE(dialog, nullptr);
  for (u32 checked : {311u, 312u, 313u, 314u, 610u, 420u, 424u, 450u, 624u}) {
    EXPECT_EQ(Pane(dialog, checked)->GetValue(), 1) << checked;
  }
  for (u32 off : {421u, 425u, 451u, 625u, 629u, 410u}) EXPECT_EQ(Pane(dialog, off)->GetValue(), 0) << off;
  for (u32 slider : {70u, 71u, 72u}) EXPECT_EQ(Pane(dialog, slider)->GetValue(), 255);
  EXPECT_EQ(Text(Pane(dialog, 80)), "255");
  EXPECT_EQ(Text(Pane(dialog, 85)), "FF");
  EXPECT_EQ(Pane(dialog, 660)->GetValue(), 0);
  EXPECT_EQ(Pane(dialog, 670)->GetValue(), 5);
  // The third saved palette in name order.
  auto* palettes = dynamic_cast<LStdPopupMenu*>(Pane(dialog, 650));
  ASSERT_NE(palettes, nullptr);
  EXPECT_EQ(palettes->GetValue(), 3);
  Str255 name;
  GetMenuItemText(palettes->GetMacMenuH(), 3, name);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(name + 1), name[0]), "Netscape");
  // A global palette: its method shows, the choice for local palettes does not.
  EXPECT_TRUE(Pane(dialog, 680)->IsVisibleSelf());
  EXPECT_FALSE(Pane(dialog, 622)->IsVisibleSelf());
  EXPECT_TRUE(Pane(dialog, 3)->IsVisibleSelf());
  EXPECT_FALSE(Pane(dialog, 4)->IsVisibleSelf());
  ASSERT_TRUE(Settle());
  SaveScreen("preferences_dialog");
  delete dialog;
}

TEST_F(PrefDialogTest, EverySettingRoundTripsThroughTheDialogAndTheFile) {
  {
    CKinoloopApp app;
    ASSERT_TRUE(Start(app));
    CPrefDialog* dialog = Open(app);
    ASSERT_NE(dialog, nullptr);
    for (const Setting& s : kChanged) Choose(dialog, s);
    EXPECT_TRUE(dialog->PressButton(1));
    delete dialog;
    for (const Setting& s : kChanged) EXPECT_EQ(Pref(s.key), s.value) << KeyName(s.key);
    // The background colour reaches new documents at once.
    const QvRGBColor& colour = CGIFDoc::GetDefaultBackgroundColor();
    EXPECT_EQ(colour.red, 0);
    EXPECT_EQ(colour.green, 128);
    EXPECT_EQ(colour.blue, 200);
  }
  CKinoloopApp app;
  ASSERT_TRUE(Start(app));
  CPrefDialog* dialog = Open(app);
  ASSERT_NE(dialog, nullptr);
  for (const Setting& s : kChanged) {
    EXPECT_EQ(Pref(s.key), s.value) << KeyName(s.key);
    EXPECT_EQ(Shown(dialog, s.key), s.value) << KeyName(s.key);
  }
  // Local palettes: their choice shows in place of the global palette's method.
  EXPECT_TRUE(Pane(dialog, 622)->IsVisibleSelf());
  EXPECT_FALSE(Pane(dialog, 680)->IsVisibleSelf());
  EXPECT_EQ(Pane(dialog, 670)->GetValue(), 12);
  EXPECT_EQ(Text(Pane(dialog, 81)), "128");
  EXPECT_EQ(Text(Pane(dialog, 84)), "80");
  // The swatch and every slider show the whole colour.
  QvRGBColor shown{};
  auto* swatch = dynamic_cast<CSwatch*>(Pane(dialog, 73));
  ASSERT_NE(swatch, nullptr);
  swatch->GetColor(&shown);
  EXPECT_EQ((std::vector<int>{shown.red, shown.green, shown.blue}), (std::vector<int>{0, 128, 200}));
  auto* red = dynamic_cast<CColorSlider*>(Pane(dialog, 70));
  ASSERT_NE(red, nullptr);
  red->GetColor(&shown);
  EXPECT_EQ((std::vector<int>{shown.red, shown.green, shown.blue}), (std::vector<int>{0, 128, 200}));
  delete dialog;
}

TEST_F(PrefDialogTest, CancelStoresNothing) {
  CKinoloopApp app;
  ASSERT_TRUE(Start(app));
  const QvRGBColor before = CGIFDoc::GetDefaultBackgroundColor();
  std::vector<i32> stored;
  for (const Setting& s : kChanged) stored.push_back(Pref(s.key));
  CPrefDialog* dialog = Open(app);
  ASSERT_NE(dialog, nullptr);
  for (const Setting& s : kChanged) Choose(dialog, s);
  EXPECT_TRUE(dialog->PressButton(2));
  delete dialog;
  for (size_t i = 0; i < std::size(kChanged); ++i)
    EXPECT_EQ(Pref(kChanged[i].key), stored[i]) << KeyName(kChanged[i].key);
  const QvRGBColor& after = CGIFDoc::GetDefaultBackgroundColor();
  EXPECT_EQ(after.red, before.red);
  EXPECT_EQ(after.green, before.green);
  EXPECT_EQ(after.blue, before.blue);
}

TEST_F(PrefDialogTest, ButtonGroupsPagesAndTheDitherPair) {
  CKinoloopApp app;
  ASSERT_TRUE(Start(app));
  // Stored values a group with nothing on must keep, unlike the keys before them in the table.
  SetPref(FourCC("dsps"), 3);
  SetPref(FourCC("bitd"), 6);
  SetPref(FourCC("pal2"), 1);
  CPrefDialog* dialog = Open(app);
  ASSERT_NE(dialog, nullptr);

  // The nine alignment buttons act as one group.
  Pane(dialog, 455)->SetValue(1);
  EXPECT_EQ(Pane(dialog, 450)->GetValue(), 0);
  Pane(dialog, 457)->SetValue(1);
  EXPECT_EQ(Pane(dialog, 455)->GetValue(), 0);

  // The page pop-up shows one page at a time.
  Pane(dialog, 7)->SetValue(2);
  EXPECT_FALSE(Pane(dialog, 3)->IsVisibleSelf());
  EXPECT_TRUE(Pane(dialog, 4)->IsVisibleSelf());

  // The dither slider and its number, shown five higher, follow each other.
  Pane(dialog, 660)->SetValue(7);
  EXPECT_EQ(Pane(dialog, 670)->GetValue(), 12);
  Pane(dialog, 670)->SetValue(20);
  dialog->ListenToMessage(2500, nullptr);
  EXPECT_EQ(Pane(dialog, 660)->GetValue(), 15);

  // Every disposal and bit-depth button off.
  Pane(dialog, 423)->SetValue(0);
  Pane(dialog, 626)->SetValue(0);
  EXPECT_TRUE(dialog->PressButton(1));
  delete dialog;
  EXPECT_EQ(Pref(FourCC("algn")), 7);
  EXPECT_EQ(Pref(FourCC("dtra")), 15);
  EXPECT_EQ(Pref(FourCC("dsps")), 3);
  EXPECT_EQ(Pref(FourCC("bitd")), 6);
}

TEST_F(PrefDialogTest, ThePreferencesCommandRunsTheDialogUntilOKOrCancel) {
  CKinoloopApp app;
  ASSERT_TRUE(Start(app));
  SetPref(FourCC("dltm"), 33);
  // Cancel leaves a changed record alone; OK stores what the dialog shows, unchanged here.
  ASSERT_TRUE(RunScript({
      [&] {
        PressEscape();
        app.DoPreferences();
      },
  }));
  EXPECT_EQ(Pref(FourCC("dltm")), 33);
  SaveScreen("preferences_after_cancel");
  ASSERT_TRUE(RunScript({
      [&] {
        PressReturn();
        app.DoPreferences();
      },
  }));
  EXPECT_EQ(Pref(FourCC("dltm")), 33);
  EXPECT_FALSE(UDesktop::IsDeactivated());
}

TEST_F(PrefDialogTest, SavedPaletteNamesAreListedAsTheyWereTyped) {
  CKinoloopApp app;
  ASSERT_TRUE(Start(app));
  // Characters a menu would otherwise read as item separators, styles and shortcuts.
  const std::string name = "Aqua; (dim)/Q<B";
  QvColorTable table(4);
  ASSERT_TRUE(KLSavePalette(name.c_str(), &table));
  CPrefDialog* dialog = Open(app);
  ASSERT_NE(dialog, nullptr);
  auto* palettes = dynamic_cast<LStdPopupMenu*>(Pane(dialog, 650));
  ASSERT_NE(palettes, nullptr);
  ASSERT_EQ(CountMenuItems(palettes->GetMacMenuH()), 4);
  EXPECT_EQ(palettes->GetMaxValue(), 4);
  Str255 item;
  GetMenuItemText(palettes->GetMacMenuH(), 1, item);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(item + 1), item[0]), name);
  delete dialog;
}

// Turning on one button of a group turns its neighbour off, for every group of the dialog.
TEST_F(PrefDialogTest, EachRadioGroupKeepsOneButtonOn) {
  CKinoloopApp app;
  ASSERT_TRUE(Start(app));
  CPrefDialog* dialog = Open(app);
  ASSERT_NE(dialog, nullptr);
  const std::pair<u32, u32> pairs[] = {{420, 421}, {424, 425}, {624, 625}, {680, 681}, {620, 621}};
  for (const auto& [on, next] : pairs) {
    Pane(dialog, on)->SetValue(1);
    Pane(dialog, next)->SetValue(1);
    EXPECT_EQ(Pane(dialog, on)->GetValue(), 0) << on << " stayed on beside " << next;
  }
  delete dialog;
}
