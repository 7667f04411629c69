// The application's own commands: New, Open through the chooser, the open event (from the
// chooser, a file drop or the command line), Close, reopen, the menu status and the event pass
// other modal loops borrow.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "application/app/CKinoloopApp.h"
#include "application/app/KLCommands.h"
#include "application/document/CGIFDoc.h"
#include "application/windows/CBackgndWindow.h"
#include "application/windows/CFramesWindow.h"
#include "application/windows/CPaletteWindow.h"
#include "platform/framework/LDocument.h"
#include "platform/framework/LWindow.h"
#include "platform/framework/UDesktop.h"
#include "platform/host/Host.h"
#include "platform/toolbox/AppleEvents.h"
#include "platform/toolbox/EventsInternal.h"
#include "platform/toolbox/MacDialogs.h"
#include "platform/toolbox/MacFiles.h"
#include "platform/toolbox/MacNavigation.h"
#include "platform/toolbox/MacTextUtils.h"
#include "platform/toolbox/MacWindows.h"
#include "qvcode2/base/QvErrorCode.h"
#include "support/AppHarness.h"

namespace fs = std::filesystem;

namespace {

// The smallest whole GIF: one 1 × 1 frame of a two-colour global table.
const unsigned char kTinyGIF[] = {'G', 'I', 'F', '8', '9', 'a',  1,    0,    1,    0,    0x80, 0,
                                  0,   0,   0,   0,   255, 255,  255,  0x2C, 0,    0,    0,    0,
                                  1,   0,   1,   0,   0,   0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};

void WriteFile(const fs::path& path, const void* data, size_t size) {
  std::ofstream(path, std::ios::binary).write(static_cast<const char*>(data), std::streamsize(size));
}

std::string TitleOf(const LDocument* doc) {
  Str255 title;
  doc->GetDescriptor(title);
  return std::string(reinterpret_cast<const char*>(title + 1), title[0]);
}

// The documents in the order they were made.
std::vector<std::string> DocumentTitles() {
  std::vector<std::string> titles;
  for (const LDocument* doc : LDocument::GetDocumentList()) titles.push_back(TitleOf(doc));
  return titles;
}

// Notes the events it dispatches.
class DispatchRecordingApp : public CKinoloopApp {
 public:
  void DispatchEvent(const EventRecord& event) override {
    dispatched.push_back(event.what);
    CKinoloopApp::DispatchEvent(event);
  }
  std::vector<EventKind> dispatched;
};

}  // namespace

class AppCommandsTest : public AppHarness {
 protected:
  void SetUp() override {
    AppHarness::SetUp();
    mFolder = fs::path(HomeFolder()) / "gifs";
    fs::create_directory(mFolder);
    for (const char* name : {"a.gif", "b.gif", "c.gif"}) WriteFile(mFolder / name, kTinyGIF, sizeof kTinyGIF);
    NavSetStartFolderForTesting(mFolder.string());
    gOpenHandlerUPP = mOpenHandler;
    mApp = std::make_unique<DispatchRecordingApp>();
    ASSERT_TRUE(Start(*mApp));
    ASSERT_TRUE(Settle());
    // Start-up may have made an empty document, as the preferences ask.
    for (LDocument* doc : std::vector<LDocument*>(LDocument::GetDocumentList())) delete doc;
    ClearShownAlerts();
  }
  void TearDown() override {
    desk::SetPresentHook(nullptr);
    for (LDocument* doc : std::vector<LDocument*>(LDocument::GetDocumentList())) delete doc;
    mApp.reset();
    gOpenHandlerUPP = nullptr;
    NavSetStartFolderForTesting("");
    AppHarness::TearDown();
  }

  // Answers every alert with Return as soon as it is drawn.
  void AnswerAlerts() {
    desk::SetPresentHook([this, seen = ShownAlerts().size()]() mutable {
      if (ShownAlerts().size() == seen) return;
      seen = ShownAlerts().size();
      Desktop().PostSpecialKey(host::kCharReturn);
    });
  }

