// The mouse wheel scrolls what has a scroll bar under the mouse: the frames list, the canvas and
// the file choosers' lists. The choosers ask in the program's words, and no menu title stays
// highlighted behind them.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FramesWindowTestSupport.h"
#include "application/app/CKinoloopApp.h"
#include "application/app/KLCommands.h"
#include "application/controls/CQvFrameView.h"
#include "application/document/CGIFDoc.h"
#include "platform/framework/LDocument.h"
#include "platform/host/HeadlessHost.h"
#include "platform/toolbox/EventsInternal.h"
#include "platform/toolbox/MacDialogs.h"
#include "platform/toolbox/MacNavigation.h"
#include "platform/toolbox/MacWindows.h"
#include "platform/toolbox/MenusInternal.h"

using namespace actiontest;
namespace fs = std::filesystem;

namespace {

class WheelTest : public FramesWindowShownTest {
 protected:
  static SPoint32 Position(const LView* view) {
    SPoint32 at{};
    view->GetScrollPosition(at);
    return at;
  }
  // The wheel turned by `notches` (positive: down) over the middle of `pane`.
  void WheelOver(LPane* pane, int notches) {
    Rect frame{};
    pane->CalcPortFrameRect(frame);
    Rect content{};
    GetWindowBounds(pane->GetMacPort(), kWindowContentRgn, &content);
    Desktop().PostWheel(content.left + (frame.left + frame.right) / 2, content.top + (frame.top + frame.bottom) / 2, 0,
                        notches);
    ASSERT_TRUE(Settle());
  }
};

// The list scrolls three rows a notch; the canvas a line's worth, as pictures scroll in other
// programs: a tenth of the height shown, at least 16 pixels, in a large window and a small one.
TEST_F(WheelTest, TheFramesListAndTheCanvasScrollUnderTheWheel) {
  CGIFDoc* doc = MakeDoc(20);
  doc->GetAnimPtr()->SetGlobalSize(3000, 3000);
  doc->GetFrameViewPtr()->SetAnimation(doc->GetAnimPtr());
  doc->GetWindowPtr()->Select();
  Window()->Select();
  ASSERT_TRUE(Settle());

  SPoint32 row{};
  List()->GetScrollUnit(row);
  const SInt32 listTop = Position(List()).v;
  WheelOver(List(), 2);
  EXPECT_EQ(Position(List()).v, listTop + 2 * 3 * row.v);
  WheelOver(List(), -10);
  EXPECT_EQ(Position(List()).v, listTop);

  CQvFrameView* canvas = doc->GetFrameViewPtr();
  struct Case {
    SInt16 windowHeight;  // 0: as it opened
    SInt32 line;          // a notch, for the canvas's height (0: a tenth of it)
  };
  for (const Case c : {Case{0, 0}, Case{200, 16}}) {
    SCOPED_TRACE(c.windowHeight);
    if (c.windowHeight != 0) {
      Rect bounds{};
      doc->GetWindowPtr()->GetGlobalBounds(bounds);
      bounds.bottom = SInt16(bounds.top + c.windowHeight);
      doc->GetWindowPtr()->DoSetBounds(bounds);
      ASSERT_TRUE(Settle());
    }
    SDimension16 shown{};
    canvas->GetFrameSize(shown);
    const SInt32 line = c.line != 0 ? c.line : shown.height / 10;
    ASSERT_GE(line, 16);
    canvas->ScrollPinnedImageBy(0, -100000, false);
    const SPoint32 start = Position(canvas);
    WheelOver(canvas, 3);
    EXPECT_EQ(Position(canvas).v, start.v + 3 * line) << shown.height << " pixels high";
    EXPECT_EQ(Position(canvas).h, start.h);
    WheelOver(canvas, -1);
    EXPECT_EQ(Position(canvas).v, start.v + 2 * line);
    if (c.windowHeight == 0) SaveScreen("wheel_scrolled");
  }
}

// The application started with the open handler in place, as its entry point starts it.
class ChooserTest : public AppHarness {
 protected:
  void SetUp() override {
    AppHarness::SetUp();
    gOpenHandlerUPP = mOpenHandler;
    mApp = std::make_unique<CKinoloopApp>();
    ASSERT_TRUE(Start(*mApp));
    ASSERT_TRUE(Settle());
    for (LDocument* doc : std::vector<LDocument*>(LDocument::GetDocumentList())) delete doc;
  }
  void TearDown() override {
    for (LDocument* doc : std::vector<LDocument*>(LDocument::GetDocumentList())) delete doc;
    mApp.reset();
    gOpenHandlerUPP = nullptr;
    NavSetStartFolderForTesting("");
    AppHarness::TearDown();
  }

