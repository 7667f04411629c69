// The frames, palette and background windows show the document whose window is in front, however
// it came there (the Open chooser, the Window menu's keys, a click, the front one closing), and an
// edit made in them goes to that document.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "application/app/CKinoloopApp.h"
#include "application/controls/CGIFFrameInfo.h"
#include "application/controls/CQvFrameList.h"
#include "application/document/CGIFDoc.h"
#include "application/windows/CBackgndWindow.h"
#include "application/windows/CFramesWindow.h"
#include "application/windows/CPaletteWindow.h"
#include "platform/framework/LDocument.h"
#include "platform/framework/LWindow.h"
#include "platform/framework/UDesktop.h"
#include "platform/host/Host.h"
#include "platform/toolbox/MacNavigation.h"
#include "platform/toolbox/MacWindows.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "support/AppHarness.h"

namespace fs = std::filesystem;

namespace {

// A GIF of `frames` 1 × 1 frames, frame k with a delay of k + 1, on a two-colour global table whose
// entry `background` is the background.
void WriteGIF(const fs::path& path, int frames, unsigned char background) {
  std::vector<unsigned char> bytes = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, background, 0, 0, 0, 0, 255, 255, 255};
  for (int k = 0; k < frames; ++k) {
    const unsigned char frame[] = {0x21, 0xF9, 4,    0, static_cast<unsigned char>(k + 1), 0, 0, 0, 0x2C, 0, 0, 0,
                                   0,    1,    0,    1, 0,                                 0, 2, 2, 0x44, 1, 0};
    bytes.insert(bytes.end(), std::begin(frame), std::end(frame));
  }
  bytes.push_back(0x3B);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string TitleOf(const LDocument* doc) {
  Str255 title;
  doc->GetDescriptor(title);
  return std::string(reinterpret_cast<const char*>(title + 1), title[0]);
}

CGIFDoc* Named(const std::string& title) {
  for (LDocument* doc : LDocument::GetDocumentList()) {
    if (TitleOf(doc) == title) return dynamic_cast<CGIFDoc*>(doc);
  }
  return nullptr;
}

// The delays of a document's frames, in order.
std::string Delays(CGIFDoc* doc) {
  std::string delays;
  QvAnimation* animation = doc->GetAnimPtr();
  for (u32 i = 0; i < animation->GetCount(); ++i) {
    auto* frame = dynamic_cast<QvGIFFrame*>(animation->GetFrame(i));
    auto* record = frame != nullptr ? dynamic_cast<QvGIFFrameInfo*>(frame->GetFormatInfo()) : nullptr;
    delays += (i != 0 ? " " : "") + (record != nullptr ? std::to_string(record->mDelay) : "?");
  }
  return delays;
}

class FrontDocumentTest : public AppHarness {
 protected:
  void SetUp() override {
    AppHarness::SetUp();
    mFolder = fs::path(HomeFolder()) / "gifs";
    fs::create_directory(mFolder);
    WriteGIF(mFolder / "a.gif", 12, 1);
    WriteGIF(mFolder / "b.gif", 6, 0);
    NavSetStartFolderForTesting(mFolder.string());
    gOpenHandlerUPP = mOpenHandler;
    mApp = std::make_unique<CKinoloopApp>();
    ASSERT_TRUE(Start(*mApp));
    ASSERT_TRUE(Settle());
    for (LDocument* doc : std::vector<LDocument*>(LDocument::GetDocumentList())) delete doc;
    ASSERT_TRUE(Settle());
    // Both files through the Open chooser: Ctrl+A picks every file it lists.
    ASSERT_TRUE(RunScript({[&] {
      Shortcut('o');
      TypeKey("a", host::kModControl);
      PressReturn();
    }}));
    mA = Named("a.gif");
    mB = Named("b.gif");
    ASSERT_NE(mA, nullptr);
    ASSERT_NE(mB, nullptr);
  }
  void TearDown() override {
    for (LDocument* doc : std::vector<LDocument*>(LDocument::GetDocumentList())) delete doc;
    mApp.reset();
    gOpenHandlerUPP = nullptr;
    NavSetStartFolderForTesting("");
    AppHarness::TearDown();
  }