  // An open-documents event naming `paths`, in that order.
  static AppleEvent OpenEvent(const std::vector<fs::path>& paths) {
    AEDescList list;
    EXPECT_EQ(AECreateList(nullptr, 0, false, &list), noErr);
    SInt32 index = 1;
    for (const fs::path& path : paths) {
      FSSpec spec{};
      EXPECT_EQ(FSSpecFromPath(path.c_str(), &spec), noErr);
      EXPECT_EQ(AEPutPtr(&list, index++, typeFSS, &spec, sizeof spec), noErr);
    }
    AppleEvent event;
    EXPECT_EQ(AECreateAppleEvent(kCoreEventClass, kAEOpenDocuments, nullptr, kAutoGenerateReturnID, kAnyTransactionID,
                                 &event),
              noErr);
    EXPECT_EQ(AEPutParamDesc(&event, keyDirectObject, &list), noErr);
    AEDisposeDesc(&list);
    return event;
  }

  static bool Enabled(CommandT command) {
    Boolean enabled = false, usesMark = false;
    UInt16 mark = 0;
    Str255 name = {0};
    CKinoloopApp::GetAppPtr()->FindCommandStatus(command, enabled, usesMark, mark, name);
    return enabled;
  }

  McAEEventHandlerUPP mOpenHandler{OpenHandler};
  fs::path mFolder;
  std::unique_ptr<DispatchRecordingApp> mApp;
};

TEST_F(AppCommandsTest, OpenWithThreeFilesChosenOpensThreeDocumentsInOrderWithTheFloatingWindowsListening) {
  // Ctrl+A selects every file the chooser lists, Return opens them.
  ASSERT_TRUE(RunScript({[&] {
    Shortcut('o');
    TypeKey("a", host::kModControl);
    PressReturn();
  }}));
  EXPECT_EQ(DocumentTitles(), (std::vector<std::string>{"a.gif", "b.gif", "c.gif"}));
  for (LDocument* doc : LDocument::GetDocumentList()) {
    auto* gif = dynamic_cast<CGIFDoc*>(doc);
    ASSERT_NE(gif, nullptr);
    EXPECT_NE(gif->GetWindowPtr(), nullptr);
    EXPECT_TRUE(gif->HasListener(CKinoloopApp::GetPaletteWindow()));
    EXPECT_TRUE(gif->HasListener(CKinoloopApp::GetFramesWindow()));
    EXPECT_TRUE(gif->HasListener(CKinoloopApp::GetBackgndWindow()));
  }
  EXPECT_TRUE(ShownAlerts().empty());
  SaveScreen("open_three_documents");

  // Cancelling the chooser opens nothing and says nothing.
  ASSERT_TRUE(RunScript({[&] {
    Shortcut('o');
    PressEscape();
  }}));
  EXPECT_EQ(LDocument::GetDocumentList().size(), 3u);
  EXPECT_TRUE(ShownAlerts().empty());
}

TEST_F(AppCommandsTest, AFileDroppedOnTheApplicationOpens) {
  // A point no window covers: the drop goes to the application as an open event.
  Point free{590, 790};
  WindowPtr hit = nullptr;
  ASSERT_EQ(FindWindow(free, &hit), inDesk);
  host::Event drop;
  drop.kind = host::EventKind::FileDrop;
  drop.x = free.h;
  drop.y = free.v;
  drop.paths = {(mFolder / "b.gif").string()};
  Desktop().PostEvent(drop);
  // The desktop hands the drop on from a later pass than the one that read it.
  for (int i = 0; i < 20 && LDocument::GetDocumentList().empty(); ++i) Pass();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(DocumentTitles(), (std::vector<std::string>{"b.gif"}));
  EXPECT_TRUE(ShownAlerts().empty());
}

TEST_F(AppCommandsTest, AnUnreadableFileIsReportedAndTheFilesAfterItStillOpen) {
  WriteFile(mFolder / "text.gif", "not a picture", 13);
  AnswerAlerts();
  AppleEvent event = OpenEvent({mFolder / "a.gif", mFolder / "text.gif", mFolder / "c.gif"});
  AppleEvent reply{};
  EXPECT_EQ(OpenHandler(&event, &reply, 0), noErr);
  AEDisposeDesc(&event);
  EXPECT_EQ(DocumentTitles(), (std::vector<std::string>{"a.gif", "c.gif"}));
  EXPECT_EQ(ShownAlerts().size(), 1u);
}

