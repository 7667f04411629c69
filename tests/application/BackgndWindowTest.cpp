// The background-colour window: the colour it shows, the popup of white, black and the saved
// colours, saving and removing through its dialogs, and the saved list kept across a restart.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "ActionTestSupport.h"
#include "application/actions/CBckgndAction.h"
#include "application/app/KLMessages.h"
#include "application/controls/CColorSlider.h"
#include "application/controls/CStdPopupMenu.h"
#include "application/controls/CSwatch.h"
#include "application/dialogs/QvAlertString.h"
#include "application/windows/CBackgndWindow.h"
#include "application/windows/KLSavedColors.h"
#include "platform/toolbox/EventsInternal.h"
#include "platform/toolbox/MacControls.h"
#include "platform/toolbox/MacMenus.h"
#include "platform/toolbox/MenusInternal.h"
#include "support/PaneTestSupport.h"

using namespace actiontest;

namespace {

class BackgndWindowTest : public ActionTest {
 protected:
  void RegisterTestClasses() override {}

  static CBackgndWindow* Window() { return CKinoloopApp::GetBackgndWindow(); }
  static CStdPopupMenu* Popup() {
    return dynamic_cast<CStdPopupMenu*>(Window()->FindPaneByID(CBackgndWindow::pane_Popup));
  }
  static CColorSlider* Slider(int channel) {
    return dynamic_cast<CColorSlider*>(Window()->FindPaneByID(PaneIDT(70 + channel)));
  }
  static std::string Text(PaneIDT id) {
    Str255 text{};
    Window()->FindPaneByID(id)->GetDescriptor(text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
  }
  // The popup's items after the fixed six.
  static std::vector<std::string> SavedItems() {
    MenuHandle menu = Popup()->GetMacMenuH();
    std::vector<std::string> items;
    for (SInt16 i = 7; i <= SInt16(CountMenuItems(menu)); ++i) {
      Str255 text{};
      GetMenuItemText(menu, i, text);
      items.emplace_back(reinterpret_cast<const char*>(text + 1), text[0]);
    }
    return items;
  }
  static bool ItemEnabled(SInt16 item) { return IsMenuItemEnabled(Popup()->GetMacMenuH(), item); }
  static void Choose(SInt32 item) { Window()->ListenToMessage(CBackgndWindow::msg_PopupChoice, &item); }
  static void Show(QvRGBColor colour) { Window()->ListenToMessage(msg_KLBackgroundColor, &colour); }
  static std::string Str(const QvRGBColor& c) {
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
  }

  CGIFDoc* Open() {
    CGIFDoc* doc = MakeDoc(1);
    Window()->ListenToMessage(msg_KLSetDocument, doc);
    return doc;
  }
  // Saves the colour shown under `name` through the name dialog.
  void SaveAs(const std::string& name) {
    TypeText(name);
    PressReturn();
    Choose(CBackgndWindow::item_Save);
  }
  // Removes the colour shown, confirming.
  void RemoveShown() {
    PressReturn();
    Choose(CBackgndWindow::item_Remove);
  }
  void Restart() {
    for (LDocument* doc : std::vector<LDocument*>(LDocument::GetDocumentList())) delete doc;
    mApp.reset();
    mApp = std::make_unique<CKinoloopApp>();
    ASSERT_TRUE(Start(*mApp));
  }
  // Stores a saved-colours record as the preference file would hold it, and restarts.
  void RestartWith(const std::array<u8, KLSavedColors::kStoreSize>& record) {
    CKinoloopApp::SetPref(KLSavedColors::kPrefKey, record.data(), u32(record.size()));
    Restart();
  }
  static void PutSlot(std::array<u8, KLSavedColors::kStoreSize>& record, u32 slot, u8 length, const std::string& name,
                      QvRGBColor c) {
    u8* r = record.data() + slot * KLSavedColors::kRecordSize;
    r[0] = 1;
    r[1] = length;
    std::copy_n(name.begin(), std::min<size_t>(name.size(), 32), r + 2);
    r[33] = c.red;
    r[34] = c.green;
    r[35] = c.blue;
  }
};

TEST_F(BackgndWindowTest, ShowsTheDocumentsColourAndWhichEntryMatchesIt) {
  // The leading "(" of the appended item disables it.
  EXPECT_EQ(SavedItems(), std::vector<std::string>{"No colors saved"});
  EXPECT_FALSE(ItemEnabled(7));
  CGIFDoc* doc = Open();
  *doc->GetBackgroundColor() = {10, 128, 255};
  Window()->ListenToMessage(msg_KLSetDocument, doc);
  EXPECT_EQ(Text(80) + " " + Text(81) + " " + Text(82), "10 128 255");
  EXPECT_EQ(Text(83) + " " + Text(84) + " " + Text(85), "0A 80 FF");
  EXPECT_EQ(Popup()->GetValue(), CBackgndWindow::item_Save);
  EXPECT_TRUE(ItemEnabled(1));
  EXPECT_FALSE(ItemEnabled(2));
  EXPECT_TRUE(Slider(0)->IsEnabled());

  // White and black are never saved colours: neither save nor remove applies.
  for (auto [colour, item] : {std::pair{QvRGBColor{255, 255, 255}, 4}, std::pair{QvRGBColor{0, 0, 0}, 5}}) {
    Show(colour);
    EXPECT_EQ(Popup()->GetValue(), item);
    EXPECT_FALSE(ItemEnabled(1));
    EXPECT_FALSE(ItemEnabled(2));
  }

  Window()->ListenToMessage(msg_KLSetDocument, nullptr);
  EXPECT_FALSE(Slider(0)->IsEnabled());
  EXPECT_FALSE(Popup()->IsEnabled());
}

// Started without a document, the window has no colour to edit: it shows black in every pane and on
// the popup alike, with nothing enabled.
TEST_F(BackgndWindowTest, WithoutADocumentEveryPaneTellsTheSameColour) {
  const i32 noDocument = 0;
  CKinoloopApp::SetPref(FourCC("cndl"), &noDocument, sizeof noDocument);
  Restart();
  ASSERT_TRUE(Settle());
  ASSERT_EQ(CKinoloopApp::GetCurrentDocPtr(), nullptr);
  EXPECT_EQ(Text(80) + " " + Text(81) + " " + Text(82), "0 0 0");
  EXPECT_EQ(Text(83) + " " + Text(84) + " " + Text(85), "00 00 00");
  EXPECT_EQ(Popup()->GetValue(), CBackgndWindow::item_Black);
  QvRGBColor swatch{1, 1, 1};
  dynamic_cast<CSwatch*>(Window()->FindPaneByID(73))->GetColor(&swatch);
  EXPECT_EQ(Str(swatch), "0,0,0");
  for (int channel = 0; channel < 3; ++channel) EXPECT_FALSE(Slider(channel)->IsEnabled());
  EXPECT_FALSE(Popup()->IsEnabled());
  Window()->Select();
  ASSERT_TRUE(Settle());
  SaveScreen("background_window_no_document");

  // The first document shown brings its own colour and everything back.
  CGIFDoc* doc = Open();
  *doc->GetBackgroundColor() = {255, 255, 255};
  Window()->ListenToMessage(msg_KLSetDocument, doc);
  EXPECT_EQ(Popup()->GetValue(), CBackgndWindow::item_White);
  EXPECT_TRUE(Slider(0)->IsEnabled());
  EXPECT_TRUE(Popup()->IsEnabled());
}

// A colour chosen in the window becomes the current document's background as one undoable step, and
// Undo from the keyboard gives the old colour back to the document and the window.
TEST_F(BackgndWindowTest, AChosenColourIsTheDocumentsBackgroundUntilUndone) {
  CGIFDoc* doc = Open();
  ASSERT_TRUE(Settle());  // the start's own events first: they activate its document
  doc->GetWindowPtr()->Select();
  ASSERT_TRUE(Settle());
  ASSERT_EQ(CKinoloopApp::GetCurrentDocPtr(), doc);
  const std::string before = Str(*doc->GetBackgroundColor());
  Choose(before == "0,0,0" ? CBackgndWindow::item_White : CBackgndWindow::item_Black);
  const std::string chosen = Str(*doc->GetBackgroundColor());
  EXPECT_NE(chosen, before);
  EXPECT_EQ(Str(Frame(doc, 0).GetBackgroundColor()), chosen);
  EXPECT_EQ(UndoText(doc), "Undo Background Colour");
  Shortcut('z');
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Str(*doc->GetBackgroundColor()), before);
  EXPECT_EQ(Str(Window()->GetCurrentColor()), before);
}

// Slider steps in a row are one undo step; showing the document again, a change on another
// document or an undo in between ends it.
TEST_F(BackgndWindowTest, WhateverComesBetweenTwoColourChangesEndsTheFirstStep) {
  CGIFDoc* other = MakeDoc(1);
  CGIFDoc* doc = Open();
  ASSERT_EQ(CKinoloopApp::GetCurrentDocPtr(), doc);
  const std::vector<std::pair<const char*, std::function<void()>>> breaks = {
      {"the window shows the document again", [&] { Window()->ListenToMessage(msg_KLSetDocument, doc); }},
      {"a change on another document",
       [&] {
         CBckgndAction::ColorChanged(other, {7, 7, 7}, Window()->ColourRun(*other));
       }},
      {"undo and redo", [&] { Toggle(doc), Toggle(doc); }},
  };
  for (const auto& [name, between] : breaks) {
    SCOPED_TRACE(name);
    Slider(0)->SetValue(5);
    Slider(0)->SetValue(10);
    between();
    Slider(0)->SetValue(40);
    EXPECT_EQ(doc->GetBackgroundColor()->red, 40);
    Toggle(doc);
    EXPECT_EQ(doc->GetBackgroundColor()->red, 10) << "only the change after the break is undone";
  }
  EXPECT_EQ(other->GetBackgroundColor()->red, 7);
}

// Letting go of the colour popup away from its menu chooses nothing: no name dialog for an unsaved
// colour, no undo step for white; choosing the item already shown still acts.
TEST_F(BackgndWindowTest, APopupLetGoOutsideItsMenuChoosesNothing) {
  CGIFDoc* doc = Open();
  ASSERT_TRUE(Settle());
  doc->GetWindowPtr()->Select();
  Window()->Show();
  ASSERT_TRUE(Settle());
  const Point popup = PaneGlobalPoint(Popup());
  const auto pressAndLetGoAt = [&](SInt16 h, SInt16 v) {
    Desktop().PostMouseDown(popup.h, popup.v);
    Desktop().PostMouseMove(h, v);
    Desktop().PostMouseUp(h, v);
  };

  Show({9, 9, 9});
  ASSERT_EQ(Popup()->GetValue(), CBackgndWindow::item_Save);
  // Had the name dialog come up, it would have saved what is typed next.
  ASSERT_TRUE(RunScript({[&] { pressAndLetGoAt(2, popup.v), TypeText("Oops"), PressReturn(); }}));
  EXPECT_EQ(Window()->GetSavedColors().UsedCount(), 0u);

  Choose(CBackgndWindow::item_White);
  Shortcut('z');
  ASSERT_TRUE(Settle());
  doc->SetModified(false);
  const std::string undoWhite = UndoText(doc);
  Show({255, 255, 255});
  ASSERT_EQ(Popup()->GetValue(), CBackgndWindow::item_White);
  ASSERT_TRUE(RunScript({[&] { pressAndLetGoAt(2, popup.v); }}));
  EXPECT_EQ(UndoText(doc), undoWhite);
  EXPECT_FALSE(doc->IsModified());

  // The item shown, chosen again by pressing on it and letting go a little further along it.
  ASSERT_TRUE(RunScript({[&] { pressAndLetGoAt(SInt16(popup.h + 10), popup.v); }}));
  EXPECT_EQ(UndoText(doc), "Undo Background Colour");
  EXPECT_TRUE(doc->IsModified());
}

// A click opens the colour popup and leaves it open; a click on an item chooses it, Escape closes it
// choosing nothing.
TEST_F(BackgndWindowTest, AClickOpensTheColourPopupAndTheNextClickChooses) {
  CGIFDoc* doc = Open();
  ASSERT_TRUE(Settle());
  doc->GetWindowPtr()->Select();
  Window()->Show();
  ASSERT_TRUE(Settle());
  Show({255, 255, 255});
  const Point popup = PaneGlobalPoint(Popup());
  // Clicks the popup; once its menu shows, `then` gets the open menu.
  const auto clickPopupThen = [&](std::function<void(const mnu::OpenMenu&)> then) {
    bool shown = false;
    desk::SetPresentHook([&] {
      if (shown || mnu::OpenMenus().empty()) return;
      shown = true;
      then(mnu::OpenMenus().front());
    });
    Click(popup);
    const bool settled = Settle();
    desk::SetPresentHook(nullptr);
    EXPECT_TRUE(settled);
    EXPECT_TRUE(shown) << "the menu never showed";
  };
  const std::string undoBefore = UndoText(doc);
  clickPopupThen([&](const mnu::OpenMenu&) { PressEscape(); });
  EXPECT_EQ(Str(Window()->GetCurrentColor()), "255,255,255");
  EXPECT_EQ(UndoText(doc), undoBefore);

  clickPopupThen([&](const mnu::OpenMenu& open) {
    SaveScreen("background_popup_open");
    const Rect black = mnu::ItemRect(open, CBackgndWindow::item_Black);
    Click(Point{SInt16((black.top + black.bottom) / 2), SInt16(black.left + 20)});
  });
  EXPECT_EQ(Str(Window()->GetCurrentColor()), "0,0,0");
  EXPECT_EQ(Str(*doc->GetBackgroundColor()), "0,0,0");
  EXPECT_EQ(UndoText(doc), "Undo Background Colour");
}

TEST_F(BackgndWindowTest, ASliderMoveShowsTheComponentAndOffersToSave) {
  Open();
  Choose(CBackgndWindow::item_White);
  EXPECT_EQ(Str(Window()->GetCurrentColor()), "255,255,255");
  Slider(1)->SetValue(16);
  EXPECT_EQ(Str(Window()->GetCurrentColor()), "255,16,255");
  EXPECT_EQ(Text(81) + " " + Text(84), "16 10");
  EXPECT_EQ(Popup()->GetValue(), CBackgndWindow::item_Save);
  QvRGBColor swatchless{};
  Slider(0)->GetColor(&swatchless);
  EXPECT_EQ(Str(swatchless), "255,16,255");
}

// The popup names the colour shown: white, black or a saved colour by its item, any other colour as
// "Custom", never as the save item it stands on. The menu keeps its items.
TEST_F(BackgndWindowTest, AnUnnamedColourShowsAsCustom) {
  // What the popup's button draws: the text it was given, else its item's.
  const auto shown = [] {
    ControlRef control = Popup()->GetMacControl();
    char text[256] = {};
    Size size = 0;
    if (control != nullptr &&
        GetControlData(control, kControlMenuPart, kControlPopupButtonShownTextTag, sizeof text, text, &size) == noErr &&
        size > 0) {
      return std::string(text, size_t(size));
    }
    Str255 item{};
    GetMenuItemText(Popup()->GetMacMenuH(), SInt16(Popup()->GetValue()), item);
    return std::string(reinterpret_cast<const char*>(item + 1), item[0]);
  };
  std::array<u8, KLSavedColors::kStoreSize> record{};
  PutSlot(record, 0, 4, "Dusk", {40, 50, 60});
  RestartWith(record);
  Open();
  Window()->Select();
  ASSERT_TRUE(Settle());
  struct Case {
    const char* what;
    std::function<void()> act;
    std::string shown;
  } const cases[] = {
      {"a colour of its own", [] { Show({10, 128, 255}); }, "Custom"},
      {"white", [] { Choose(CBackgndWindow::item_White); }, "White"},
      {"a slider moved off white", [] { Slider(1)->SetValue(16); }, "Custom"},
      {"a saved colour", [] { Show({40, 50, 60}); }, "Dusk"},
      {"black", [] { Show({0, 0, 0}); }, "Black"},
      {"the custom colour saved", [&] { Show({1, 2, 3}), SaveAs("Sea"); }, "Sea"},
  };
  for (const Case& c : cases) {
    c.act();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(shown(), c.shown) << c.what;
    if (c.shown == "Custom") {
      EXPECT_EQ(Popup()->GetValue(), CBackgndWindow::item_Save) << c.what;
      EXPECT_TRUE(ItemEnabled(CBackgndWindow::item_Save)) << c.what;
      Window()->Draw(nullptr);
      SaveScreen("background_window_custom");
    }
  }
  Str255 first{};
  GetMenuItemText(Popup()->GetMacMenuH(), CBackgndWindow::item_Save, first);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(first + 1), first[0]), "Save Colour\u2026");
  EXPECT_EQ(SavedItems(), (std::vector<std::string>{"Dusk", "Sea"}));
}

