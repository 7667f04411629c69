// The application object from start to shut-down: the floating windows and their saved places,
// the class-wide getters, the files named at launch, and the entry point with its debug log.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "application/app/CKinoloopApp.h"
#include "application/app/KLCommands.h"
#include "application/app/KinoloopMain.h"
#include "application/commands/KLDocCommand.h"
#include "application/document/CGIFDoc.h"
#include "application/windows/CBackgndWindow.h"
#include "application/windows/CFramesWindow.h"
#include "application/windows/CPaletteWindow.h"
#include "application/windows/CToolWindow.h"
#include "application/windows/CWindowMenu.h"
#include "jqal/JqLog.h"
#include "platform/framework/LClipboard.h"
#include "platform/framework/LDocument.h"
#include "platform/framework/LMenuBar.h"
#include "platform/framework/LPeriodical.h"
#include "platform/framework/UDesktop.h"
#include "platform/host/HeadlessHost.h"
#include "platform/toolbox/AppleEvents.h"
#include "platform/toolbox/EventsInternal.h"
#include "platform/toolbox/MacDialogs.h"
#include "platform/toolbox/MacFolders.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFGlobalInfo.h"
#include "support/AppHarness.h"
#include "support/NoPermissionOverride.h"
#include "support/ScopedEnvironment.h"

namespace {

// The four floating windows with their preference keys, in the order start-up places them.
struct Floating {
  const char* name;
  u32 rectKey;
  u32 shownKey;
};
const Floating kFloating[] = {{"background", FourCC("bgwr"), FourCC("bgwa")},
                              {"palette", FourCC("plwr"), FourCC("plwa")},
                              {"frames", FourCC("frwr"), FourCC("frwa")},
                              {"tools", FourCC("tlwr"), FourCC("tlwa")}};

LWindow* FloatingWindow(int index) {
  switch (index) {
    case 0: return static_cast<LWindow*>(CKinoloopApp::GetBackgndWindow());
    case 1: return static_cast<LWindow*>(CKinoloopApp::GetPaletteWindow());
    case 2: return static_cast<LWindow*>(CKinoloopApp::GetFramesWindow());
    default: return nullptr;
  }
}

Rect ContentOf(LWindow* window) {
  Rect bounds{};
  GetWindowBounds(window->GetMacWindow(), kWindowContentRgn, &bounds);
  return bounds;
}

bool SameRect(const Rect& a, const Rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// Records the files the open-documents event hands it.
class RecordingApp : public CKinoloopApp {
 public:
  void OpenDocument(FSSpec* file) override {
    sOpened.emplace_back(reinterpret_cast<const char*>(file->name + 1), file->name[0]);
  }
  static std::vector<std::string> sOpened;
};
std::vector<std::string> RecordingApp::sOpened;

}  // namespace

class StartupTest : public AppHarness {
 protected:
  // The tools window is reached through its tool only; the others through their getters.
  static LWindow* Window(int index) {
    if (index < 3) return FloatingWindow(index);
    LWindow* tools = nullptr;
    for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w)) {
      if (auto* t = dynamic_cast<CToolWindow*>(LWindow::FetchWindowObject(w))) tools = t;
    }
    return tools;
  }

  // Runs a start of the program with the preferences as the last shut-down left them, then
  // lets `during` look at it before the shut-down.
  template <class Body>
  void RunOnce(Body during) {
    CKinoloopApp app;
    ASSERT_TRUE(Start(app));
    during(app);
  }

  // Seeds the preference file before a start: a run that changes nothing but the given records.
  template <class Body>
  void SeedPrefs(Body seed) {
    CKinoloopApp::OpenPrefs();
    seed();
    CKinoloopApp::ClosePrefs();
  }
};