  McAEEventHandlerUPP mOpenHandler{OpenHandler};
  std::unique_ptr<CKinoloopApp> mApp;
};

TEST_F(ChooserTest, TheChoosersListScrollsUnderTheWheel) {
  const fs::path folder = fs::path(HomeFolder()) / "many";
  fs::create_directory(folder);
  // One 1 × 1 frame of a two-colour global table.
  const unsigned char tiny[] = {'G', 'I', 'F', '8', '9', 'a',  1,    0,    1,    0,    0x80, 0,
                                0,   0,   0,   0,   255, 255,  255,  0x2C, 0,    0,    0,    0,
                                1,   0,   1,   0,   0,   0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
  for (int i = 0; i < 40; ++i) {
    const std::string name = (i < 10 ? "f0" : "f") + std::to_string(i) + ".gif";
    std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(tiny), sizeof tiny);
  }
  NavSetStartFolderForTesting(folder.string());
  // The chooser stands in the middle of the 800 × 600 desktop, its list's first row at (250, 190):
  // two notches down over the list, then a click on the first row shown and Return.
  ASSERT_TRUE(RunScript({[&] {
    Shortcut('o');
    Desktop().PostWheel(250, 230, 0, 2);
    Desktop().PostMouseDown(250, 190);
    Desktop().PostMouseUp(250, 190);
    PressReturn();
  }}));
  ASSERT_EQ(LDocument::GetDocumentList().size(), 1u);
  Str255 title{};
  LDocument::GetDocumentList().front()->GetDescriptor(title);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(title + 1), title[0]), "f06.gif");
}

// The menu title whose item (or key) brought a dialog up is no longer highlighted behind it.
TEST_F(ChooserTest, NoMenuTitleStaysHighlightedWhileADialogIsUp) {
  std::vector<MenuID> hilited;
  desk::SetPresentHook([&] {
    WindowPtr front = FrontWindow();
    if (front != nullptr && GetWindowKind(front) == dialogKind) hilited.push_back(mnu::TheBar().hilited);
  });
  ASSERT_TRUE(RunScript({[&] {
    Shortcut('o');
    PressEscape();
  }}));
  ASSERT_TRUE(RunScript({[&] {
    ChooseMenuItem(1, 2);  // File > Open…
    PressEscape();
  }}));
  desk::SetPresentHook(nullptr);
  ASSERT_FALSE(hilited.empty());
  EXPECT_EQ(std::count(hilited.begin(), hilited.end(), MenuID(0)), std::ptrdiff_t(hilited.size()));
}

// The movie chooser asks for what the movie library reads, not for one maker's files.
TEST_F(ChooserTest, TheMovieChooserAsksForAMovieFile) {
  std::vector<std::string> messages;
  desk::SetPresentHook([&] {
    WindowPtr front = FrontWindow();
    if (front == nullptr || GetWindowKind(front) != dialogKind) return;
    DialogItemType type = 0;
    Handle item = nullptr;
    Rect box{};
    GetDialogItem(front, 3, &type, &item, &box);
    if ((type & 0x7F) != kStaticTextDialogItem || item == nullptr) return;
    Str255 text{};
    GetDialogItemText(item, text);
    messages.emplace_back(reinterpret_cast<const char*>(text + 1), text[0]);
  });
  ASSERT_TRUE(RunScript({[&] { Shortcut('n'); }}));
  ASSERT_TRUE(RunScript({[&] {
    PressEscape();
    LCommander::GetTarget()->ProcessCommand(cmd_KLImportQuickTime, nullptr);
  }}));
  desk::SetPresentHook(nullptr);
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front(), "Select a movie file to import");
}

}  // namespace