// An item shorter than a whole file record is no file: the files before it open, the event ends
// there with an error that is reported once and returned to the sender.
TEST_F(AppCommandsTest, AnOpenEventItemShorterThanAFileRecordEndsTheEventWithAnError) {
  AnswerAlerts();
  AppleEvent event = OpenEvent({mFolder / "a.gif"});
  AEDescList list;
  ASSERT_EQ(AEGetParamDesc(&event, keyDirectObject, typeAEList, &list), noErr);
  FSSpec c{};
  ASSERT_EQ(FSSpecFromPath((mFolder / "c.gif").c_str(), &c), noErr);
  // The start of c.gif's record: volume, folder and part of the name.
  ASSERT_EQ(AEPutPtr(&list, 2, typeFSS, &c, 10), noErr);
  ASSERT_EQ(AEPutPtr(&list, 3, typeFSS, &c, sizeof c), noErr);
  ASSERT_EQ(AEPutParamDesc(&event, keyDirectObject, &list), noErr);
  AEDisposeDesc(&list);
  AppleEvent reply{};
  EXPECT_EQ(OpenHandler(&event, &reply, 0), errAECoercionFail);
  AEDisposeDesc(&event);
  EXPECT_EQ(DocumentTitles(), (std::vector<std::string>{"a.gif"}));
  ASSERT_EQ(ShownAlerts().size(), 1u);
  ASSERT_GE(ShownAlerts()[0].texts.size(), 2u);
  EXPECT_EQ(ShownAlerts()[0].texts[1], "Error 1 Mac Error #-1700");
}

TEST_F(AppCommandsTest, AnOpenEventWithAnUnreadRequiredParameterOpensItsFilesThenReportsIt) {
  AnswerAlerts();
  AppleEvent event = OpenEvent({mFolder / "a.gif"});
  const SInt32 extra = 7;
  ASSERT_EQ(AEPutParamPtr(&event, FourCC("xtra"), typeSInt32, &extra, sizeof extra), noErr);
  AppleEvent reply{};
  EXPECT_EQ(OpenHandler(&event, &reply, 0), errAEParamMissed);
  AEDisposeDesc(&event);
  EXPECT_EQ(DocumentTitles(), (std::vector<std::string>{"a.gif"}));
  EXPECT_EQ(ShownAlerts().size(), 1u);

  // An event without a file list reports that too, and returns it to the sender.
  AppleEvent empty;
  ASSERT_EQ(
      AECreateAppleEvent(kCoreEventClass, kAEOpenDocuments, nullptr, kAutoGenerateReturnID, kAnyTransactionID, &empty),
      noErr);
  EXPECT_EQ(OpenHandler(&empty, &reply, 0), errAEDescNotFound);
  AEDisposeDesc(&empty);
  EXPECT_EQ(ShownAlerts().size(), 2u);
}

TEST_F(AppCommandsTest, CommandStatus) {
  for (CommandT command : {CommandT(cmd_About), CommandT(cmd_New), CommandT(cmd_Open), CommandT(cmd_Preferences),
                           cmd_KLPreferences, CommandT(cmd_Quit)}) {
    EXPECT_TRUE(Enabled(command)) << command;
  }
  EXPECT_FALSE(Enabled(cmd_Close)) << "no regular window in front";
  mApp->ObeyCommand(cmd_New, nullptr);
  EXPECT_TRUE(Enabled(cmd_Close));
}

// Each floating window's command hides it when shown and shows and selects it when hidden; its menu
// text says which the next choice does.
TEST_F(AppCommandsTest, TheFloatingWindowCommandsShowAndHideTheirWindows) {
  struct Case {
    CommandT command;
    LWindow* window;
    const char* hideText;
    const char* showText;
  };
  const Case cases[] = {
      {cmd_KLToolsWindow, CKinoloopApp::FloatingWindowFor(cmd_KLToolsWindow), "Hide Tools", "Show Tools"},
      {cmd_KLFramesWindow, CKinoloopApp::GetFramesWindow(), "Hide Frames", "Show Frames"},
      {cmd_KLPaletteWindow, CKinoloopApp::GetPaletteWindow(), "Hide Palette", "Show Palette"},
      {cmd_KLBackgroundWindow, CKinoloopApp::GetBackgndWindow(), "Hide Background", "Show Background"},
  };
  auto menuText = [](CommandT command) {
    Boolean enabled = false, usesMark = false;
    UInt16 mark = 0;
    Str255 name = {0};
    CKinoloopApp::GetAppPtr()->FindCommandStatus(command, enabled, usesMark, mark, name);
    EXPECT_TRUE(enabled) << command;
    return PStringToString(name);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    ASSERT_NE(c.window, nullptr);
    if (!c.window->IsVisible()) mApp->ObeyCommand(c.command, nullptr);
    ASSERT_TRUE(c.window->IsVisible());
    EXPECT_EQ(menuText(c.command), c.hideText);

    EXPECT_TRUE(mApp->ObeyCommand(c.command, nullptr));
    EXPECT_FALSE(c.window->IsVisible());
    EXPECT_EQ(menuText(c.command), c.showText);

    EXPECT_TRUE(mApp->ObeyCommand(c.command, nullptr));
    EXPECT_TRUE(c.window->IsVisible());
    EXPECT_EQ(UDesktop::FetchTopFloater(), c.window) << "shown and brought to the front";
  }
}

