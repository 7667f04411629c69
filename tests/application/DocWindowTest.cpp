// The document window and the Window menu: a file named at launch opens in its window, the menu
// lists the windows as they open, close and are renamed, its status marks the front window and the
// modified documents, its items bring their windows forward, and the zoom box fits the canvas.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "RunningAppTest.h"
#include "application/app/CKinoloopApp.h"
#include "application/controls/CQvFrameView.h"
#include "application/document/CGIFDoc.h"
#include "application/windows/CDocWindow.h"
#include "application/windows/CWindowMenu.h"
#include "platform/framework/LDocument.h"
#include "platform/framework/LListener.h"
#include "platform/framework/LMenuBar.h"
#include "platform/framework/UDesktop.h"
#include "platform/toolbox/MacDialogs.h"
#include "platform/toolbox/MacMenus.h"
#include "platform/toolbox/MacWindows.h"
#include "platform/toolbox/Quickdraw.h"
#include "qvcode2/gif/QvAnimation.h"
#include "support/AppHarness.h"

namespace fs = std::filesystem;

namespace {

std::string Text(ConstStr255Param text) { return std::string(reinterpret_cast<const char*>(text + 1), text[0]); }

std::string ItemText(SInt16 item) {
  Str255 text;
  GetMenuItemText(gWindowMenu->GetMacMenuH(), item, text);
  return Text(text);
}

SInt16 ItemKey(SInt16 item) {
  SInt16 key = 0;
  GetItemCmd(gWindowMenu->GetMacMenuH(), item, &key);
  return key;
}

// The Window menu as it reads: every item's text, with its key after a '/' when it has one.
std::vector<std::string> MenuLines(const CWindowMenu& menu) {
  std::vector<std::string> lines;
  for (SInt16 i = 1; i <= menu.CountItems(); ++i) {
    Str255 text;
    GetMenuItemText(menu.GetMacMenuH(), i, text);
    SInt16 key = 0;
    GetItemCmd(menu.GetMacMenuH(), i, &key);
    lines.push_back(Text(text) + (key != 0 ? "/" + std::string(1, char(key)) : ""));
  }
  return lines;
}

std::string TitleOf(const LWindow* window) {
  Str255 title;
  window->GetDescriptor(title);
  return Text(title);
}

CDocWindow* WindowOf(CGIFDoc* doc) { return dynamic_cast<CDocWindow*>(doc->GetWindowPtr()); }

// Hears a window's activations.
struct ActivationRecorder : LListener {
  void ListenToMessage(MessageT message, void* param) override {
    if (message == msg_KLDocWindowActivated) activated.push_back(static_cast<CDocWindow*>(param));
  }
  std::vector<CDocWindow*> activated;
};

}  // namespace

class DocWindowTest : public RunningAppTest {
 protected:
  void SetUp() override {
    RunningAppTest::SetUp();
    ASSERT_TRUE(Settle());
    // Start-up may have made an empty document, as the preferences ask.
    for (LDocument* doc : std::vector<LDocument*>(LDocument::GetDocumentList())) delete doc;
    ASSERT_NE(gWindowMenu, nullptr);
    mFixedItems = gWindowMenu->CountItems();
  }

  CGIFDoc* New() { return new CGIFDoc(mApp.get(), nullptr); }

  // Starts the application again as `kinoloop <name>` would, the file being a copy of a small
  // animation; answers the file's document.
  CGIFDoc* Launch(const std::string& name) {
    for (LDocument* doc : std::vector<LDocument*>(LDocument::GetDocumentList())) delete doc;
    mApp.reset();
    const fs::path file = fs::path(HomeFolder()) / name;
    fs::copy_file(fs::path(KINO_TEST_DATA) / "gif" / "muybridge.gif", file, fs::copy_options::overwrite_existing);
    McAEEventHandlerUPP handler(OpenHandler);
    gOpenHandlerUPP = handler;
    mApp = std::make_unique<CKinoloopApp>();
    mApp->SetLaunchFiles({file.string()});
    const bool started = Start(*mApp) && Settle();
    gOpenHandlerUPP = nullptr;
    EXPECT_TRUE(started);
    EXPECT_TRUE(ShownAlerts().empty());
    for (LDocument* doc : LDocument::GetDocumentList()) {
      Str255 title;
      doc->GetDescriptor(title);
      if (Text(title) == name) return dynamic_cast<CGIFDoc*>(doc);
    }
    return nullptr;
  }

