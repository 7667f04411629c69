#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

#include "platform/host/Host.h"
#include "platform/toolbox/MacErrno.h"
#include "platform/toolbox/MacInternetConfig.h"

extern char** environ;

struct ICInstanceRecord {
  OSType signature;
};

namespace {

// Only the system's own folders: an opener found through the environment's search path could be
// anything placed there.
constexpr const char* kOpenerPaths[] = {"/usr/local/bin/xdg-open", "/usr/bin/xdg-open", "/bin/xdg-open"};

constexpr std::string_view kSchemes[] = {"http:", "https:", "mailto:"};

std::optional<std::string> gOpenerForTesting;
std::vector<std::string> gLaunchedURLs;

// Openers still running; each is waited for by a thread of its own so none is left a zombie.
std::mutex gRunningMutex;
std::condition_variable gRunningDone;
int gRunning = 0;

bool HasScheme(std::string_view url, std::string_view scheme) {
  return url.size() > scheme.size() && std::equal(scheme.begin(), scheme.end(), url.begin(), [](char a, char b) {
           return std::tolower(UInt8(a)) == std::tolower(UInt8(b));
         });
}

bool IsAcceptedURL(std::string_view url) {
  const bool control = std::any_of(url.begin(), url.end(), [](char c) { return UInt8(c) < 0x20 || UInt8(c) == 0x7F; });
  return !control &&
         std::any_of(std::begin(kSchemes), std::end(kSchemes), [&](std::string_view s) { return HasScheme(url, s); });
}

// A headless desktop opens nothing unless a test names an opener: it keeps the addresses.
bool KeepsAddresses() { return !gOpenerForTesting && !(host::HostStarted() && !host::CurrentHost().IsHeadless()); }

bool IsExecutable(const std::string& path) { return !path.empty() && ::access(path.c_str(), X_OK) == 0; }

// The opener to run; empty when there is none.
std::string OpenerPath() {
  if (gOpenerForTesting) return IsExecutable(*gOpenerForTesting) ? *gOpenerForTesting : std::string();
  for (const char* path : kOpenerPaths) {
    if (IsExecutable(path)) return path;
  }
  return std::string();
}

void Ended() {
  std::lock_guard<std::mutex> lock(gRunningMutex);
  --gRunning;
  gRunningDone.notify_all();
}

void WaitInBackground(pid_t pid) {
  {
    std::lock_guard<std::mutex> lock(gRunningMutex);
    ++gRunning;
  }
  try {
    std::thread([pid] {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      Ended();
    }).detach();
  } catch (const std::system_error&) {
    // The opener runs all the same; without a thread to wait for it, it stays a zombie until the
    // program ends, which is better than failing a launch that happened.
    Ended();
  }
}

OSStatus Spawn(const std::string& opener, const std::string& url) {
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return memFullErr;
  // The program's open files are no business of the opener or of the browser it starts.
  if (posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return memFullErr;
  }
  char* const argv[] = {const_cast<char*>(opener.c_str()), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  const int error = posix_spawn(&pid, opener.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return OSErrFromErrno(error, FileErrContext::kOpen);
  WaitInBackground(pid);
  return noErr;
}

}  // namespace

OSStatus ICStart(ICInstance* instance, OSType signature) {
  if (!instance) return paramErr;
  *instance = new (std::nothrow) ICInstanceRecord{signature};
  return *instance ? noErr : memFullErr;
}

OSStatus ICStop(ICInstance instance) {
  if (!instance) return paramErr;
  delete instance;
  return noErr;
}

OSStatus ICLaunchURL(ICInstance instance, ConstStr255Param, const void* data, SInt32 length, SInt32* selStart,
                     SInt32* selEnd) {
  if (!instance || !data || !selStart || !selEnd) return paramErr;
  if (length < 0 || *selStart < 0 || *selStart > *selEnd || *selEnd > length) return paramErr;
  const std::string url(static_cast<const char*>(data) + *selStart, size_t(*selEnd - *selStart));
  if (!IsAcceptedURL(url)) return paramErr;
  if (KeepsAddresses()) {
    gLaunchedURLs.push_back(url);
    return noErr;
  }
  const std::string opener = OpenerPath();
  if (opener.empty()) return fnfErr;
  return Spawn(opener, url);
}

Boolean ICURLOpenerPresent() { return KeepsAddresses() || !OpenerPath().empty(); }

void ICSetURLOpenerForTesting(const char* path) {
  if (path) {
    gOpenerForTesting = path;
  } else {
    gOpenerForTesting.reset();
  }
}

void ICWaitForOpenersForTesting() {
  std::unique_lock<std::mutex> lock(gRunningMutex);
  gRunningDone.wait(lock, [] { return gRunning == 0; });
}

const std::vector<std::string>& ICLaunchedURLsForTesting() { return gLaunchedURLs; }
