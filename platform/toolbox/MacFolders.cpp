/*
 * Finds the home folder and the program's settings folder, and gives the settings folder to the
 * file layer as a directory id. A test override of the home folder is shared under a mutex, and
 * every path lookup checks it first. GetHomeFolderPath tries that override, then $HOME, then the
 * user database. FindFolder builds the settings path, creates it on request, and then turns it
 * into a directory id.
 */
#include "platform/toolbox/MacFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "platform/toolbox/MacErrno.h"

namespace {

constexpr const char kProgramFolderName[] = "kinoloop";

std::mutex sHomeMutex;
std::optional<std::string> sHomeForTesting;

std::optional<std::string> HomeForTesting() {
  // Returns a copy under the lock, so a caller never reads the optional while
  // SetHomeFolderForTesting writes it.
  std::lock_guard<std::mutex> lock(sHomeMutex);
  return sHomeForTesting;
}

// The variable's value when it names an absolute path; relative or empty values are ignored, as
// the desktop's conventions ask.
std::optional<std::string> AbsolutePathFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return std::string(value);
}

// Trailing slashes are trimmed but a lone "/" is kept: "/home/a//" with "x" gives "/home/a/x", and
// "/" with "x" gives "/x".
std::string Joined(std::string folder, const char* name) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.back() != '/') folder += '/';
  return folder + name;
}

bool IsFolder(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Makes the folder and every missing folder above it, each readable by the user only.
OSErr MakeFolders(const std::string& path) {
  if (IsFolder(path)) return noErr;
  // Parents are made first. A slash at position 0 (as in "/x") stops the recursion at the root.
  const size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0) {
    if (OSErr err = MakeFolders(path.substr(0, slash))) return err;
  }
  // EEXIST with a folder now in place means someone else made it in between, which counts as
  // success.
  if (::mkdir(path.c_str(), 0700) == 0 || (errno == EEXIST && IsFolder(path))) return noErr;
  // Something other than a folder in the way reads as a missing folder.
  if (errno == EEXIST || errno == ENOTDIR || errno == ENOENT) return fnfErr;
  // Any other failure is permErr unless the errno maps to fnfErr.
  return OSErrFromErrno(errno, FileErrContext::kOther) == fnfErr ? OSErr(fnfErr) : OSErr(permErr);
}

}  // namespace

OSErr GetHomeFolderPath(std::string* path) {
  if (std::optional<std::string> home = HomeForTesting()) {
    *path = *home;
    return noErr;
  }
  if (std::optional<std::string> home = AbsolutePathFromEnvironment("HOME")) {
    *path = *home;
    return noErr;
  }
  // sysconf may answer -1, so the buffer falls back to 16384 bytes and doubles for as long as
  // getpwuid_r reports ERANGE.
  const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string buffer(suggested > 0 ? size_t(suggested) : 16384, '\0');
  struct passwd entry;
  struct passwd* found = nullptr;
  while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE) {
    buffer.resize(buffer.size() * 2);
  }
  if (found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/') return fnfErr;
  *path = found->pw_dir;
  return noErr;
}

OSErr GetPreferencesFolderPath(std::string* path) {
  // With a test home set, $XDG_CONFIG_HOME is skipped so the path stays under that home.
  if (!HomeForTesting()) {
    if (std::optional<std::string> config = AbsolutePathFromEnvironment("XDG_CONFIG_HOME")) {
      *path = Joined(*config, kProgramFolderName);
      return noErr;
    }
  }
  std::string home;
  if (OSErr err = GetHomeFolderPath(&home)) return err;
  *path = Joined(Joined(home, ".config"), kProgramFolderName);
  return noErr;
}

void SetHomeFolderForTesting(const char* path) {
  std::lock_guard<std::mutex> lock(sHomeMutex);
  if (path == nullptr) {
    sHomeForTesting.reset();
  } else {
    sHomeForTesting = path;
  }
}

OSErr FindFolder(SInt16 vRefNum, OSType folderType, Boolean createFolder, SInt16* foundVRefNum,
                 SInt32* foundDirID) {
  if (vRefNum != kOnSystemDisk && vRefNum != kRootVolume && vRefNum != 0) return nsvErr;
  if (folderType != kPreferencesFolderType) return fnfErr;
  std::string folder;
  if (OSErr err = GetPreferencesFolderPath(&folder)) return err;
  if (!IsFolder(folder)) {
    if (!createFolder) return fnfErr;
    // A missing home folder is the user's to make, not ours: $XDG_CONFIG_HOME alone may be made.
    std::string home;
    // Joined(home, "") ends in one slash, so "/home/ab/..." is not taken as lying under "/home/a".
    const bool underHome = GetHomeFolderPath(&home) == noErr && folder.starts_with(Joined(home, ""));
    if (underHome && !IsFolder(home)) return fnfErr;
    if (OSErr err = MakeFolders(folder)) return err;
  }
  SInt32 dirID = 0;
  // A folder that cannot be turned into an id is reported as a missing folder.
  if (OSErr err = DirIDFromPath(folder.c_str(), &dirID)) return err == dirNFErr ? OSErr(fnfErr) : err;
  *foundVRefNum = kRootVolume;
  *foundDirID = dirID;
  return noErr;
}
