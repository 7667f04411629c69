// The palette window: what it shows for the current document and frame, the colour editor and its
// undo step, and which tables an entry edit writes.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ActionTestSupport.h"
#include "CanvasInputScript.h"
#include "PaletteTestSupport.h"
#include "application/actions/CAlphaAction.h"
#include "application/actions/CCropAction.h"
#include "application/actions/CDefuzzAction.h"
#include "application/actions/CKLDelayAction.h"
#include "application/actions/CKLFlipFrames.h"
#include "application/actions/CKLFlipImage.h"
#include "application/actions/CPaletteAction.h"
#include "application/actions/CQvDropperAction.h"
#include "application/actions/CResizeAction.h"
#include "application/commands/KLImportCommands.h"
#include "application/controls/CColorSlider.h"
#include "application/controls/CQvPalette.h"
#include "application/windows/CFramesWindow.h"
#include "application/windows/CPaletteWindow.h"
#include "platform/host/Host.h"
#include "platform/toolbox/EventsInternal.h"
#include "platform/toolbox/MacWindows.h"
#include "qvcode2/gif/GIFFrameTestSupport.h"
#include "qvcode2/gif/QvGIFGlobalInfo.h"

using namespace actiontest;

namespace {

class PaletteWindowTest : public ActionTest {
 protected:
  // The real windows, not the recording doubles.
  void RegisterTestClasses() override {}

