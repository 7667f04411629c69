// The GIF palette picker and the palette options of inserted frames, driven as the user drives
// them: what they offer, what they hand back, what they refuse, and the saved palettes they keep.

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ActionTestSupport.h"
#include "AppDialogTestSupport.h"
#include "PaletteTestSupport.h"
#include "RunningAppTest.h"
#include "application/app/KLSavedPalettes.h"
#include "application/controls/CQvPalette.h"
#include "application/dialogs/QvKLQuantOpDialog.h"
#include "application/dialogs/QvPickGIFPalette.h"
#include "platform/framework/LControl.h"
#include "platform/framework/LEditField.h"
#include "platform/framework/LStdPopupMenu.h"
#include "platform/framework/UDesktop.h"
#include "platform/toolbox/MacMenus.h"
#include "platform/toolbox/MacNavigation.h"
#include "qvcode2/base/QvErrorCode.h"

namespace {

namespace fs = std::filesystem;
using palettetest::Bytes;
using palettetest::GIFBytes;
using palettetest::Table;
using namespace quantop;

// Runs each step once its condition holds, one step per pass of whatever dialog loop is running:
// a step that waits for a nested dialog's work to end is not run inside that dialog. A condition
// that never holds lets its step run after a few thousand passes, so the test fails instead of
// hanging.
class PollingScript : public LPeriodical {
 public:
  // Starts repeating at construction, so steps queued afterwards begin running on the first pass
  // of the next loop that runs; the destructor stops the repeating once the script goes out of
  // scope.
  PollingScript() { StartRepeating(); }
  ~PollingScript() override { StopRepeating(); }
  // A step with a condition that always holds runs on the first pass after every earlier step has
  // run.
  void Then(std::function<void()> step) {
    When([] { return true; }, std::move(step));
  }
  // Steps run strictly in the order they are added, and a step's condition is not asked until
  // every earlier step has run.
  void When(std::function<bool()> ready, std::function<void()> step) {
    mSteps.push_back({std::move(ready), std::move(step)});
  }
  // Only the front step is considered on each pass, so one step runs per pass at most.
  void SpendTime(const EventRecord&) override {
    if (mSteps.empty()) return;
    // A ready step leaves the count alone and an unready one adds to it. The 3000th unready pass
    // in a row falls through and runs the step anyway, so its expectations fail visibly.
    if (!mSteps.front().ready() && ++mWaited < 3000) return;
    mWaited = 0;
    // The step is moved out and popped before it runs. A step that opens a nested dialog re-enters
    // SpendTime from that dialog's loop, and the queue must already point at the next step there,
    // or the same step would run twice.
    auto step = std::move(mSteps.front().step);
    mSteps.pop_front();
    step();
  }

 private:
  struct Step {
    std::function<bool()> ready;
    std::function<void()> step;
  };
  // Pending steps, oldest first.
  std::deque<Step> mSteps;
  // Passes in a row that the front step has waited. It is reset each time a step runs, so each
  // step gets its own 3000 passes.
  int mWaited = 0;
};

// Gives each test a "palettes" folder under the app's home folder, where its GIF and palette files
// are written.
class PaletteDialogsTest : public RunningAppTest {
 protected:
  void SetUp() override {
    RunningAppTest::SetUp();
    mFolder = fs::path(HomeFolder()) / "palettes";
    // create_directory raises no error when the folder already exists, so a reused home folder is
    // fine.
    fs::create_directory(mFolder);
  }
  void TearDown() override {
    // Clears the start folder that LoadingFrom points the file chooser at, before the base
    // teardown runs.
    NavSetStartFolderForTesting("");
    RunningAppTest::TearDown();
  }

  fs::path Write(const std::string& name, const std::string& bytes) {
    const fs::path path = mFolder / name;
    palettetest::WriteBytes(path, bytes);
    return path;
  }