TEST_F(StartupTest, GettersRaise27UntilStartUpAndTheEffectsListIsKeptOnlyForTwoSources) {
  for (auto getter : {+[] { CKinoloopApp::GetAppPtr(); }, +[] { CKinoloopApp::GetFramesWindow(); },
                      +[] { CKinoloopApp::GetPaletteWindow(); }, +[] { CKinoloopApp::GetBackgndWindow(); },
                      +[] { CKinoloopApp::GetCurrentDocPtr(); }, +[] { CKinoloopApp::GetTool(); }}) {
    try {
      getter();
      ADD_FAILURE() << "no error before start-up";
    } catch (const QvErrorCode& error) {
      EXPECT_EQ(error.GetErrorCode(), 27u);
    }
  }
  RunOnce([](CKinoloopApp& app) {
    EXPECT_EQ(CKinoloopApp::GetAppPtr(), &app);
    EXPECT_EQ(CKinoloopApp::GetCurrentDocPtr(), nullptr);
    EXPECT_EQ(CKinoloopApp::GetTool(), kKLToolArrow);
    EXPECT_EQ(app.GetSleepTime(), 5u);
    ASSERT_TRUE(CKinoloopApp::QuickTimePresent());
    EXPECT_NE(CKinoloopApp::QuickTimeEffects(2), nullptr);
    for (u16 sources : {0, 1, 3, 4, 65535}) EXPECT_EQ(CKinoloopApp::QuickTimeEffects(sources), nullptr) << sources;
    // The Window menu ends the menu bar.
    ASSERT_NE(LMenuBar::GetCurrentMenuBar(), nullptr);
    EXPECT_EQ(LMenuBar::GetCurrentMenuBar()->GetMenus().back(), static_cast<LMenu*>(gWindowMenu));
    EXPECT_NO_THROW(CKinoloopApp::GetFramesWindow()->InvalGlobalInfo());
  });
  try {
    CKinoloopApp::GetAppPtr();
    ADD_FAILURE() << "the application is gone";
  } catch (const QvErrorCode& error) {
    EXPECT_EQ(error.GetErrorCode(), 27u);
  }
}

TEST_F(StartupTest, AFirstStartShowsTheFourWindowsAndASecondPutsThemBackAsTheyWereLeft) {
  Rect moved{};
  RunOnce([&](CKinoloopApp&) {
    for (int i = 0; i < 4; ++i) {
      ASSERT_NE(Window(i), nullptr) << kFloating[i].name;
      EXPECT_TRUE(Window(i)->IsVisible()) << kFloating[i].name;
    }
    ASSERT_TRUE(Settle());
    SaveScreen("startup_floating_windows");
    // The user moves the frames window, clear of the others, and closes the tools window.
    Window(2)->MoveWindowTo(250, 120);
    moved = ContentOf(Window(2));
    Window(3)->DoCloseBox();
    EXPECT_FALSE(Window(3)->IsVisible());
  });
  RunOnce([&](CKinoloopApp&) {
    EXPECT_TRUE(SameRect(ContentOf(Window(2)), moved));
    EXPECT_TRUE(Window(2)->IsVisible());
    EXPECT_FALSE(Window(3)->IsVisible());
    EXPECT_TRUE(Window(0)->IsVisible());
    ASSERT_TRUE(Settle());
    SaveScreen("startup_restored_windows");
  });
}

