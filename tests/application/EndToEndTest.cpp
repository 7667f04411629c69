// One working session as a user has it, from opening a GIF to quitting: play and stop, zoom in,
// change every frame's delay, undo and redo it, import a picture, export optimised, save under a new
// name, quit. It runs twice: on the headless desktop through the harness (so the sanitizers see the
// whole program), and as the program itself, as `make run` builds and links it, on a virtual X display
// driven by real X input. Both must leave the same files behind, checked the same way.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "RunningAppTest.h"
#include "application/document/CGIFDoc.h"
#include "platform/framework/LMenuBar.h"
#include "platform/host/HostPng.h"
#include "platform/toolbox/MacFolders.h"
#include "platform/toolbox/MacNavigation.h"
#include "platform/toolbox/MacResources.h"
#include "platform/toolbox/MacWindows.h"
#include "qvcode2/gif/GIFPlayback.h"
#include "support/ChildProcess.h"
#include "support/VirtualDisplay.h"

namespace fs = std::filesystem;

namespace {

// The menus and items the session uses, by position (menus from 0, items from 1).
constexpr ResIDT kMenuBarID = 129;
constexpr SInt16 kFrameMenu = 3, kDelayItem = 8;
constexpr u16 kNewDelay = 25;

// The files of one session, all in one folder: the GIF opened, the picture imported, and the two
// files the session writes.
struct Session {
  explicit Session(const fs::path& folder)
      : gif(folder / "walk.gif"),
        png(folder / "still.png"),
        saved(folder / "saved.gif"),
        exported(folder / "exported.gif") {}
  fs::path gif, png, saved, exported;
};

constexpr int32_t kPictureWidth = 20, kPictureHeight = 10;

// Four flat quarters: few enough colours that any palette choice keeps them.
std::vector<uint8_t> PicturePixels() {
  std::vector<uint8_t> pixels(size_t(kPictureWidth) * kPictureHeight * 4, 0);
  for (int32_t y = 0; y < kPictureHeight; ++y)
    for (int32_t x = 0; x < kPictureWidth; ++x) {
      uint8_t* p = &pixels[(size_t(y) * kPictureWidth + x) * 4];
      const bool right = x >= kPictureWidth / 2, bottom = y >= kPictureHeight / 2;
      p[1] = right ? 255 : 0;
      p[2] = bottom ? 200 : 40;
      p[3] = right && bottom ? 0 : 120;
    }
  return pixels;
}

void MakeSessionFiles(const Session& s) {
  fs::copy_file(fs::path(KINO_TEST_DATA) / "gif" / "muybridge.gif", s.gif, fs::copy_options::overwrite_existing);
  const std::vector<uint8_t> pixels = PicturePixels();
  ASSERT_TRUE(host::WritePng(s.png.string(), pixels.data(), kPictureWidth, kPictureHeight, kPictureWidth * 4));
}

double Psnr(const Screen& a, const Screen& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i)
    for (int shift : {16, 8, 0}) {
      const int d = ((a[i] >> shift) & 0xFF) - ((b[i] >> shift) & 0xFF);
      sum += double(d) * d;
    }
  const double mse = sum / (a.size() * 3.0);
  return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

int Background(const giftest::FileValues& file) {
  const QvGIFGlobalInfo& g = *file.global;
  return g.mGlobalCTFlag ? Pack(g.mGlobalCT.GetTableColor(g.mBackgroundIndex)) : 0;
}

// What the session must have written: the saved file holds the original frames with the new delay,
// then the picture; the export plays exactly as the saved file does.
void CheckSessionFiles(const Session& s) {
  const giftest::FileValues original = giftest::ReadGIF(s.gif.string());
  const giftest::FileValues saved = giftest::ReadGIF(s.saved.string());
  const giftest::FileValues exported = giftest::ReadGIF(s.exported.string());
  ASSERT_EQ(original.code, 0u);
  ASSERT_EQ(saved.code, 0u) << "the session saved no readable file";
  ASSERT_EQ(exported.code, 0u) << "the session exported no readable file";

  const size_t n = original.frames.size();
  ASSERT_EQ(saved.frames.size(), n + 1) << "the original frames and the imported picture";
  EXPECT_EQ(saved.width, original.width);
  EXPECT_EQ(saved.height, original.height);
  EXPECT_EQ(saved.global->mLoopCount, original.global->mLoopCount);
  for (size_t i = 0; i < n; ++i) EXPECT_EQ(saved.frames[i].record.mDelay, kNewDelay) << "frame " << i;

  const std::vector<Screen> before = Play(original.width, original.height, LayersOf(original), Background(original));
  const std::vector<Screen> after = Play(saved.width, saved.height, LayersOf(saved), Background(saved));
  for (size_t i = 0; i < n; ++i) EXPECT_GE(Psnr(before[i], after[i]), 35.0) << "frame " << i;

  // The picture went in last (every frame was selected), at the top left, in its own colours.
  const auto& picture = saved.frames[n];
  EXPECT_EQ(picture.record.mWidth, u32(kPictureWidth));
  EXPECT_EQ(picture.record.mHeight, u32(kPictureHeight));
  const Layer imported = LayersOf(saved)[n];
  const std::vector<uint8_t> pixels = PicturePixels();
  Screen expected, shown;
  for (size_t p = 0; p < imported.colours.size(); ++p) {
    expected.push_back(Pack(&pixels[p * 4 + 1]));
    shown.push_back(imported.colours[p]);
  }
  EXPECT_GE(Psnr(expected, shown), 40.0);

  ASSERT_EQ(exported.width, saved.width);
  ASSERT_EQ(exported.height, saved.height);
  const std::vector<Screen> played = Play(exported.width, exported.height, LayersOf(exported), Background(exported));
  ASSERT_EQ(played.size(), after.size());
  for (size_t i = 0; i < played.size(); ++i) EXPECT_EQ(played[i], after[i]) << "exported frame " << i;
}

// ----- headless, through the harness -----

class EndToEndTest : public RunningAppTest {
 protected:
  // Tab to the chooser's path field, replace what it holds, Return.
  void ChoosePath(const fs::path& path) {
    Desktop().PostSpecialKey(host::kCharTab);
    TypeKey("a", host::kModControl);
    TypeText(path.string());
    PressReturn();
  }
  // The put chooser starts with the proposed name selected: type over it.
  void PutName(const std::string& name) {
    TypeKey("a", host::kModControl);
    TypeText(name);
    PressReturn();
  }
};

TEST_F(EndToEndTest, OneSessionFromOpeningToQuittingWritesWhatTheUserDid) {
  const Session s(HomeFolder());
  MakeSessionFiles(s);
  NavSetStartFolderForTesting(HomeFolder());
  ASSERT_TRUE(RunScript({
      [&] { Shortcut('o'), ChoosePath(s.gif); }, [&] { Shortcut('p', true); },      // play
      [&] { Desktop().AdvanceTicks(60), Pass(10); }, [&] { Shortcut('p', true); },  // stop
      [&] { Shortcut('='); },                                                       // zoom in
      [&] { Shortcut('a'); },                                                       // every frame
      [&] { ChooseMenuItem(kFrameMenu, kDelayItem), TypeText(std::to_string(kNewDelay)), PressReturn(); },
      [&] { Shortcut('z'); },                                    // undo
      [&] { Shortcut('z'); },                                    // redo
      [&] { Shortcut('i'), ChoosePath(s.png), PressReturn(); },  // the import's palette options: as they stand
  }));
  SaveScreen("end_to_end_after_import");
  ASSERT_TRUE(RunScript({
      [&] { Shortcut('e'), PutName(s.exported.filename().string()); },
      [&] { Shortcut('s', true), PutName(s.saved.filename().string()); },
  }));
  EXPECT_TRUE(ShownAlerts().empty());
  ASSERT_TRUE(RunScript({[&] { Shortcut('q'); }}));
  EXPECT_FALSE(Running());
  NavSetStartFolderForTesting("");
  CheckSessionFiles(s);
}

// ----- the real program on a virtual X display -----

// Runs a program to its end with DISPLAY set; its exit status, or -1.
int RunTool(const std::string& display, std::vector<std::string> args) {
  const std::string path = FindProgram(args[0].c_str());
  if (path.empty()) return -1;
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env{"DISPLAY=" + display, "PATH=/usr/bin:/bin"};
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The program as `make run` builds it, started on `display` with `home` as its home and working
// folder (where its choosers start) and the files given on its command line. It writes its state to
// `stateFile` (KINOLOOP_STATE_FILE, application/app/KLStateReport.h): the input is real X input, so
// the test cannot see the program's state otherwise. Its process id, or -1.
pid_t StartProgram(const std::string& display, const fs::path& home, const fs::path& stateFile,
                   const std::vector<std::string>& files = {}) {
  std::vector<std::string> args{KINO_PROGRAM};
  args.insert(args.end(), files.begin(), files.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The test's own environment (the sanitizers' options among it), with the program's display, home
  // and state file.
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (name != "DISPLAY" && name != "HOME" && name != "XDG_CONFIG_HOME" && name != "KINOLOOP_STATE_FILE") {
      env.push_back(entry);
    }
  }
  env.push_back("DISPLAY=" + display);
  env.push_back("HOME=" + home.string());
  env.push_back("KINOLOOP_STATE_FILE=" + stateFile.string());
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, home.c_str());
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

std::string ReadState(const fs::path& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Waits until the program's state holds `part` (a sanitizer build may take many seconds for a step).
bool WaitForState(const fs::path& file, const std::string& part,
                  std::chrono::seconds limit = std::chrono::seconds(120)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (ReadState(file).find(part) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// Waits until a file exists and has stopped growing.
bool WaitForFile(const fs::path& file, std::chrono::seconds limit = std::chrono::seconds(120)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  std::error_code ec;
  uintmax_t last = 0;
  while (std::chrono::steady_clock::now() < end) {
    const uintmax_t size = fs::exists(file, ec) ? fs::file_size(file, ec) : 0;
    if (size > 0 && size == last) return true;
    last = size;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  return false;
}

// Where the menus sit is the toolbox's own layout, the same on every desktop: a headless desktop
// with the program's menu bar answers it for the real one.
void MenuPoints(Point& frameTitle, Point& delayItem) {
  host::StartHeadless(800, 600);
  const SInt16 resources = OpenResFileAtPath(KINO_APP_RSRC);
  {
    LMenuBar bar(kMenuBarID);
    frameTitle = MenuTitlePoint(kFrameMenu);
    delayItem = MenuItemPoint(kFrameMenu, kDelayItem);
  }
  CloseResFile(resources);
  host::StopHost();
}

// Waits for a child to end by itself; its exit status, or -1 (and the child killed) after the time
// given.
int WaitFor(pid_t pid, std::chrono::seconds limit) {
  const int status = WaitForChild(pid, limit);
  return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(EndToEndXTest, TheSameSessionDrivenByRealXInput) {
  if (!XvfbInstalled() || FindProgram("xdotool").empty()) GTEST_SKIP() << "needs Xvfb and xdotool";
  Point frameTitle{}, delayItem{};
  MenuPoints(frameTitle, delayItem);

  VirtualDisplay display(1280, 800);
  ASSERT_TRUE(display.Available()) << "Xvfb did not start";
  std::string home = (fs::temp_directory_path() / "kinoloop-x-XXXXXX").string();
  ASSERT_NE(mkdtemp(home.data()), nullptr);
  const Session s(home);
  MakeSessionFiles(s);
  const fs::path stateFile = fs::path(home) / "state";

  // The program, with the GIF on its command line.
  const pid_t program = StartProgram(display.Name(), home, stateFile, {s.gif.string()});
  ASSERT_GT(program, 0) << "the program did not start";

  const std::string& d = display.Name();
  auto x = [&](std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    return RunTool(d, std::move(args));
  };
  auto pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  auto key = [&](const std::string& k) {
    EXPECT_EQ(x({"key", "--delay", "80", k}), 0) << k;
    pause(200);
  };
  auto type = [&](const std::string& text) {
    EXPECT_EQ(x({"type", "--delay", "40", text}), 0) << text;
    pause(200);
  };
  auto state = [&](const std::string& part) {
    const bool reached = WaitForState(stateFile, part);
    EXPECT_TRUE(reached) << "waited for " << part << "; the program's state: " << ReadState(stateFile);
    return reached;
  };
  const bool found = x({"search", "--sync", "--onlyvisible", "--name", "Kinoloop", "windowfocus", "--sync"}) == 0;
  EXPECT_TRUE(found) << "no window of the program showed";
  // Each step waits for the program to show the step before it, so a slow build only takes longer.
  const bool done =
      found && state("frames=15 ") && (key("shift+ctrl+p"), state("playing=1")) &&
      (pause(500), key("shift+ctrl+p"), state("playing=0")) &&
      (key("ctrl+equal"), key("ctrl+a"), state("selected=15 ")) &&
      // The menu is pulled down by a press on its title and chosen by the release over the item.
      x({"search",
         "--onlyvisible",
         "--name",
         "Kinoloop",
         "mousemove",
         "--window",
         "%1",
         std::to_string(frameTitle.h),
         std::to_string(frameTitle.v),
         "mousedown",
         "1",
         "sleep",
         "0.3",
         "mousemove",
         "--window",
         "%1",
         std::to_string(delayItem.h),
         std::to_string(delayItem.v),
         "sleep",
         "0.3",
         "mouseup",
         "1"}) == 0 &&
      (type(std::to_string(kNewDelay)), key("Return"), state("delay=25")) && (key("ctrl+z"), state("delay=10")) &&
      (key("ctrl+z"), state("delay=25")) &&
      // The import's palette options are taken as they stand.
      (key("ctrl+i"), key("Tab"), key("ctrl+a"), type(s.png.string()), key("Return"), key("Return"),
       state("frames=16 ")) &&
      (key("ctrl+e"), key("ctrl+a"), type(s.exported.filename().string()), key("Return"), WaitForFile(s.exported)) &&
      (key("shift+ctrl+s"), key("ctrl+a"), type(s.saved.filename().string()), key("Return"), WaitForFile(s.saved));
  EXPECT_TRUE(done) << "the session stopped part way";
  if (done) key("ctrl+q");
  EXPECT_EQ(WaitFor(program, std::chrono::seconds(done ? 120 : 1)), 0) << "the program did not quit by itself";
  if (done) CheckSessionFiles(s);
  std::error_code ignored;
  fs::remove_all(home, ignored);
}

}  // namespace

namespace {

// The number after `key=` in the state, -1 when absent.
int StateNumber(const std::string& state, const std::string& key) {
  const size_t at = state.find(key + "=");
  return at == std::string::npos ? -1 : std::atoi(state.c_str() + at + key.size() + 1);
}

// Waits until `holds` answers true for the program's state.
bool WaitForStateThat(const fs::path& file, const std::function<bool(const std::string&)>& holds,
                      std::chrono::seconds limit = std::chrono::seconds(30)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (holds(ReadState(file))) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// The real program on a virtual X display, its window found by its X class, counting the menus it
// opened in its state. Each test drives it with bursts of xdotool commands, one xdotool run per burst, so that
// they follow each other as closely as a quick hand's, and checks that every click it meant to open
// a menu did open one.
class ClickRightAfterXTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XvfbInstalled() || FindProgram("xdotool").empty()) GTEST_SKIP() << "needs Xvfb and xdotool";
    Point delayItem{};
    MenuPoints(mFrameTitle, delayItem);
    mDelayItem = delayItem;
    mDisplay = std::make_unique<VirtualDisplay>(1280, 800);
    ASSERT_TRUE(mDisplay->Available()) << "Xvfb did not start";
    mHome = (fs::temp_directory_path() / "kinoloop-clicks-XXXXXX").string();
    ASSERT_NE(mkdtemp(mHome.data()), nullptr);
    mSession = std::make_unique<Session>(mHome);
    MakeSessionFiles(*mSession);
    mStateFile = fs::path(mHome) / "state";

    mProgram = StartProgram(mDisplay->Name(), mHome, mStateFile, {mSession->gif.string()});
    ASSERT_GT(mProgram, 0) << "the program did not start";
    ASSERT_TRUE(RunTool(mDisplay->Name(), {"xdotool", "search", "--sync", "--onlyvisible", "--classname", "^kinoloop$",
                                           "windowfocus", "--sync"}) == 0)
        << "no window of class kinoloop showed";
    ASSERT_TRUE(WaitForState(mStateFile, "docs=1 "));
  }

  void TearDown() override {
    if (mProgram > 0) {
      kill(mProgram, SIGKILL);
      waitpid(mProgram, nullptr, 0);
    }
    if (!mHome.empty()) {
      std::error_code ignored;
      fs::remove_all(mHome, ignored);
    }
  }

  using Args = std::vector<std::string>;
  static Args Then(Args a, const Args& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
  // Points are in the window: every burst starts by finding it (see X).
  static Args At(Point p) { return {"mousemove", "--window", "%1", std::to_string(p.h), std::to_string(p.v)}; }
  static Args Key(const std::string& k) { return {"key", k}; }
  Args ClickFrameTitle() const { return Then(At(mFrameTitle), {"click", "1"}); }
  Args ClickDelayItem() const { return Then(At(mDelayItem), {"click", "1"}); }

  bool X(Args args) {
    args.insert(args.begin(), {"xdotool", "search", "--onlyvisible", "--classname", "^kinoloop$"});
    return RunTool(mDisplay->Name(), std::move(args)) == 0;
  }
  std::string State() const { return ReadState(mStateFile); }
  bool WaitFor(const std::function<bool(const std::string&)>& holds) {
    return WaitForStateThat(mStateFile, holds);
  }
  bool FrontIs(const std::string& title) {
    return WaitFor([&](const std::string& st) { return st.find("front=" + title + "\n") != std::string::npos; });
  }

  // The click meant to open a menu opened one; a click that did nothing is noted with its moment.
  bool ExpectOpened(const std::string& moment, int round) {
    if (WaitForStateThat(
            mStateFile, [this](const std::string& st) { return StateNumber(st, "menus") > mMenus; },
            std::chrono::seconds(10))) {
      mMenus = StateNumber(State(), "menus");
      return true;
    }
    mLost.push_back(moment + " #" + std::to_string(round) + " (" + State() + ")");
    std::cerr << "lost: " << mLost.back() << std::endl;
    return false;
  }
  std::string Lost() const {
    std::string all;
    for (const std::string& l : mLost) all += l + "\n";
    return all;
  }

  // Pulls the Frame menu down and chooses Delay… (every frame selected first, so that it is on);
  // true once the dialog is in front.
  bool OpenDelayDialog() {
    X(Key("ctrl+a"));
    if (!X(ClickFrameTitle()) || !ExpectOpened("Frame menu for Delay", -1)) return false;
    return X(ClickDelayItem()) && FrontIs("Frame Delay");
  }

  static constexpr int kRounds = 15;
  Point mFrameTitle{};
  Point mDelayItem{};
  std::unique_ptr<VirtualDisplay> mDisplay;
  std::string mHome;
  std::unique_ptr<Session> mSession;
  fs::path mStateFile;
  pid_t mProgram = -1;
  int mMenus = 0;
  std::vector<std::string> mLost;
};

// Escape closes the open menu; the click right after it opens the menu again.
TEST_F(ClickRightAfterXTest, EscapeClosedAMenu) {
  EXPECT_EQ(RunTool(mDisplay->Name(), {"xdotool", "search", "--onlyvisible", "--class", "^Kinoloop$"}), 0)
      << "the window's class is not Kinoloop";
  ASSERT_TRUE(X(ClickFrameTitle()));
  ASSERT_TRUE(ExpectOpened("first click", 0));
  for (int i = 0; i < kRounds; ++i) {
    X(Then(Key("Escape"), ClickFrameTitle()));
    ExpectOpened("after Escape on a menu", i);
  }
  EXPECT_TRUE(mLost.empty()) << Lost();
}

// The Delay dialog, closed by Return (OK) or Escape (Cancel), and at once a click on a menu title.
TEST_F(ClickRightAfterXTest, TheDelayDialogClosed) {
  for (int i = 0; i < kRounds; ++i) {
    ASSERT_TRUE(OpenDelayDialog()) << "round " << i << ": " << State();
    X(Then(Key(i % 2 ? "Escape" : "Return"), ClickFrameTitle()));
    ExpectOpened(i % 2 ? "after Escape closed the Delay dialog" : "after Return closed the Delay dialog", i);
    X(Key("Escape"));
    ASSERT_TRUE(FrontIs("walk.gif")) << State();
  }
  EXPECT_TRUE(mLost.empty()) << Lost();
}

// The question asked before closing a changed document, cancelled, and at once a click.
TEST_F(ClickRightAfterXTest, AnAlertWasDismissed) {
  ASSERT_TRUE(OpenDelayDialog());
  X({"key", "--delay", "100", "ctrl+a", "2", "5", "Return"});
  ASSERT_TRUE(WaitFor([](const std::string& st) { return StateNumber(st, "modified") == 1; })) << State();
  for (int i = 0; i < kRounds; ++i) {
    X(Key("ctrl+w"));
    ASSERT_TRUE(FrontIs("")) << "round " << i << ": no question showed; " << State();
    X(Then(Key("Escape"), ClickFrameTitle()));
    ExpectOpened("after the close question was cancelled", i);
    X(Key("Escape"));
    ASSERT_TRUE(FrontIs("walk.gif")) << State();
  }
  EXPECT_TRUE(mLost.empty()) << Lost();
}

// The chooser's Return opens a document, and the click that follows at once comes after it opened.
TEST_F(ClickRightAfterXTest, ADocumentFinishedOpening) {
  // Another file: choosing the open one again only brings its window to the front.
  const fs::path second = mSession->gif.parent_path() / "second.gif";
  fs::copy_file(mSession->gif, second, fs::copy_options::overwrite_existing);
  for (int i = 0; i < kRounds; ++i) {
    X(Key("ctrl+o"));
    ASSERT_TRUE(FrontIs("Kinoloop")) << "round " << i << ": " << State();
    X({"key", "Tab", "ctrl+a"});
    X({"type", second.string()});
    X(Then(Key("Return"), ClickFrameTitle()));
    ExpectOpened("after a document opened", i);
    X(Key("Escape"));
    ASSERT_TRUE(WaitFor([](const std::string& st) { return st.find("docs=2 ") != std::string::npos; })) << State();
    X(Key("ctrl+w"));
    ASSERT_TRUE(WaitFor([](const std::string& st) { return st.find("docs=1 ") != std::string::npos; })) << State();
  }
  EXPECT_TRUE(mLost.empty()) << Lost();
}

// Keys typed the moment the Delay dialog shows, all in one burst, reach its field and its OK.
TEST_F(ClickRightAfterXTest, TheDelayDialogTakesKeysTypedTheMomentItShows) {
  X(Key("ctrl+a"));
  for (int i = 0; i < kRounds; ++i) {
    const std::string delay = std::to_string(20 + i);
    ASSERT_TRUE(X(ClickFrameTitle()) && ExpectOpened("Frame menu for Delay", i));
    X(Then(ClickDelayItem(), {"key", "ctrl+a", delay.substr(0, 1), delay.substr(1, 1), "Return"}));
    EXPECT_TRUE(WaitFor([&](const std::string& st) {
      return StateNumber(st, "delay") == 20 + i && st.find("front=walk.gif\n") != std::string::npos;
    })) << "round " << i << ": the keys did not all count; " << State();
    if (!FrontIs("walk.gif")) X(Key("Escape"));
  }
}

}  // namespace

namespace {

// The program starts in a window that fits the screen it is given, and when its window is made
// smaller every window of the program comes back within reach.
TEST(WindowSizeXTest, EveryWindowStaysWithinReachOfTheProgramsWindow) {
  if (!XvfbInstalled() || FindProgram("xdotool").empty()) GTEST_SKIP() << "needs Xvfb and xdotool";
  const struct {
    int screenWidth, screenHeight;
    std::string started;
    int toWidth, toHeight;
  } cases[] = {
      {1280, 800, "screen=1280x800 ", 1000, 700},
      {1024, 600, "screen=1024x600 ", 700, 450},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.started);
    VirtualDisplay display(c.screenWidth, c.screenHeight);
    ASSERT_TRUE(display.Available()) << "Xvfb did not start";
    std::string home = (fs::temp_directory_path() / "kinoloop-size-XXXXXX").string();
    ASSERT_NE(mkdtemp(home.data()), nullptr);
    const fs::path stateFile = fs::path(home) / "state";
    const pid_t program = StartProgram(display.Name(), home, stateFile);
    ASSERT_GT(program, 0) << "the program did not start";
    // The desktop at `size` with no window out of reach.
    const auto settled = [&](const std::string& size) {
      return WaitForStateThat(
          stateFile,
          [&](const std::string& st) {
            return st.find(size) != std::string::npos && st.find(" out=0 ") != std::string::npos;
          },
          std::chrono::seconds(60));
    };
    EXPECT_TRUE(settled(c.started)) << ReadState(stateFile);
    const std::string size = "screen=" + std::to_string(c.toWidth) + "x" + std::to_string(c.toHeight) + " ";
    EXPECT_EQ(RunTool(display.Name(), {"xdotool", "search", "--sync", "--onlyvisible", "--classname", "^kinoloop$",
                                       "windowsize", "%1", std::to_string(c.toWidth), std::to_string(c.toHeight)}),
              0);
    EXPECT_TRUE(settled(size)) << ReadState(stateFile);
    EXPECT_GE(StateNumber(ReadState(stateFile), "windows"), 4) << ReadState(stateFile);
    kill(program, SIGKILL);
    waitpid(program, nullptr, 0);
    std::error_code ignored;
    fs::remove_all(home, ignored);
  }
}

// On real screens 600 rows high: the palette grown by its triangle moves up to fit and shrinks back
// where it stood; left grown at Quit, it opens grown at the next start with no window over it and
// every title bar taking a click, and shrinks back where the user had it before it grew.
TEST(WindowSizeXTest, ThePaletteGrownOnAShortScreenShrinksBackAndOpensUncoveredNextTime) {
  if (!XvfbInstalled() || FindProgram("xdotool").empty()) GTEST_SKIP() << "needs Xvfb and xdotool";
  for (const int width : {1024, 800}) {
    SCOPED_TRACE(width);
    VirtualDisplay display(width, 600);
    ASSERT_TRUE(display.Available()) << "Xvfb did not start";
    std::string home = (fs::temp_directory_path() / "kinoloop-palette-XXXXXX").string();
    ASSERT_NE(mkdtemp(home.data()), nullptr);
    const fs::path stateFile = fs::path(home) / "state";
    const auto start = [&] {
      fs::remove(stateFile);
      return StartProgram(display.Name(), home, stateFile);
    };
    const auto holds = [&](const std::function<bool(const std::string&)>& test) {
      return WaitForStateThat(stateFile, test, std::chrono::seconds(60));
    };
    const auto number = [&](const char* key) { return StateNumber(ReadState(stateFile), key); };
    // The X screen as the user sees it, where ImageMagick's import is installed.
    const auto shoot = [&](const std::string& what) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      fs::create_directories(KINO_SCREENS_DIR);
      RunTool(display.Name(), {"import", "-window", "root",
                               std::string(KINO_SCREENS_DIR) + "/x_palette_" + std::to_string(width) + "x600_" + what +
                                   ".png"});
    };
    const auto clickTriangle = [&] {
      const std::string st = ReadState(stateFile);
      return RunTool(display.Name(), {"xdotool", "search", "--sync", "--onlyvisible", "--classname", "^kinoloop$",
                                      "mousemove", "--window", "%1", std::to_string(StateNumber(st, "trix")),
                                      std::to_string(StateNumber(st, "triy")), "click", "1"});
    };

    pid_t program = start();
    ASSERT_GT(program, 0);
    ASSERT_TRUE(holds([](const std::string& st) { return StateNumber(st, "zoom") == 0; })) << ReadState(stateFile);
    const int top = number("ptop"), left = number("pleft");
    const auto shrunkWhereItStood = [&](const std::string& st) {
      return StateNumber(st, "zoom") == 0 && StateNumber(st, "ptop") == top && StateNumber(st, "pleft") == left;
    };
    EXPECT_EQ(clickTriangle(), 0);
    EXPECT_TRUE(holds([&](const std::string& st) {
      return StateNumber(st, "zoom") == 1 && StateNumber(st, "pbottom") == 600 && StateNumber(st, "ptop") < top;
    })) << ReadState(stateFile);
    shoot("grown");
    EXPECT_EQ(clickTriangle(), 0);
    EXPECT_TRUE(holds(shrunkWhereItStood)) << ReadState(stateFile);
    shoot("shrunk");
    // Grown again, and left so.
    EXPECT_EQ(clickTriangle(), 0);
    EXPECT_TRUE(holds([](const std::string& st) { return StateNumber(st, "zoom") == 1; })) << ReadState(stateFile);
    EXPECT_EQ(RunTool(display.Name(), {"xdotool", "key", "ctrl+q"}), 0);
    EXPECT_EQ(WaitFor(program, std::chrono::seconds(60)), 0) << "the program did not quit";

    program = start();
    ASSERT_GT(program, 0);
    EXPECT_TRUE(holds([](const std::string& st) {
      return StateNumber(st, "zoom") == 1 && StateNumber(st, "covered") == 0 && StateNumber(st, "unreached") == 0;
    })) << ReadState(stateFile);
    shoot("next_start");
    EXPECT_EQ(clickTriangle(), 0);
    EXPECT_TRUE(holds(shrunkWhereItStood)) << ReadState(stateFile);
    kill(program, SIGKILL);
    waitpid(program, nullptr, 0);
    std::error_code ignored;
    fs::remove_all(home, ignored);
  }
}

}  // namespace

namespace {

// The real wheel of a real X server: the program, on a virtual display, opens a file; the wheel turns
// over one of its views.
class WheelXTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XvfbInstalled() || FindProgram("xdotool").empty()) GTEST_SKIP() << "needs Xvfb and xdotool";
    mDisplay = std::make_unique<VirtualDisplay>(1280, 800);
    ASSERT_TRUE(mDisplay->Available()) << "Xvfb did not start";
    std::string home = (fs::temp_directory_path() / "kinoloop-wheel-XXXXXX").string();
    ASSERT_NE(mkdtemp(home.data()), nullptr);
    mHome = home;
    mStateFile = mHome / "state";
  }
  void TearDown() override {
    if (mProgram > 0) {
      kill(mProgram, SIGKILL);
      waitpid(mProgram, nullptr, 0);
    }
    std::error_code ignored;
    if (!mHome.empty()) fs::remove_all(mHome, ignored);
  }