TEST_F(BackgndWindowTest, SavedColoursArePickedRemovedAndKeptAcrossARestart) {
  Open();
  const QvRGBColor colours[] = {{1, 2, 3}, {40, 50, 60}, {70, 80, 90}};
  const char* names[] = {"Dusk", "Sea", "Moss"};
  for (int i = 0; i < 3; ++i) {
    Show(colours[i]);
    SaveAs(names[i]);
  }
  EXPECT_EQ(SavedItems(), (std::vector<std::string>{"Dusk", "Sea", "Moss"}));
  // The colour shown is saved now: save is off, remove on.
  EXPECT_EQ(Popup()->GetValue(), 9);
  EXPECT_FALSE(ItemEnabled(1));
  EXPECT_TRUE(ItemEnabled(2));

  Choose(CBackgndWindow::item_Black);
  Choose(8);
  EXPECT_EQ(Str(Window()->GetCurrentColor()), "40,50,60");
  QvRGBColor onSlider{};
  Slider(2)->GetColor(&onSlider);
  EXPECT_EQ(Str(onSlider), "40,50,60");

  // The second of three, then the one that became second.
  RemoveShown();
  EXPECT_EQ(SavedItems(), (std::vector<std::string>{"Dusk", "Moss"}));
  Choose(8);
  EXPECT_EQ(Str(Window()->GetCurrentColor()), "70,80,90");
  RemoveShown();
  EXPECT_EQ(SavedItems(), std::vector<std::string>{"Dusk"});

  Restart();
  EXPECT_EQ(SavedItems(), std::vector<std::string>{"Dusk"});
  EXPECT_EQ(Str(Window()->GetSavedColors().GetSlot(0).colour), "1,2,3");
  EXPECT_FALSE(Window()->GetSavedColors().GetSlot(1).used);
}

