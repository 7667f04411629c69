#pragma once
// Waiting for a child process a test forked, for no longer than a limit.

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

// The child's wait status as soon as it ends, or -1 when it had not ended within the limit (it is
// killed then). The wait wakes when the child ends (a descriptor of the process), not at the next
// turn of a polling loop; where the system has no such descriptor it looks every few milliseconds.
inline int WaitForChild(pid_t pid, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  const int ended = int(::syscall(SYS_pidfd_open, pid, 0));
  for (;;) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      if (ended >= 0) ::close(ended);
      return status;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    if (ended >= 0) {
      pollfd wait{ended, POLLIN, 0};
      ::poll(&wait, 1, int(left.count()));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  if (ended >= 0) ::close(ended);
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return -1;
}