// On a first start, whatever the screen's size: tools at the left, the frames, palette and background
// windows against the screen's right edge, all on the screen, none over another, and a new document
// clear of the tools window.
TEST_F(StartupTest, FirstPlacesKeepTheRightColumnAgainstTheScreensRightEdge) {
  const SInt16 sizes[][2] = {{800, 600}, {1280, 800}, {1920, 1080}};
  for (const auto& [width, height] : sizes) {
    SCOPED_TRACE(width);
    // Each start is a first one: the places the one before left are forgotten.
    std::filesystem::remove_all(HomeFolder());
    std::filesystem::create_directory(HomeFolder());
    StartDesktop(width, height);
    RunOnce([&](CKinoloopApp& app) {
      Rect screen{};
      GetAvailableWindowPositioningBounds(GetMainDevice(), &screen);
      ASSERT_EQ(screen.right, width);
      for (int i = 0; i < 4; ++i) {
        const Rect r = ContentOf(Window(i));
        EXPECT_GE(r.left, screen.left) << kFloating[i].name;
        EXPECT_GE(r.top, screen.top) << kFloating[i].name;
        EXPECT_LE(r.bottom, screen.bottom) << kFloating[i].name;
        EXPECT_LE(r.right, screen.right) << kFloating[i].name;
        if (i < 3) {
          EXPECT_LE(screen.right - r.right, 8) << kFloating[i].name;
        }
        for (int j = 0; j < i; ++j) {
          Rect a = r, b = ContentOf(Window(j)), both{};
          InsetRect(&a, -1, -14);
          EXPECT_FALSE(SectRect(&a, &b, &both)) << kFloating[i].name << " over " << kFloating[j].name;
        }
      }
      app.ObeyCommand(cmd_New, nullptr);
      LWindow* document = UDesktop::FetchTopRegular();
      ASSERT_NE(document, nullptr);
      Rect outer{};
      GetWindowBounds(document->GetMacWindow(), kWindowStructureRgn, &outer);
      EXPECT_GT(outer.left, ContentOf(Window(3)).right);
      if (width == 1280) {
        ASSERT_TRUE(Settle());
        SaveScreen("startup_wide_desktop");
      }
    });
  }
}