TEST_F(BackgndWindowTest, TheNameDialogWantsANameAndCancelSavesNothing) {
  Open();
  Show({9, 9, 9});
  // OK with an empty field keeps the dialog up; the name typed after it is taken.
  PressReturn();
  TypeText("Ash");
  PressReturn();
  Choose(CBackgndWindow::item_Save);
  EXPECT_EQ(SavedItems(), std::vector<std::string>{"Ash"});

  Show({8, 8, 8});
  TypeText("Nope");
  PressEscape();
  Choose(CBackgndWindow::item_Save);
  EXPECT_EQ(SavedItems(), std::vector<std::string>{"Ash"});

  // Cancelling the removal keeps the colour.
  Show({9, 9, 9});
  PressEscape();
  Choose(CBackgndWindow::item_Remove);
  EXPECT_EQ(SavedItems(), std::vector<std::string>{"Ash"});
}

TEST_F(BackgndWindowTest, NamesAreShownAsTheyAreAndRemoveTakesTheRightOne) {
  std::array<u8, KLSavedColors::kStoreSize> record{};
  PutSlot(record, 0, 8, "Red;Blue", {200, 0, 0});
  PutSlot(record, 2, 5, "(Grey", {128, 128, 128});
  PutSlot(record, 5, 6, "Teal/T", {0, 128, 128});
  RestartWith(record);
  EXPECT_EQ(SavedItems(), (std::vector<std::string>{"Red;Blue", "(Grey", "Teal/T"}));
  EXPECT_TRUE(ItemEnabled(8));

  Open();
  Choose(8);
  RemoveShown();
  EXPECT_EQ(SavedItems(), (std::vector<std::string>{"Red;Blue", "Teal/T"}));
  EXPECT_FALSE(Window()->GetSavedColors().GetSlot(2).used);
  EXPECT_TRUE(Window()->GetSavedColors().GetSlot(5).used);
}

