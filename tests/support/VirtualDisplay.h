#pragma once
// A virtual X display that a test starts itself (Xvfb picks a free display number), for the tests
// of the real window. Tests skip, with a message, where Xvfb is not installed.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

extern char** environ;

inline std::string FindProgram(const char* name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

// One Xvfb server for the life of the object. By default it stays up between clients; with
// kResetWhenIdle it resets whenever its last client leaves, as Xvfb does when started plainly.
class VirtualDisplay {
 public:
  enum Reset { kNoReset, kResetWhenIdle };
  VirtualDisplay(int width, int height, Reset reset = kNoReset) {
    const std::string xvfb = FindProgram("Xvfb");
    if (xvfb.empty()) return;
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string fd = std::to_string(fds[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // Without the server's key repeat (-r): a tool sending a key's press and release is a process
    // like any other, and on a busy machine the release can come later than the repeat's delay
    // (660 ms), when the server would type the key again (a doubled letter in a typed path).
    const char* argv[] = {xvfb.c_str(),   "-displayfd", fd.c_str(), "-screen", "0",
                          screen.c_str(), "-nolisten",  "tcp",      "-r",      reset == kNoReset ? "-noreset" : nullptr,
                          nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&mPid, xvfb.c_str(), &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
      mPid = -1;
      close(fds[0]);
      return;
    }
    // Xvfb writes its display number once it accepts connections.
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
    close(fds[0]);
    if (!number.empty()) mDisplay = ":" + number;
  }
  ~VirtualDisplay() {
    if (mPid > 0) {
      kill(mPid, SIGTERM);
      int status;
      waitpid(mPid, &status, 0);
    }
  }
  bool Available() const { return !mDisplay.empty(); }
  const std::string& Name() const { return mDisplay; }

 private:
  pid_t mPid = -1;
  std::string mDisplay;
};

inline bool XvfbInstalled() { return !FindProgram("Xvfb").empty(); }