  // The Window menu's place in the menu bar.
  static SInt16 WindowMenuIndex() {
    const auto& menus = LMenuBar::GetCurrentMenuBar()->GetMenus();
    for (size_t i = 0; i < menus.size(); ++i) {
      if (menus[i] == gWindowMenu) return SInt16(i);
    }
    return -1;
  }

  // The menu status the application gives the Window menu's item.
  struct Status {
    bool enabled;
    bool usesMark;
    UInt16 mark;
    std::string name;
    Style style;
  };
  Status StatusOf(SInt16 item) {
    Boolean enabled = false, usesMark = false;
    UInt16 mark = 0;
    Str255 name = {0};
    LCommander* target = LCommander::GetTarget() ? LCommander::GetTarget() : mApp.get();
    target->ProcessCommandStatus(SyntheticCommandFor(kKLWindowMenuID, item), enabled, usesMark, mark, name);
    Style style = normal;
    GetItemStyle(gWindowMenu->GetMacMenuH(), item, &style);
    return {enabled != 0, usesMark != 0, mark, Text(name), style};
  }

  SInt16 mFixedItems = 0;
};

// `kinoloop some.gif`: the file's window at the first document's place, titled with the file's name,
// showing the first frame at 1:1, listed in the Window menu.
TEST_F(DocWindowTest, AFileNamedAtLaunchOpensInItsWindowTitledWithItsNameAtTheFirstPlace) {
  CGIFDoc* doc = Launch("some.gif");
  ASSERT_NE(doc, nullptr);
  CDocWindow* window = WindowOf(doc);
  ASSERT_NE(window, nullptr);
  Str255 shown;
  GetWTitle(window->GetMacWindow(), shown);
  EXPECT_EQ(Text(shown), "some.gif");
  EXPECT_TRUE(window->IsVisible());
  EXPECT_EQ(UDesktop::FetchTopRegular(), window);
  Rect bounds;
  window->GetGlobalBounds(bounds);
  // The first document's place; the layout's size, which is larger than the logical screen's.
  EXPECT_EQ(bounds.left, 72);
  EXPECT_EQ(bounds.top, 42);
  EXPECT_EQ(bounds.right - bounds.left, 480);
  EXPECT_EQ(bounds.bottom - bounds.top, 400);
  CQvFrameView* canvas = doc->GetFrameViewPtr();
  EXPECT_EQ(canvas->GetAnimation(), doc->GetAnimPtr());
  EXPECT_EQ(canvas->GetCurrentFrame(), 0u);
  EXPECT_EQ(canvas->GetMagnification(), 4);
  EXPECT_EQ(doc->GetAnimPtr()->GetGlobalWidth(), 30u);
  EXPECT_GT(doc->GetAnimPtr()->GetCount(), 1u);

  ASSERT_TRUE(window->IsListed());
  const SInt16 item = gWindowMenu->WindowToMenuItem(window);
  ASSERT_GT(item, 0);
  EXPECT_EQ(ItemText(item), "some.gif");
  SaveScreen("doc_window_1to1");
}

// The canvas at 4:1.
TEST_F(DocWindowTest, AnOpenDocumentWithNothingHappeningSendsTheDisplayNothing) {
  CGIFDoc* doc = Launch("walk.gif");
  ASSERT_NE(doc, nullptr);
  // Once the frames window's pictures are made, passes come and go without a change on screen.
  Pass(200);
  const UInt64 presents = Desktop().PresentCount();
  const UInt32 start = TickCount();
  Pass(100);
  EXPECT_GE(TickCount() - start, 100u) << "the loop slept between the passes";
  EXPECT_EQ(Desktop().PresentCount(), presents);
  // Redrawn to the same pixels: still nothing to send. A real change shows.
  doc->GetWindowPtr()->Refresh();
  Pass(2);
  EXPECT_EQ(Desktop().PresentCount(), presents);
  doc->GetWindowPtr()->Hide();
  Pass(2);
  EXPECT_GT(Desktop().PresentCount(), presents);
}

TEST_F(DocWindowTest, TheWindowAt4To1) {
  CGIFDoc* doc = Launch("some.gif");
  ASSERT_NE(doc, nullptr);
  doc->GetFrameViewPtr()->SetMagnification(6, 1);
  doc->GetWindowPtr()->Refresh();
  ASSERT_TRUE(Settle());
  SaveScreen("doc_window_4to1");
}