TEST_F(AppCommandsTest, CloseClosesTheFrontWindowsDocumentNotTheOneTheFramesWindowShows) {
  mApp->ObeyCommand(cmd_New, nullptr);
  mApp->ObeyCommand(cmd_New, nullptr);
  ASSERT_EQ(DocumentTitles(), (std::vector<std::string>{"Untitled", "Untitled 1"}));
  auto* behind = dynamic_cast<CGIFDoc*>(LDocument::GetDocumentList().front());
  auto* front = dynamic_cast<CGIFDoc*>(LDocument::GetDocumentList().back());
  UDesktop::SelectDeskWindow(front->GetWindowPtr());
  CKinoloopApp::GetFramesWindow()->ListenToMessage(msg_KLSetDocument, behind);
  ASSERT_EQ(UDesktop::FetchTopRegular(), front->GetWindowPtr());

  EXPECT_TRUE(mApp->ObeyCommand(cmd_Close, nullptr));
  EXPECT_EQ(DocumentTitles(), (std::vector<std::string>{"Untitled"}));

  delete behind;
  ASSERT_EQ(UDesktop::FetchTopRegular(), nullptr);
  try {
    mApp->ObeyCommand(cmd_Close, nullptr);
    ADD_FAILURE() << "Close without a window went through";
  } catch (const QvErrorCode& error) {
    EXPECT_EQ(error.GetErrorCode(), u32(kQvErrInternal));
  }
  EXPECT_TRUE(ShownAlerts().empty());
}

TEST_F(AppCommandsTest, ReopeningMakesADocumentOnlyWhenNoneIsOpen) {
  mApp->DoReopenApp();
  EXPECT_EQ(DocumentTitles(), (std::vector<std::string>{"Untitled"}));
  mApp->DoReopenApp();
  EXPECT_EQ(DocumentTitles(), (std::vector<std::string>{"Untitled"}));
}

TEST_F(AppCommandsTest, AnotherLoopsEventPassLeavesInputToThatLoop) {
  // What keeps the windows behind a dialog drawn and in step passes; input stays with the loop
  // that fetched it (Ctrl+N must not make a document behind the dialog).
  const EventKind kinds[] = {nullEvent, mouseDown, mouseUp, keyDown, keyUp, autoKey, updateEvt, activateEvt, osEvt};
  mApp->dispatched.clear();
  for (EventKind kind : kinds) {
    EventRecord event{};
    event.what = kind;
    event.where = Point{590, 790};
    if (kind == keyDown || kind == autoKey) {
      event.message = 'n';
      event.modifiers = cmdKey;
    }
    CKinoloopApp::MMProcessEvent(&event);
  }
  EXPECT_EQ(mApp->dispatched, (std::vector<EventKind>{updateEvt, activateEvt, osEvt}));
  EXPECT_TRUE(LDocument::GetDocumentList().empty());
}