  static CGIFDoc* Front() {
    LWindow* front = UDesktop::FetchTopRegular();
    for (LDocument* doc : LDocument::GetDocumentList()) {
      auto* gif = dynamic_cast<CGIFDoc*>(doc);
      if (gif != nullptr && front != nullptr && gif->GetWindowPtr() == front) return gif;
    }
    return nullptr;
  }

  // Each floating window shows `doc`.
  static void ExpectShown(CGIFDoc* doc) {
    EXPECT_EQ(CKinoloopApp::GetFramesWindow()->GetCurrentDocPtr(), doc);
    EXPECT_EQ(CKinoloopApp::GetFramesWindow()->GetFrameList()->CountSubPanes(), doc->GetAnimPtr()->GetCount());
    EXPECT_EQ(CKinoloopApp::GetPaletteWindow()->GetCurrentAnimPtr(), doc->GetAnimPtr());
    const QvRGBColor& shown = CKinoloopApp::GetBackgndWindow()->GetCurrentColor();
    const QvRGBColor& own = *doc->GetBackgroundColor();
    EXPECT_TRUE(shown.red == own.red && shown.green == own.green && shown.blue == own.blue);
  }

  // A click on a part of the title bar of `doc`'s window that no window in front of it covers.
  void ClickTitleBar(CGIFDoc* doc) {
    WindowPtr window = doc->GetWindowPtr()->GetMacWindow();
    Rect bar{};
    GetWindowBounds(window, kWindowTitleBarRgn, &bar);
    Rect screen{};
    GetAvailableWindowPositioningBounds(nullptr, &screen);
    for (SInt16 h = std::min<SInt16>(SInt16(bar.right - 30), SInt16(screen.right - 5)); h > bar.left; h = SInt16(h - 10)) {
      const Point at{SInt16((bar.top + bar.bottom) / 2), h};
      WindowPtr hit = nullptr;
      if (FindWindow(at, &hit) == inDrag && hit == window) {
        Click(at);
        return;
      }
    }
    ADD_FAILURE() << "the title bar is covered";
  }

  // A click in the middle of row i of the frames window's list.
  void ClickRow(u32 i) {
    CFramesWindow* window = CKinoloopApp::GetFramesWindow();
    Rect frame;
    window->GetFrameList()->GetRow(i)->CalcPortFrameRect(frame);
    ClickInWindow(window->GetMacWindow(), Point{SInt16(frame.top + 20), SInt16(frame.left + 120)});
  }

