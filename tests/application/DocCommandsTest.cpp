// The document's command table: every command number reaches its dialog, action or operation; the
// menus' enabled state and texts in each state of a document; Delete and the arrow keys; and what a
// failing command leaves behind.

#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "ActionTestSupport.h"
#include "CanvasInputScript.h"
#include "DialogAnswers.h"
#include "application/actions/CQvKLAction.h"
#include "application/actions/CQvNudgeAction.h"
#include "application/app/KLCommands.h"
#include "application/commands/KLCropMarquee.h"
#include "application/controls/KLCanvasTools.h"
#include "application/dialogs/QvPromptDialog.h"
#include "application/windows/CToolWindow.h"
#include "platform/framework/LAction.h"
#include "platform/framework/LMenuBar.h"
#include "platform/toolbox/EventsInternal.h"
#include "platform/toolbox/MacDialogs.h"
#include "platform/toolbox/MacEvents.h"
#include "platform/toolbox/MacMenus.h"
#include "platform/toolbox/MacNavigation.h"
#include "platform/toolbox/MacWindows.h"
#include "qvcode2/gif/QvGIFGlobalInfo.h"

using namespace actiontest;

namespace {

std::string PString(const unsigned char* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

// The marquee of a crop tool, as the crop command reads it; it notes being taken away, or fails.
class FakeMarquee : public KLCropMarquee {
 public:
  explicit FakeMarquee(QvIntRect32 rect) : mRect(rect) { KLCropMarquee::Install(this); }
  ~FakeMarquee() override { KLCropMarquee::Install(nullptr); }
  FakeMarquee(const FakeMarquee&) = delete;
  FakeMarquee& operator=(const FakeMarquee&) = delete;

  QvIntRect32 GetCropRect() const override {
    if (failRead) throw std::bad_alloc();
    return mRect;
  }
  void InvalidateCropRect() override {
    if (failInvalidate) QV_THROW(kQvErrInternal);
    mRect = {0, 0, 0, 0};
    ++invalidated;
  }

  bool failRead = false;
  bool failInvalidate = false;
  int invalidated = 0;

 private:
  QvIntRect32 mRect;
};

// An undo step that, when the undoer lets go of it, looks at the document it belongs to.
class LookingAction : public LAction {
 public:
  LookingAction(CGIFDoc* doc, i64* seenCount) : LAction(5000, 1, true), mDoc(doc), mSeen(seenCount) {}
  void Finalize() override { *mSeen = mDoc->GetAnimPtr()->GetCount(); }

 protected:
  void RedoSelf() override {}
  void UndoSelf() override {}

 private:
  CGIFDoc* mDoc;
  i64* mSeen;
};

class DocCommandsTest : public ActionTest {
 protected:
  void SetUp() override {
    ActionTest::SetUp();
    // Start-up may have made an empty document, as the preferences ask: only the tests' own stay.
    ASSERT_TRUE(Settle());
    for (LDocument* doc : std::vector<LDocument*>(LDocument::GetDocumentList())) delete doc;
  }

  // The document's window in front and the target, as after the user clicked it.
  void Front(CGIFDoc* doc) {
    UDesktop::SelectDeskWindow(doc->GetWindowPtr());
    ASSERT_TRUE(Settle());
    ASSERT_EQ(LCommander::GetTarget(), doc->GetWindowPtr());
  }
  void TearDown() override {
    desk::SetPresentHook(nullptr);
    NavSetStartFolderForTesting("");
    ActionTest::TearDown();
  }

  // Three frames on a 100 x 100 screen, frames 0 and 1 selected, frame 1 current, nothing to undo.
  CGIFDoc* MakeEditDoc() {
    CGIFDoc* doc = MakeDoc(3);
    Select(doc, {0, 1});
    SetCurrent(doc, 1);
    return doc;
  }

  // Runs the command with `key` waiting for the dialog it opens; the titles of the modal windows that
  // came in front meanwhile.
  std::vector<std::string> Obey(CGIFDoc* doc, CommandT command, void* param = nullptr, int key = 0) {
    std::vector<std::string> titles;
    desk::SetPresentHook([&titles] {
      WindowPtr front = FrontWindow();
      LWindow* window = front != nullptr ? LWindow::FetchWindowObject(front) : nullptr;
      if (front == nullptr || (window != nullptr && !window->IsModal())) return;
      Str255 title{};
      GetWTitle(front, title);
      // The progress of a long edit asks nothing.
      if (PString(title) == "Progress") return;
      if (titles.empty() || titles.back() != PString(title)) titles.push_back(PString(title));
    });
    if (key != 0) Desktop().PostSpecialKey(key);
    EXPECT_TRUE(doc->ObeyCommand(command, param)) << command;
    desk::SetPresentHook(nullptr);
    return titles;
  }

  static u8 Mag(CGIFDoc* doc) { return doc->GetFrameViewPtr()->GetMagnification(); }
  static QvGIFGlobalInfo& Global(CGIFDoc* doc) {
    return *dynamic_cast<QvGIFGlobalInfo*>(doc->GetAnimPtr()->GetFormatInfoPtr());
  }
  // The documents made here have none: the frames' palettes are their own.
  static void GiveGlobalPalette(CGIFDoc* doc) {
    Global(doc).mGlobalCTFlag = 1;
    Global(doc).mGlobalCT.SetTableSize(16);
  }
  static std::string AlertCodes() {
    std::string codes;
    for (const ShownAlert& alert : ShownAlerts()) codes += (alert.texts.size() > 1 ? alert.texts[1] : "?") + ";";
    return codes;
  }
};

constexpr int kOK = host::kCharReturn;
constexpr int kCancel = host::kCharEscape;

// The Interlacing dialog shows the state of the first selected frame, whatever the others hold.
TEST_F(DocCommandsTest, TheInterlacingDialogOpensWithTheFirstSelectedFramesState) {
  for (const u8 first : {u8(0), u8(1)}) {
    SCOPED_TRACE(int(first));
    CGIFDoc* doc = MakeEditDoc();
    Record(doc, 0).mInterlaceFlag = first;
    Record(doc, 1).mInterlaceFlag = u8(1 - first);
    Record(doc, 2).mInterlaceFlag = u8(1 - first);
    bool ticked = !first;
    DialogAnswers answers;
    answers.Answer({[&] {
                      ticked = DialogAnswers::On(3);
                      if (first == 0) DialogAnswers::Shoot("dialog_interlacing_not_interlaced");
                    },
                    [] { DialogAnswers::Return(); }});
    EXPECT_TRUE(doc->ObeyCommand(cmd_KLInterlace, nullptr));
    EXPECT_EQ(ticked, first != 0);
    // OK as it opened gives both selected frames that state.
    EXPECT_EQ(Record(doc, 0).mInterlaceFlag, first);
    EXPECT_EQ(Record(doc, 1).mInterlaceFlag, first);
    EXPECT_EQ(Record(doc, 2).mInterlaceFlag, u8(1 - first));
    delete doc;
  }
}

TEST_F(DocCommandsTest, EveryCommandOfTheTableReachesItsDialogActionOrOperation) {
  NavSetStartFolderForTesting(HomeFolder());
  QvRGBColor red{200, 10, 20};
  QvIntPoint32 point{0, 0};
  QvUnsRect32 cropRect{0, 0, 2, 2};  // left, top, bottom, right
  SMouseDownEvent click{};
  struct Row {
    CommandT command;
    int key;             // answers the dialog the command opens
    const char* dialog;  // the title of the first modal window, "" when none should open
    const char* undo;    // the Edit menu's Undo item afterwards
    void* param = nullptr;
    std::function<void(CGIFDoc*)> check = nullptr;
    std::vector<MouseSample> mouse = {};
  };
  const std::vector<Row> rows = {
      {cmd_Revert, 0, "", "Can't Undo"},
      {cmd_Print, 0, "", "Can't Undo"},
      {cmd_KLPrintOne, 0, "", "Can't Undo"},
      {cmd_Save, kCancel, "*", "Can't Undo"},
      {cmd_SaveAs, kCancel, "*", "Can't Undo"},
      {cmd_Copy, 0, "", "Can't Undo"},
      {cmd_Cut, 0, "", "Undo Cut", nullptr, [](CGIFDoc* d) { EXPECT_EQ(Order(d), "2"); }},
      {cmd_Paste, 0, "", "Undo Paste", nullptr, [](CGIFDoc* d) { EXPECT_EQ(d->GetAnimPtr()->GetCount(), 5u); }},
      {cmd_Clear, 0, "", "Undo Delete Frames", nullptr, [](CGIFDoc* d) { EXPECT_EQ(Order(d), "2"); }},
      {cmd_SelectAll, 0, "", "Can't Undo", nullptr, [](CGIFDoc* d) { EXPECT_EQ(Selected(d), "0 1 2"); }},
      {cmd_KLDeselectAll, 0, "", "Can't Undo", nullptr, [](CGIFDoc* d) { EXPECT_EQ(Selected(d), ""); }},
      {cmd_KLResize, kOK, "Resize", "Undo Resize"},
      {cmd_KLCropByDialog, kOK, "Crop", "Undo Crop"},
      {cmd_KLFlipHorizontal, 0, "", "Undo Flip"},
      {cmd_KLFlipVertical, 0, "", "Undo Flip"},
      {cmd_KLRotate, kOK, "Rotate", "Can't Undo"},
      {cmd_KLPlayStop, 0, "", "Can't Undo", nullptr, [](CGIFDoc* d) { EXPECT_TRUE(d->IsPlaying()); }},
      {cmd_KLPause, 0, "", "Can't Undo", nullptr, [](CGIFDoc* d) { EXPECT_TRUE(d->IsPlaying()); }},
      {cmd_KLFirstFrame, 0, "", "Can't Undo", nullptr, [](CGIFDoc* d) { EXPECT_EQ(d->GetCurrentFrame(), 0u); }},
      {cmd_KLLastFrame, 0, "", "Can't Undo", nullptr, [](CGIFDoc* d) { EXPECT_EQ(d->GetCurrentFrame(), 2u); }},
      {cmd_KLGoToFrame, kOK, "Goto Frame Number", "Can't Undo", nullptr,
       [](CGIFDoc* d) { EXPECT_EQ(d->GetCurrentFrame(), 0u); }},
      {cmd_KLFlipSelectedHorizontal, 0, "", "Undo Flip"},
      {cmd_KLFlipSelectedVertical, 0, "", "Undo Flip"},
      {cmd_KLOnionNext, 0, "", "Can't Undo", nullptr,
       [](CGIFDoc* d) { EXPECT_EQ(d->GetFrameViewPtr()->GetOnionSkinningMode(), 1); }},
      {cmd_KLOnionPrevious, 0, "", "Can't Undo", nullptr,
       [](CGIFDoc* d) { EXPECT_EQ(d->GetFrameViewPtr()->GetOnionSkinningMode(), 2); }},
      {cmd_KLOnionOff, 0, "", "Can't Undo", nullptr,
       [](CGIFDoc* d) { EXPECT_EQ(d->GetFrameViewPtr()->GetOnionSkinningMode(), 0); }},
      {cmd_KLNextFrame, 0, "", "Can't Undo", nullptr, [](CGIFDoc* d) { EXPECT_EQ(d->GetCurrentFrame(), 2u); }},
      {cmd_KLPreviousFrame, 0, "", "Can't Undo", nullptr, [](CGIFDoc* d) { EXPECT_EQ(d->GetCurrentFrame(), 0u); }},
      {cmd_KLTransition, kCancel, "*", "Can't Undo"},
      {cmd_KLLooping, kOK, "Looping", "Undo Looping"},
      {cmd_KLLogicalScreenSize, kOK, "Logical Screen Size", "Undo Logical Screen Size"},
      {cmd_KLDelay, kOK, "Frame Delay", "Undo Delay"},
      {cmd_KLDisposal, kOK, "Disposal", "Undo Disposal"},
      // The dialog opens with the first selected frame's state, which OK keeps.
      {cmd_KLInterlace, kOK, "Interlacing", "Undo Interlace", nullptr,
       [](CGIFDoc* d) { EXPECT_EQ(Record(d, 0).mInterlaceFlag, 0); }},
      {cmd_KLRemoveTransparency, 0, "", "Undo Remove Transparency"},
      {cmd_KLImportGIF, kCancel, "*", "Can't Undo"},
      {cmd_KLImportFile, kCancel, "*", "Can't Undo"},
      {cmd_KLImportMultiple, kCancel, "*", "Can't Undo"},
      {cmd_KLImportQuickTime, kCancel, "*", "Can't Undo"},
      {cmd_KLImportPICS, kCancel, "*", "Can't Undo"},
      {cmd_KLExport, kCancel, "*", "Can't Undo"},
      {cmd_KLAlignLeft, 0, "", "Undo Align Left"},
      {cmd_KLAlignRight, 0, "", "Undo Align Right"},
      {cmd_KLAlignTop, 0, "", "Undo Align Top"},
      {cmd_KLAlignBottom, 0, "", "Undo Align Bottom"},
      {cmd_KLCenterHoriz, 0, "", "Undo Centre Horizontally"},
      {cmd_KLCenterVert, 0, "", "Undo Centre Vertically"},
      {cmd_KLSetPos, kOK, "Set Position", "Undo Set Position"},
      {cmd_KLSetHorizPos, kOK, "Set Horizontal Position", "Undo Set Horizontal Position", nullptr,
       [](CGIFDoc* d) { EXPECT_EQ(Record(d, 1).mLeft, 0); }},
      {cmd_KLSetVertPos, kOK, "Set Vertical Position", "Undo Set Vertical Position", nullptr,
       [](CGIFDoc* d) { EXPECT_EQ(Record(d, 1).mTop, 0); }},
      {cmd_KLOffset, kOK, "Offset", "Undo Offset"},
      {cmd_KLUseLocalPalettes, 0, "", "Undo Use Local Palettes"},
      {cmd_KLReduceBitDepth, kOK, "Reduce Colours", "Undo Reduce Bit Depth"},
      {cmd_KLAdjustGlobal, 0, "", "Undo Adjust Global Palette"},
      {cmd_KLForceGlobal, kCancel, "Use Global Palette", "Can't Undo"},
      {cmd_KLLoadGlobalPalette, kCancel, "*", "Can't Undo"},
      {cmd_KLCollapsePalettes, 0, "", "Undo Collapse Palettes"},
      {cmd_KLSetBackgroundColor, 0, "", "Can't Undo", &red,
       [](CGIFDoc* d) { EXPECT_EQ(d->GetBackgroundColor()->green, 10); }},
      {cmd_KLZoomIn, 0, "", "Can't Undo", &point, [](CGIFDoc* d) { EXPECT_EQ(Mag(d), 5); }},
      {cmd_KLZoomOut, 0, "", "Can't Undo", &point, [](CGIFDoc* d) { EXPECT_EQ(Mag(d), 3); }},
      {cmd_KLDropper, 0, "", "Undo Transparent Colour", &click, nullptr, {{0, 0}}},
      {cmd_KLMove, 0, "", "Undo Move Frame", &click, nullptr, {{200, 150}, {205, 150}}},
      {cmd_KLCropToRect, 0, "", "Undo Crop", &cropRect, [](CGIFDoc* d) { EXPECT_EQ(Frame(d, 1).GetWidth(), 2u); }},
      {cmd_KLMenuZoomIn, 0, "", "Can't Undo", nullptr, [](CGIFDoc* d) { EXPECT_EQ(Mag(d), 5); }},
      {cmd_KLMenuZoomOut, 0, "", "Can't Undo", nullptr, [](CGIFDoc* d) { EXPECT_EQ(Mag(d), 3); }},
      {cmd_KLAlphaBrush, 0, "", "Undo Alpha Brush", nullptr, nullptr, {{0, 0}}},
      {cmd_KLDefuzzBrush, 0, "", "Undo Defuzz Brush", nullptr, nullptr, {{0, 0}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.command);
    CGIFDoc* doc = MakeEditDoc();
    ASSERT_EQ(Mag(doc), 4);
    if (row.command == cmd_KLForceGlobal) GiveGlobalPalette(doc);
    // The point under the mouse lies on frame 1 (at 1, 2 on the screen).
    CQvFrameView& canvas = *doc->GetFrameViewPtr();
    std::vector<MouseSample> mouse = row.mouse;
    if (!mouse.empty() && mouse[0].h == 0) mouse[0] = LocalFor(canvas, 2, 3);
    if (!mouse.empty()) click.whereLocal = Point{SInt16(mouse[0].v), SInt16(mouse[0].h)};
    CanvasInputScript input(mouse);
    LPane::SetLastPaneClicked(&canvas);
    const MouseSample middle = LocalFor(canvas, 50, 50);
    Point global{SInt16(middle.v), SInt16(middle.h)};
    canvas.LocalToPortPoint(global);
    canvas.PortToGlobalPoint(global);
    point = {global.h, global.v};
    ClearShownAlerts();

    const std::vector<std::string> titles = Obey(doc, row.command, row.param, row.key);
    if (std::string(row.dialog) == "*") {
      EXPECT_FALSE(titles.empty()) << "a chooser";
    } else if (*row.dialog != 0) {
      ASSERT_FALSE(titles.empty());
      EXPECT_EQ(titles.front(), row.dialog);
    } else {
      EXPECT_TRUE(titles.empty()) << titles.front();
    }
    EXPECT_EQ(AlertCodes(), "");
    EXPECT_EQ(UndoText(doc), row.undo);
    if (row.check) row.check(doc);
    delete doc;
  }
}

// Each menu item's state after the menus were brought up to date: "on Text" or "off Text".
std::map<CommandT, std::string> MenuItems() {
  CKinoloopApp::GetAppPtr()->UpdateMenus();
  std::map<CommandT, std::string> items;
  for (LMenu* menu : LMenuBar::GetCurrentMenuBar()->GetMenus()) {
    SInt16 index = 0;
    CommandT command = 0;
    while (menu->FindNextCommand(index, command)) {
      Str255 text{};
      GetMenuItemText(menu->GetMacMenuH(), index, text);
      if (PString(text) == "-" || command <= 0) continue;
      items[command] = (IsMenuItemEnabled(menu->GetMacMenuH(), UInt16(index)) ? "on " : "off ") + PString(text);
    }
  }
  return items;
}

TEST_F(DocCommandsTest, TheMenusInEachStateOfADocument) {
  enum State { kNoDocument, kEmpty, kOneFrame, kSeveral, kSelection, kPlaying, kStates };
  const char* const names[kStates] = {"no document", "empty", "one frame", "several", "selection", "playing"};
  const bool movies = CKinoloopApp::QuickTimePresent() != 0;
  const bool effects = CKinoloopApp::QuickTimeEffects(2) != nullptr;
  struct Item {
    CommandT command;
    const char* text;
    const char* on;  // per state in the order above, 1 when enabled
  };
  // Play/Stop and Pause change their texts; the rest keep their menus' own.
  const std::vector<Item> expected = {
      {cmd_About, "About Kinoloop…", "111111"},
      {cmd_Preferences, "Preferences…", "111111"},
      {cmd_Quit, "Quit", "111111"},
      {cmd_New, "New", "111111"},
      {cmd_Open, "Open…", "111111"},
      {cmd_Close, "Close", "011111"},
      {cmd_Save, "Save", "001111"},
      {cmd_SaveAs, "Save As…", "001111"},
      {cmd_KLImportGIF, "Import GIF…", "011111"},
      {cmd_KLImportFile, "Import File…", "011111"},
      {cmd_KLImportMultiple, "Import Several Files…", "011111"},
      {cmd_KLImportQuickTime, "Import Movie…", movies ? "011111" : "000000"},
      {cmd_KLImportPICS, "Import Photoshop Layers…", "011111"},
      {cmd_KLExport, "Export Optimised GIF…", "001111"},
      {cmd_Undo, "Can't Undo", "000000"},
      {cmd_Cut, "Cut", "000011"},
      {cmd_Copy, "Copy", "000011"},
      {cmd_Paste, "Paste", "000000"},
      {cmd_Clear, "Clear", "000011"},
      {cmd_SelectAll, "Select All", "011111"},
      {cmd_KLDeselectAll, "Deselect All", "011111"},
      {cmd_KLResize, "Resize…", "001110"},
      {cmd_KLCropByDialog, "Crop…", "001110"},
      {cmd_KLFlipHorizontal, "Flip Horizontally", "001110"},
      {cmd_KLFlipVertical, "Flip Vertically", "001110"},
      {cmd_KLFlipSelectedHorizontal, "Flip Selected Horizontally", "000011"},
      {cmd_KLFlipSelectedVertical, "Flip Selected Vertically", "000011"},
      {cmd_KLDelay, "Delay…", "000011"},
      {cmd_KLDisposal, "Disposal…", "000011"},
      {cmd_KLInterlace, "Interlace…", "000011"},
      {cmd_KLRemoveTransparency, "Remove Transparency", "000011"},
      {cmd_KLAlignLeft, "Align Left", "000011"},
      {cmd_KLAlignRight, "Align Right", "000011"},
      {cmd_KLAlignTop, "Align Top", "000011"},
      {cmd_KLAlignBottom, "Align Bottom", "000011"},
      {cmd_KLCenterHoriz, "Centre Horizontally", "000011"},
      {cmd_KLCenterVert, "Centre Vertically", "000011"},
      {cmd_KLSetPos, "Set Position…", "000011"},
      {cmd_KLSetHorizPos, "Set Horizontal Position…", "000011"},
      {cmd_KLSetVertPos, "Set Vertical Position…", "000011"},
      {cmd_KLOffset, "Offset…", "000011"},
      {cmd_KLPlayStop, "Play Animation", "001111"},
      {cmd_KLPause, "Pause Animation", "000001"},
      {cmd_KLFirstFrame, "First Frame", "000111"},
      {cmd_KLPreviousFrame, "Previous Frame", "000111"},
      {cmd_KLNextFrame, "Next Frame", "000111"},
      {cmd_KLLastFrame, "Last Frame", "000111"},
      {cmd_KLGoToFrame, "Go to Frame…", "001111"},
      {cmd_KLOnionNext, "Onion Skin Next", "011111"},
      {cmd_KLOnionPrevious, "Onion Skin Previous", "011111"},
      {cmd_KLOnionOff, "Onion Skin Off", "011111"},
      {cmd_KLLooping, "Looping…", "011111"},
      {cmd_KLLogicalScreenSize, "Logical Screen Size…", "011110"},
      {cmd_KLTransition, "Transition…", effects ? "000011" : "000000"},
      {cmd_KLMenuZoomIn, "Zoom In", "011111"},
      {cmd_KLMenuZoomOut, "Zoom Out", "011111"},
      {cmd_KLUseLocalPalettes, "Use Local Palettes", "000011"},
      {cmd_KLReduceBitDepth, "Reduce Bit Depth…", "000011"},
      {cmd_KLAdjustGlobal, "Adjust Global Palette", "000011"},
      {cmd_KLForceGlobal, "Force to Global Palette…", "000000"},  // these documents have no global palette
      {cmd_KLLoadGlobalPalette, "Load Global Palette…", "011100"},
      {cmd_KLCollapsePalettes, "Collapse Palettes", "001111"},
      {cmd_KLToolsWindow, "Hide Tools", "111111"},
      {cmd_KLFramesWindow, "Hide Frames", "111111"},
      {cmd_KLPaletteWindow, "Hide Palette", "111111"},
      {cmd_KLBackgroundWindow, "Hide Background", "111111"},
  };

  for (int state = kNoDocument; state < kStates; ++state) {
    SCOPED_TRACE(names[state]);
    CGIFDoc* doc = nullptr;
    if (state != kNoDocument) {
      doc = MakeDoc(state == kEmpty ? 0 : state == kOneFrame ? 1 : 3);
      if (state >= kSeveral) SetCurrent(doc, 1);
      if (state >= kSelection) {
        Select(doc, {1, 2});
        // One selected frame on the global palette, one on its own.
        Record(doc, 2).mLocalCTFlag = 0;
      }
      if (state == kPlaying) doc->ObeyCommand(cmd_KLPlayStop, nullptr);
      Front(doc);
    }
    std::map<CommandT, std::string> items = MenuItems();
    for (const Item& item : expected) {
      SCOPED_TRACE(item.command);
      std::string text = item.text;
      if (item.command == cmd_KLPlayStop && state == kPlaying) text = "Stop Animation";
      const auto found = items.find(item.command);
      ASSERT_NE(found, items.end());
      EXPECT_EQ(found->second, (item.on[state] == '1' ? "on " : "off ") + text);
      items.erase(found);
    }
    // Nothing else but the Window menu's own document items.
    for (const auto& [command, text] : items) ADD_FAILURE() << "unexpected item " << command << " " << text;
    delete doc;
  }
}

// Frames on palettes of their own can be forced only onto a global palette that exists: without
// one the command is off, and reached all the same it is refused as unsupported, asking nothing.
TEST_F(DocCommandsTest, ForceToGlobalNeedsAGlobalPalette) {
  CGIFDoc* doc = MakeEditDoc();
  Front(doc);
  GiveGlobalPalette(doc);
  EXPECT_EQ(MenuItems()[cmd_KLForceGlobal], "on Force to Global Palette…");
  Global(doc).mGlobalCTFlag = 0;
  EXPECT_EQ(MenuItems()[cmd_KLForceGlobal], "off Force to Global Palette…");

  ClearShownAlerts();
  EXPECT_EQ(Obey(doc, cmd_KLForceGlobal), std::vector<std::string>{""}) << "the alert (untitled) and no question";
  EXPECT_EQ(AlertCodes(), "Error 37 Mac Error #0;");
  EXPECT_EQ(UndoText(doc), "Can't Undo");
  EXPECT_EQ(Record(doc, 0).mLocalCTFlag, 1);
  delete doc;
}

TEST_F(DocCommandsTest, PauseReadsUnpauseWhilePausedAndPasteFollowsTheClipboard) {
  CGIFDoc* doc = MakeEditDoc();
  Front(doc);
  EXPECT_EQ(MenuItems()[14], "off Paste");
  doc->ObeyCommand(cmd_Copy, nullptr);
  EXPECT_EQ(MenuItems()[14], "on Paste") << "the clipboard holds the private frames";
  doc->ObeyCommand(cmd_KLPlayStop, nullptr);
  doc->ObeyCommand(cmd_KLPause, nullptr);
  ASSERT_TRUE(doc->IsPaused());
  EXPECT_EQ(MenuItems()[cmd_KLPause], "on Unpause Animation");
  doc->ObeyCommand(cmd_KLPause, nullptr);
  EXPECT_EQ(MenuItems()[cmd_KLPause], "on Pause Animation");
  delete doc;
}

TEST_F(DocCommandsTest, TransitionNeedsTwoNeighbouringSelectedFrames) {
  if (CKinoloopApp::QuickTimeEffects(2) == nullptr) GTEST_SKIP() << "no effects on this platform";
  CGIFDoc* doc = MakeDoc(6);
  Front(doc);
  const std::vector<std::pair<std::vector<u32>, const char*>> cases = {
      {{3, 4}, "on"}, {{3, 4, 5}, "off"}, {{3, 5}, "off"}, {{3}, "off"}};
  for (const auto& [selection, state] : cases) {
    Select(doc, selection);
    EXPECT_EQ(MenuItems()[cmd_KLTransition], std::string(state) + " Transition…") << selection.size();
  }
  delete doc;
}

// Delete (Backspace or forward Delete) and the arrow keys as the user types them, with the document's window in front.
TEST_F(DocCommandsTest, DeleteClearsTheSelectionAndArrowRunsAreOneUndoStep) {
  CGIFDoc* doc = MakeEditDoc();
  Front(doc);
  Select(doc, {});
  Desktop().PostSpecialKey(host::kCharBackspace);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Order(doc), "0 1 2") << "Delete with nothing selected";

  // Three nudges of the current frame, one undo step.
  for (int i = 0; i < 3; ++i) Desktop().PostSpecialKey(host::kCharRight);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Record(doc, 1).mLeft, 4);
  EXPECT_EQ(UndoText(doc), "Undo Nudge Frame");
  Toggle(doc);
  EXPECT_EQ(Record(doc, 1).mLeft, 1);
  EXPECT_EQ(Record(doc, 1).mTop, 2);

  // Held Command: the key is a menu key, not a nudge.
  Toggle(doc);
  Desktop().PostKey(std::string(1, char(host::kCharDown)), host::kModControl);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Record(doc, 1).mTop, 2);