  void Start(const fs::path& file) {
    mProgram = StartProgram(mDisplay->Name(), mHome, mStateFile, {file.string()});
    ASSERT_GT(mProgram, 0) << "the program did not start";
  }
  bool Holds(const std::function<bool(const std::string&)>& test) {
    return WaitForStateThat(mStateFile, test, std::chrono::seconds(60));
  }
  std::string State() const { return ReadState(mStateFile); }
  // Turns the wheel `notches` notches (button 5 down, 4 up) with the mouse over the view `name` as the
  // state `at` places it.
  int Wheel(const std::string& at, const std::string& name, const char* button, int notches) {
    std::vector<std::string> args{"xdotool", "search", "--sync", "--onlyvisible", "--classname", "^kinoloop$",
                                  "mousemove", "--window", "%1", std::to_string(StateNumber(at, name + "x")),
                                  std::to_string(StateNumber(at, name + "y"))};
    for (int i = 0; i < notches; ++i) {
      args.push_back("click");
      args.push_back(button);
    }
    return RunTool(mDisplay->Name(), args);
  }

  std::unique_ptr<VirtualDisplay> mDisplay;
  fs::path mHome;
  fs::path mStateFile;
  pid_t mProgram = 0;
};

// The frames list under the mouse scrolls down and back up.
TEST_F(WheelXTest, TheWheelScrollsTheFramesList) {
  const Session s(mHome);
  MakeSessionFiles(s);
  Start(s.gif);
  EXPECT_TRUE(Holds([](const std::string& st) { return StateNumber(st, "rows") == 15; })) << State();
  const std::string start = State();
  EXPECT_EQ(Wheel(start, "list", "5", 2), 0);
  EXPECT_TRUE(Holds([](const std::string& st) { return StateNumber(st, "listscrolled") > 0; })) << State();
  EXPECT_EQ(Wheel(start, "list", "4", 2), 0);
  EXPECT_TRUE(Holds([](const std::string& st) { return StateNumber(st, "listscrolled") == 0; })) << State();
}