  McAEEventHandlerUPP mOpenHandler{OpenHandler};
  fs::path mFolder;
  std::unique_ptr<CKinoloopApp> mApp;
  CGIFDoc* mA = nullptr;
  CGIFDoc* mB = nullptr;
};

TEST_F(FrontDocumentTest, TheFloatingWindowsShowTheFrontDocumentHoweverItCameThere) {
  ASSERT_EQ(Front(), mB);
  ExpectShown(mB);
  // The windows side by side enough for a click on either title bar.
  Rect bounds{};
  mA->GetWindowPtr()->GetGlobalBounds(bounds);
  mA->GetWindowPtr()->MoveWindowTo(4, bounds.top);
  mB->GetWindowPtr()->MoveWindowTo(300, bounds.top);
  const struct {
    const char* how;
    std::function<void()> bring;
    CGIFDoc* front;
  } cases[] = {
      {"the file chosen again in the Open chooser",
       [&] {
         Shortcut('o');
         TypeKey("a");
         PressReturn();
       },
       mA},
      {"the Window menu's key of the other document", [&] { Shortcut('2'); }, mB},
      {"the Window menu's key back", [&] { Shortcut('1'); }, mA},
      {"a click on the title bar of the window behind", [&] { ClickTitleBar(mB); }, mB},
      {"a click on the other one", [&] { ClickTitleBar(mA); }, mA},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    ASSERT_TRUE(RunScript({c.bring}));
    ASSERT_EQ(Front(), c.front);
    ExpectShown(c.front);
  }
  // The front one closing: the one left comes to the front and is shown.
  ASSERT_TRUE(RunScript({[&] { Shortcut('w'); }}));
  ASSERT_EQ(LDocument::GetDocumentList().size(), 1u);
  ASSERT_EQ(Front(), mB);
  ExpectShown(mB);
}

// A document opened again after it was closed, with another one's window standing a step from where
// the first window opens: the new window steps down and right from the front one and leaves every
// other window's title bar in view, as each window opened after it does.
TEST_F(FrontDocumentTest, ADocumentOpenedAgainStepsDownFromTheFrontWindowAndHidesNone) {
  const auto content = [](CGIFDoc* doc) {
    Rect r{};
    doc->GetWindowPtr()->GetGlobalBounds(r);
    return r;
  };
  const Rect b = content(mB);
  ASSERT_NE(content(mA).top, b.top);
  ASSERT_TRUE(RunScript({[&] {
    Shortcut('1');
    Shortcut('w');
  }}));
  ASSERT_EQ(LDocument::GetDocumentList().size(), 1u);
  ASSERT_TRUE(RunScript({[&] {
    Shortcut('o');
    TypeKey("a");
    PressReturn();
  }}));
  CGIFDoc* a = Named("a.gif");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(Front(), a);
  EXPECT_EQ(content(a).left, b.left + 16);
  EXPECT_EQ(content(a).top, b.top + 16);
  SaveScreen("front_document_reopened");

  // Eight more, each the front one when the next opens: none hides another's whole title bar.
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(RunScript({[&] { Shortcut('n'); }}));
  std::vector<WindowPtr> windows;
  for (LDocument* doc : LDocument::GetDocumentList()) {
    windows.push_back(dynamic_cast<CGIFDoc*>(doc)->GetWindowPtr()->GetMacWindow());
  }
  ASSERT_EQ(windows.size(), 10u);
  for (WindowPtr window : windows) {
    Rect bar{};
    GetWindowBounds(window, kWindowTitleBarRgn, &bar);
    bool reached = false;
    for (SInt16 h = SInt16(bar.left + 2); h < bar.right && !reached; h = SInt16(h + 4)) {
      WindowPtr hit = nullptr;
      FindWindow(Point{SInt16((bar.top + bar.bottom) / 2), h}, &hit);
      reached = hit == window;
    }
    EXPECT_TRUE(reached) << "a window at " << bar.left << "," << bar.top << " is hidden";
  }
  SaveScreen("front_document_cascade");
}

// The frame the user picks in the frames window after the chooser brought a file forward is the one
// Delete removes, of that file: nothing of a document the user cannot see goes.
TEST_F(FrontDocumentTest, AFrameDeletedAfterReopeningThroughTheChooserIsTheOnePicked) {
  ASSERT_TRUE(RunScript({[&] {
    Shortcut('o');
    TypeKey("a");
    PressReturn();
  }}));
  ASSERT_EQ(Front(), mA);
  CKinoloopApp::GetFramesWindow()->Show();
  ASSERT_TRUE(RunScript({[&] { ClickRow(4); }}));
  ASSERT_TRUE(RunScript({[&] { Desktop().PostSpecialKey(host::kCharDelete); }}));
  EXPECT_EQ(Delays(mA), "1 2 3 4 6 7 8 9 10 11 12");
  EXPECT_EQ(Delays(mB), "1 2 3 4 5 6");
  SaveScreen("front_document_after_delete");
}

}  // namespace