  // At the screen's edge: no move and no undo step, the earlier one stays.
  Record(doc, 1).mTop = 0;
  Desktop().PostSpecialKey(host::kCharUp);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Record(doc, 1).mTop, 0);
  EXPECT_EQ(UndoText(doc), "Undo Nudge Frame");

  // Backspace and the forward Delete key both clear the selected frames.
  for (const uint8_t key : {host::kCharBackspace, host::kCharDelete}) {
    Select(doc, {0, 2});
    Desktop().PostSpecialKey(key);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Order(doc), "1") << int(key);
    EXPECT_EQ(UndoText(doc), "Undo Delete Frames") << int(key);
    Toggle(doc);
    EXPECT_EQ(Order(doc), "0 1 2") << int(key);
  }
  EXPECT_EQ(AlertCodes(), "");
  delete doc;
}

// Showing another frame ends a run, even when the first frame comes back before the next key.
TEST_F(DocCommandsTest, ANudgeRunEndsWhenAnotherFrameIsShown) {
  CGIFDoc* doc = MakeEditDoc();
  Front(doc);
  auto key = [&](int c) {
    Desktop().PostSpecialKey(c);
    ASSERT_TRUE(Settle());
  };
  key(host::kCharRight);
  key(host::kCharRight);
  doc->ObeyCommand(cmd_KLNextFrame, nullptr);
  doc->ObeyCommand(cmd_KLPreviousFrame, nullptr);
  key(host::kCharDown);
  EXPECT_EQ(Record(doc, 1).mLeft, 3);
  EXPECT_EQ(Record(doc, 1).mTop, 3);
  Toggle(doc);
  EXPECT_EQ(Record(doc, 1).mLeft, 3) << "the earlier run is its own step";
  EXPECT_EQ(Record(doc, 1).mTop, 2);
  delete doc;
}

