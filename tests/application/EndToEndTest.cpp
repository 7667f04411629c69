// One working session as a user has it, from opening a GIF to quitting: play and stop, zoom in,
// change every frame's delay, undo and redo it, import a picture, export optimised, save under a new
// name, quit. It runs twice: on the headless desktop through the harness (so the sanitizers see the
// whole program), and as the real program on a virtual X display driven by real X input. Both must
// leave the same files behind, checked the same way.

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
#include "application/app/KinoloopMain.h"
#include "application/controls/CQvFrameList.h"
#include "application/controls/CQvFrameView.h"
#include "application/windows/CFramesWindow.h"
#include "application/windows/CPaletteWindow.h"
#include "application/document/CGIFDoc.h"
#include "platform/framework/LMenuBar.h"
#include "platform/framework/LPeriodical.h"
#include "platform/host/HostPng.h"
#include "platform/toolbox/MacFolders.h"
#include "platform/toolbox/MacNavigation.h"
#include "platform/toolbox/MacResources.h"
#include "platform/toolbox/EventsInternal.h"
#include "platform/toolbox/MacWindows.h"
#include "platform/toolbox/MenusInternal.h"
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

// A state line for the test to read, written whenever it changes, whole (through a rename) so that
// the test never reads half of it.
class StateFile {
 public:
  explicit StateFile(fs::path file) : mFile(std::move(file)) {}
  void Write(const std::string& state) {
    if (state == mLast) return;
    mLast = state;
    const fs::path partial = mFile.string() + ".new";
    std::ofstream(partial) << state;
    fs::rename(partial, mFile);
  }

 private:
  fs::path mFile;
  std::string mLast;
};

// In the program's process: what the test waits on before its next input, written to a file whenever
// it changes (the input is real X input, so the test cannot see the program's state otherwise).
class StateReporter : public LPeriodical {
 public:
  explicit StateReporter(fs::path file) : mOut(std::move(file)) { StartRepeating(); }
  void SpendTime(const EventRecord&) override {
    std::string state = "docs=" + std::to_string(LDocument::GetDocumentList().size());
    for (LDocument* doc : LDocument::GetDocumentList()) {
      auto* gif = dynamic_cast<CGIFDoc*>(doc);
      QvAnimation* anim = gif ? gif->GetAnimPtr() : nullptr;
      if (!anim || anim->GetCount() == 0) continue;
      auto* first = static_cast<QvGIFFrame*>(anim->GetFrame(0));
      state += " frames=" + std::to_string(anim->GetCount()) +
               " selected=" + std::to_string(anim->CountSelectedFrames()) +
               " playing=" + std::to_string(int(gif->IsPlaying())) + " delay=" + std::to_string(Record(*first)->mDelay);
    }
    state += "\n";
    mOut.Write(state);
  }

 private:
  StateFile mOut;
};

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

  // The program, as its entry point runs it, with the GIF on its command line.
  const pid_t program = fork();
  ASSERT_GE(program, 0);
  if (program == 0) {
    setenv("DISPLAY", display.Name().c_str(), 1);
    SetHomeFolderForTesting(home.c_str());
    StateReporter reporter(stateFile);
    const std::string file = s.gif.string();
    const char* argv[] = {"kinoloop", file.c_str()};
    _exit(KinoloopMain(2, argv));
  }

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

// In the program's process: how often a menu has come open, which window is in front (floating
// ones aside), how many documents are open and changed, and the first document's first delay,
// written whenever it changes. Menus and alerts run loops of their own, so this is noted at every
// present, which every loop does.
class OpenMenuCounter {
 public:
  explicit OpenMenuCounter(fs::path file) : mOut(std::move(file)) {
    desk::SetPresentHook([this] { Note(); });
  }
  ~OpenMenuCounter() { desk::SetPresentHook(nullptr); }

 private:
  void Note() {
    const bool open = !mnu::OpenMenus().empty();
    if (open && !mWasOpen) ++mOpened;
    mWasOpen = open;
    Str255 title{};
    if (WindowPtr front = FrontNonFloatingWindow()) GetWTitle(front, title);
    int modified = 0;
    int delay = -1;
    for (LDocument* doc : LDocument::GetDocumentList()) {
      modified += doc->IsModified() ? 1 : 0;
      auto* gif = dynamic_cast<CGIFDoc*>(doc);
      QvAnimation* anim = gif ? gif->GetAnimPtr() : nullptr;
      if (delay < 0 && anim && anim->GetCount() > 0) {
        delay = Record(*static_cast<QvGIFFrame*>(anim->GetFrame(0)))->mDelay;
      }
    }
    const std::string state = "menus=" + std::to_string(mOpened) + " docs=" +
                              std::to_string(LDocument::GetDocumentList().size()) +
                              " modified=" + std::to_string(modified) + " delay=" + std::to_string(delay) +
                              " front=" +
                              std::string(reinterpret_cast<const char*>(title + 1), title[0]) + "\n";
    mOut.Write(state);
  }

