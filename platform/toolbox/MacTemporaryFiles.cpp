#include "platform/toolbox/MacTemporaryFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/toolbox/MacDirectories.h"
#include "platform/toolbox/MacErrno.h"

namespace {

constexpr char kPrefix[] = ".kinoloop-";
constexpr size_t kPrefixLength = sizeof kPrefix - 1;

// The list a signal handler reads: fixed slots, each path complete before its slot is marked in use,
// so the handler needs neither a lock nor an allocation. A save has at most two temporary files at
// a time; a file that finds no free slot is still removed by the next process after this one.
struct Slot {
  std::atomic<bool> used{false};
  char path[PATH_MAX];
};
constexpr int kSlots = 8;
Slot sSlots[kSlots];
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler reads the slots");

void Remember(const std::string& path) {
  if (path.size() >= PATH_MAX) return;
  for (Slot& slot : sSlots) {
    if (slot.used.load()) continue;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.used.store(true);
    return;
  }
}

// ".kinoloop-<pid>-<n>" exactly: the pid, or 0 for any other name (a kept copy has a suffix).
pid_t OwnerOf(const char* name) {
  if (std::strncmp(name, kPrefix, kPrefixLength) != 0) return 0;
  const char* p = name + kPrefixLength;
  long long pid = 0;
  const char* digits = p;
  while (*p >= '0' && *p <= '9' && pid <= INT_MAX) pid = pid * 10 + (*p++ - '0');
  if (p == digits || *p != '-' || pid <= 0 || pid > INT_MAX) return 0;
  const char* serial = ++p;
  while (*p >= '0' && *p <= '9') ++p;
  return p != serial && *p == 0 ? pid_t(pid) : 0;
}

// A process that no longer runs leaves its files to whoever comes next. One that runs under another
// user answers EPERM, and is alive.
void RemoveLeftovers(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const pid_t self = ::getpid();
  while (const dirent* entry = ::readdir(dir)) {
    const pid_t owner = OwnerOf(entry->d_name);
    if (owner == 0 || owner == self) continue;
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;
    struct stat info;
    if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
    ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

}  // namespace

namespace macfs {

OSErr CreateTemporaryIn(const std::string& folder, const char* suffix, std::string* path, int* fd) {
  static unsigned sSerial = 0;
  const std::string stem = folder + (folder == "/" ? "" : "/") + kPrefix + std::to_string(::getpid()) + "-";
  for (int attempt = 0;; ++attempt) {
    *path = stem + std::to_string(++sSerial) + suffix;
    // Listed before it exists: a signal in between finds nothing to remove, never a file it missed.
    Remember(*path);
    *fd = ::open(path->c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (*fd >= 0) return noErr;
    const int error = errno;
    ForgetTemporary(*path);
    if (error != EEXIST || attempt >= 100) return OSErrFromErrno(error, FileErrContext::kOpen);
  }
}

void ForgetTemporary(const std::string& path) {
  for (Slot& slot : sSlots) {
    if (slot.used.load() && path == slot.path) slot.used.store(false);
  }
}

}  // namespace macfs

OSErr FSpCreateTemporary(const FSSpec* beside, OSType creator, OSType fileType, FSSpec* temporary) {
  macfs::Resolved where;
  if (OSErr err = macfs::Resolve(beside->vRefNum, beside->parID, beside->name, &where)) return err;
  RemoveLeftovers(where.folder);
  std::string path;
  int fd = -1;
  if (OSErr err = macfs::CreateTemporaryIn(where.folder, "", &path, &fd)) return err;
  ::close(fd);
  Str255 name;
  macfs::CopyToPascal(macfs::LeafName(path), name);
  FInfo info{};
  info.fdType = fileType;
  info.fdCreator = creator;
  temporary->vRefNum = kRootVolume;
  temporary->parID = beside->parID;
  std::memcpy(temporary->name, name, size_t(name[0]) + 1);
  HSetFInfo(temporary->vRefNum, temporary->parID, temporary->name, &info);
  return noErr;
}

void RemoveTemporaryFilesForSignal() {
  const int savedErrno = errno;
  for (Slot& slot : sSlots) {
    if (slot.used.load()) ::unlink(slot.path);
  }
  errno = savedErrno;
}