TEST_F(BackgndWindowTest, ADamagedRecordIsReadWithinItsBounds) {
  std::array<u8, KLSavedColors::kStoreSize> record{};
  record.fill(0xEE);
  RestartWith(record);
  const KLSavedColors& saved = Window()->GetSavedColors();
  EXPECT_EQ(saved.UsedCount(), 64u);
  EXPECT_EQ(saved.GetSlot(63).name, std::string(31, '\xEE'));
  // Written back, each name's length is within bounds.
  EXPECT_EQ(saved.Image()[1], 31);
}

TEST_F(BackgndWindowTest, AFullListRefusesWithAMessage) {
  std::array<u8, KLSavedColors::kStoreSize> record{};
  for (u32 slot = 0; slot < 64; ++slot) PutSlot(record, slot, 1, "c", {u8(slot), 1, 1});
  RestartWith(record);
  Open();
  Show({200, 201, 202});
  ClearShownAlerts();
  PressReturn();  // dismisses the message
  Choose(CBackgndWindow::item_Save);
  ASSERT_EQ(ShownAlerts().size(), 1u);
  EXPECT_EQ(ShownAlerts()[0].alertID, kQvAlertStringID);
  EXPECT_EQ(Window()->GetSavedColors().UsedCount(), 64u);
  EXPECT_EQ(Window()->GetSavedColors().FindColor({200, 201, 202}), -1);
}

TEST_F(BackgndWindowTest, Screenshot) {
  std::array<u8, KLSavedColors::kStoreSize> record{};
  PutSlot(record, 0, 4, "Dusk", {40, 50, 60});
  RestartWith(record);
  Open();
  Show({40, 50, 60});
  Window()->Select();
  ASSERT_TRUE(Settle());
  Window()->Draw(nullptr);
  SaveScreen("background_window");
}

}  // namespace