  StateFile mOut;
  int mOpened = 0;
  bool mWasOpen = false;
};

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

// The real program on a virtual X display, its window found by its X class, with the counter in its
// process. Each test drives it with bursts of xdotool commands, one xdotool run per burst, so that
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

    mProgram = fork();
    ASSERT_GE(mProgram, 0);
    if (mProgram == 0) {
      setenv("DISPLAY", mDisplay->Name().c_str(), 1);
      SetHomeFolderForTesting(mHome.c_str());
      NavSetStartFolderForTesting(mHome);
      OpenMenuCounter counter(mStateFile);
      const std::string file = mSession->gif.string();
      const char* argv[] = {"kinoloop", file.c_str()};
      _exit(KinoloopMain(2, argv));
    }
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

// In the program's process: the desktop's size and how many visible windows reach past the area
// windows may take without their title bar's corner in view, or past it when they would fit.
class WindowPlaceReporter : public LPeriodical {
 public:
  explicit WindowPlaceReporter(fs::path file) : mOut(std::move(file)) { StartRepeating(); }
  void SpendTime(const EventRecord&) override {
    Rect room{};
    GetAvailableWindowPositioningBounds(nullptr, &room);
    int out = 0, windows = 0;
    for (WindowPtr w = GetWindowList(); w != nullptr; w = GetNextWindow(w)) {
      if (!IsWindowVisible(w)) continue;
      ++windows;
      Rect r{};
      GetWindowBounds(w, kWindowStructureRgn, &r);
      const bool fitsWidth = r.right - r.left <= room.right - room.left;
      const bool fitsHeight = r.bottom - r.top <= room.bottom - room.top;
      const bool cornerIn = r.left >= room.left && r.top >= room.top && r.left < room.right && r.top < room.bottom;
      const bool whole = (!fitsWidth || r.right <= room.right) && (!fitsHeight || r.bottom <= room.bottom);
      if (!cornerIn || !whole) ++out;
    }
    const std::string state = "docs=" + std::to_string(LDocument::GetDocumentList().size()) +
                              " screen=" + std::to_string(qd.screenBits.bounds.right) + "x" +
                              std::to_string(qd.screenBits.bounds.bottom) + " windows=" + std::to_string(windows) +
                              " out=" + std::to_string(out) + "\n";
    mOut.Write(state);
  }

