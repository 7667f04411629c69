#include "platform/toolbox/MacTemporaryFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <set>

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

// ".kinoloop-<pid>-<n>" followed by exactly `suffix`: the pid, or 0 for any other name.
pid_t OwnerOf(const char* name, const char* suffix = "") {
  if (std::strncmp(name, kPrefix, kPrefixLength) != 0) return 0;
  const char* p = name + kPrefixLength;
  long long pid = 0;
  const char* digits = p;
  while (*p >= '0' && *p <= '9' && pid <= INT_MAX) pid = pid * 10 + (*p++ - '0');
  if (p == digits || *p != '-' || pid <= 0 || pid > INT_MAX) return 0;
  const char* serial = ++p;
  while (*p >= '0' && *p <= '9') ++p;
  return p != serial && std::strcmp(p, suffix) == 0 ? pid_t(pid) : 0;
}

bool HasEnded(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

constexpr char kCopyOfAttribute[] = "user.kinoloop.copy-of";

// A process that no longer runs leaves its files to whoever comes next. One that runs under another
// user answers EPERM, and is alive.
void RemoveLeftovers(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const pid_t self = ::getpid();
  while (const dirent* entry = ::readdir(dir)) {
    const pid_t owner = OwnerOf(entry->d_name);
    if (owner == 0 || owner == self) continue;
    if (!HasEnded(owner)) continue;
    struct stat info;
    if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
    ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

}  // namespace

namespace macfs {

OSErr CreateTemporaryIn(const std::string& folder, std::string* path, int* fd) {
  static unsigned sSerial = 0;
  const std::string stem = folder + (folder == "/" ? "" : "/") + kPrefix + std::to_string(::getpid()) + "-";
  for (int attempt = 0;; ++attempt) {
    *path = stem + std::to_string(++sSerial);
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

void NoteKeptCopyOf(int fd, const std::string& originalName) {
  ::fsetxattr(fd, kCopyOfAttribute, originalName.data(), originalName.size(), 0);
}

}  // namespace macfs

namespace {

// The name of the file a kept copy was taken from, when it was noted and is a plain name.
std::string CopyOf(int folder, const char* name) {
  const int fd = ::openat(folder, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return {};
  char buffer[256];
  const ssize_t length = ::fgetxattr(fd, kCopyOfAttribute, buffer, sizeof buffer - 1);
  ::close(fd);
  if (length <= 0 || std::memchr(buffer, '/', size_t(length)) != nullptr ||
      std::memchr(buffer, 0, size_t(length)) != nullptr) {
    return {};
  }
  buffer[length] = 0;
  if (std::strcmp(buffer, ".") == 0 || std::strcmp(buffer, "..") == 0) return {};
  return buffer;
}

// Whether two files in the folder hold the same bytes.
bool SameContents(int folder, const char* a, const std::string& b) {
  const int first = ::openat(folder, a, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (first < 0) return false;
  const int second = ::openat(folder, b.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  bool same = false;
  struct stat one;
  struct stat two;
  if (second >= 0 && ::fstat(first, &one) == 0 && ::fstat(second, &two) == 0 && S_ISREG(two.st_mode) &&
      one.st_size == two.st_size) {
    same = true;
    char x[65536];
    char y[65536];
    for (off_t at = 0; same && at < one.st_size;) {
      const ssize_t got = ::pread(first, x, sizeof x, at);
      if (got <= 0 || ::pread(second, y, size_t(got), at) != got || std::memcmp(x, y, size_t(got)) != 0) {
        same = false;
        break;
      }
      at += got;
    }
  }
  if (second >= 0) ::close(second);
  ::close(first);
  return same;
}

// Renames within the folder without ever replacing what is there.
bool RenameWithoutReplacing(int folder, const char* from, const std::string& to) {
  if (::renameat2(folder, from, folder, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without that flag: a second name, then the first one goes.
  if (::linkat(folder, from, folder, to.c_str(), 0) != 0) return false;
  ::unlinkat(folder, from, 0);
  return true;
}

// "<stem> (kept copy[ n])<extension>" for the original's name; "Kinoloop kept copy[ n]" without one.
std::string VisibleName(const std::string& original, int attempt) {
  const std::string number = attempt > 1 ? " " + std::to_string(attempt) : "";
  if (original.empty()) return "Kinoloop kept copy" + number;
  std::string stem = original;
  std::string extension;
  const size_t dot = original.rfind('.');
  if (dot != std::string::npos && dot > 0) {
    stem = original.substr(0, dot);
    extension = original.substr(dot);
  }
  if (!stem.empty() && stem[0] == '.') stem.erase(0, 1);  // shown, not hidden
  if (stem.size() > 200) stem.resize(200);
  return stem + " (kept copy" + number + ")" + extension;
}

std::mutex sReportedMutex;
std::set<std::string> sReported;

}  // namespace

std::vector<KeptCopy> RecoverKeptCopies(const FSSpec* beside) {
  std::vector<KeptCopy> found;
  macfs::Resolved where;
  if (macfs::Resolve(beside->vRefNum, beside->parID, beside->name, &where) != noErr) return found;
  // Not while this process's own exchange has a copy aside.
  const std::lock_guard<std::recursive_mutex> lock(macfs::TableMutex());
  DIR* dir = ::opendir(where.folder.c_str());
  if (dir == nullptr) return found;
  const int folder = ::dirfd(dir);
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    const pid_t owner = OwnerOf(entry->d_name, macfs::kKeptCopySuffix);
    if (owner == 0 || (owner != ::getpid() && !HasEnded(owner))) continue;
    struct stat info;
    if (::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
    names.emplace_back(entry->d_name);
  }
  const std::string slash = where.folder == "/" ? "" : "/";
  for (const std::string& name : names) {
    const std::string original = CopyOf(folder, name.c_str());
    if (!original.empty() && SameContents(folder, name.c_str(), original)) {
      ::unlinkat(folder, name.c_str(), 0);
      continue;
    }
    KeptCopy copy{where.folder + slash + name, original};
    bool renamed = false;
    for (int attempt = 1; attempt <= 100 && !renamed; ++attempt) {
      const std::string visible = VisibleName(original, attempt);
      renamed = RenameWithoutReplacing(folder, name.c_str(), visible);
      if (renamed) copy.path = where.folder + slash + visible;
      if (!renamed && errno != EEXIST) break;
    }
    if (!renamed) {
      // Still hidden, and found again by every look: told once.
      const std::lock_guard<std::mutex> reported(sReportedMutex);
      if (!sReported.insert(copy.path).second) continue;
    }
    found.push_back(std::move(copy));
  }
  ::closedir(dir);
  return found;
}

OSErr FSpCreateTemporary(const FSSpec* beside, OSType creator, OSType fileType, FSSpec* temporary) {
  macfs::Resolved where;
  if (OSErr err = macfs::Resolve(beside->vRefNum, beside->parID, beside->name, &where)) return err;
  RemoveLeftovers(where.folder);
  std::string path;
  int fd = -1;
  if (OSErr err = macfs::CreateTemporaryIn(where.folder, &path, &fd)) return err;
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
