#pragma once
// Reference tools run as child processes: no shell, the arguments as they are, output thrown away,
// each run timed as a whole program.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

inline bool Installed(const char* tool) { return access(tool, X_OK) == 0; }

// One run of a program: wall-clock seconds.
struct Timed {
  bool ok = false;
  double seconds = 0;
};

// The tool with its arguments as they are: no shell, output thrown away.
inline Timed RunTimed(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  Timed timed;
  pid_t pid = 0;
  const auto start = std::chrono::steady_clock::now();
  const int err = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) return timed;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return timed;
  }
  timed.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  timed.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return timed;
}

inline bool Run(const std::vector<std::string>& args) { return RunTimed(args).ok; }

}  // namespace bench