  // Looked up on each call, so it reflects whichever window is at the front now: the dialog, a
  // nested picker or an alert.
  static LWindow* Front() { return LWindow::FetchWindowObject(FrontWindow()); }
  // The title is captured by value, so the predicate can be asked on any later pass. With no
  // window at the front it compares an empty title.
  static std::function<bool()> FrontIs(const std::string& title) {
    return [title] {
      Str255 text = {0};
      if (FrontWindow() != nullptr) GetWTitle(FrontWindow(), text);
      return FromPStr(text) == title;
    };
  }
  // Searches only the front window and gives null when there is none, so the same ids reach
  // whichever dialog is on top.
  static LPane* PaneOf(PaneIDT id) {
    LWindow* dialog = Front();
    return dialog != nullptr ? dialog->FindPaneByID(id) : nullptr;
  }
  // Neither helper checks for null, so call them only when the pane is known to be shown.
  static SInt32 ValueOf(PaneIDT id) { return PaneOf(id)->GetValue(); }
  static std::string TextOf(PaneIDT id) {
    Str255 text = {0};
    PaneOf(id)->GetDescriptor(text);
    return FromPStr(text);
  }
  // Clicks the pane's centre. The frame is in port coordinates and is converted to global ones,
  // because Click takes a screen point.
  void ClickFront(PaneIDT id) {
    LPane* pane = PaneOf(id);
    ASSERT_NE(pane, nullptr) << id;
    Rect r;
    pane->CalcPortFrameRect(r);
    // A Toolbox Point holds v before h, so the row is first.
    Point p{SInt16((r.top + r.bottom) / 2), SInt16((r.left + r.right) / 2)};
    pane->PortToGlobalPoint(p);
    Click(p);
  }
  // Menu items are numbered from 1. The list is empty when the front window has no palette popup,
  // which lets the tests tell the picker apart from the options dialog.
  static std::vector<std::string> PopupItems() {
    auto* popup = dynamic_cast<LStdPopupMenu*>(PaneOf(kPalettePopup));
    std::vector<std::string> items;
    if (popup == nullptr) return items;
    for (SInt16 i = 1; i <= SInt16(CountMenuItems(popup->GetMacMenuH())); ++i) {
      Str255 text = {0};
      GetMenuItemText(popup->GetMacMenuH(), i, text);
      items.push_back(FromPStr(text));
    }
    return items;
  }
  // The popup's value is the 1-based item. For example, value 3 over {"Grayscale", "Mac System",
  // "Netscape"} gives "Netscape", while 0 or a value past the end gives "".
  static std::string CurrentItem() {
    auto* popup = dynamic_cast<LStdPopupMenu*>(PaneOf(kPalettePopup));
    const std::vector<std::string> items = PopupItems();
    const SInt32 value = popup != nullptr ? popup->GetValue() : 0;
    return value >= 1 && value <= SInt32(items.size()) ? items[value - 1] : "";
  }
  // The cast is not checked, so call it only while the options dialog is in front.
  static QvColorTable* Preview() { return dynamic_cast<CQvPalette*>(PaneOf(kPreview))->GetColorTablePtr(); }
  static std::vector<std::string> StoredNames() {
    u32 count = 0;
    // KLGetPalettes hands back an array of count entries, which the unique_ptr<[]> frees with
    // delete[].
    std::unique_ptr<QvResDesc[]> list(KLGetPalettes(count));
    std::vector<std::string> names;
    for (u32 i = 0; i < count; ++i) names.push_back(FromPStr(list[i].name));
    return names;
  }
  // True when any alert shown so far carried exactly this text as one of its texts.
  static bool AlertSaid(const std::string& text) {
    for (const ShownAlert& alert : ShownAlerts()) {
      if (std::find(alert.texts.begin(), alert.texts.end(), text) != alert.texts.end()) return true;
    }
    return false;
  }

