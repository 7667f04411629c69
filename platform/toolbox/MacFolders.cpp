#include "platform/toolbox/MacFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <optional>

#include "platform/toolbox/MacErrno.h"

namespace {

std::mutex sHomeMutex;
std::optional<std::string> sHomeForTesting;

}  // namespace

OSErr GetHomeFolderPath(std::string* path) {
  {
    std::lock_guard<std::mutex> lock(sHomeMutex);
    if (sHomeForTesting) {
      *path = *sHomeForTesting;
      return noErr;
    }
  }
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
  std::string home;
  if (OSErr err = GetHomeFolderPath(&home)) return err;
  struct stat info;
  if (::stat(home.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return fnfErr;

  const std::string folder = home.back() == '/' ? home + ".config" : home + "/.config";
  if (::stat(folder.c_str(), &info) != 0) {
    if (errno != ENOENT || !createFolder) return fnfErr;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      const OSErr err = OSErrFromErrno(errno, FileErrContext::kOther);
      return err == fnfErr ? fnfErr : permErr;
    }
  }
  SInt32 dirID = 0;
  if (OSErr err = DirIDFromPath(folder.c_str(), &dirID)) return err == dirNFErr ? OSErr(fnfErr) : err;
  *foundVRefNum = kRootVolume;
  *foundDirID = dirID;
  return noErr;
}