TEST_F(DocCommandsTest, CropByDialogStartsFromTheMarqueeCutToTheFrame) {
  struct Case {
    const char* name;
    QvIntRect32 marquee;  // logical screen: left, top, bottom, right
    int width, height;    // of the cropped frame (frame 1 is 4 x 3 at 1, 2)
  };
  const Case cases[] = {
      {"inside", {2, 3, 5, 4}, 2, 2},
      {"reaching past the right and bottom", {3, 3, 50, 50}, 2, 2},
      {"reaching past the left and top", {0, 0, 4, 3}, 2, 2},
      {"around the frame", {0, 0, 90, 90}, 4, 3},
      {"beside the frame", {20, 20, 30, 30}, 4, 3},
      {"none shown", {0, 0, 0, 0}, 4, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CGIFDoc* doc = MakeEditDoc();
    FakeMarquee marquee(c.marquee);
    ClearShownAlerts();
    EXPECT_EQ(Obey(doc, cmd_KLCropByDialog, nullptr, kOK), std::vector<std::string>{"Crop"});
    EXPECT_EQ(AlertCodes(), "") << "the preset is accepted as it stands";
    EXPECT_EQ(Frame(doc, 1).GetWidth(), u32(c.width));
    EXPECT_EQ(Frame(doc, 1).GetHeight(), u32(c.height));
    EXPECT_EQ(marquee.invalidated, 1);
    delete doc;
  }

  // The crop tool's own marquee, with none drawn: the whole frame.
  CGIFDoc* doc = MakeEditDoc();
  ClearShownAlerts();
  EXPECT_EQ(Obey(doc, cmd_KLCropByDialog, nullptr, kOK), std::vector<std::string>{"Crop"});
  EXPECT_EQ(AlertCodes(), "");
  EXPECT_EQ(UndoText(doc), "Undo Crop");
  EXPECT_EQ(Frame(doc, 1).GetWidth(), 4u);
  delete doc;
}

TEST_F(DocCommandsTest, AFailedCommandIsReportedAndLeavesNoUndoStep) {
  CGIFDoc* doc = MakeEditDoc();
  FakeMarquee marquee({2, 3, 5, 4});

  // The crop is made, then the marquee cannot be taken away: nothing is posted, nothing changed.
  doc->ObeyCommand(cmd_Clear, nullptr);
  ASSERT_EQ(UndoText(doc), "Undo Delete Frames");
  Toggle(doc);
  marquee.failInvalidate = true;
  ClearShownAlerts();
  Obey(doc, cmd_KLCropByDialog, nullptr, kOK);
  EXPECT_EQ(AlertCodes(), "Error 27 Mac Error #0;");
  EXPECT_EQ(UndoText(doc), "Can't Undo") << "the pending step is dropped too";
  EXPECT_EQ(Frame(doc, 1).GetWidth(), 4u);
  EXPECT_EQ(Order(doc), "0 1 2");

  // Running out of memory is reported as such.
  marquee.failInvalidate = false;
  marquee.failRead = true;
  ClearShownAlerts();
  Obey(doc, cmd_KLCropByDialog);
  EXPECT_EQ(AlertCodes(), "Error 2 Mac Error #-108;");

  // A cancel says nothing and keeps the step there was.
  doc->ObeyCommand(cmd_Clear, nullptr);
  ClearShownAlerts();
  NavSetStartFolderForTesting(HomeFolder());
  Obey(doc, cmd_KLLoadGlobalPalette, nullptr, kCancel);
  Obey(doc, cmd_KLExport, nullptr, kCancel);
  EXPECT_EQ(AlertCodes(), "");
  EXPECT_EQ(UndoText(doc), "Undo Delete Frames");
  delete doc;
}

TEST_F(DocCommandsTest, CommandsSentWithoutTheirParameterDoNothing) {
  CGIFDoc* doc = MakeEditDoc();
  const QvRGBColor background = *doc->GetBackgroundColor();
  for (CommandT command :
       {cmd_KLSetBackgroundColor, cmd_KLZoomIn, cmd_KLZoomOut, cmd_KLDropper, cmd_KLMove, cmd_KLCropToRect}) {
    SCOPED_TRACE(command);
    ClearShownAlerts();
    CanvasInputScript input({{200, 150}, {230, 150}});
    EXPECT_EQ(Obey(doc, command), std::vector<std::string>{});
    EXPECT_EQ(AlertCodes(), "");
    EXPECT_EQ(UndoText(doc), "Can't Undo");
    EXPECT_EQ(Mag(doc), 4);
    EXPECT_EQ(Record(doc, 1).mLeft, 1);
    EXPECT_EQ(doc->GetBackgroundColor()->red, background.red);
  }
  delete doc;
}

TEST_F(DocCommandsTest, ToolClicksThatChangeNothingLeaveNoUndoStep) {
  CGIFDoc* doc = MakeEditDoc();
  CQvFrameView& canvas = *doc->GetFrameViewPtr();
  SMouseDownEvent click{};
  {
    // The click lies beside the screen, though the mouse has come onto the frame since.
    CanvasInputScript input({LocalFor(canvas, 2, 3)});
    click.whereLocal = Point{-500, -500};
    doc->ObeyCommand(cmd_KLDropper, &click);
  }
  EXPECT_EQ(UndoText(doc), "Can't Undo");
  {
    // Moved and moved back.
    CanvasInputScript input({{200, 150}, {230, 150}, {200, 150}});
    doc->ObeyCommand(cmd_KLMove, &click);
  }
  EXPECT_EQ(UndoText(doc), "Can't Undo");
  EXPECT_EQ(Record(doc, 1).mLeft, 1);
  delete doc;
}

// Close and Page Setup are the framework's document's; 12004 is the crop tool's own and nobody's here.
TEST_F(DocCommandsTest, CommandsOutsideTheTableGoToTheFramework) {
  CGIFDoc* doc = MakeEditDoc();
  doc->SetModified(false);
  EXPECT_TRUE(doc->ObeyCommand(cmd_PageSetup, nullptr));
  EXPECT_FALSE(doc->ObeyCommand(cmd_KLCropTool, nullptr));
  EXPECT_TRUE(doc->ObeyCommand(cmd_Close, nullptr));
  EXPECT_TRUE(LDocument::GetDocumentList().empty()) << "closed";
}

TEST_F(DocCommandsTest, GoToFrameAsksWithinTheFramesAndLogicalSizeWaitsWhilePlaying) {
  CGIFDoc* doc = MakeDoc(1);
  DialogAnswers answers;
  std::string prompt, value;
  answers.Answer({[&] {
                    prompt = DialogAnswers::Text(QvPromptDialog::kPromptPaneID);
                    value = DialogAnswers::Text(QvPromptDialog::kFieldPaneID);
                    DialogAnswers::SetText(QvPromptDialog::kFieldPaneID, "2");
                    DialogAnswers::Return();
                  },
                  [] { DialogAnswers::Escape(); }});
  EXPECT_EQ(Obey(doc, cmd_KLGoToFrame), std::vector<std::string>{"Goto Frame Number"});
  EXPECT_EQ(prompt, "Please enter a frame # from 1 to 1");
  EXPECT_EQ(value, "1");
  EXPECT_EQ(answers.Beeps(), 1u) << "2 is past the last frame";
  EXPECT_EQ(doc->GetCurrentFrame(), 0u);
  delete doc;

  doc = MakeEditDoc();
  doc->ObeyCommand(cmd_KLPlayStop, nullptr);
  ASSERT_TRUE(doc->IsPlaying());
  EXPECT_EQ(Obey(doc, cmd_KLLogicalScreenSize), std::vector<std::string>{});
  delete doc;
}

// The undoer ends its action before the document's animation goes.
TEST_F(DocCommandsTest, ClosingADocumentEndsItsUndoStepWhileTheDocumentIsWhole) {
  CGIFDoc* doc = MakeEditDoc();
  i64 seen = -1;
  doc->PostAction(new LookingAction(doc, &seen));
  delete doc;
  EXPECT_EQ(seen, 3);

  // A live nudge run, too.
  doc = MakeEditDoc();
  Front(doc);
  Desktop().PostSpecialKey(host::kCharLeft);
  ASSERT_TRUE(Settle());
  ASSERT_NE(HeldAction(doc), nullptr);
  delete doc;
}

// A key whose move fails is reported as a command's failure is, and the key still goes nowhere else.
TEST_F(DocCommandsTest, AKeyThatFailsIsReported) {
  CGIFDoc* doc = MakeEditDoc();
  Front(doc);
  // The current frame is not a GIF frame: the nudge cannot read its place.
  QvColorTable palette(16);
  QvImage* odd = new QvIndexedImage(4, 3, &palette, QvDefaultRowBytesProc, nullptr, 1);
  delete doc->GetAnimPtr()->Swap(1, odd);
  EventRecord event{};
  event.what = keyDown;
  event.message = host::kCharRight;
  ClearShownAlerts();
  EXPECT_FALSE(doc->HandleKeyPress(event));
  EXPECT_EQ(ShownAlerts().size(), 1u);
  EXPECT_EQ(UndoText(doc), "Can't Undo");
  delete doc;
}

// The tools' clicks with the real mouse reach the table: the zoom tool zooms about the click, the
// dropper's click makes its undo step, a move-tool click that does not move leaves none.
TEST_F(DocCommandsTest, TheToolsClicksReachTheTable) {
  HideFloatingWindows();
  CGIFDoc* doc = MakeDoc(1);
  delete doc->GetAnimPtr()->Swap(0, MakeFrame(7, 40, 30, 20, 10));
  Front(doc);
  CQvFrameView& canvas = *doc->GetFrameViewPtr();
  auto clickAt = [&](long x, long y) {
    short h = 0, v = 0;
    canvas.LogScrToLocal(x, y, h, v);
    Point global{v, h};
    canvas.LocalToPortPoint(global);
    canvas.PortToGlobalPoint(global);
    Desktop().PostMouseDown(global.h, global.v);
    Desktop().PostMouseUp(global.h, global.v);
    ASSERT_TRUE(Settle());
  };

  KLCanvasTools::SetTool(kKLToolArrow);
  clickAt(30, 20);
  EXPECT_EQ(UndoText(doc), "Can't Undo");
  KLCanvasTools::SetTool(kKLToolDropper);
  clickAt(30, 20);
  EXPECT_EQ(UndoText(doc), "Undo Transparent Colour");
  EXPECT_EQ(Record(doc, 0).mTransparencyFlag, 1);
  KLCanvasTools::SetTool(kKLToolZoom);
  clickAt(50, 50);
  EXPECT_EQ(Mag(doc), 5);
  KLCanvasTools::SetTool(kKLToolArrow);
  EXPECT_EQ(AlertCodes(), "");
  delete doc;
}

// The dropper decides on the point of its click, wherever the pointer has gone by the time the click
// is handled: a click on the frame counts after the pointer left the screen, and a click beside the
// screen makes no step, even with the pointer on the frame, so the step before stays the one undone.
TEST_F(DocCommandsTest, TheDropperDecidesOnTheClicksPointNotWhereThePointerWentSince) {
  HideFloatingWindows();
  CGIFDoc* doc = MakeDoc(1);
  delete doc->GetAnimPtr()->Swap(0, MakeFrame(7, 40, 30, 20, 10));
  Front(doc);
  KLCanvasTools::SetTool(kKLToolDropper);
  CQvFrameView& canvas = *doc->GetFrameViewPtr();
  auto global = [&](long x, long y) {
    short h = 0, v = 0;
    canvas.LogScrToLocal(x, y, h, v);
    Point p{v, h};
    canvas.LocalToPortPoint(p);
    canvas.PortToGlobalPoint(p);
    return p;
  };
  // Pressed at one point, let go at another.
  auto press = [&](Point down, Point up) {
    Desktop().PostMouseDown(down.h, down.v);
    Desktop().PostMouseMove(up.h, up.v);
    Desktop().PostMouseUp(up.h, up.v);
    ASSERT_TRUE(Settle());
  };
  const Point onFrame = global(30, 20);
  // Beside the logical screen, still on the canvas.
  const Point beside = global(-5, 20);
  {
    short h = 0, v = 0;
    canvas.LogScrToLocal(-5, 20, h, v);
    long x = 0, y = 0;
    ASSERT_FALSE(canvas.LocalToLogScr(h, v, x, y));
    Rect frame;
    canvas.CalcLocalFrameRect(frame);
    ASSERT_TRUE(h >= frame.left && h < frame.right) << "the canvas shows no margin beside the screen";
  }
  const Point away{SInt16(onFrame.v + 400), SInt16(onFrame.h + 500)};

  press(onFrame, away);
  EXPECT_EQ(UndoText(doc), "Undo Transparent Colour") << "the click on the frame was lost";
  EXPECT_EQ(Record(doc, 0).mTransparencyFlag, 1);

  press(beside, onFrame);
  Toggle(doc);
  EXPECT_EQ(Record(doc, 0).mTransparencyFlag, 0) << "undo took back an empty step, not the colour";
  EXPECT_EQ(AlertCodes(), "");
  KLCanvasTools::SetTool(kKLToolArrow);
  delete doc;
}

}  // namespace