  // The options the dialog starts from and hands back.
  struct Options : KLPaletteOptions {
    // The starting point is no dither, amount 3, a global table and no requantising. Each test
    // changes only what it needs.
    Options() {
      dither = 0;
      amount = 3;
      which = kKLGlobalColorTable;
      requantiseIndexed = 0;
    }
    QvKLEnableForceGlobal enableForce = kKLForceEnabled;
    // The 1-based palette popup item the dialog opens on.
    u16 initialItem = 1;
    // Passes itself as the options the dialog reads and writes back. The result is true for OK and
    // false for Cancel.
    bool Run() { return QvKLQuantOpDialog(enableForce, *this, initialItem); }
  };

  // Options for a palette per frame from a saved palette, with `name` holding `bytes` the only file
  // the chooser lists.
  Options LoadingFrom(const std::string& name, const std::string& bytes) {
    // Writes the file and points the chooser at the folder, so the file is the only one it lists.
    Write(name, bytes);
    NavSetStartFolderForTesting(mFolder.string());
    Options options;
    // A table per frame taken from a fixed palette is the combination that shows the saved
    // palettes and their Load button.
    options.which = kKLLocalColorTables;
    options.origin = kKLFixedColorTable;
    return options;
  }
  // Presses Load and opens the chooser's file that starts with `initial`.
  void ChooseFileToLoad(PollingScript& script, const char* initial) {
    // Everything is one step. Load opens the chooser, the typed initial selects the file by its
    // first letters, and Return opens it.
    script.Then([this, initial] {
      ClickFront(kLoadButton);
      TypeText(initial);
      PressReturn();
    });
  }