// Over a document taller than its window each notch scrolls the canvas a line's worth, a tenth of
// the height shown (at least 16 pixels), down and back up.
TEST_F(WheelXTest, TheWheelScrollsTheCanvasALineANotch) {
  if (FindProgram("convert").empty()) GTEST_SKIP() << "needs ImageMagick";
  const fs::path tall = mHome / "tall.gif";
  ASSERT_EQ(RunTool(mDisplay->Name(),
                    {"convert", "-size", "600x2400", "gradient:navy-gold", "-colors", "32", tall.string()}),
            0);
  Start(tall);
  EXPECT_TRUE(Holds([](const std::string& st) { return StateNumber(st, "height") > 0; })) << State();
  const std::string start = State();
  const int line = std::max(16, StateNumber(start, "height") / 10);
  EXPECT_EQ(StateNumber(start, "canvasscrolled"), 0);
  EXPECT_EQ(Wheel(start, "canvas", "5", 3), 0);
  EXPECT_TRUE(Holds([&](const std::string& st) { return StateNumber(st, "canvasscrolled") == 3 * line; }))
      << State() << " a line " << line;
  EXPECT_EQ(Wheel(start, "canvas", "4", 1), 0);
  EXPECT_TRUE(Holds([&](const std::string& st) { return StateNumber(st, "canvasscrolled") == 2 * line; }))
      << State() << " a line " << line;
}

}  // namespace