// A file already open, whatever path leads to it, brings its window to the front instead of
// making a second document of it: two documents of one file would overwrite each other's saves.
TEST_F(AppCommandsTest, OpeningAFileAlreadyOpenBringsItsWindowToTheFront) {
  const fs::path other = mFolder / "other";
  fs::create_directory(other);
  WriteFile(other / "a.gif", kTinyGIF, sizeof kTinyGIF);  // same name, another file
  fs::create_symlink(mFolder / "a.gif", fs::path(HomeFolder()) / "link.gif");
  auto open = [](const std::vector<fs::path>& paths) {
    AppleEvent event = OpenEvent(paths);
    AppleEvent reply{};
    EXPECT_EQ(OpenHandler(&event, &reply, 0), noErr);
    AEDisposeDesc(&event);
  };
  auto front = [] {
    LWindow* window = UDesktop::FetchTopRegular();
    Str255 title = {0};
    if (window) window->GetDescriptor(title);
    return std::string(reinterpret_cast<const char*>(title + 1), title[0]);
  };
  open({mFolder / "a.gif", mFolder / "b.gif"});
  ASSERT_EQ(DocumentTitles(), (std::vector<std::string>{"a.gif", "b.gif"}));
  ASSERT_EQ(front(), "b.gif");

  const struct {
    const char* how;
    std::function<void()> open;
    std::string front;
  } cases[] = {
      {"chosen again in the Open chooser",
       [&] {
         ASSERT_TRUE(RunScript({[&] {
           Shortcut('o');
           TypeKey("a");
           PressReturn();
         }}));
       },
       "a.gif"},
      {"through a path with a folder step back", [&] { open({other / ".." / "b.gif"}); }, "b.gif"},
      {"through a link", [&] { open({fs::path(HomeFolder()) / "link.gif"}); }, "a.gif"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    c.open();
    Settle();
    EXPECT_EQ(DocumentTitles(), (std::vector<std::string>{"a.gif", "b.gif"}));
    EXPECT_EQ(front(), c.front);
  }
  // A file of the same name in another folder is another document.
  open({other / "a.gif"});
  EXPECT_EQ(LDocument::GetDocumentList().size(), 3u);
  EXPECT_TRUE(ShownAlerts().empty());
}

// Open starts where the last file was chosen, before any in the current folder; Save As and Export
// start beside the document's own file, a new document's where the last file was chosen.
TEST_F(AppCommandsTest, ChoosersStartInTheFolderTheUserExpects) {
  NavSetStartFolderForTesting("");
  const fs::path current = fs::path(HomeFolder()) / "current", elsewhere = fs::path(HomeFolder()) / "elsewhere";
  const fs::path saved = mFolder / "saved";
  fs::create_directory(current);
  fs::create_directory(elsewhere);
  fs::create_directory(saved);
  WriteFile(current / "here.gif", kTinyGIF, sizeof kTinyGIF);
  WriteFile(saved / "kept.gif", kTinyGIF, sizeof kTinyGIF);
  const fs::path before = fs::current_path();
  fs::current_path(current);
  auto chooseAll = [&] {
    return RunScript({[&] {
      Shortcut('o');
      TypeKey("a", host::kModControl);
      PressReturn();
    }});
  };

  // First Open: the current folder.
  ASSERT_TRUE(chooseAll());
  EXPECT_EQ(DocumentTitles(), (std::vector<std::string>{"here.gif"}));
  // Once a file was chosen there, Open goes back there whatever the current folder is now.
  fs::current_path(elsewhere);
  for (LDocument* doc : std::vector<LDocument*>(LDocument::GetDocumentList())) delete doc;
  ASSERT_TRUE(chooseAll());
  EXPECT_EQ(DocumentTitles(), (std::vector<std::string>{"here.gif"}));
  fs::current_path(before);

  // Save As and Export of a document with a file: beside it, though another folder was used last.
  AppleEvent event = OpenEvent({saved / "kept.gif"});
  AppleEvent reply{};
  ASSERT_EQ(OpenHandler(&event, &reply, 0), noErr);
  AEDisposeDesc(&event);
  auto* kept = dynamic_cast<CGIFDoc*>(LDocument::GetDocumentList().back());
  ASSERT_NE(kept, nullptr);
  auto putName = [&](const std::string& name) {
    TypeKey("a", host::kModControl);
    TypeText(name);
    PressReturn();
  };
  putName("exported.gif");
  ASSERT_TRUE(kept->ProcessCommand(cmd_KLExport, nullptr));
  EXPECT_TRUE(fs::is_regular_file(saved / "exported.gif"));
  putName("copy.gif");
  ASSERT_TRUE(kept->ProcessCommand(cmd_SaveAs, nullptr));
  EXPECT_TRUE(fs::is_regular_file(saved / "copy.gif"));

  // A new document's Save As: the folder last used, which is now the one of the copy.
  fs::current_path(elsewhere);
  ASSERT_TRUE(mApp->ObeyCommand(cmd_New, nullptr));
  auto* fresh = dynamic_cast<CGIFDoc*>(LDocument::GetDocumentList().back());
  ASSERT_NE(fresh, nullptr);
  putName("new.gif");
  ASSERT_TRUE(fresh->ProcessCommand(cmd_SaveAs, nullptr));
  fs::current_path(before);
  EXPECT_TRUE(fs::is_regular_file(saved / "new.gif"));
  EXPECT_TRUE(fs::is_empty(elsewhere));
  EXPECT_TRUE(ShownAlerts().empty());
}