TEST_F(DocWindowTest, TheMenuListsWindowsAfterASeparatorAsTheyOpenCloseAndAreRenamed) {
  EXPECT_EQ(gWindowMenu->GetBaseItem(), 0);
  CGIFDoc* a = New();
  EXPECT_EQ(gWindowMenu->GetBaseItem(), mFixedItems + 1);
  CGIFDoc* b = New();
  CGIFDoc* c = New();
  std::vector<std::string> lines = MenuLines(*gWindowMenu);
  lines.erase(lines.begin(), lines.begin() + mFixedItems);
  EXPECT_EQ(lines, (std::vector<std::string>{"-", "Untitled/1", "Untitled 1/2", "Untitled 2/3"}));
  EXPECT_EQ(gWindowMenu->MenuItemToWindow(SInt16(mFixedItems + 3)), b->GetWindowPtr());
  EXPECT_EQ(gWindowMenu->MenuItemToWindow(mFixedItems), nullptr);
  EXPECT_EQ(gWindowMenu->MenuItemToWindow(SInt16(mFixedItems + 5)), nullptr);

  // Renamed: the item follows at once, taken literally.
  WindowOf(b)->SetDescriptor(LStr255("a;b/c(-<B.gif").ConstTextPtr());
  EXPECT_EQ(ItemText(SInt16(mFixedItems + 3)), "a;b/c(-<B.gif");
  EXPECT_EQ(gWindowMenu->CountItems(), mFixedItems + 4);

  // Closing the first moves the others up, keys and all.
  delete a;
  lines = MenuLines(*gWindowMenu);
  lines.erase(lines.begin(), lines.begin() + mFixedItems);
  EXPECT_EQ(lines, (std::vector<std::string>{"-", "a;b/c(-<B.gif/1", "Untitled 2/2"}));
  EXPECT_EQ(gWindowMenu->WindowToMenuItem(c->GetWindowPtr()), mFixedItems + 3);

  delete b;
  delete c;
  EXPECT_EQ(gWindowMenu->CountItems(), mFixedItems);
  EXPECT_EQ(gWindowMenu->GetBaseItem(), 0);

  // The next first window adds the separator again.
  CGIFDoc* d = New();
  EXPECT_EQ(gWindowMenu->CountItems(), mFixedItems + 2);
  EXPECT_EQ(gWindowMenu->WindowToMenuItem(d->GetWindowPtr()), mFixedItems + 2);
}

TEST_F(DocWindowTest, OnlyTheFirstNineWindowsHaveKeysAndTheKeysMoveUpAsWindowsClose) {
  std::vector<CGIFDoc*> docs;
  for (int i = 0; i < 10; ++i) docs.push_back(New());
  const SInt16 base = gWindowMenu->GetBaseItem();
  for (SInt16 i = 1; i <= 10; ++i) EXPECT_EQ(ItemKey(SInt16(base + i)), i <= 9 ? '0' + i : 0) << i;
  delete docs[0];
  for (SInt16 i = 1; i <= 9; ++i) EXPECT_EQ(ItemKey(SInt16(base + i)), '0' + i) << i;
  EXPECT_EQ(gWindowMenu->WindowToMenuItem(docs[1]->GetWindowPtr()), base + 1);
  EXPECT_EQ(gWindowMenu->WindowToMenuItem(docs[9]->GetWindowPtr()), base + 9);

  // Ctrl+2 brings the second listed window to the front.
  ASSERT_TRUE(RunScript({[&] { Shortcut('2'); }}));
  EXPECT_EQ(UDesktop::FetchTopRegular(), docs[2]->GetWindowPtr());
}