 private:
  StateFile mOut;
};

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
    const pid_t program = fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
      setenv("DISPLAY", display.Name().c_str(), 1);
      SetHomeFolderForTesting(home.c_str());
      WindowPlaceReporter reporter(stateFile);
      const char* argv[] = {"kinoloop"};
      _exit(KinoloopMain(1, argv));
    }
    // The desktop at `size` with no window out of reach.
    const auto settled = [&](const std::string& size) {
      return WaitForStateThat(
          stateFile,
          [&](const std::string& st) {
            return st.find(size) != std::string::npos && st.find(" out=0\n") != std::string::npos;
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

// In the program's process: where the palette window stands (its frame), whether it is grown, where
// its triangle is on the desktop, how many visible windows in front of it stand over it, and how
// many visible windows' title bars take no click.
class PalettePlaceReporter : public LPeriodical {
 public:
  explicit PalettePlaceReporter(fs::path file) : mOut(std::move(file)) { StartRepeating(); }
  void SpendTime(const EventRecord&) override {
    CPaletteWindow* palette = nullptr;
    try {
      palette = CKinoloopApp::GetPaletteWindow();
    } catch (const QvErrorCode&) {
      return;
    }
    LWindow* window = palette;
    Rect frame{}, content{}, triangle{};
    GetWindowBounds(window->GetMacWindow(), kWindowStructureRgn, &frame);
    GetWindowBounds(window->GetMacWindow(), kWindowContentRgn, &content);
    LPane* zoom = window->FindPaneByID(CPaletteWindow::pane_ZoomState);
    zoom->CalcPortFrameRect(triangle);
    int covered = 0, unreached = 0;
    bool inFront = true;
    for (WindowPtr w = GetWindowList(); w != nullptr; w = GetNextWindow(w)) {
      if (w == window->GetMacWindow()) inFront = false;
      if (!IsWindowVisible(w)) continue;
      Rect r{}, common{}, bar{};
      GetWindowBounds(w, kWindowStructureRgn, &r);
      if (inFront && w != window->GetMacWindow() && SectRect(&r, &frame, &common)) ++covered;
      GetWindowBounds(w, kWindowTitleBarRgn, &bar);
      bool reached = false;
      for (SInt16 h = SInt16(bar.left + 12); h < bar.right - 12 && !reached; h = SInt16(h + 8)) {
        WindowPtr hit = nullptr;
        reached = FindWindow(Point{SInt16((bar.top + bar.bottom) / 2), h}, &hit) == inDrag && hit == w;
      }
      if (!reached) ++unreached;
    }
    mOut.Write("ptop=" + std::to_string(frame.top) + " pleft=" + std::to_string(frame.left) +
               " pbottom=" + std::to_string(frame.bottom) + " zoom=" + std::to_string(zoom->GetValue()) +
               " trix=" + std::to_string(content.left + (triangle.left + triangle.right) / 2) +
               " triy=" + std::to_string(content.top + (triangle.top + triangle.bottom) / 2) +
               " covered=" + std::to_string(covered) + " unreached=" + std::to_string(unreached) + "\n");
  }

 private:
  StateFile mOut;
};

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
      const pid_t program = fork();
      if (program == 0) {
        setenv("DISPLAY", display.Name().c_str(), 1);
        SetHomeFolderForTesting(home.c_str());
        PalettePlaceReporter reporter(stateFile);
        const char* argv[] = {"kinoloop"};
        _exit(KinoloopMain(1, argv));
      }
      return program;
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
    EXPECT_EQ(clickTriangle(), 0);
    EXPECT_TRUE(holds([&](const std::string& st) {
      return StateNumber(st, "zoom") == 1 && StateNumber(st, "pbottom") == 600 && StateNumber(st, "ptop") < top;
    })) << ReadState(stateFile);
    shoot("grown");
    EXPECT_EQ(clickTriangle(), 0);
    EXPECT_TRUE(holds([&](const std::string& st) {
      return StateNumber(st, "zoom") == 0 && StateNumber(st, "ptop") == top && StateNumber(st, "pleft") == left;
    })) << ReadState(stateFile);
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
    EXPECT_TRUE(holds([&](const std::string& st) {
      return StateNumber(st, "zoom") == 0 && StateNumber(st, "ptop") == top && StateNumber(st, "pleft") == left;
    })) << ReadState(stateFile);
    kill(program, SIGKILL);
    waitpid(program, nullptr, 0);
    std::error_code ignored;
    fs::remove_all(home, ignored);
  }
}

}  // namespace

namespace {

// In the program's process: where the frames list and the front document's canvas stand on the
// desktop, how high the canvas is, and how far each is scrolled.
class WheelReporter : public LPeriodical {
 public:
  explicit WheelReporter(fs::path file) : mOut(std::move(file)) { StartRepeating(); }
  void SpendTime(const EventRecord&) override {
    std::string state = "docs=" + std::to_string(LDocument::GetDocumentList().size());
    CFramesWindow* window = nullptr;
    try {
      window = CKinoloopApp::GetFramesWindow();
    } catch (const QvErrorCode&) {
    }
    if (window != nullptr && window->GetFrameList() != nullptr) {
      CQvFrameList* list = window->GetFrameList();
      state += " rows=" + std::to_string(list->CountSubPanes()) + Place("list", *list);
    }
    auto* doc = LDocument::GetDocumentList().empty() ? nullptr
                                                     : dynamic_cast<CGIFDoc*>(LDocument::GetDocumentList().front());
    if (doc != nullptr && doc->GetFrameViewPtr() != nullptr) {
      SDimension16 size{};
      doc->GetFrameViewPtr()->GetFrameSize(size);
      state += " height=" + std::to_string(size.height) + Place("canvas", *doc->GetFrameViewPtr());
    }
    state += "\n";
    mOut.Write(state);
  }

 private:
  // " <name>x=… <name>y=… <name>scrolled=…": the middle of the view on the desktop, and its scroll.
  static std::string Place(const std::string& name, LView& view) {
    Rect frame{}, content{};
    view.CalcPortFrameRect(frame);
    GetWindowBounds(view.GetMacPort(), kWindowContentRgn, &content);
    SPoint32 at{};
    view.GetScrollPosition(at);
    return " " + name + "x=" + std::to_string(content.left + (frame.left + frame.right) / 2) + " " + name +
           "y=" + std::to_string(content.top + (frame.top + frame.bottom) / 2) + " " + name +
           "scrolled=" + std::to_string(at.v);
  }

  StateFile mOut;
};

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
    mProgram = fork();
    ASSERT_GE(mProgram, 0);
    if (mProgram == 0) {
      setenv("DISPLAY", mDisplay->Name().c_str(), 1);
      SetHomeFolderForTesting(mHome.c_str());
      WheelReporter reporter(mStateFile);
      const std::string path = file.string();
      const char* argv[] = {"kinoloop", path.c_str()};
      _exit(KinoloopMain(2, argv));
    }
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