  fs::path mFolder;
};

// ---- the GIF palette picker

TEST_F(PaletteDialogsTest, ThePickerOffersTheGlobalTableFirstThenEachLocalTable) {
  // A global table and three locals of different sizes, so a table offered in the wrong place
  // shows up in the byte comparison.
  const QvColorTable global = Table(4, 1), a = Table(8, 20), b = Table(2, 40), c = Table(16, 60);
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> tables;  // as bytes, in the order offered; empty: refused with 28
  } cases[] = {
      {"global and three locals", GIFBytes(&global, {a, b, c}), {Bytes(global), Bytes(a), Bytes(b), Bytes(c)}},
      {"a global table and no frames", GIFBytes(&global, {}), {Bytes(global)}},
      {"locals only, one frame without", GIFBytes(nullptr, {a, QvColorTable(), c}), {Bytes(a), Bytes(c)}},
      {"no table at all", GIFBytes(nullptr, {QvColorTable()}), {}},
      {"no table and no frames", GIFBytes(nullptr, {}), {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Every case writes under the same name and scans it with a new picker.
    const fs::path path = Write("scan.gif", k.bytes);
    QvPickGIFPalette picker(QvPickGIFPalette::kViewID, mApp.get(), palettetest::LocationOf(path));
    // An empty list means the scan must fail with code 28, and nothing is offered.
    if (k.tables.empty()) {
      EXPECT_EQ(actiontest::ErrorOf([&] { picker.ScanFile(); }), 28u);
      continue;
    }
    picker.ScanFile();
    std::vector<std::string> offered;
    // Tables are indexed from 0. In the "locals only" case the frame without a table is skipped,
    // so two tables are offered: a, then c.
    for (u32 i = 0; i < picker.GetTableCount(); ++i) offered.push_back(Bytes(*picker.GetTable(i)));
    EXPECT_EQ(offered, k.tables);
  }
}

TEST_F(PaletteDialogsTest, ThePickerShowsEachTableWithItsCounterAndHandsBackTheChosenOne) {
  const QvColorTable global = Table(4, 1), a = Table(8, 20), b = Table(2, 40), c = Table(16, 60);
  const fs::path path = Write("four.gif", GIFBytes(&global, {a, b, c}));
  QvPickGIFPalette picker(QvPickGIFPalette::kViewID, mApp.get(), palettetest::LocationOf(path));
  std::vector<std::string> counters;
  std::string title;
  DialogScript script;
  script.Then([&] {
    counters.push_back(TextOf(QvPickGIFPalette::kCounterPane));
    title = TextOf(QvPickGIFPalette::kFileNamePane);
    // Item 3 is b: the global table is 1, a is 2 and b is 3.
    dynamic_cast<LControl*>(PaneOf(QvPickGIFPalette::kChooserPane))->SetValue(3);
  });
  // An empty pass lets the counter redraw before it is read again.
  script.Then([] {});  // the counter's update
  script.Then([&] {
    counters.push_back(TextOf(QvPickGIFPalette::kCounterPane));
    EXPECT_EQ(Bytes(*dynamic_cast<CQvPalette*>(PaneOf(QvPickGIFPalette::kPalettePane))->GetColorTablePtr()), Bytes(b));
    SaveScreen("gif_palette_picker");
    PressReturn();
  });
  // The deactivate count is read around the run, so the picker must leave it where it was.
  const SInt32 deactivated = UDesktop::GetDeactivateCount();
  picker.RunDialog();
  EXPECT_EQ(UDesktop::GetDeactivateCount(), deactivated);
  EXPECT_EQ(counters, (std::vector<std::string>{"Palette # 1 of 4", "Palette # 3 of 4"}));
  EXPECT_EQ(title, "Palettes from \"four.gif\"");
  EXPECT_EQ(picker.TheyHitOk(), 1);
  ASSERT_NE(picker.GetSelectedTable(), nullptr);
  EXPECT_EQ(Bytes(*picker.GetSelectedTable()), Bytes(b));

  // Cancel hands back nothing.
  QvPickGIFPalette cancelled(QvPickGIFPalette::kViewID, mApp.get(), palettetest::LocationOf(path));
  // Escape is pressed before the dialog runs, with no script, so the dialog meets it as its first
  // key.
  PressEscape();
  cancelled.RunDialog();
  EXPECT_EQ(cancelled.TheyHitOk(), 0);
}

TEST_F(PaletteDialogsTest, APickerThatCannotReadItsFileLeavesTheWindowsActive) {
  const SInt32 before = UDesktop::GetDeactivateCount();
  // Covers a GIF with no table at all and bytes that are not a GIF.
  for (const std::string& bytes : {GIFBytes(nullptr, {}), std::string("not a GIF at all")}) {
    const fs::path path = Write("bad.gif", bytes);
    {
      QvPickGIFPalette picker(QvPickGIFPalette::kViewID, mApp.get(), palettetest::LocationOf(path));
      // Any error code other than ~0u passes; unlike the scan test, the exact code is not checked.
      EXPECT_NE(actiontest::ErrorOf([&] { picker.RunDialog(); }), ~0u);
      EXPECT_EQ(picker.TheyHitOk(), 0);
    }
    // Checked after the picker's scope closes, so its destruction is covered as well.
    EXPECT_EQ(UDesktop::GetDeactivateCount(), before);
  }
}

// ---- the palette options dialog

// The number beside the amount's slider reads the amount moved up by 5, as in the preferences: 0
// with the thumb at the slider's start, 20 at its end. Typed, it moves the thumb, and a number past
// either end is brought back to that end; the thumb moved with the mouse puts its number there.
TEST_F(PaletteDialogsTest, TheAmountNumberAndTheThumbAlwaysAgree) {
  Options options;
  options.dither = 1;
  // The slider runs from -5 to 15 and the number from 0 to 20. Amount 0 shows 5, a quarter of the
  // way along.
  options.amount = 0;  // the preference's default
  const auto field = [] { return dynamic_cast<LEditField*>(PaneOf(kAmountField)); };
  const auto slider = [] { return dynamic_cast<LControl*>(PaneOf(kAmountControl)); };
  // The mouse pressed on the slider, `along` of the way from its start to its end.
  const auto pressSlider = [&](double along) {
    Rect r;
    slider()->CalcPortFrameRect(r);
    // Along 0 lands one pixel inside the left edge and along 1 lands two pixels short of the
    // right, so both presses stay on the slider.
    Point p{SInt16((r.top + r.bottom) / 2), SInt16(r.left + 1 + along * (r.right - r.left - 3))};
    slider()->PortToGlobalPoint(p);
    Click(p);
  };
  struct Typed {
    const char* text;
    SInt32 amount, shown;
  } const typed[] = {{"0", -5, 0}, {"12", 7, 12}, {"20", 15, 20}, {"25", 15, 20}, {"-3", -5, 0}, {"7", 2, 7}};
  PollingScript script;
  // The dialog's first update takes a few passes.
  for (int pass = 0; pass < 3; ++pass) script.Then([] {});
  // Waits until the amount field has the typing focus, so the typed text reaches it.
  script.When([&] { return field() != nullptr && field()->IsTarget(); },
              [&] {
                ASSERT_NE(slider(), nullptr);
                EXPECT_EQ(slider()->GetMinValue(), -5);
                EXPECT_EQ(slider()->GetMaxValue(), 15);
                EXPECT_EQ(slider()->GetValue(), 0);
                EXPECT_EQ(field()->GetValue(), 5) << "amount 0 stands a quarter of the way along";
                SaveScreen("palette_options_amount_opened");
              });
  for (const Typed& t : typed) {
    // The steps hold t by reference, which is sound only because typed outlives options.Run below.
    script.Then([&] {
      // Selecting all first makes the typed text replace the number instead of adding to it.
      field()->SelectAll();
      TypeText(t.text);
    });
    script.When([&] { return TextOf(kAmountField) == std::to_string(t.shown) && slider()->GetValue() == t.amount; },
                [&] {
                  EXPECT_EQ(TextOf(kAmountField), std::to_string(t.shown)) << "typed " << t.text;
                  EXPECT_EQ(slider()->GetValue(), t.amount) << "typed " << t.text;
                });
  }
  struct Pressed {
    double along;
    SInt32 amount;
  } const pressed[] = {{0.0, -5}, {1.0, 15}, {0.5, 5}};
  for (const Pressed& p : pressed) {
    script.Then([&] { pressSlider(p.along); });
    script.When([&] { return slider()->GetValue() == p.amount && field()->GetValue() == p.amount + 5; },
                [&] {
                  EXPECT_EQ(slider()->GetValue(), p.amount) << "pressed at " << p.along;
                  EXPECT_EQ(field()->GetValue(), p.amount + 5) << "pressed at " << p.along;
                });
  }
  // Pressing at the start again checks that the number reads "0" and not just the value 0.
  script.Then([&] { pressSlider(0.0); });
  script.When([&] { return slider()->GetValue() == -5 && TextOf(kAmountField) == "0"; },
              [&] {
                EXPECT_EQ(TextOf(kAmountField), "0");
                SaveScreen("palette_options_amount_at_start");
                PressReturn();
              });
  // Every queued step runs inside this call's dialog loop.
  ASSERT_TRUE(options.Run());
  EXPECT_EQ(options.amount, -5) << "the amount is the slider's, not the number shown";
}

TEST_F(PaletteDialogsTest, TheChoicesOfTheOptionsDialogComeBackToTheCaller) {
  // Resets the store to Grayscale, Mac System and Netscape, so item 3 is Netscape.
  KLDefaultPalettesPref();
  Options options;
  options.initialItem = 3;  // "Netscape"
  DialogScript script;
  // The dialog's first update takes a few passes.
  for (int pass = 0; pass < 3; ++pass) script.Then([] {});
  script.Then([&] {
    SaveScreen("palette_options_dialog");
    PaneOf(kLocalRadio)->SetValue(1);
  });
  // Set one pass after the local radio, so the dialog reacts to each choice in turn.
  script.Then([&] { PaneOf(kFixedRadio)->SetValue(1); });
  script.Then([&] {
    // The saved palettes are shown with a palette per frame from a saved one.
    EXPECT_TRUE(PaneOf(kPreview)->IsVisible());
    EXPECT_FALSE(PaneOf(kAdjustRadio)->IsVisible());
    EXPECT_EQ(CurrentItem(), "Netscape");
    ASSERT_NE(Preview(), nullptr);
    EXPECT_EQ(Preview()->GetTableSize(), 216u);
    PaneOf(kOtherRadio)->SetValue(1);
    dynamic_cast<LEditField*>(PaneOf(kOtherField))->SetValue(100);
    PaneOf(kDitherBox)->SetValue(1);
  });
  script.Then([&] {
    // Set on the slider directly; the next step checks that the number followed.
    PaneOf(kAmountControl)->SetValue(7);
    PaneOf(kRequantiseBox)->SetValue(1);
  });
  script.Then([&] {
    EXPECT_EQ(dynamic_cast<LEditField*>(PaneOf(kAmountField))->GetValue(), 12) << "amount 7, shown moved up by 5";
    SaveScreen("palette_options_saved_palette");
    PressReturn();
  });
  ASSERT_TRUE(options.Run());
  EXPECT_EQ(options.which, kKLLocalColorTables);
  EXPECT_EQ(options.origin, kKLFixedColorTable);
  EXPECT_EQ(options.colours, 100);
  EXPECT_EQ(options.dither, 1);
  EXPECT_EQ(options.amount, 7);
  EXPECT_EQ(options.requantiseIndexed, 1);
  ASSERT_NE(options.table, nullptr);
  EXPECT_EQ(options.table->GetTableSize(), 216u);
  // The table handed back belongs to the caller.
  delete options.table;
  EXPECT_TRUE(ShownAlerts().empty());
}

TEST_F(PaletteDialogsTest, WithoutAGlobalPaletteForceCannotBeChosenAndAdjustTakes256Colours) {
  Options options;
  options.enableForce = kKLForceDisabled;
  // Force is asked for while it is disabled, so the dialog must fall back to adjusting the global
  // table.
  options.method = kKLForceGlobal;
  options.colours = 32;
  DialogScript script;
  script.Then([&] {
    EXPECT_FALSE(PaneOf(kForceRadio)->IsEnabled());
    EXPECT_EQ(ValueOf(kAdjustRadio), 1);
    // A new common palette always has 256 colours.
    EXPECT_EQ(ValueOf(kDepthRadios[0]), 1);
    for (PaneIDT id : {16, 17, 18, 19, 20, 21}) EXPECT_FALSE(PaneOf(id)->IsEnabled()) << id;
    PressReturn();
  });
  ASSERT_TRUE(options.Run());
  EXPECT_EQ(options.method, kKLAdjustGlobal);
  EXPECT_EQ(options.which, kKLGlobalColorTable);
  // The 32 colours asked for give way to 256 once adjust is chosen.
  EXPECT_EQ(options.colours, 256);
  EXPECT_EQ(options.table, nullptr);
}

TEST_F(PaletteDialogsTest, OKIsRefusedForABadColourCountOrAMissingFixedPalette) {
  struct Case {
    const char* name;
    u16 colours;
    QvKLColorTableOrigin origin;
    bool emptyStore;
    const char* message;
  } cases[] = {
      {"300 colours", 300, kKLCustomColorTable, false, "Number of colors must be 1 to 256."},
      {"0 colours", 0, kKLCustomColorTable, false, "Number of colors must be 1 to 256."},
      {"no saved palette", 64, kKLFixedColorTable, true,
       "You must have a fixed palette to quantize to for these options."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KLDefaultPalettesPref();
    if (c.emptyStore) {
      // With the three defaults deleted the store is empty, so a fixed palette has nothing to
      // quantise to.
      for (const char* name : {"Grayscale", "Mac System", "Netscape"}) KLDeletePalette(name);
    }
    ClearShownAlerts();
    Options options;
    options.which = kKLLocalColorTables;
    options.origin = c.origin;
    options.colours = c.colours;
    DialogScript script;
    script.Then([&] {
      // Both presses are in one step. The first meets the refusal and the second dismisses its
      // alert.
      PressReturn();  // OK, refused with an alert
      PressReturn();  // the alert's OK
    });
    script.Then([&] {
      // The dialog is still in front, so the refused OK did not close it.
      EXPECT_NE(Front(), nullptr);
      PressEscape();
    });
    EXPECT_FALSE(options.Run());
    EXPECT_TRUE(AlertSaid(c.message));
    // A refused OK writes nothing back; for example, 300 stays 300 after the Cancel.
    EXPECT_EQ(options.colours, c.colours);
  }
}

TEST_F(PaletteDialogsTest, DeletingSavedPalettesFollowsThePopupAndSurvivesCancel) {
  KLDefaultPalettesPref();
  Options options;
  options.which = kKLLocalColorTables;
  options.origin = kKLFixedColorTable;
  options.initialItem = 2;  // "Mac System"
  // Builds a condition that holds once the popup lists exactly n items. This waits out each
  // deletion's redraw.
  const auto items = [](std::size_t n) { return [n] { return PopupItems().size() == n; }; };
  PollingScript script;
  // Deletes Mac System, the current item. Netscape, which takes its place, becomes current.
  script.Then([&] { ClickFront(kDeleteButton); });
  script.When(items(2), [&] {
    EXPECT_EQ(PopupItems(), (std::vector<std::string>{"Grayscale", "Netscape"}));
    EXPECT_EQ(CurrentItem(), "Netscape");
    ASSERT_NE(Preview(), nullptr);
    EXPECT_EQ(Preview()->GetTableSize(), 216u);
    ClickFront(kDeleteButton);
  });
  script.When(items(1), [&] { ClickFront(kDeleteButton); });
  script.When(items(0), [&] {
    EXPECT_EQ(Preview(), nullptr);
    // A Delete with nothing left must be harmless, and Escape still closes the dialog after it.
    ClickFront(kDeleteButton);  // nothing left: nothing happens
  });
  script.Then([&] { PressEscape(); });
  EXPECT_FALSE(options.Run());
  // Deletions take effect at once, so Cancel does not bring them back.
  EXPECT_TRUE(StoredNames().empty());
  EXPECT_EQ(options.table, nullptr);
}

TEST_F(PaletteDialogsTest, APaletteLoadedFromAFileIsSavedUnderItsNameAndBecomesCurrent) {
  KLDefaultPalettesPref();
  std::string lutt;
  // 256 entries of three bytes each: i, i, 255 - i, for 768 bytes in all.
  for (u32 i = 0; i < 256; ++i) lutt += {char(i), char(i), char(255 - i)};
  Options options = LoadingFrom("ramp.lut", lutt);
  PollingScript script;
  ChooseFileToLoad(script, "r");
  // A name already saved is refused; then a new one sorting last.
  script.When(FrontIs("Name palette"), [&] {
    TypeText("Netscape");
    PressReturn();
    PressReturn();  // the refusal's OK
  });
  // Waits for exactly that one alert and for the naming dialog to be back in front.
  script.When([&] { return ShownAlerts().size() == 1 && FrontIs("Name palette")(); },
              [&] {
                // Control-A selects the refused name so the typed one replaces it.
                TypeKey("a", host::kModControl);
                TypeText("Zebra");
                PressReturn();
              });
  // Four items means the new palette was added. "Zebra" sorts after the three defaults.
  script.When([] { return PopupItems().size() == 4; },
              [&] {
                EXPECT_EQ(PopupItems(), (std::vector<std::string>{"Grayscale", "Mac System", "Netscape", "Zebra"}));
                EXPECT_EQ(CurrentItem(), "Zebra");
                ASSERT_NE(Preview(), nullptr);
                EXPECT_EQ(Bytes(*Preview()), lutt);
                PressEscape();
              });
  EXPECT_FALSE(options.Run());
  EXPECT_TRUE(AlertSaid("Palette name must be a unique name containing non-space characters"));
  // Cancel keeps what was saved.
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Grayscale", "Mac System", "Netscape", "Zebra"}));
  std::unique_ptr<QvColorTable> saved(KLGetPaletteByName("Zebra"));
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(Bytes(*saved), lutt);
}

TEST_F(PaletteDialogsTest, AGIFPaletteIsPickedNamedAndSaved) {
  const QvColorTable global = Table(4, 1), local = Table(8, 30);
  Options options = LoadingFrom("anim.gif", GIFBytes(&global, {local}));
  PollingScript script;
  ChooseFileToLoad(script, "a");
  // The chooser pane is shown and no palette popup is, so the picker is in front and not the
  // options dialog.
  script.When(
      [] { return dynamic_cast<LControl*>(PaneOf(QvPickGIFPalette::kChooserPane)) != nullptr && PopupItems().empty(); },
      [&] {
        // Now inside the picker: choose the frame's table.
        dynamic_cast<LControl*>(PaneOf(QvPickGIFPalette::kChooserPane))->SetValue(2);
      });
  // Confirmed on a later pass so the picker sees the new choice first.
  script.Then([&] { PressReturn(); });
  script.When(FrontIs("Name palette"), [&] {
    TypeText("Frame one");
    PressReturn();
  });
  script.When([] { return PopupItems().size() == 4; },
              [&] {
                EXPECT_EQ(CurrentItem(), "Frame one");
                PressReturn();
              });
  // OK hands back the chosen palette, which is the frame's table and not the global one.
  ASSERT_TRUE(options.Run());
  ASSERT_NE(options.table, nullptr);
  EXPECT_EQ(Bytes(*options.table), Bytes(local));
  delete options.table;
}

TEST_F(PaletteDialogsTest, AFullStoreSavesNothingAndSaysSo) {
  KLDefaultPalettesPref();
  // P3 to P49 add 47 palettes to the three defaults, 50 in all.
  for (int i = 3; i < 50; ++i) {
    const QvColorTable table = Table(2, u8(i));
    ASSERT_TRUE(KLSavePalette(("P" + std::to_string(i)).c_str(), &table));
  }
  // 768 bytes, the same length as the ramp above.
  Options options = LoadingFrom("grey.lut", std::string(768, '\x10'));
  PollingScript script;
  ChooseFileToLoad(script, "g");
  script.When(FrontIs("Name palette"), [&] {
    TypeText("One more");
    PressReturn();
    PressReturn();  // the store-full alert
  });
  // Waits until the store-full alert was shown and the options dialog is back in front.
  script.When([] { return !ShownAlerts().empty() && !PopupItems().empty(); },
              [&] {
                const std::vector<std::string> items = PopupItems();
                // Still 50 items, so the refused name was neither saved nor listed.
                EXPECT_EQ(items.size(), 50u);
                EXPECT_EQ(std::count(items.begin(), items.end(), "One more"), 0);
                PressEscape();
              });
  EXPECT_FALSE(options.Run());
  EXPECT_EQ(ShownAlerts().size(), 1u);
  EXPECT_EQ(KLGetPaletteByName("One more"), nullptr);
}

TEST_F(PaletteDialogsTest, NamesAreInsertedInOrderIgnoringCaseAfterEqualOnes) {
  // A stand-alone popup, so insertion is tested without opening any dialog.
  auto popup = std::make_unique<LStdPopupMenu>(SPaneInfo{}, 0, 0, 0, nullptr);
  const auto names = [&] {
    std::vector<std::string> out;
    for (SInt16 i = 1; i <= SInt16(CountMenuItems(popup->GetMacMenuH())); ++i) {
      Str255 text = {0};
      GetMenuItemText(popup->GetMacMenuH(), i, text);
      out.push_back(FromPStr(text));
    }
    return out;
  };
  struct Step {
    const char* name;
    short item;
  } steps[] = {{"beta", 1}, {"Alpha", 1}, {"delta", 3}, {"BETA", 3}, {"(a;b)", 1}};
  for (const Step& s : steps) {
    Str255 name;
    // Builds a Pascal string: a length byte, then the characters.
    name[0] = u8(std::strlen(s.name));
    std::memcpy(name + 1, s.name, name[0]);
    EXPECT_EQ(QvInsertMenuItemAlpha(popup.get(), name), s.item) << s.name;
  }
  EXPECT_EQ(names(), (std::vector<std::string>{"(a;b)", "Alpha", "beta", "BETA", "delta"}));
}

}  // namespace