TEST_F(DocWindowTest, TheStatusChecksTheFrontWindowAndUnderlinesModifiedDocuments) {
  CGIFDoc* a = New();
  CGIFDoc* b = New();
  const SInt16 itemA = gWindowMenu->WindowToMenuItem(a->GetWindowPtr());
  const SInt16 itemB = gWindowMenu->WindowToMenuItem(b->GetWindowPtr());
  ASSERT_TRUE(Settle());

  Status status = StatusOf(itemB);
  EXPECT_TRUE(status.enabled);
  EXPECT_TRUE(status.usesMark);
  EXPECT_EQ(status.mark, checkMark);
  EXPECT_EQ(status.name, "Untitled 1");
  EXPECT_EQ(status.style, normal);
  EXPECT_EQ(StatusOf(itemA).mark, 0);

  a->SetModified(true);
  EXPECT_EQ(StatusOf(itemA).style, underline);
  EXPECT_EQ(StatusOf(itemB).style, normal);
  a->SetModified(false);
  EXPECT_EQ(StatusOf(itemA).style, normal);

  // The menu bar's update gives the items their status, also to a title that starts like a separator.
  WindowOf(a)->SetDescriptor(LStr255("-draft.gif").ConstTextPtr());
  UDesktop::SelectDeskWindow(a->GetWindowPtr());
  ASSERT_TRUE(Settle());
  mApp->UpdateMenus();
  SInt16 markA = 0, markB = 0;
  GetItemMark(gWindowMenu->GetMacMenuH(), itemA, &markA);
  GetItemMark(gWindowMenu->GetMacMenuH(), itemB, &markB);
  EXPECT_EQ(markA, checkMark);
  EXPECT_EQ(markB, 0);
  EXPECT_TRUE(IsMenuItemEnabled(gWindowMenu->GetMacMenuH(), UInt16(itemA)));
  EXPECT_EQ(ItemText(itemA), "-draft.gif");

  // The fixed items and other menus' commands are left to the application.
  Boolean enabled = false, usesMark = false;
  UInt16 mark = 0;
  Str255 name = {0};
  mApp->ProcessCommandStatus(SyntheticCommandFor(kKLWindowMenuID, SInt16(itemB + 1)), enabled, usesMark, mark, name);
  EXPECT_FALSE(enabled);
  EXPECT_EQ(name[0], 0);
}

TEST_F(DocWindowTest, ChoosingAnItemBringsItsWindowForwardButNotAHiddenOne) {
  CGIFDoc* a = New();
  CGIFDoc* b = New();
  ASSERT_TRUE(Settle());
  ASSERT_EQ(UDesktop::FetchTopRegular(), b->GetWindowPtr());
  ActivationRecorder recorder;
  WindowOf(a)->AddListener(&recorder);

  // Through the menu as the user pulls it down.
  ASSERT_TRUE(
      RunScript({[&] { ChooseMenuItem(WindowMenuIndex(), gWindowMenu->WindowToMenuItem(a->GetWindowPtr())); }}));
  EXPECT_EQ(UDesktop::FetchTopRegular(), a->GetWindowPtr());
  EXPECT_EQ(recorder.activated, (std::vector<CDocWindow*>{WindowOf(a)}));
  EXPECT_EQ(LCommander::GetTarget(), a->GetWindowPtr());

  // A window its document hid is not brought forward; the choice is taken all the same.
  b->GetWindowPtr()->Hide();
  const CommandT chooseB = SyntheticCommandFor(kKLWindowMenuID, gWindowMenu->WindowToMenuItem(b->GetWindowPtr()));
  EXPECT_TRUE(mApp->ProcessCommand(chooseB));
  EXPECT_FALSE(b->GetWindowPtr()->IsVisible());
  EXPECT_EQ(UDesktop::FetchTopRegular(), a->GetWindowPtr());
  WindowOf(a)->RemoveListener(&recorder);
}

