#include "platform/toolbox/MacResources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/toolbox/MacTextUtils.h"
#include "platform/toolbox/ResourceFormat.h"

namespace {

struct ResEntry {
  ResType type = 0;
  SInt16 id = 0;
  std::string name;
  // The resource's bytes as the file (or the overlay, after WriteResource) has them.
  std::vector<UInt8> data;
  Handle loaded = nullptr;
  bool changed = false;
};

struct ResFile {
  SInt16 refNum = 0;
  std::vector<std::unique_ptr<ResEntry>> entries;
};

struct ResourceManager {
  // In order of opening; the chain searched from the current file runs towards the front.
  std::vector<std::unique_ptr<ResFile>> files;
  SInt16 current = 0;
  SInt16 lastRefNum = 0;
  std::unordered_map<Handle, ResEntry*> byHandle;
  OSErr error = noErr;
};

ResourceManager& Manager() {
  static ResourceManager manager;
  return manager;
}

OSErr SetError(OSErr err) { return Manager().error = err; }

// Bounds-checked big-endian reads over bytes that came from outside the program.
class Reader {
 public:
  Reader(const UInt8* data, std::size_t size) : mData(data), mSize(size) {}
  std::size_t Remaining() const { return mSize - mPos; }
  bool U8(UInt8& v) {
    if (Remaining() < 1) return false;
    v = mData[mPos++];
    return true;
  }
  bool U16(UInt16& v) {
    if (Remaining() < 2) return false;
    v = UInt16(mData[mPos] << 8 | mData[mPos + 1]);
    mPos += 2;
    return true;
  }
  bool U32(UInt32& v) {
    if (Remaining() < 4) return false;
    v = UInt32(mData[mPos]) << 24 | UInt32(mData[mPos + 1]) << 16 | UInt32(mData[mPos + 2]) << 8 | mData[mPos + 3];
    mPos += 4;
    return true;
  }
  const UInt8* Bytes(std::size_t n) {
    if (Remaining() < n) return nullptr;
    const UInt8* p = mData + mPos;
    mPos += n;
    return p;
  }

 private:
  const UInt8* mData;
  std::size_t mSize;
  std::size_t mPos = 0;
};

OSErr ReadWholeFile(const char* path, std::vector<UInt8>& out) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return (errno == ENOENT || errno == ENOTDIR) ? fnfErr : ioErr;
  struct stat info {};
  OSErr err = noErr;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    err = ioErr;
  } else if (std::size_t(info.st_size) > kResFileMaxSize) {
    err = mapReadErr;
  } else {
    out.resize(std::size_t(info.st_size));
    std::size_t done = 0;
    while (done < out.size()) {
      ssize_t n = ::read(fd, out.data() + done, out.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += std::size_t(n);
    }
    // A file that shrank while being read is as truncated as one that was short to begin with.
    if (done != out.size()) err = mapReadErr;
  }
  ::close(fd);
  return err;
}

OSErr ParseContainer(const std::vector<UInt8>& bytes, ResFile& file) {
  Reader in(bytes.data(), bytes.size());
  UInt32 magic = 0, count = 0;
  UInt16 version = 0;
  if (!in.U32(magic) || !in.U16(version) || !in.U32(count)) return mapReadErr;
  if (magic != kResFileMagic || version != kResFileVersion) return mapReadErr;
  // Checked before reserving, so a forged count cannot ask for memory the file cannot fill.
  if (count > in.Remaining() / kResEntryMinSize) return mapReadErr;
  file.entries.reserve(count);
  for (UInt32 i = 0; i < count; ++i) {
    auto entry = std::make_unique<ResEntry>();
    UInt16 id = 0;
    UInt8 nameLength = 0;
    UInt32 dataLength = 0;
    if (!in.U32(entry->type) || !in.U16(id) || !in.U8(nameLength)) return mapReadErr;
    entry->id = SInt16(id);
    const UInt8* name = in.Bytes(nameLength);
    if (!name || !in.U32(dataLength)) return mapReadErr;
    entry->name.assign(reinterpret_cast<const char*>(name), nameLength);
    const UInt8* data = in.Bytes(dataLength);
    if (!data) return mapReadErr;
    entry->data.assign(data, data + dataLength);
    // Sorted and unique, as the compiler writes them; anything else was not written by it.
    if (!file.entries.empty()) {
      const ResEntry& previous = *file.entries.back();
      if (previous.type > entry->type || (previous.type == entry->type && previous.id >= entry->id)) {
        return mapReadErr;
      }
    }
    file.entries.push_back(std::move(entry));
  }
  return in.Remaining() == 0 ? noErr : mapReadErr;
}

ResFile* FindFile(SInt16 refNum) {
  for (auto& file : Manager().files) {
    if (file->refNum == refNum) return file.get();
  }
  return nullptr;
}