  static CPaletteWindow* Palette() { return CKinoloopApp::GetPaletteWindow(); }
  static CQvPalette* Grid() { return dynamic_cast<CQvPalette*>(Palette()->FindPaneByID(CPaletteWindow::pane_Grid)); }
  static CColorSlider* Slider(int channel) {
    return dynamic_cast<CColorSlider*>(Palette()->FindPaneByID(PaneIDT(70 + channel)));
  }
  static std::string Text(PaneIDT id) {
    Str255 text{};
    Palette()->FindPaneByID(id)->GetDescriptor(text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
  }
  static bool Enabled(PaneIDT id) { return Palette()->FindPaneByID(id)->IsEnabled(); }

  // A document of `frames` frames in front, the current one, as the user would have it.
  CGIFDoc* OpenInFront(u32 frames) {
    // The start's own events first: they activate its document.
    EXPECT_TRUE(Settle());
    CGIFDoc* doc = Open(frames);
    doc->GetWindowPtr()->Select();
    EXPECT_TRUE(Settle());
    EXPECT_EQ(CKinoloopApp::GetCurrentDocPtr(), doc);
    return doc;
  }
  // A document of `frames` frames shown in the palette window.
  CGIFDoc* Open(u32 frames) {
    CGIFDoc* doc = MakeDoc(frames);
    Palette()->ListenToMessage(msg_KLSetDocument, doc);
    return doc;
  }
  static void GoToFrame(u32 index) {
    KLSetFrameRecord record{FourCC("CFrS"), &index};
    Palette()->ListenToMessage(msg_KLSetFrame, &record);
  }
  static QvRGBColor Entry(CGIFDoc* doc, u32 frame, u32 entry) {
    return Frame(doc, frame).GetImagePtr()->GetColorTablePtr()->GetTableColor(entry);
  }
  static std::string Str(const QvRGBColor& c) {
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
  }
  // Clicks the grid's cell of entry `entry` (from 1) with the mouse.
  void ClickEntry(SInt32 entry) {
    // The grid shows below the editor only in the grown window.
    LPane* zoomState = Palette()->FindPaneByID(CPaletteWindow::pane_ZoomState);
    if (zoomState->GetValue() == 0) zoomState->SetValue(1);
    EXPECT_TRUE(Settle());
    Rect frame;
    Grid()->CalcPortFrameRect(frame);
    const SInt32 pitchX = (frame.right - frame.left - 1) / Grid()->GetColumns();
    const SInt32 pitchY = (frame.bottom - frame.top - 1) / Grid()->GetRows();
    const SInt32 column = (entry - 1) % Grid()->GetColumns(), row = (entry - 1) / Grid()->GetColumns();
    ClickInWindow(Palette()->GetMacWindow(), Point{SInt16(frame.top + row * pitchY + pitchY / 2 + 1),
                                                   SInt16(frame.left + column * pitchX + pitchX / 2 + 1)});
    EXPECT_TRUE(Settle());
  }
  // Frames without tables of their own, drawing with a global table of 16 entries.
  static QvGIFGlobalInfo& UseGlobalTable(CGIFDoc* doc, const std::vector<u32>& keepLocal = {}) {
    auto* global = dynamic_cast<QvGIFGlobalInfo*>(doc->GetAnimPtr()->GetFormatInfoPtr());
    EXPECT_NE(global, nullptr);
    global->mGlobalCTFlag = 1;
    global->mGlobalCT = *Frame(doc, 0).GetImagePtr()->GetColorTablePtr();
    for (u32 i = 0; i < doc->GetAnimPtr()->GetCount(); ++i)
      Record(doc, i).mLocalCTFlag = std::find(keepLocal.begin(), keepLocal.end(), i) != keepLocal.end() ? 1 : 0;
    return *global;
  }
};

TEST_F(PaletteWindowTest, CaptionNamesTheFrameItsTableAndItsDepth) {
  EXPECT_EQ(Palette()->CaptionText(), "(No frame)");
  CGIFDoc* doc = Open(10);
  EXPECT_EQ(Palette()->CaptionText(), "Frame #1 (Local) 4 bit");
  GoToFrame(9);
  EXPECT_EQ(Palette()->CaptionText(), "Frame #10 (Local) 4 bit");

  struct Case {
    u32 entries;
    u8 local;
    const char* caption;
  };
  for (const Case& c : {Case{256, 1, "Frame #10 (Local) 8 bit"}, Case{2, 1, "Frame #10 (Local) 1 bit"},
                        Case{16, 0, "Frame #10 (Global) 4 bit"}}) {
    Frame(doc, 9).GetImagePtr()->GetColorTablePtr()->SetTableSize(c.entries);
    Record(doc, 9).mLocalCTFlag = c.local;
    EXPECT_EQ(Palette()->CaptionText(), c.caption);
  }

  Palette()->ListenToMessage(msg_KLSetDocument, nullptr);
  EXPECT_EQ(Palette()->CaptionText(), "(No frame)");
  EXPECT_EQ(Palette()->GetShownTable(), nullptr);
}

TEST_F(PaletteWindowTest, WithoutFramesOrDocumentNothingCanBeEdited) {
  Open(2);
  EXPECT_EQ(Grid()->GetValue(), 1);
  for (PaneIDT id : {70, 73, 80, 83, 30, 31, 32}) EXPECT_TRUE(Enabled(id)) << id;

  Palette()->ListenToMessage(msg_KLSetDocument, nullptr);
  EXPECT_EQ(Grid()->GetValue(), 0);
  for (PaneIDT id : {70, 71, 72, 73, 80, 85, 30, 31, 32}) EXPECT_FALSE(Enabled(id)) << id;

  Open(0);
  EXPECT_EQ(Palette()->CaptionText(), "(No frame)");
  EXPECT_EQ(Palette()->GetShownTable(), nullptr);
  EXPECT_EQ(Grid()->GetValue(), 0);
  for (PaneIDT id : {70, 73, 80, 30}) EXPECT_FALSE(Enabled(id)) << id;
}

TEST_F(PaletteWindowTest, AFrameIndexOutsideTheAnimationShowsNoTable) {
  Open(2);
  GoToFrame(5);
  EXPECT_EQ(Palette()->GetShownTable(), nullptr);
  EXPECT_EQ(Palette()->CaptionText(), "(No frame)");
  EXPECT_EQ(Grid()->GetValue(), 0);
  EXPECT_EQ(ErrorOf([] { Palette()->ListenToMessage(msg_KLSetFrame, nullptr); }), 27u);
}

TEST_F(PaletteWindowTest, PickingAnEntryShowsItsComponentsInDecimalAndHex) {
  CGIFDoc* doc = Open(1);
  Frame(doc, 0).GetImagePtr()->GetColorTablePtr()->SetTableColor(4, 10, 255, 0);
  Grid()->SetValue(5);
  EXPECT_EQ(Text(80) + " " + Text(81) + " " + Text(82), "10 255 0");
  EXPECT_EQ(Text(83) + " " + Text(84) + " " + Text(85), "0A FF 00");
  QvRGBColor shown{};
  Slider(1)->GetColor(&shown);
  EXPECT_EQ(Str(shown), "10,255,0");
}

TEST_F(PaletteWindowTest, DragsOnOneEntryAreOneUndoStepOnTheEditedFrame) {
  CGIFDoc* doc = Open(2);
  Grid()->SetValue(3);
  const QvRGBColor before = Entry(doc, 0, 2);
  const QvRGBColor otherFrame = Entry(doc, 1, 2);

  for (int v : {5, 9, 12}) Slider(0)->SetValue(v);
  for (int v : {40, 41}) Slider(2)->SetValue(v);
  EXPECT_EQ(Str(Entry(doc, 0, 2)), std::to_string(12) + "," + std::to_string(before.green) + ",41");
  EXPECT_EQ(Text(80), "12");
  EXPECT_EQ(Text(85), "29");
  EXPECT_EQ(UndoText(doc), "Undo Palette Colour");
  // Frames with their own tables: only the edited frame's changes.
  EXPECT_EQ(Str(Entry(doc, 1, 2)), Str(otherFrame));
  EXPECT_EQ(Str(Record(doc, 0).mLocalCT.GetTableColor(2)), Str(Entry(doc, 0, 2)));

  // Undo acts on the frame that was edited, also when another frame is shown by then.
  GoToFrame(1);
  Toggle(doc);
  EXPECT_EQ(Str(Entry(doc, 0, 2)), Str(before));
  EXPECT_EQ(Str(Entry(doc, 1, 2)), Str(otherFrame));
  Toggle(doc);
  EXPECT_EQ(Str(Entry(doc, 0, 2)), "12," + std::to_string(before.green) + ",41");
  EXPECT_EQ(Str(Entry(doc, 1, 2)), Str(otherFrame));
}

// Whatever comes between two slider movements on the same entry and frame ends the first step.
TEST_F(PaletteWindowTest, AnUndoAnotherStepOrAnotherFrameShownBetweenMovementsEndsTheStep) {
  const std::vector<std::pair<const char*, std::function<void(CGIFDoc*)>>> breaks = {
      {"undo and redo", [](CGIFDoc* doc) { Toggle(doc), Toggle(doc); }},
      {"another step", [](CGIFDoc*) { Palette()->ListenToMessage(CPaletteWindow::msg_AddTransparent, nullptr); }},
      {"another frame shown and back", [](CGIFDoc*) { GoToFrame(1), GoToFrame(0); }},
  };
  for (const auto& [name, between] : breaks) {
    SCOPED_TRACE(name);
    CGIFDoc* doc = Open(2);
    Grid()->SetValue(3);
    Slider(0)->SetValue(5);
    between(doc);
    Slider(0)->SetValue(9);
    EXPECT_EQ(Entry(doc, 0, 2).red, 9);
    Toggle(doc);
    EXPECT_EQ(Entry(doc, 0, 2).red, 5) << "only the movement after the break is undone";
    delete doc;
  }
}

TEST_F(PaletteWindowTest, ANewPickOrDocumentStartsANewStep) {
  CGIFDoc* doc = Open(1);
  Grid()->SetValue(2);
  Slider(0)->SetValue(1);
  LAction* first = HeldAction(doc);
  ASSERT_NE(first, nullptr);
  Slider(1)->SetValue(2);
  EXPECT_EQ(HeldAction(doc), first);
  Grid()->SetValue(2);
  Slider(1)->SetValue(3);
  ASSERT_NE(HeldAction(doc), nullptr);
  Palette()->ListenToMessage(msg_KLSetDocument, doc);
  EXPECT_EQ(Grid()->GetValue(), 1);
  // The first step was replaced in the undoer: only the last survives.
  Toggle(doc);
  EXPECT_EQ(Entry(doc, 0, 1).green, 2);
}

TEST_F(PaletteWindowTest, AGlobalEditLeavesFramesWithLocalTablesAlone) {
  CGIFDoc* doc = Open(3);
  QvGIFGlobalInfo& global = UseGlobalTable(doc, {1});
  const QvRGBColor local = Entry(doc, 1, 7);
  Grid()->SetValue(8);
  Slider(1)->SetValue(77);
  EXPECT_EQ(global.mGlobalCT.GetTableColor(7).green, 77);
  EXPECT_EQ(Entry(doc, 0, 7).green, 77);
  EXPECT_EQ(Entry(doc, 2, 7).green, 77);
  EXPECT_EQ(Str(Entry(doc, 1, 7)), Str(local));
  Toggle(doc);
  EXPECT_EQ(Str(global.mGlobalCT.GetTableColor(7)), Str(local));
  EXPECT_EQ(Str(Entry(doc, 2, 7)), Str(local));
}

TEST_F(PaletteWindowTest, AnEntryPastAShorterTableIsNotWritten) {
  CGIFDoc* doc = Open(2);
  UseGlobalTable(doc);
  Frame(doc, 1).GetImagePtr()->GetColorTablePtr()->SetTableSize(4);
  Grid()->SetValue(10);
  Slider(0)->SetValue(200);
  EXPECT_EQ(Entry(doc, 0, 9).red, 200);
  EXPECT_EQ(Frame(doc, 1).GetImagePtr()->GetColorTablePtr()->GetTableSize(), 4u);
}

TEST_F(PaletteWindowTest, TheTransparencyButtonsFollowThePick) {
  CGIFDoc* doc = Open(1);
  for (PaneIDT id : {30, 31, 32}) EXPECT_TRUE(Enabled(id));
  Frame(doc, 0).GetImagePtr()->GetColorTablePtr()->SetTableSize(0);
  Palette()->ListenToMessage(msg_KLSetDocument, doc);
  for (PaneIDT id : {30, 31, 32}) EXPECT_FALSE(Enabled(id));
  // Without a document the buttons do nothing at all.
  CKinoloopApp::GetFramesWindow()->ListenToMessage(msg_KLSetDocument, nullptr);
  Palette()->ListenToMessage(CPaletteWindow::msg_OnlyTransparent, nullptr);
  EXPECT_EQ(UndoText(doc), "Can't Undo");
}

// The transparency buttons under the real mouse: each posts its action on the current frame for the
// picked entry, and Undo from the keyboard takes it back.
TEST_F(PaletteWindowTest, TheTransparencyButtonsClickedPostUndoableActions) {
  CGIFDoc* doc = Open(1);  // every pixel of the frame is entry 0
  // The buttons act on the current document: the one whose window is in front.
  // (after the events still waiting from the start, which activate the start's own document).
  ASSERT_TRUE(Settle());
  doc->GetWindowPtr()->Select();
  ASSERT_TRUE(Settle());
  ASSERT_EQ(CKinoloopApp::GetCurrentDocPtr(), doc);
  Grid()->SetValue(1);  // entry 0 picked
  ASSERT_TRUE(Settle());
  ASSERT_TRUE(Enabled(30));
  const auto click = [&](PaneIDT id) {
    Rect frame;
    Palette()->FindPaneByID(id)->CalcPortFrameRect(frame);
    ClickInWindow(Palette()->GetMacWindow(),
                  Point{SInt16((frame.top + frame.bottom) / 2), SInt16((frame.left + frame.right) / 2)});
    EXPECT_TRUE(Settle());
  };
  // The frame's mask and flag: every pixel is entry 0, so each button either hides all twelve or none.
  const auto state = [&] {
    const QvGIFFrame& frame = Frame(doc, 0);
    return MaskBits(frame) + " flag " + std::to_string(frame.GetTransparencyFlag());
  };
  const std::string opaque = state();
  click(30);  // Only
  const std::string hidden = state();
  EXPECT_NE(hidden, opaque);
  EXPECT_EQ(hidden.find(" flag 1"), 12u) << hidden;
  EXPECT_NE(UndoText(doc), "Can't Undo");
  Shortcut('z');
  ASSERT_TRUE(Settle());
  EXPECT_EQ(state(), opaque);
  click(31);  // Add
  EXPECT_EQ(state(), hidden);
  click(32);  // Remove
  EXPECT_EQ(state().substr(0, 12), opaque.substr(0, 12));
  Shortcut('z');
  ASSERT_TRUE(Settle());
  EXPECT_EQ(state(), hidden);
}

// Crop, resize, flip and the undo of a brush stroke put another frame object in the current frame's
// place and keep the old one in their undo step, which the next action frees. The window must show
// and pick from the frame as it is now, never from the table of a frame that was taken out.
TEST_F(PaletteWindowTest, AFrameTakenOutByAnActionIsNeverReadAfterItsStepIsFreed) {
  struct Case {
    const char* name;
    std::function<void(CGIFDoc*)> replace;
  };
  const Case cases[] = {
      {"flip", [](CGIFDoc* d) { d->PostAction(new CKLFlipImage(5000, 4, 0, d, kQvKLFlipHorizontal)); }},
      {"flip selected", [](CGIFDoc* d) { d->PostAction(new CKLFlipFrames(5000, 4, 0, d, kQvKLFlipVertical)); }},
      {"crop 2 x 3", [](CGIFDoc* d) { d->PostAction(new CCropAction(0, d, QvUnsRect32{1, 0, 3, 3})); }},
      {"resize", [](CGIFDoc* d) { d->PostAction(new CResizeAction(0, d, 8, 6)); }},
      {"alpha stroke undone",
       [](CGIFDoc* d) {
         d->PostAction(new CAlphaAction(0, d));
         Toggle(d);
       }},
      {"defuzz stroke undone and redone",
       [](CGIFDoc* d) {
         d->PostAction(new CDefuzzAction(0, d));
         Toggle(d);
         Toggle(d);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CGIFDoc* doc = OpenInFront(3);
    Frame(doc, 1).GetImagePtr()->GetColorTablePtr()->SetTableColor(2, 91, 92, 93);
    Select(doc, {1});
    SetCurrent(doc, 1);
    GoToFrame(1);
    Palette()->Draw(nullptr);

    c.replace(doc);
    // The next step frees the one that holds the old frame.
    doc->PostAction(new CKLDelayAction(30, 5000, 5, 0, doc));
    Palette()->Draw(nullptr);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Grid()->GetColorTablePtr(), Frame(doc, 1).GetImagePtr()->GetColorTablePtr());
    EXPECT_EQ(Palette()->CaptionText(), "Frame #2 (Local) 4 bit");

    ClickEntry(3);
    EXPECT_EQ(Grid()->GetValue(), 3);
    EXPECT_EQ(Text(80) + " " + Text(81) + " " + Text(82), "91 92 93");
    delete doc;
  }
}

// Playback moves the canvas from frame to frame without telling the palette window; after a pause
// the window still shows the frame it showed, and an edit made there goes to that frame's table.
TEST_F(PaletteWindowTest, AnEditAfterAPausedPlaybackGoesToTheTableTheWindowShows) {
  for (const u32 secondTableSize : {16u, 2u}) {
    SCOPED_TRACE(secondTableSize);
    mApp->SetSleepTime(1);
    CGIFDoc* doc = OpenInFront(3);
    Frame(doc, 1).GetImagePtr()->GetColorTablePtr()->SetTableSize(secondTableSize);
    const QvRGBColor before = Entry(doc, 0, 2);

    doc->ListenToMessage(msg_KLPlayPause, nullptr);
    for (int pass = 0; pass < 10000 && doc->GetCurrentFrame() != 1; ++pass) Pass();
    ASSERT_EQ(doc->GetCurrentFrame(), 1u);
    doc->ListenToMessage(msg_KLPlayPause, nullptr);
    ASSERT_TRUE(doc->IsPaused());
    ASSERT_EQ(Palette()->CaptionText(), "Frame #1 (Local) 4 bit");

    ClickEntry(3);
    ASSERT_EQ(Grid()->GetValue(), 3);
    EXPECT_NO_THROW(Slider(0)->SetValue(77));
    EXPECT_EQ(Palette()->CaptionText(), "Frame #1 (Local) 4 bit");
    EXPECT_EQ(Entry(doc, 0, 2).red, 77);
    EXPECT_EQ(Record(doc, 0).mLocalCT.GetTableColor(2).red, 77);
    EXPECT_EQ(Text(80), "77");
    if (secondTableSize > 2) {
      EXPECT_NE(Entry(doc, 1, 2).red, 77);
    }
    Toggle(doc);
    EXPECT_EQ(Str(Entry(doc, 0, 2)), Str(before));
    doc->ListenToMessage(msg_KLStop, nullptr);
    delete doc;
  }
}

// Each floating window shows the state it describes: the colour the dropper took, nothing of a
// document no longer shown, and nothing at all before a document is.
TEST_F(PaletteWindowTest, TheEditorShowsTheColourItDescribesOrNone) {
  CGIFDoc* doc = OpenInFront(2);
  EXPECT_EQ(Text(80) + " " + Text(81) + " " + Text(82), "0 255 0");  // entry 1 of frame 1
  {
    QvImageLock lock(*Frame(doc, 0).GetImagePtr());
    lock.Pixels()[1] = 5;
  }
  // The dropper on pixel (1, 0) of the first frame, which has index 5: (80, 175, 5).
  const MouseSample local = LocalFor(*doc->GetFrameViewPtr(), 1, 0);
  SMouseDownEvent click{};
  click.whereLocal = Point{SInt16(local.v), SInt16(local.h)};
  CQvDropperAction::Click(doc, click);
  EXPECT_EQ(Grid()->GetValue(), 6);
  EXPECT_EQ(Text(80) + " " + Text(81) + " " + Text(82), "80 175 5");
  EXPECT_EQ(Text(83) + " " + Text(84) + " " + Text(85), "50 AF 05");
  QvRGBColor shown{};
  Slider(0)->GetColor(&shown);
  EXPECT_EQ(Str(shown), "80,175,5");

  // A new, empty document: nothing of the last one's colours stays.
  Shortcut('n');
  ASSERT_TRUE(Settle());
  ASSERT_NE(CKinoloopApp::GetCurrentDocPtr(), doc);
  EXPECT_EQ(Palette()->CaptionText(), "(No frame)");
  EXPECT_EQ(Text(80) + Text(81) + Text(82) + Text(83) + Text(84) + Text(85), "");
  EXPECT_FALSE(Enabled(70));
  EXPECT_FALSE(Enabled(73));
  Palette()->Select();
  ASSERT_TRUE(Settle());
  SaveScreen("palette_window_new_document");
}

// Frames that come into an empty document shown in front, by whatever command, show their table at
// once: the first entry picked, its colour in the editor, the editor and the transparency buttons
// enabled.
TEST_F(PaletteWindowTest, FramesComingIntoAnEmptyDocumentShowTheirTableAtOnce) {
  const std::filesystem::path file = std::filesystem::path(HomeFolder()) / "one.gif";
  palettetest::WriteBytes(file, palettetest::GIFBytes(nullptr, {palettetest::Table(4, 9)}));
  struct Case {
    const char* name;
    std::function<void()> empty;  // leaves an empty document in front
    std::function<void(CGIFDoc*)> fill;
  };
  const auto newDocument = [&] {
    Shortcut('n');
    ASSERT_TRUE(Settle());
  };
  const Case cases[] = {
      {"paste",
       [&] {
         CGIFDoc* source = OpenInFront(2);
         Select(source, {0, 1});
         Shortcut('c');
         ASSERT_TRUE(Settle());
         newDocument();
       },
       [&](CGIFDoc*) { Shortcut('v'); }},
      {"import of a file", newDocument,
       [&](CGIFDoc* doc) {
         QvFileLocation location = palettetest::LocationOf(file);
         KLImportGIF(*doc, 0, 0, 0, &location);
       }},
      {"undo of deleting every frame",
       [&] {
         OpenInFront(2);
         Shortcut('a');
         Desktop().PostSpecialKey(host::kCharBackspace);
       },
       [&](CGIFDoc*) { Shortcut('z'); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Settle());
    c.empty();
    ASSERT_TRUE(Settle());
    CGIFDoc* doc = CKinoloopApp::GetCurrentDocPtr();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->GetAnimPtr()->GetCount(), 0u);
    ASSERT_EQ(Palette()->CaptionText(), "(No frame)");
    ASSERT_FALSE(Enabled(70));

    c.fill(doc);
    ASSERT_TRUE(Settle());
    ASSERT_GT(doc->GetAnimPtr()->GetCount(), 0u);
    EXPECT_EQ(Palette()->GetShownTable(), Frame(doc, doc->GetCurrentFrame()).GetImagePtr()->GetColorTablePtr());
    EXPECT_EQ(Palette()->CaptionText().substr(0, 9), "Frame #" + std::to_string(doc->GetCurrentFrame() + 1) + " ");
    EXPECT_EQ(Grid()->GetValue(), 1);
    const QvRGBColor first = Entry(doc, doc->GetCurrentFrame(), 0);
    EXPECT_EQ(Text(80) + " " + Text(81) + " " + Text(82),
              std::to_string(first.red) + " " + std::to_string(first.green) + " " + std::to_string(first.blue));
    for (PaneIDT id : {70, 71, 72, 30, 31, 32}) EXPECT_TRUE(Enabled(id)) << id;
    if (&c == &cases[1]) {
      Palette()->Select();
      ASSERT_TRUE(Settle());
      SaveScreen("palette_window_frames_into_empty_document");
    }
    for (LDocument* open : std::vector<LDocument*>(LDocument::GetDocumentList())) delete open;
  }
}

// The editor follows the current frame: after another frame shows, by whatever means, it shows
// the picked entry of that frame's table, and a slider moved then edits that frame.
TEST_F(PaletteWindowTest, TheEditorFollowsTheCurrentFrame) {
  CGIFDoc* doc = OpenInFront(3);
  const auto set = [&](u32 frame, u32 entry, u8 r, u8 g, u8 b) {
    Frame(doc, frame).GetImagePtr()->GetColorTablePtr()->SetTableColor(entry, r, g, b);
  };
  set(0, 2, 10, 20, 30);
  set(0, 1, 11, 12, 13);
  set(1, 2, 40, 50, 60);
  set(1, 1, 41, 42, 43);
  // The last frame's table has two entries: the pick comes down to its last.
  Frame(doc, 2).GetImagePtr()->GetColorTablePtr()->SetTableSize(2);
  set(2, 1, 70, 80, 90);
  ClickEntry(3);
  ASSERT_EQ(Text(80) + " " + Text(81) + " " + Text(82), "10 20 30");

  const struct {
    const char* how;
    MessageT message;
    std::string shown;
  } steps[] = {
      {"next frame", msg_KLNextFrame, "40 50 60"},
      {"next frame, whose table is shorter", msg_KLNextFrame, "70 80 90"},
      {"back to the first after the last", msg_KLNextFrame, "11 12 13"},
      {"previous frame, the last", msg_KLPreviousFrame, "70 80 90"},
      {"previous frame", msg_KLPreviousFrame, "41 42 43"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.how);
    doc->ListenToMessage(step.message, nullptr);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Text(80) + " " + Text(81) + " " + Text(82), step.shown);
    QvRGBColor shown{};
    Slider(0)->GetColor(&shown);
    EXPECT_EQ(Str(shown) , std::string(step.shown).replace(step.shown.find(' '), 1, ",").replace(step.shown.rfind(' '), 1, ","));
  }

  // A slider moved now changes the frame shown, and only it.
  Slider(0)->SetValue(99);
  EXPECT_EQ(Str(Entry(doc, 1, 1)), "99,42,43");
  EXPECT_EQ(Str(Entry(doc, 0, 1)), "11,12,13");
  Palette()->Select();
  ASSERT_TRUE(Settle());
  SaveScreen("palette_window_follows_frame");
}

// Stepping through frames, whether their tables differ or match (the same colours in another
// table, the global one, a shorter one, a table changed behind the window), leaves the palette and
// frames windows as a fresh draw of each shows them.
TEST_F(PaletteWindowTest, SteppingFramesLeavesTheWindowsAsAFreshDrawShowsThem) {
  CGIFDoc* doc = OpenInFront(7);
  auto table = [&](u32 frame) { return Frame(doc, frame).GetImagePtr()->GetColorTablePtr(); };
  for (u32 frame = 0; frame < 7; ++frame) {
    for (u32 i = 0; i < 16; ++i) table(frame)->SetTableColor(i, u8(i * 16), u8(255 - i * 16), u8(i * 5));
  }
  table(2)->SetTableColor(5, 1, 2, 3);
  table(3)->SetTableColor(5, 1, 2, 3);
  Record(doc, 3).mLocalCTFlag = 0;
  table(4)->SetTableSize(2);
  table(5)->SetTableColor(15, 9, 9, 9);
  ClickEntry(4);
  CFramesWindow* frames = CKinoloopApp::GetFramesWindow();
  frames->Show();
  ASSERT_TRUE(Settle());

  const auto pixels = [&](LWindow* window) {
    Rect content{};
    GetWindowBounds(window->GetMacWindow(), kWindowContentRgn, &content);
    desk::Present();
    const host::Image screen = Desktop().Snapshot();
    std::vector<u8> out;
    for (SInt16 v = content.top; v < content.bottom; ++v) {
      const u8* row = screen.Row(v) + content.left * 4;
      out.insert(out.end(), row, row + (content.right - content.left) * 4);
    }
    return out;
  };
  struct Step {
    const char* what;
    u32 frame;
    std::function<void()> before;
  } const steps[] = {
      {"the same colours in another table", 1, nullptr},
      {"one entry differs", 2, nullptr},
      {"the same colours, now the global table", 3, nullptr},
      {"a shorter table: the pick comes down", 4, nullptr},
      {"a table as long as before again", 5, nullptr},
      {"the same frame again", 5, nullptr},
      {"a table changed behind the window", 6, [&] { table(6)->SetTableColor(0, 7, 7, 7); }},
      {"back to the first", 0, nullptr},
      {"a pick between steps", 1, [&] { ClickEntry(9); }},
      {"the same colours after the pick", 0, nullptr},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.before) step.before();
    u32 index = step.frame;
    doc->ListenToMessage(msg_KLFrameSliderMoved, &index);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(Palette()->CaptionText().substr(0, 8), "Frame #" + std::to_string(step.frame + 1));
    const std::vector<u8> palette = pixels(Palette()), list = pixels(frames);
    Palette()->Refresh();
    frames->Refresh();
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(palette == pixels(Palette())) << "the palette window differs from a fresh draw of it";
    EXPECT_TRUE(list == pixels(frames)) << "the frames window differs from a fresh draw of it";
  }
}

// The triangle grows the window down over the place of the background-colour window: grown, all of
// it is on the screen and no window in front of it covers any of it.
TEST_F(PaletteWindowTest, GrownByItsTriangleTheWindowIsWhollyInSight) {
  OpenInFront(2);
  const auto structure = [](LWindow* w) {
    Rect r{};
    GetWindowBounds(w->GetMacWindow(), kWindowStructureRgn, &r);
    return r;
  };
  LWindow* background = CKinoloopApp::GetBackgndWindow();
  ASSERT_TRUE(IsWindowVisible(background->GetMacWindow()));
  // The background window in front, as when the user last used it.
  background->Select();
  ASSERT_TRUE(Settle());

  Rect triangle;
  Palette()->FindPaneByID(CPaletteWindow::pane_ZoomState)->CalcPortFrameRect(triangle);
  ClickInWindow(Palette()->GetMacWindow(), Point{SInt16((triangle.top + triangle.bottom) / 2),
                                                 SInt16((triangle.left + triangle.right) / 2)});
  ASSERT_TRUE(Settle());
  ASSERT_EQ(Palette()->FindPaneByID(CPaletteWindow::pane_ZoomState)->GetValue(), 1);
  const Rect grown = structure(Palette());
  EXPECT_GT(grown.bottom - grown.top, 300);

  Rect screen{};
  GetAvailableWindowPositioningBounds(nullptr, &screen);
  EXPECT_TRUE(grown.top >= screen.top && grown.left >= screen.left && grown.bottom <= screen.bottom &&
              grown.right <= screen.right);
  for (WindowPtr w = GetWindowList(); w != nullptr && w != Palette()->GetMacWindow(); w = GetNextWindow(w)) {
    if (!IsWindowVisible(w)) continue;
    Rect r{}, common{};
    GetWindowBounds(w, kWindowStructureRgn, &r);
    EXPECT_FALSE(SectRect(&grown, &r, &common)) << "covered from " << r.left << "," << r.top;
  }
  // Moved aside or not, the background window is still wholly on the screen.
  const Rect other = structure(background);
  EXPECT_TRUE(other.top >= screen.top && other.left >= screen.left && other.bottom <= screen.bottom &&
              other.right <= screen.right);
  SaveScreen("palette_window_grown");
}

// The triangle grows the window downward from where the user dragged it and shrinks it back there;
// near the bottom of the screen it moves up only as far as it must to stay wholly on it.
TEST_F(PaletteWindowTest, TheGridGrowsDownwardFromWhereTheUserPutTheWindow) {
  OpenInFront(2);
  const auto structure = [] {
    Rect r{};
    GetWindowBounds(Palette()->GetMacWindow(), kWindowStructureRgn, &r);
    return r;
  };
  const auto clickTriangle = [this] {
    Rect triangle;
    Palette()->FindPaneByID(CPaletteWindow::pane_ZoomState)->CalcPortFrameRect(triangle);
    ClickInWindow(Palette()->GetMacWindow(), Point{SInt16((triangle.top + triangle.bottom) / 2),
                                                   SInt16((triangle.left + triangle.right) / 2)});
    ASSERT_TRUE(Settle());
  };
  // Drags the window by its title bar so that its frame's top-left lands at (h, v).
  const auto dragTo = [&](SInt16 h, SInt16 v) {
    const Rect from = structure();
    const Point grip{SInt16(from.top + 5), SInt16(from.left + 60)};
    Desktop().PostMouseDown(grip.h, grip.v);
    Desktop().PostMouseMove(grip.h + (h - from.left) / 2, grip.v + (v - from.top) / 2);
    Desktop().PostMouseMove(grip.h + (h - from.left), grip.v + (v - from.top));
    Desktop().PostMouseUp(grip.h + (h - from.left), grip.v + (v - from.top));
    ASSERT_TRUE(Settle());
    ASSERT_EQ(structure().left, h);
    ASSERT_EQ(structure().top, v);
  };
  Rect screen{};
  GetAvailableWindowPositioningBounds(nullptr, &screen);

  dragTo(200, 60);
  const Rect small = structure();
  clickTriangle();
  const Rect grown = structure();
  EXPECT_EQ(grown.left, 200);
  EXPECT_EQ(grown.top, 60);
  EXPECT_GT(grown.bottom - grown.top, small.bottom - small.top + 100);

  // Moved while grown, it shrinks where it now is, not back at its old place.
  dragTo(240, 80);
  clickTriangle();
  EXPECT_EQ(structure().left, 240);
  EXPECT_EQ(structure().top, 80);
  EXPECT_EQ(structure().bottom - structure().top, small.bottom - small.top);

  // Near the bottom: up only as far as the screen needs, and shrunk, back where the user had it.
  const SInt16 nearBottom = SInt16(screen.bottom - (small.bottom - small.top) - 10);
  dragTo(240, nearBottom);
  clickTriangle();
  EXPECT_EQ(structure().left, 240);
  EXPECT_EQ(structure().bottom, screen.bottom);
  EXPECT_EQ(structure().bottom - structure().top, grown.bottom - grown.top);
  SaveScreen("palette_window_grown_downward");
  clickTriangle();
  EXPECT_EQ(structure().left, 240);
  EXPECT_EQ(structure().top, nearBottom);
  EXPECT_EQ(structure().bottom - structure().top, small.bottom - small.top);

  // Screens 600 rows high, the window at the layouts' place against the right edge, below the
  // frames window: grown, it moves up over the frames list to fit; shrunk, it is back below it.
  for (const SInt16 width : {800, 1024}) {
    SCOPED_TRACE(width);
    Desktop().Resize(width, 600);
    ASSERT_TRUE(Settle());
    GetAvailableWindowPositioningBounds(nullptr, &screen);
    dragTo(SInt16(width - 295), 345);
    const Rect placed = structure();
    clickTriangle();
    EXPECT_EQ(structure().bottom, screen.bottom);
    EXPECT_EQ(structure().bottom - structure().top, grown.bottom - grown.top);
    if (width == 1024) SaveScreen("palette_window_grown_short_screen");
    clickTriangle();
    const Rect shrunk = structure();
    EXPECT_TRUE(EqualRect(&shrunk, &placed)) << shrunk.left << "," << shrunk.top;
    Rect frames{}, common{};
    GetWindowBounds(CKinoloopApp::GetFramesWindow()->GetMacWindow(), kWindowStructureRgn, &frames);
    EXPECT_FALSE(SectRect(&shrunk, &frames, &common)) << "over the frames list";
  }
  SaveScreen("palette_window_shrunk_short_screen");
}

TEST_F(PaletteWindowTest, Screenshot) {
  CGIFDoc* doc = Open(3);
  Frame(doc, 0).GetImagePtr()->GetColorTablePtr()->SetTableSize(256);
  for (u32 i = 0; i < 256; ++i)
    Frame(doc, 0).GetImagePtr()->GetColorTablePtr()->SetTableColor(i, u8(i), u8((i * 7) & 255), u8(255 - i));
  Palette()->ListenToMessage(msg_KLSetDocument, doc);
  Palette()->FindPaneByID(CPaletteWindow::pane_ZoomState)->SetValue(1);
  Grid()->SetValue(42);
  Palette()->Select();
  ASSERT_TRUE(Settle());
  Palette()->Draw(nullptr);
  SaveScreen("palette_window");
}

}  // namespace