TEST_F(StartupTest, SavedPlacesAreTakenOnlyWhenUsableAndOnlyWhenAsked) {
  // Off the screen, inverted, empty: none may take a window where the user cannot reach it.
  struct Case {
    const char* what;
    Rect saved;
    bool restore;
  };
  const Case cases[] = {
      {"far off to the right and below", {5000, 5000, 5100, 5228}, true},
      {"inverted", {300, 300, 100, 100}, true},
      {"far off, but restoring is off", {5000, 5000, 5100, 5228}, false},
  };
  // Where the layout puts it: a fresh start places nothing.
  Rect asBuilt{};
  RunOnce([&](CKinoloopApp&) { asBuilt = ContentOf(Window(2)); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SeedPrefs([&] {
      CKinoloopApp::SetPref(FourCC("frwr"), &c.saved, sizeof c.saved);
      const i32 restore = c.restore ? 1 : 0;
      CKinoloopApp::SetPref(FourCC("rfwp"), &restore, sizeof restore);
      const u8 hidden = 0;
      CKinoloopApp::SetPref(FourCC("frwa"), &hidden, sizeof hidden);
    });
    RunOnce([&](CKinoloopApp&) {
      const Rect now = ContentOf(Window(2));
      Rect screen{};
      GetAvailableWindowPositioningBounds(GetMainDevice(), &screen);
      EXPECT_GE(now.left, screen.left);
      EXPECT_GE(now.top, screen.top);
      EXPECT_LE(now.right, screen.right);
      EXPECT_LE(now.bottom, screen.bottom);
      if (c.restore && c.saved.right > c.saved.left) {
        // Pulled onto the screen whole, its size kept.
        EXPECT_EQ(now.right - now.left, c.saved.right - c.saved.left);
        EXPECT_EQ(now.bottom - now.top, c.saved.bottom - c.saved.top);
      } else {
        EXPECT_TRUE(SameRect(now, asBuilt));
      }
      // Restoring off shows every window whatever was saved.
      EXPECT_EQ(Window(2)->IsVisible(), !c.restore);
    });
  }
}

TEST_F(StartupTest, ATallSavedPaletteRectOpensThePaletteWindowZoomed) {
  Rect built{};
  RunOnce([&](CKinoloopApp&) { built = ContentOf(Window(1)); });
  for (const bool tall : {true, false}) {
    SCOPED_TRACE(tall ? "taller than the window" : "as tall as the window");
    SeedPrefs([&] {
      const SInt16 height = SInt16(built.bottom - built.top + (tall ? 200 : 0));
      // Clear of the tools window, which would push it down.
      const Rect saved{50, 200, SInt16(50 + height), SInt16(200 + built.right - built.left)};
      CKinoloopApp::SetPref(FourCC("plwr"), &saved, sizeof saved);
    });
    RunOnce([&](CKinoloopApp&) {
      LWindow* palette = Window(1);
      const Rect now = ContentOf(palette);
      // Only the place is taken from the rectangle; zoomed, it is the place of the smaller state.
      Rect place = now;
      if (tall) palette->GetUserBounds(place);
      EXPECT_EQ(place.top, 50);
      EXPECT_EQ(place.left, 200);
      EXPECT_EQ(palette->FindPaneByID(CPaletteWindow::pane_ZoomState)->GetValue(), tall ? 1 : 0);
      EXPECT_EQ(now.bottom - now.top > built.bottom - built.top, tall);
    });
  }
}

// A palette window left grown opens grown at the next start, with no window in front of it over it
// and every floating window's title bar in view; where the screen has room, no window over another.
// Shrunk, it goes back where the user had it before it grew.
TEST_F(StartupTest, APaletteLeftGrownOpensWithNoWindowOverItAndEveryTitleBarInView) {
  const auto frameOf = [](LWindow* window) {
    Rect r{};
    GetWindowBounds(window->GetMacWindow(), kWindowStructureRgn, &r);
    return r;
  };
  const auto clickTriangle = [this] {
    LWindow* palette = Window(1);
    Rect triangle{};
    palette->FindPaneByID(CPaletteWindow::pane_ZoomState)->CalcPortFrameRect(triangle);
    ClickInWindow(palette->GetMacWindow(), Point{SInt16((triangle.top + triangle.bottom) / 2),
                                                 SInt16((triangle.left + triangle.right) / 2)});
    ASSERT_TRUE(Settle());
  };
  const SInt16 sizes[][2] = {{800, 600}, {1024, 600}, {1280, 1024}};
  for (const auto& [width, height] : sizes) {
    SCOPED_TRACE(width);
    std::filesystem::remove_all(HomeFolder());
    std::filesystem::create_directory(HomeFolder());
    StartDesktop(width, height);
    Rect userPlace{};
    RunOnce([&](CKinoloopApp&) {
      ASSERT_TRUE(Settle());
      userPlace = ContentOf(Window(1));
      clickTriangle();
      ASSERT_EQ(Window(1)->FindPaneByID(CPaletteWindow::pane_ZoomState)->GetValue(), 1);
    });
    RunOnce([&](CKinoloopApp&) {
      ASSERT_TRUE(Settle());
      LWindow* palette = Window(1);
      EXPECT_EQ(palette->FindPaneByID(CPaletteWindow::pane_ZoomState)->GetValue(), 1);
      const Rect grown = frameOf(palette);
      EXPECT_GT(grown.bottom - grown.top, 300);
      Rect screen{};
      GetAvailableWindowPositioningBounds(GetMainDevice(), &screen);
      EXPECT_TRUE(grown.top >= screen.top && grown.bottom <= screen.bottom);
      for (WindowPtr w = GetWindowList(); w != nullptr && w != palette->GetMacWindow(); w = GetNextWindow(w)) {
        Rect r{}, common{};
        GetWindowBounds(w, kWindowStructureRgn, &r);
        EXPECT_FALSE(IsWindowVisible(w) && SectRect(&grown, &r, &common)) << "covered from " << r.left << "," << r.top;
      }
      for (int i = 0; i < 4; ++i) {
        // Some point of the title bar takes a click for its window.
        Rect bar{};
        GetWindowBounds(Window(i)->GetMacWindow(), kWindowTitleBarRgn, &bar);
        bool reached = false;
        for (SInt16 h = SInt16(bar.left + 12); h < bar.right - 12 && !reached; h = SInt16(h + 8)) {
          WindowPtr hit = nullptr;
          reached = FindWindow(Point{SInt16((bar.top + bar.bottom) / 2), h}, &hit) == inDrag &&
                    hit == Window(i)->GetMacWindow();
        }
        EXPECT_TRUE(reached) << kFloating[i].name << "'s title bar";
        for (int j = 0; j < i && height >= 1024; ++j) {
          Rect a = frameOf(Window(i)), b = frameOf(Window(j)), common{};
          EXPECT_FALSE(SectRect(&a, &b, &common)) << kFloating[i].name << " over " << kFloating[j].name;
        }
      }
      SaveScreen("startup_palette_left_grown_" + std::to_string(width) + "x" + std::to_string(height));
      clickTriangle();
      const Rect shrunk = ContentOf(palette);
      EXPECT_EQ(shrunk.top, userPlace.top);
      EXPECT_EQ(shrunk.left, userPlace.left);
      EXPECT_EQ(shrunk.bottom, userPlace.bottom);
    });
  }
}

// Whatever is in the preference file's place, the program starts with its defaults and says once
// which file it could not use and where that went; the first quit writes a new file.
TEST_F(StartupTest, APreferenceFileItCannotUseIsSetAsideWithOneAlert) {
  const std::string pref = PreferencesFolder() + "/Kinoloop Preferences";
  const struct {
    const char* what;
    void (*make)(const std::string& path);
  } cases[] = {
      {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
      {"a link to /dev/zero", [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }},
      {"a file over 4 GiB",
       [](const std::string& path) {
         const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
         ASSERT_GE(fd, 0);
         EXPECT_EQ(::ftruncate(fd, off_t(5) << 30), 0);
         ::close(fd);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(PreferencesFolder());
    std::filesystem::create_directories(PreferencesFolder());
    c.make(pref);
    ClearShownAlerts();
    PressReturn();  // the alert's answer
    RunOnce([&](CKinoloopApp&) {
      ASSERT_EQ(ShownAlerts().size(), 1u);
      const std::string& text = ShownAlerts()[0].texts.at(0);
      EXPECT_NE(text.find(pref), std::string::npos) << text;
      EXPECT_NE(text.find("Kinoloop Preferences (unusable)"), std::string::npos) << text;
      i32 newDocument = 0;
      CKinoloopApp::GetPref(FourCC("cndl"), &newDocument, sizeof newDocument);
      EXPECT_EQ(newDocument, 1);  // the defaults
      for (int i = 0; i < 4; ++i) EXPECT_NE(Window(i), nullptr) << i;
    });
    EXPECT_TRUE(std::filesystem::is_regular_file(pref));
    EXPECT_GT(std::filesystem::file_size(pref), 0u);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(pref + " (unusable)")));
  }
}

// Wherever the settings folder cannot be had, the program starts all the same: the defaults, one alert
// naming the folder and saying the settings are not kept, every window, and nothing written at the end.
TEST_F(StartupTest, ItStartsInAnyHomeWithTheDefaultsAndOneAlertNamingTheFolder) {
  namespace fs = std::filesystem;
  const std::string home = HomeFolder();
  const std::string config = home + "/.config";
  const std::string folder = PreferencesFolder();
  const struct {
    const char* what;
    std::string home;    // the home folder the program is given
    std::string folder;  // the folder the alert names
    void (*make)(const std::string& home);
  } cases[] = {
      {"a file where the folder should be", home, folder,
       [](const std::string& h) {
         fs::create_directories(h + "/.config");
         std::ofstream(h + "/.config/kinoloop") << "a file";
       }},
      {"a link leading nowhere where the folder should be", home, folder,
       [](const std::string& h) {
         fs::create_directories(h + "/.config");
         fs::create_symlink(h + "/nowhere", h + "/.config/kinoloop");
       }},
      {"a home that does not exist", home + "/gone", home + "/gone/.config/kinoloop", [](const std::string&) {}},
      {"a read-only home", home + "/locked", home + "/locked/.config/kinoloop",
       [](const std::string& h) {
         fs::create_directories(h + "/locked");
         ::chmod((h + "/locked").c_str(), 0555);
       }},
      {"a read-only settings folder", home, folder,
       [](const std::string& h) {
         fs::create_directories(h + "/.config/kinoloop");
         ::chmod((h + "/.config/kinoloop").c_str(), 0555);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(config);
    fs::remove_all(home + "/locked");
    c.make(home);
    SetHomeFolderForTesting(c.home.c_str());
    {
      // Root writes in read-only folders; the program is to be seen as any user would see it.
      const NoPermissionOverride asAUser;
      ClearShownAlerts();
      PressReturn();  // the alert's answer
      RunOnce([&](CKinoloopApp&) {
        ASSERT_EQ(ShownAlerts().size(), 1u);
        const std::string& text = ShownAlerts()[0].texts.at(0);
        EXPECT_NE(text.find("\u201C" + c.folder + "\u201D"), std::string::npos) << text;
        EXPECT_NE(text.find("will not be saved"), std::string::npos) << text;
        i32 newDocument = 0;
        CKinoloopApp::GetPref(FourCC("cndl"), &newDocument, sizeof newDocument);
        EXPECT_EQ(newDocument, 1);  // the defaults
        for (int i = 0; i < 4; ++i) EXPECT_NE(Window(i), nullptr) << i;
        EXPECT_FALSE(UDesktop::FrontWindowIsModal()) << "running normally";
      });
      EXPECT_FALSE(CKinoloopApp::PrefsOpen());
    }
    SetHomeFolderForTesting(home.c_str());
    EXPECT_FALSE(fs::exists(c.folder + "/Kinoloop Preferences")) << "nothing was written";
    EXPECT_FALSE(fs::exists(home + "/gone"));
    ::chmod((home + "/locked").c_str(), 0755);
    if (fs::is_directory(folder)) ::chmod(folder.c_str(), 0755);
  }
  fs::remove_all(config);
  fs::remove_all(home + "/locked");
}

// The settings and the debug log follow $HOME and $XDG_CONFIG_HOME when no test home is set.
TEST_F(StartupTest, SettingsAndLogGoWhereTheEnvironmentSays) {
  const std::string user = HomeFolder() + "/user", config = HomeFolder() + "/config";
  std::filesystem::create_directory(user);
  const struct {
    const char* xdgConfigHome;
    std::string folder;
  } cases[] = {{nullptr, user + "/.config/kinoloop"}, {config.c_str(), config + "/kinoloop"}};
  SetHomeFolderForTesting(nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    ScopedEnvironment environment;
    environment.Set("HOME", user.c_str());
    environment.Set("XDG_CONFIG_HOME", c.xdgConfigHome);
    std::filesystem::create_directories(c.folder);
    std::ofstream(c.folder + "/.kllogging").put('\n');
    Shortcut('q');
    const char* argv[] = {"kinoloop"};
    EXPECT_EQ(KinoloopMain(1, argv), 0);
    EXPECT_GT(std::filesystem::file_size(c.folder + "/Kinoloop Preferences"), 0u);
    std::ifstream log(c.folder + "/kllogfile.txt");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("Exiting"), std::string::npos) << text.str();
  }
  // Nothing went to the folder the test's home would have given, nor to the old place in .config.
  EXPECT_FALSE(std::filesystem::exists(HomeFolder() + "/.config"));
  EXPECT_FALSE(std::filesystem::exists(user + "/.config/Kinoloop Preferences"));
  SetHomeFolderForTesting(HomeFolder().c_str());
}

TEST_F(StartupTest, AShutDownThatCannotWriteThePreferencesSaysSo) {
  JqSetLogMask(kJqLogError);
  JqSetLogCallback(JqLogCaptureCallback, nullptr);
  JqLogCaptureReset();
  {
    CKinoloopApp app;
    ASSERT_TRUE(Start(app));
    // The preferences folder turns into a file while the program runs.
    const std::string folder = PreferencesFolder();
    std::filesystem::remove_all(folder);
    std::ofstream(folder) << "not a folder";
    PressReturn();  // the error alert's answer
  }
  const std::string captured = JqLogCapture();
  JqSetLogMask(0);
  JqSetLogCallback(nullptr, nullptr);
  EXPECT_NE(captured.find("the preference file could not be written"), std::string::npos) << captured;
  EXPECT_FALSE(CKinoloopApp::PrefsOpen());
}

TEST_F(StartupTest, QuittingAsksTheClipboardToExportAndAlwaysAgrees) {
  RunOnce([](CKinoloopApp& app) {
    ASSERT_NE(LClipboard::GetClipboard(), nullptr);
    EXPECT_TRUE(app.AttemptQuitSelf(kAEAsk));
  });
  // The clipboard went with the application.
  EXPECT_EQ(LClipboard::GetClipboard(), nullptr);
}

TEST_F(StartupTest, FilesNamedAtLaunchOpenInTheirOrder) {
  RecordingApp::sOpened.clear();
  McAEEventHandlerUPP handler(OpenHandler);
  gOpenHandlerUPP = handler;
  for (const char* name : {"a.gif", "b.gif"}) std::ofstream(HomeFolder() + "/" + name) << "GIF89a";
  {
    RecordingApp app;
    app.SetLaunchFiles({HomeFolder() + "/a.gif", HomeFolder() + "/b.gif"});
    ASSERT_TRUE(Start(app));
    ASSERT_TRUE(Settle());
  }
  gOpenHandlerUPP = nullptr;
  EXPECT_EQ(RecordingApp::sOpened, (std::vector<std::string>{"a.gif", "b.gif"}));
}

// The entry point as the program runs it, on the test's desktop: files from the command line,
// the program's icon, the debug log switched on by the marker file, Quit from the keyboard.
TEST_F(StartupTest, TheEntryPointLogsFromBeginToExitAndOpensItsArguments) {
  std::filesystem::create_directories(PreferencesFolder());
  std::ofstream(PreferencesFolder() + "/.kllogging").put('\n');
  std::ofstream(HomeFolder() + "/one.gif") << "GIF89a";
  RecordingApp::sOpened.clear();
  // An error out of one pass is dropped and logged; the loop goes on to the Quit behind it.
  struct FailsOnce : LPeriodical {
    FailsOnce() { StartRepeating(); }
    void SpendTime(const EventRecord&) override {
      if (!failed) {
        failed = true;
        QV_THROW(kQvErrData);
      }
    }
    bool failed = false;
  } failsOnce;
  Shortcut('q');
  const std::string file = HomeFolder() + "/one.gif";
  const char* argv[] = {"kinoloop", file.c_str()};
  EXPECT_EQ(KinoloopMain(2, argv, [] { return std::unique_ptr<CKinoloopApp>(new RecordingApp); }), 0);
  EXPECT_EQ(RecordingApp::sOpened, (std::vector<std::string>{"one.gif"}));
  // The desktop got the program's icon, a PNG at each size it is drawn at (width from the header).
  std::vector<uint32_t> iconWidths;
  for (const std::vector<uint8_t>& png : Desktop().Icons()) {
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    iconWidths.push_back(uint32_t(png[16]) << 24 | uint32_t(png[17]) << 16 | uint32_t(png[18]) << 8 | png[19]);
  }
  EXPECT_EQ(iconWidths, (std::vector<uint32_t>{16, 32, 48, 64, 128}));

  std::ifstream in(PreferencesFolder() + "/kllogfile.txt");
  std::stringstream log;
  log << in.rdbuf();
  const std::string text = log.str();
  const size_t begins = text.find("Log begins"), initialized = text.find("Initialize returning"),
               exiting = text.find("Exiting");
  ASSERT_NE(begins, std::string::npos) << text;
  ASSERT_NE(initialized, std::string::npos) << text;
  ASSERT_NE(exiting, std::string::npos) << text;
  EXPECT_LT(begins, initialized);
  EXPECT_LT(initialized, exiting);
  EXPECT_TRUE(failsOnce.failed);
  EXPECT_NE(text.find("event dropped after error 28"), std::string::npos) << text;

  // Without the marker nothing is logged.
  std::remove((PreferencesFolder() + "/.kllogging").c_str());
  std::remove((PreferencesFolder() + "/kllogfile.txt").c_str());
  Shortcut('q');
  const char* bare[] = {"kinoloop"};
  EXPECT_EQ(KinoloopMain(1, bare), 0);
  EXPECT_FALSE(std::ifstream(PreferencesFolder() + "/kllogfile.txt").good());
}

// The document includes nothing of its command rows: the entry point hands them to it at start, and
// every document made from then on asks them (cmd_KLLooping is always on by its row; the framework's
// document leaves an item it does not know off).
TEST_F(StartupTest, TheEntryPointHandsTheDocumentItsCommands) {
  auto looping = [] {
    auto animation = std::make_unique<QvAnimation>();
    animation->SetFormatInfoPtr(new QvGIFGlobalInfo);
    CGIFDoc doc(nullptr, std::move(animation));
    Boolean enabled = false, usesMark = false;
    UInt16 mark = 0;
    Str255 name{};
    doc.FindCommandStatus(cmd_KLLooping, enabled, usesMark, mark, name);
    return enabled != 0;
  };
  CGIFDoc::SetCommandTable(nullptr);
  EXPECT_FALSE(looping()) << "no table: the framework's document answers";
  Shortcut('q');
  const char* argv[] = {"kinoloop"};
  EXPECT_EQ(KinoloopMain(1, argv), 0);
  EXPECT_TRUE(looping());
  CGIFDoc::SetCommandTable(&KLDocCommandRows());
}

// `kinoloop` started with a file it cannot open. Input queued before the start would be read by
// the alert's own loop, leaving the program's loop nothing but null events, which on the headless
// desktop never end; so alerts are answered as they are drawn, and a repeater asks to quit only
// when the program waits with nothing to do, with a last resort that ends the loop itself.
TEST_F(StartupTest, AFileThatCannotBeOpenedAtLaunchIsReportedOnceAndTheProgramStartsNormally) {
  struct QuitWhenIdle : LPeriodical {
    explicit QuitWhenIdle(host::HeadlessHost& desktop) : desktop(desktop) { StartRepeating(); }
    void SpendTime(const EventRecord& event) override {
      if (event.what != nullEvent || desktop.PendingEvents() > 0 || AEPendingEventCount() > 0) return;
      if (++idlePasses == 1) {
        // What the user sees once the start is over.
        startedNormally = CKinoloopApp::GetAppPtr()->GetState() == programState_ProcessingEvents &&
                          CKinoloopApp::GetFramesWindow()->IsVisible() && CKinoloopApp::GetPaletteWindow()->IsVisible();
        for (const LDocument* doc : LDocument::GetDocumentList()) {
          Str255 title;
          doc->GetDescriptor(title);
          documents.emplace_back(reinterpret_cast<const char*>(title + 1), title[0]);
        }
        desktop.PostKey("q", host::kModControl);
      } else if (idlePasses > 100) {
        forcedToQuit = true;
        CKinoloopApp::GetAppPtr()->SetState(programState_Quitting);
      }
    }
    host::HeadlessHost& desktop;
    int idlePasses = 0;
    bool startedNormally = false, forcedToQuit = false;
    std::vector<std::string> documents;
  };

  std::ofstream(HomeFolder() + "/notes.gif") << "a text, not a picture";
  const struct {
    const char* what;
    std::string path;
  } cases[] = {{"not a GIF", HomeFolder() + "/notes.gif"}, {"missing", HomeFolder() + "/missing.gif"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearShownAlerts();
    desk::SetPresentHook([this, seen = size_t(0)]() mutable {
      if (ShownAlerts().size() == seen) return;
      seen = ShownAlerts().size();
      Desktop().PostSpecialKey(host::kCharReturn);
    });
    QuitWhenIdle quitter(Desktop());
    const char* argv[] = {"kinoloop", c.path.c_str()};
    EXPECT_EQ(KinoloopMain(2, argv), 0);
    desk::SetPresentHook(nullptr);

    EXPECT_FALSE(quitter.forcedToQuit) << "Quit did not end the program";
    EXPECT_GT(quitter.idlePasses, 0) << "the program never came to rest";
    EXPECT_TRUE(quitter.startedNormally);
    EXPECT_EQ(ShownAlerts().size(), 1u);
    const std::string name = c.path.substr(c.path.rfind('/') + 1);
    EXPECT_EQ(std::count(quitter.documents.begin(), quitter.documents.end(), name), 0);
  }
}