SInt16 NextRefNum() {
  ResourceManager& m = Manager();
  do {
    m.lastRefNum = SInt16(m.lastRefNum == 0x7FFF ? 1 : m.lastRefNum + 1);
  } while (FindFile(m.lastRefNum));
  return m.lastRefNum;
}

bool NameEquals(const ResEntry& entry, ConstStr255Param name) {
  return name && entry.name.size() == name[0] && std::memcmp(entry.name.data(), name + 1, name[0]) == 0;
}

ResEntry* FindIn(ResFile& file, ResType type, SInt16 id) {
  for (auto& entry : file.entries) {
    if (entry->type == type && entry->id == id) return entry.get();
  }
  return nullptr;
}

ResEntry* FindNamedIn(ResFile& file, ResType type, ConstStr255Param name) {
  for (auto& entry : file.entries) {
    if (entry->type == type && NameEquals(*entry, name)) return entry.get();
  }
  return nullptr;
}

// Calls find on the current file and, unless oneFile, on each file opened before it, until one answers.
template <typename Find>
ResEntry* Search(bool oneFile, Find find) {
  ResourceManager& m = Manager();
  bool started = false;
  for (auto it = m.files.rbegin(); it != m.files.rend(); ++it) {
    if ((*it)->refNum == m.current) started = true;
    if (!started) continue;
    if (ResEntry* entry = find(**it)) return entry;
    if (oneFile) break;
  }
  return nullptr;
}

Handle Load(ResEntry* entry) {
  if (!entry) {
    SetError(resNotFound);
    return nullptr;
  }
  if (!entry->loaded) {
    Handle h = NewHandle(Size(entry->data.size()));
    if (!h) {
      SetError(memFullErr);
      return nullptr;
    }
    if (!entry->data.empty()) std::memcpy(*h, entry->data.data(), entry->data.size());
    entry->loaded = h;
    Manager().byHandle[h] = entry;
  }
  SetError(noErr);
  return entry->loaded;
}

ResEntry* EntryOf(Handle h) {
  auto& map = Manager().byHandle;
  auto it = h ? map.find(h) : map.end();
  if (it == map.end()) {
    SetError(resNotFound);
    return nullptr;
  }
  SetError(noErr);
  return it->second;
}

void Unload(ResEntry& entry) {
  if (!entry.loaded) return;
  Manager().byHandle.erase(entry.loaded);
  entry.loaded = nullptr;
}

ResFile* FileOf(const ResEntry* target) {
  for (auto& file : Manager().files) {
    for (auto& entry : file->entries) {
      if (entry.get() == target) return file.get();
    }
  }
  return nullptr;
}

std::string ExecutableFolder() {
  std::string path(4096, '\0');
  ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || std::size_t(n) >= path.size()) return {};
  path.resize(std::size_t(n));
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

SInt16 OpenResFileAtPath(const char* path) {
  if (!path || !*path) {
    SetError(fnfErr);
    return -1;
  }
  // The toolbox answers with error numbers, never with exceptions.
  try {
    std::vector<UInt8> bytes;
    auto file = std::make_unique<ResFile>();
    OSErr err = ReadWholeFile(path, bytes);
    if (err == noErr) err = ParseContainer(bytes, *file);
    if (err != noErr) {
      SetError(err);
      return -1;
    }
    ResourceManager& m = Manager();
    file->refNum = NextRefNum();
    m.files.push_back(std::move(file));
    m.current = m.files.back()->refNum;
    SetError(noErr);
    return m.current;
  } catch (const std::bad_alloc&) {
    SetError(memFullErr);
    return -1;
  }
}

SInt16 OpenApplicationResFile() {
  std::string folder = ExecutableFolder();
  if (folder.empty()) {
    SetError(fnfErr);
    return -1;
  }
  return OpenResFileAtPath((folder + "/Kinoloop.rsrc").c_str());
}

void CloseResFile(SInt16 refNum) {
  ResourceManager& m = Manager();
  for (auto it = m.files.begin(); it != m.files.end(); ++it) {
    if ((*it)->refNum != refNum) continue;
    for (auto& entry : (*it)->entries) {
      Handle h = entry->loaded;
      Unload(*entry);
      DisposeHandle(h);
    }
    if (m.current == refNum) {
      // The search starts again at the file opened just before the closed one.
      m.current = it == m.files.begin() ? (it + 1 == m.files.end() ? 0 : m.files.back()->refNum) : (*(it - 1))->refNum;
    }
    m.files.erase(it);
    SetError(noErr);
    return;
  }
  SetError(resFNotFound);
}

void UseResFile(SInt16 refNum) {
  if (!FindFile(refNum)) {
    SetError(resFNotFound);
    return;
  }
  Manager().current = refNum;
  SetError(noErr);
}

SInt16 CurResFile() {
  SetError(noErr);
  return Manager().current;
}