TEST_F(DocWindowTest, TheZoomBoxFitsTheWindowToTheWholeLogicalScreen) {
  CGIFDoc* doc = New();
  CDocWindow* window = WindowOf(doc);
  CQvFrameView* canvas = doc->GetFrameViewPtr();
  SDimension16 windowSize, canvasSize;
  window->GetFrameSize(windowSize);
  canvas->GetFrameSize(canvasSize);
  const SInt16 aroundWidth = SInt16(windowSize.width - canvasSize.width);
  const SInt16 aroundHeight = SInt16(windowSize.height - canvasSize.height);
  Rect minMax;
  window->GetMinMaxSize(minMax);

  // Smaller than the least window: the least size; larger: the canvas gets the whole image; far
  // larger than a window can be: capped, and kept on the screen when zoomed.
  const struct {
    u32 width, height;
    SInt16 standardWidth, standardHeight;
  } cases[] = {{100, 80, minMax.left, minMax.top},
               {500, 400, SInt16(500 + aroundWidth), SInt16(400 + aroundHeight)},
               {65535, 65535, 32767, 32767}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    doc->GetAnimPtr()->SetGlobalSize(c.width, c.height);
    window->FitStandardSizeToCanvas();
    SDimension16 standard;
    window->GetStandardSize(standard);
    EXPECT_EQ(standard.width, c.standardWidth);
    EXPECT_EQ(standard.height, c.standardHeight);
  }

  // At 2:1 the image is twice the logical screen. The canvas zooms no further than its image stays
  // addressable, so the screen is set first.
  doc->GetAnimPtr()->SetGlobalSize(150, 100);
  canvas->SetMagnification(5, 1);
  {
    window->FitStandardSizeToCanvas();
    SDimension16 standard;
    window->GetStandardSize(standard);
    EXPECT_EQ(standard.width, std::max<SInt16>(SInt16(300 + aroundWidth), minMax.left));
    EXPECT_EQ(standard.height, std::max<SInt16>(SInt16(200 + aroundHeight), minMax.top));
    canvas->SetMagnification(4, 1);
  }

  // The zoom box itself: 500 × 400 shows whole.
  doc->GetAnimPtr()->SetGlobalSize(500, 400);
  RgnHandle box = NewRgn();
  GetWindowRegion(window->GetMacWindow(), kWindowZoomBoxRgn, box);
  Rect zoomBox;
  GetRegionBounds(box, &zoomBox);
  DisposeRgn(box);
  ASSERT_TRUE(RunScript({[&] {
    Click(Point{SInt16((zoomBox.top + zoomBox.bottom) / 2), SInt16((zoomBox.left + zoomBox.right) / 2)});
  }}));
  canvas->GetFrameSize(canvasSize);
  EXPECT_EQ(canvasSize.width, 500);
  EXPECT_EQ(canvasSize.height, 400);
}

TEST_F(DocWindowTest, TheTitleIsKeptByTheWindowAndTheTitleExtraIsKeptNotShown) {
  CGIFDoc* doc = New();
  CDocWindow* window = WindowOf(doc);
  EXPECT_EQ(TitleOf(window), "Untitled");
  Str255 extra;
  window->GetTitleExtra(extra);
  EXPECT_EQ(Text(extra), " 0 of 0 (1:1)");
  Str255 shown;
  GetWTitle(window->GetMacWindow(), shown);
  EXPECT_EQ(Text(shown), "Untitled");
  // A title of 255 characters is whole.
  const std::string longest(255, 'x');
  window->SetDescriptor(LStr255(longest.c_str()).ConstTextPtr());
  EXPECT_EQ(TitleOf(window), longest);
  EXPECT_EQ(ItemText(gWindowMenu->WindowToMenuItem(window)), longest);
}

// The menu on its own, with framework windows and without fixed items.
TEST_F(DocWindowTest, AMenuWithoutFixedItemsTakesNoSeparatorAndUnlistedWindowsAreLeftAlone) {
  CWindowMenu menu(900, LStr255("Windows").ConstTextPtr());
  const Rect bounds{60, 20, 160, 220};
  LWindow one(mApp.get(), bounds, LStr255("one").ConstTextPtr(), LWindow::windAttr_Regular);
  LWindow two(mApp.get(), bounds, LStr255("two").ConstTextPtr(), LWindow::windAttr_Regular);
  menu.InsertWindow(&one);
  menu.InsertWindow(&two);
  // Listing a window again only renews its text.
  one.SetDescriptor(LStr255("first").ConstTextPtr());
  menu.InsertWindow(&one);
  EXPECT_EQ(MenuLines(menu), (std::vector<std::string>{"first/1", "two/2"}));
  EXPECT_EQ(menu.MenuItemToWindow(0), nullptr);
  EXPECT_EQ(menu.MenuItemToWindow(2), &two);
  menu.RemoveWindow(&two);
  menu.RemoveWindow(&two);
  menu.RemoveWindow(nullptr);
  EXPECT_EQ(MenuLines(menu), (std::vector<std::string>{"first/1"}));
  menu.RemoveWindow(&one);
  EXPECT_EQ(menu.CountItems(), 0);
  EXPECT_EQ(menu.WindowToMenuItem(&one), 0);
}

// The menu bar deletes the Window menu with the application; a document window that outlives it
// does not reach for it.
TEST_F(DocWindowTest, AWindowThatOutlivesTheMenuLeavesItAlone) {
  CGIFDoc* doc = New();
  ASSERT_TRUE(WindowOf(doc)->IsListed());
  delete LMenuBar::GetCurrentMenuBar()->FetchMenu(kKLWindowMenuID);
  EXPECT_EQ(gWindowMenu, nullptr);
  WindowOf(doc)->SetDescriptor(LStr255("renamed").ConstTextPtr());
  delete doc;
}
