#include "platform/toolbox/MacDirectories.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/toolbox/MacTextUtils.h"

namespace macfs {
namespace {

// Ids below this are the platform's reserved ones (1 the root's parent, 2 the root).
constexpr SInt32 kFirstAllocatedDirID = 16;

struct Tables {
  std::vector<std::string> idToPath;  // index: id - kFirstAllocatedDirID
  std::unordered_map<std::string, SInt32> pathToID;
  // (folder id, stand-in) -> Linux name, and back.
  std::map<std::pair<SInt32, std::string>, std::string> standInToName;
  std::map<std::pair<SInt32, std::string>, std::string> nameToStandIn;
};

Tables& TheTables() {
  static Tables tables;
  return tables;
}

bool Exists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

std::string Join(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

UInt16 NameHash(const std::string& name) {
  UInt32 hash = 2166136261u;
  for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
  return UInt16((hash >> 16) ^ (hash & 0xFFFF));
}

// "first part#XXXX.ext" within 63 bytes. The extension is kept when it is short, so the stand-in
// still says what kind of file it is; the first part is cut on a character boundary.
std::string StandIn(const std::string& name, UInt16 hash) {
  std::string extension;
  size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0 && name.size() - dot <= 16) extension = name.substr(dot);
  std::string stem = name.substr(0, name.size() - extension.size());
  size_t budget = kMaxMacName - 5 - extension.size();
  if (stem.size() > budget) {
    size_t cut = budget;
    while (cut > 0 && (UInt8(stem[cut]) & 0xC0) == 0x80) --cut;
    stem.resize(cut);
  }
  static const char kHex[] = "0123456789ABCDEF";
  char tag[6] = {'#', kHex[hash >> 12], kHex[(hash >> 8) & 15], kHex[(hash >> 4) & 15], kHex[hash & 15], 0};
  return stem + tag + extension;
}

// Whether a name has the shape of a stand-in: a '#' and four hexadecimal digits, then the end or an
// extension.
bool LooksLikeStandIn(const std::string& name) {
  size_t hash = name.rfind('#');
  if (hash == std::string::npos || hash + 5 > name.size()) return false;
  for (size_t i = hash + 1; i < hash + 5; ++i) {
    if (!std::strchr("0123456789ABCDEF", name[i])) return false;
  }
  return hash + 5 == name.size() || name[hash + 5] == '.';
}

// The path a directory id was given for, without looking whether the folder is still there.
OSErr KnownDirPath(SInt32 dirID, std::string* path) {
  if (dirID == fsRtDirID) {
    path->assign(1, '/');
    return noErr;
  }
  std::lock_guard<std::recursive_mutex> lock(TableMutex());
  const Tables& tables = TheTables();
  if (dirID < kFirstAllocatedDirID || size_t(dirID - kFirstAllocatedDirID) >= tables.idToPath.size()) return dirNFErr;
  *path = tables.idToPath[size_t(dirID - kFirstAllocatedDirID)];
  return noErr;
}

}  // namespace

bool IsDirectory(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::recursive_mutex& TableMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

OSErr CheckVolume(SInt16 vRefNum) {
  return (vRefNum == kRootVolume || vRefNum == kOnSystemDisk || vRefNum == 0) ? noErr : nsvErr;
}

OSErr CheckName(ConstStr255Param name) {
  if (name == nullptr || name[0] == 0 || name[0] > kMaxMacName) return bdNamErr;
  const size_t length = name[0];
  for (size_t i = 1; i <= length; ++i) {
    if (name[i] == '/' || name[i] == 0) return bdNamErr;
  }
  if ((length == 1 && name[1] == '.') || (length == 2 && name[1] == '.' && name[2] == '.')) return bdNamErr;
  return noErr;
}

OSErr DirPath(SInt32 dirID, std::string* path) {
  std::string found;
  if (OSErr err = KnownDirPath(dirID, &found)) return err;
  if (!IsDirectory(found)) return dirNFErr;
  *path = found;
  return noErr;
}

SInt32 DirIDForPath(const std::string& absolutePath) {
  std::string path = absolutePath;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path == "/") return fsRtDirID;
  std::lock_guard<std::recursive_mutex> lock(TableMutex());
  Tables& tables = TheTables();
  auto it = tables.pathToID.find(path);
  if (it != tables.pathToID.end()) return it->second;
  const SInt32 id = kFirstAllocatedDirID + SInt32(tables.idToPath.size());
  tables.idToPath.push_back(path);
  tables.pathToID.emplace(path, id);
  return id;
}

std::string ParentPath(const std::string& absolutePath) {
  size_t slash = absolutePath.rfind('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return absolutePath.substr(0, slash);
}

std::string LeafName(const std::string& absolutePath) {
  size_t slash = absolutePath.rfind('/');
  return slash == std::string::npos ? absolutePath : absolutePath.substr(slash + 1);
}

std::string MacNameFor(SInt32 dirID, const std::string& linuxName) {
  if (linuxName.size() <= kMaxMacName) return linuxName;
  std::lock_guard<std::recursive_mutex> lock(TableMutex());
  Tables& tables = TheTables();
  auto known = tables.nameToStandIn.find({dirID, linuxName});
  if (known != tables.nameToStandIn.end()) return known->second;
  std::string folder;
  const bool haveFolder = DirPath(dirID, &folder) == noErr;
  // Two long names with the same stand-in, or a real file that has it as its name: the later one
  // takes the next free number, so every file stays reachable.
  for (UInt32 attempt = 0; attempt < 0x10000; ++attempt) {
    const std::string candidate = StandIn(linuxName, UInt16(NameHash(linuxName) + attempt));
    if (tables.standInToName.count({dirID, candidate})) continue;
    if (haveFolder && Exists(Join(folder, candidate))) continue;
    tables.standInToName[{dirID, candidate}] = linuxName;
    tables.nameToStandIn[{dirID, linuxName}] = candidate;
    return candidate;
  }
  return StandIn(linuxName, NameHash(linuxName));
}

OSErr Resolve(SInt16 vRefNum, SInt32 dirID, ConstStr255Param name, Resolved* out, FolderCheck check) {
  if (OSErr err = CheckVolume(vRefNum)) return err;
  if (OSErr err = CheckName(name)) return err;
  if (OSErr err = check == FolderCheck::kNow ? DirPath(dirID, &out->folder) : KnownDirPath(dirID, &out->folder))
    return err;
  const std::string macName = PStringToString(name);
  out->path = Join(out->folder, macName);
  // Only a name shaped like a stand-in can need the folder looked through; the others are what they say.
  if (!LooksLikeStandIn(macName) || Exists(out->path)) return noErr;

  std::lock_guard<std::recursive_mutex> lock(TableMutex());
  Tables& tables = TheTables();
  auto known = tables.standInToName.find({dirID, macName});
  if (known == tables.standInToName.end()) {
    // A stand-in this process has not shown yet: give every long name in the folder its stand-in.
    if (DIR* dir = ::opendir(out->folder.c_str())) {
      while (struct dirent* entry = ::readdir(dir)) {
        const std::string linuxName = entry->d_name;
        if (linuxName.size() > kMaxMacName && MacNameFor(dirID, linuxName) == macName) break;
      }
      ::closedir(dir);
    }
    known = tables.standInToName.find({dirID, macName});
  }
  if (known != tables.standInToName.end()) out->path = Join(out->folder, known->second);
  return noErr;
}

void CopyToPascal(const std::string& text, StringPtr out, size_t capacity) {
  StringToPString(std::string_view(text).substr(0, capacity), out);
}

}  // namespace macfs