OSErr ResError() { return Manager().error; }

Handle GetResource(ResType type, SInt16 id) {
  return Load(Search(false, [&](ResFile& f) { return FindIn(f, type, id); }));
}

Handle Get1Resource(ResType type, SInt16 id) {
  return Load(Search(true, [&](ResFile& f) { return FindIn(f, type, id); }));
}

Handle GetNamedResource(ResType type, ConstStr255Param name) {
  return Load(Search(false, [&](ResFile& f) { return FindNamedIn(f, type, name); }));
}

Handle Get1NamedResource(ResType type, ConstStr255Param name) {
  return Load(Search(true, [&](ResFile& f) { return FindNamedIn(f, type, name); }));
}

void ReleaseResource(Handle resource) {
  if (ResEntry* entry = EntryOf(resource)) {
    Unload(*entry);
    DisposeHandle(resource);
    SetError(noErr);
  }
}

void DetachResource(Handle resource) {
  if (ResEntry* entry = EntryOf(resource)) Unload(*entry);
}

void LoadResource(Handle resource) { EntryOf(resource); }

void GetResInfo(Handle resource, SInt16* id, ResType* type, StringPtr name) {
  ResEntry* entry = EntryOf(resource);
  if (!entry) return;
  if (id) *id = entry->id;
  if (type) *type = entry->type;
  StringToPString(entry->name, name);
}

SInt16 CountResources(ResType type) {
  int count = 0;
  Search(false, [&](ResFile& f) -> ResEntry* {
    for (auto& entry : f.entries) count += entry->type == type;
    return nullptr;
  });
  SetError(noErr);
  return SInt16(count > 0x7FFF ? 0x7FFF : count);
}

void GetIndString(StringPtr out, SInt16 listID, SInt16 index) {
  if (!out) {
    SetError(paramErr);
    return;
  }
  out[0] = 0;
  Handle list = GetResource(FourCC("STR#"), listID);
  if (!list) {
    SetError(resNotFound);
    return;
  }
  // The handle's contents may have been changed by its holders, so its layout is checked as
  // closely as the file's.
  Reader in(reinterpret_cast<const UInt8*>(*list), std::size_t(GetHandleSize(list)));
  UInt16 count = 0;
  if (index < 1 || !in.U16(count) || index > count) {
    SetError(resNotFound);
    return;
  }
  for (SInt16 i = 1;; ++i) {
    UInt8 length = 0;
    const UInt8* text = in.U8(length) ? in.Bytes(length) : nullptr;
    if (!text) {
      SetError(resNotFound);
      return;
    }
    if (i == index) {
      out[0] = length;
      std::memcpy(out + 1, text, length);
      SetError(noErr);
      return;
    }
  }
}

void AddResource(Handle data, ResType type, SInt16 id, ConstStr255Param name) {
  ResourceManager& m = Manager();
  ResFile* file = FindFile(m.current);
  if (!file) {
    SetError(resFNotFound);
    return;
  }
  if (GetHandleSize(data) < 0 || m.byHandle.count(data) || FindIn(*file, type, id)) {
    SetError(addResFailed);
    return;
  }
  try {
    auto entry = std::make_unique<ResEntry>();
    entry->type = type;
    entry->id = id;
    if (name) entry->name = PStringToString(name);
    const auto* bytes = reinterpret_cast<const UInt8*>(*data);
    entry->data.assign(bytes, bytes + GetHandleSize(data));
    entry->loaded = data;
    entry->changed = true;
    file->entries.push_back(std::move(entry));
    m.byHandle[data] = file->entries.back().get();
    SetError(noErr);
  } catch (const std::bad_alloc&) {
    if (!file->entries.empty() && file->entries.back()->loaded == data) file->entries.pop_back();
    SetError(memFullErr);
  }
}

void SetResInfo(Handle resource, SInt16 id, ConstStr255Param name) {
  ResEntry* entry = EntryOf(resource);
  if (!entry) return;
  if (id != entry->id) {
    // Two resources of one type and id would leave one of them unreachable.
    ResFile* file = FileOf(entry);
    if (file && FindIn(*file, entry->type, id)) {
      SetError(paramErr);
      return;
    }
  }
  entry->id = id;
  if (name) entry->name = PStringToString(name);
  SetError(noErr);
}

void ChangedResource(Handle resource) {
  if (ResEntry* entry = EntryOf(resource)) entry->changed = true;
}

void WriteResource(Handle resource) {
  ResEntry* entry = EntryOf(resource);
  if (!entry || !entry->changed) return;
  const auto* bytes = reinterpret_cast<const UInt8*>(*resource);
  try {
    entry->data.assign(bytes, bytes + GetHandleSize(resource));
    entry->changed = false;
  } catch (const std::bad_alloc&) {
    SetError(memFullErr);
  }
}
