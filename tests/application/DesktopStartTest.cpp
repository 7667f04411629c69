// The program's entry point on a real X display (a virtual one the test starts): the menu bar and
// the four floating windows open, Quit stores their places and a second start puts them back.
// Each start runs in a child process of its own, as the program does, with a home folder of the
// test's own so nothing reaches the user's preferences. Skipped where Xvfb is not installed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "application/app/CKinoloopApp.h"
#include "application/app/KinoloopMain.h"
#include "application/windows/CFramesWindow.h"
#include "platform/framework/LPeriodical.h"
#include "platform/host/Host.h"
#include "platform/toolbox/MacFolders.h"
#include "platform/toolbox/MacWindows.h"
#include "support/Screenshot.h"
#include "support/VirtualDisplay.h"

namespace {

// Runs the body in a child process and answers its exit status (-1 when it did not exit).
int InChild(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Once the program has run a few passes: a look at the display, then `act`, then Quit.
class QuitAfterAWhile : public LPeriodical {
 public:
  explicit QuitAfterAWhile(std::function<void()> act, int passes = 20) : mAct(std::move(act)), mQuitAt(passes) {
    StartRepeating();
  }
  void SpendTime(const EventRecord&) override {
    if (++mPasses != mQuitAt) return;
    mAct();
    LApplication::GetApplication()->ObeyCommand(cmd_Quit, nullptr);
  }

 private:
  std::function<void()> mAct;
  int mQuitAt;
  int mPasses = 0;
};

Rect FramesWindowContent() {
  Rect content{};
  GetWindowBounds(static_cast<LWindow*>(CKinoloopApp::GetFramesWindow())->GetMacWindow(), kWindowContentRgn, &content);
  return content;
}

}  // namespace

TEST(DesktopStart, OpensTheWindowsAndPutsThemBackAtTheNextStart) {
  if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed: the program's start on a display is not tested here";
  VirtualDisplay display(1280, 800);
  ASSERT_TRUE(display.Available()) << "Xvfb did not start";
  std::string home = (std::filesystem::temp_directory_path() / "kinoloop-desktop-XXXXXX").string();
  ASSERT_NE(mkdtemp(home.data()), nullptr);
  std::filesystem::create_directories(home + "/.config/kinoloop");
  std::ofstream(home + "/.config/kinoloop/.kllogging").put('\n');

  auto start = [&](std::function<void()> act) {
    return InChild([&] {
      setenv("DISPLAY", display.Name().c_str(), 1);
      SetHomeFolderForTesting(home.c_str());
      QuitAfterAWhile quit(act);
      const char* argv[] = {"kinoloop"};
      return KinoloopMain(1, argv);
    });
  };

  // First start: the user moves the frames window before quitting.
  EXPECT_EQ(start([] {
              host::Host& screen = host::CurrentHost();
              screen.Present();
              host::Image shot;
              if (screen.ReadPresented(shot)) SaveScreenshot("desktop_start", shot);
              static_cast<LWindow*>(CKinoloopApp::GetFramesWindow())->MoveWindowTo(200, 150);
            }),
            0);
  // Second start: it is where it was left.
  EXPECT_EQ(start([] {
              const Rect content = FramesWindowContent();
              if (content.left != 200 || content.top != 150) _exit(10);
            }),
            0);

  std::ifstream in(home + "/.config/kinoloop/kllogfile.txt");
  std::stringstream log;
  log << in.rdbuf();
  const std::string text = log.str();
  EXPECT_NE(text.find("Log begins"), std::string::npos) << text;
  EXPECT_NE(text.find("Initialize returning"), std::string::npos) << text;
  EXPECT_NE(text.rfind("Exiting"), std::string::npos) << text;
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
}

// Plain Xvfb resets whenever its last client leaves; a start must not lose its display to that
// reset, as it did when the program looked for the display with a connection of its own first.
TEST(DesktopStart, ThirtyStartsInARowOnAServerThatResetsWhenIdle) {
  if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed: the program's start on a display is not tested here";
  VirtualDisplay display(800, 600, VirtualDisplay::kResetWhenIdle);
  ASSERT_TRUE(display.Available()) << "Xvfb did not start";
  std::string home = (std::filesystem::temp_directory_path() / "kinoloop-resets-XXXXXX").string();
  ASSERT_NE(mkdtemp(home.data()), nullptr);
  constexpr int kStarts = 30;
  int failed = 0;
  for (int i = 0; i < kStarts; ++i) {
    const int status = InChild([&] {
      setenv("DISPLAY", display.Name().c_str(), 1);
      SetHomeFolderForTesting(home.c_str());
      QuitAfterAWhile quit([] {}, 2);
      const char* argv[] = {"kinoloop"};
      return KinoloopMain(1, argv);
    });
    if (status != 0) ++failed;
  }
  EXPECT_EQ(failed, 0) << "of " << kStarts << " starts";
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
}

// Right after a program quits, a server that resets when idle refuses connections for a moment; the
// same is seen here for certain with a server that only starts taking them after the program started.
// The program waits for it, briefly, instead of saying there is no display.
TEST(DesktopStart, AServerThatTakesConnectionsOnlyAMomentAfterTheStartIsWaitedFor) {
  const std::string xvfb = FindProgram("Xvfb");
  if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed: the program's start on a display is not tested here";
  // A display number nothing uses.
  int number = 300 + int(getpid() % 400);
  auto used = [](int n) {
    return std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)) ||
           std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock");
  };
  while (used(number)) ++number;
  const std::string name = ":" + std::to_string(number);
  std::string home = (std::filesystem::temp_directory_path() / "kinoloop-late-XXXXXX").string();
  ASSERT_NE(mkdtemp(home.data()), nullptr);

  const pid_t program = fork();
  if (program == 0) {
    setenv("DISPLAY", name.c_str(), 1);
    SetHomeFolderForTesting(home.c_str());
    QuitAfterAWhile quit([] {}, 2);
    const char* argv[] = {"kinoloop"};
    _exit(KinoloopMain(1, argv));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const pid_t server = fork();
  if (server == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    dup2(null, 2);
    execl(xvfb.c_str(), xvfb.c_str(), name.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp", "-noreset",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(program, &status, 0), program);
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
}
