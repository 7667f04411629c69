/*
 * Resource files are opened read-only and indexed once: ParseContainer walks the whole file,
 * recording each resource's type, id, name and where its bytes lie, and the descriptor stays open
 * so the bytes are read only when a resource is first asked for. One process-wide ResourceManager
 * holds the files in opening order, the current file, the last error and a map from each loaded
 * handle back to its entry. Lookups start at the current file and move to older ones, and each
 * entry hands out a single handle until it is released or detached. Added and rewritten resources
 * keep their bytes in memory, since the file is only opened for reading.
 */
#include "platform/toolbox/MacResources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

struct ResFile;

// One resource of one file; its ResFile owns it, and byHandle points at it while it has a loaded
// handle.
struct ResEntry {
  ResType type = 0;
  SInt16 id = 0;
  std::string name;
  // Where the resource's bytes lie in its file; they are read when the resource is loaded.
  const ResFile* file = nullptr;
  UInt64 offset = 0;
  UInt32 length = 0;
  // Once written (WriteResource) or added, its bytes are these and no longer the file's.
  bool written = false;
  std::vector<UInt8> data;
  // The one handle every Get call answers for this resource; null until loaded, and again after
  // ReleaseResource or DetachResource.
  Handle loaded = nullptr;
  // Set by ChangedResource and AddResource; WriteResource copies the handle only while it is set.
  bool changed = false;
};

struct ResFile {
  SInt16 refNum = 0;
  // The file stays open while it is, so that only the resources asked for are read.
  int fd = -1;
  UInt64 size = 0;
  // Held by pointer so entries keep their addresses when the vector grows, which byHandle and the
  // search results rely on.
  std::vector<std::unique_ptr<ResEntry>> entries;
  ResFile() = default;
  // Not copyable, since each copy would close the same descriptor.
  ResFile(const ResFile&) = delete;
  ResFile& operator=(const ResFile&) = delete;
  ~ResFile() {
    if (fd >= 0) ::close(fd);
  }
};

struct ResourceManager {
  // In order of opening; the chain searched from the current file runs towards the front.
  std::vector<std::unique_ptr<ResFile>> files;
  // Ref number of the file searches start from; 0 when no file is open.
  SInt16 current = 0;
  // Last number handed out; NextRefNum counts on from it.
  SInt16 lastRefNum = 0;
  // Lets calls given only a handle find its entry; Load and AddResource add to it, Unload removes
  // from it.
  std::unordered_map<Handle, ResEntry*> byHandle;
  OSErr error = noErr;
};

ResourceManager& Manager() {
  static ResourceManager manager;
  return manager;
}

OSErr SetError(OSErr err) { return Manager().error = err; }

// Reads exactly `n` bytes at `offset`, or fails.
bool ReadAt(int fd, UInt64 offset, UInt8* to, std::size_t n) {
  while (n > 0) {
    const ssize_t got = ::pread(fd, to, n, off_t(offset));
    // A signal interrupting the read retries it; a read of 0 bytes (end of file) or any other
    // error fails.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    // Short reads are continued from where they stopped.
    to += got;
    offset += UInt64(got);
    n -= std::size_t(got);
  }
  return true;
}

// Bounds-checked big-endian reads over bytes that came from outside the program.
class Reader {
 public:
  Reader(const UInt8* data, std::size_t size) : mData(data), mSize(size) {}
  // mPos only advances after a length check, so Remaining cannot wrap below zero.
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

// Bounds-checked big-endian reads through a file that came from outside the program, a buffer at a
// time; the bytes it skips are not read.
class FileReader {
 public:
  FileReader(int fd, UInt64 size) : mFd(fd), mSize(size) {}
  UInt64 Position() const { return mPos; }
  UInt64 Remaining() const { return mSize - mPos; }
  bool U8(UInt8& v) {
    const UInt8* p = Bytes(1);
    if (!p) return false;
    v = p[0];
    return true;
  }
  bool U16(UInt16& v) {
    const UInt8* p = Bytes(2);
    if (!p) return false;
    v = UInt16(p[0] << 8 | p[1]);
    return true;
  }
  bool U32(UInt32& v) {
    const UInt8* p = Bytes(4);
    if (!p) return false;
    v = UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3];
    return true;
  }
  // At most a buffer's worth; valid until the next read.
  const UInt8* Bytes(std::size_t n) {
    if (n > sizeof mBuffer || Remaining() < n) return nullptr;
    // Refills only when the asked range is not wholly inside the buffer: with bytes 0 to 8191
    // buffered, a 4-byte read at 8190 reloads the buffer starting at 8190.
    if (mPos < mBufferStart || mPos + n > mBufferStart + mBufferLength) {
      // Never past the end of the file, so the last refill may be shorter than the buffer.
      const std::size_t want = std::size_t(std::min<UInt64>(sizeof mBuffer, Remaining()));
      // A file that shrank while being read is as truncated as one that was short to begin with.
      if (!ReadAt(mFd, mPos, mBuffer, want)) return nullptr;
      mBufferStart = mPos;
      mBufferLength = want;
    }
    const UInt8* p = mBuffer + (mPos - mBufferStart);
    mPos += n;
    return p;
  }
  // Skipped bytes are never read; resource data is passed over this way, so opening reads only the
  // index.
  bool Skip(UInt64 n) {
    if (Remaining() < n) return false;
    mPos += n;
    return true;
  }

 private:
  int mFd;
  UInt64 mSize;
  UInt64 mPos = 0;
  UInt8 mBuffer[8192];
  UInt64 mBufferStart = 0;
  std::size_t mBufferLength = 0;
};

OSErr OpenFile(const char* path, ResFile& file) {
  file.fd = ::open(path, O_RDONLY | O_CLOEXEC);
  // A missing file or path component is fnfErr, any other open failure ioErr. On the later
  // failures the descriptor stays in file, whose destructor closes it.
  if (file.fd < 0) return (errno == ENOENT || errno == ENOTDIR) ? fnfErr : ioErr;
  struct stat info {};
  if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return ioErr;
  // A file larger than kResFileMaxSize is treated as a broken map.
  if (std::size_t(info.st_size) > kResFileMaxSize) return mapReadErr;
  file.size = UInt64(info.st_size);
  return noErr;
}

OSErr ParseContainer(ResFile& file) {
  FileReader in(file.fd, file.size);
  UInt32 magic = 0, count = 0;
  UInt16 version = 0;
  // Header: 32-bit magic, 16-bit version, 32-bit entry count, all big-endian.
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
    // Each entry: type, id, name length, name bytes, 32-bit data length, then the data itself.
    if (!in.U32(entry->type) || !in.U16(id) || !in.U8(nameLength)) return mapReadErr;
    entry->id = SInt16(id);
    const UInt8* name = in.Bytes(nameLength);
    if (!name) return mapReadErr;
    entry->name.assign(reinterpret_cast<const char*>(name), nameLength);
    if (!in.U32(dataLength)) return mapReadErr;
    entry->file = &file;
    // The data starts right after its length field; only its offset and length are kept.
    entry->offset = in.Position();
    entry->length = dataLength;
    if (!in.Skip(dataLength)) return mapReadErr;
    // Sorted and unique, as the compiler writes them; anything else was not written by it.
    if (!file.entries.empty()) {
      const ResEntry& previous = *file.entries.back();
      if (previous.type > entry->type || (previous.type == entry->type && previous.id >= entry->id)) {
        return mapReadErr;
      }
    }
    file.entries.push_back(std::move(entry));
  }
  // Bytes left after the last entry mean the count does not describe the file.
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
    // Numbers run from 1 to 0x7FFF and wrap, skipping any held by an open file: after 0x7FFF comes
    // 1, or 2 if 1 is still open.
    m.lastRefNum = SInt16(m.lastRefNum == 0x7FFF ? 1 : m.lastRefNum + 1);
  } while (FindFile(m.lastRefNum));
  return m.lastRefNum;
}

bool NameEquals(const ResEntry& entry, ConstStr255Param name) {
  // Exact byte comparison, so case matters; a null name matches nothing.
  return name && entry.name.size() == name[0] && std::memcmp(entry.name.data(), name + 1, name[0]) == 0;
}

ResEntry* FindIn(ResFile& file, ResType type, SInt16 id) {
  // A linear scan, because AddResource appends to the end and the sorted order parsed from the
  // file no longer holds.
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
  // Newest file first: with files 1, 2, 3 opened in that order and current 2, the search visits 2
  // then 1 and never 3. A current number matching no file finds nothing.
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
  // Later calls answer the same handle, so every holder of a resource shares one block.
  if (!entry->loaded) {
    // Bytes kept by WriteResource or AddResource take precedence over the file's.
    const std::size_t size = entry->written ? entry->data.size() : entry->length;
    Handle h = NewHandle(Size(size));
    if (!h) {
      SetError(memFullErr);
      return nullptr;
    }
    if (entry->written) {
      if (size > 0) std::memcpy(*h, entry->data.data(), size);
    } else if (size > 0 && !ReadAt(entry->file->fd, entry->offset, reinterpret_cast<UInt8*>(*h), size)) {
      // The file was cut short after it was opened.
      DisposeHandle(h);
      SetError(mapReadErr);
      return nullptr;
    }
    entry->loaded = h;
    Manager().byHandle[h] = entry;
  }
  SetError(noErr);
  return entry->loaded;
}

ResEntry* EntryOf(Handle h) {
  auto& map = Manager().byHandle;
  // Null, and handles never loaded as resources or already detached, are resNotFound.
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
  // The handle itself is left alone: ReleaseResource disposes it, DetachResource hands it to the
  // caller.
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
  // Fails on error, and also when the link fills the whole buffer, since it may then be cut off.
  if (n <= 0 || std::size_t(n) >= path.size()) return {};
  path.resize(std::size_t(n));
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

SInt16 OpenResFileAtPath(const char* path) {
  // A null or empty path is fnfErr, answered with -1.
  if (!path || !*path) {
    SetError(fnfErr);
    return -1;
  }
  // The toolbox answers with error numbers, never with exceptions.
  try {
    auto file = std::make_unique<ResFile>();
    OSErr err = OpenFile(path, *file);
    if (err == noErr) err = ParseContainer(*file);
    if (err != noErr) {
      SetError(err);
      return -1;
    }
    ResourceManager& m = Manager();
    file->refNum = NextRefNum();
    // Appended last, so the new file is the newest in search order, and it becomes current.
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
  // The application's resources are that file beside the running executable.
  return OpenResFileAtPath((folder + "/Kinoloop.rsrc").c_str());
}

void CloseResFile(SInt16 refNum) {
  ResourceManager& m = Manager();
  for (auto it = m.files.begin(); it != m.files.end(); ++it) {
    if ((*it)->refNum != refNum) continue;
    // Every loaded handle of the file is disposed, so handles got from it earlier are no longer
    // valid; detached handles have no link here and survive.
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
  // Never fails; 0 when no file is open.
  SetError(noErr);
  return Manager().current;
}

OSErr ResError() { return Manager().error; }

Handle GetResource(ResType type, SInt16 id) {
  // The current file, then each older one.
  return Load(Search(false, [&](ResFile& f) { return FindIn(f, type, id); }));
}

Handle Get1Resource(ResType type, SInt16 id) {
  // The current file only.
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
    // The next Get call reads the resource again into a new handle.
    DisposeHandle(resource);
    SetError(noErr);
  }
}

void DetachResource(Handle resource) {
  // The caller now owns the handle; a later Get call loads a fresh one.
  if (ResEntry* entry = EntryOf(resource)) Unload(*entry);
}

// Contents are read when the handle is first got, so this only checks the handle and sets
// ResError.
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
  // The lambda never answers an entry, so Search visits the current file and every older one; one
  // type and id present in two files counts twice.
  Search(false, [&](ResFile& f) -> ResEntry* {
    for (auto& entry : f.entries) count += entry->type == type;
    return nullptr;
  });
  SetError(noErr);
  // Capped at 0x7FFF so the SInt16 answer stays positive.
  return SInt16(count > 0x7FFF ? 0x7FFF : count);
}

void GetIndString(StringPtr out, SInt16 listID, SInt16 index) {
  if (!out) {
    SetError(paramErr);
    return;
  }
  // Cleared first, so every failure leaves an empty string.
  out[0] = 0;
  // The list stays loaded; it is not released here.
  Handle list = GetResource(FourCC("STR#"), listID);
  if (!list) {
    SetError(resNotFound);
    return;
  }
  // The handle's contents may have been changed by its holders, so its layout is checked as
  // closely as the file's.
  Reader in(reinterpret_cast<const UInt8*>(*list), std::size_t(GetHandleSize(list)));
  UInt16 count = 0;
  // Layout: a 16-bit count, then that many length-prefixed strings; index counts from 1.
  if (index < 1 || !in.U16(count) || index > count) {
    SetError(resNotFound);
    return;
  }
  // Each pass consumes one string, so for index 3 the first two are read and passed over; a list
  // shorter than its count runs the reader dry and ends in resNotFound.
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
  // Refused: anything that is not a live handle, a handle already belonging to a resource, and a
  // type and id already in the current file. Older files may hold the same pair, which the new one
  // then comes before in searches.
  if (GetHandleSize(data) < 0 || m.byHandle.count(data) || FindIn(*file, type, id)) {
    SetError(addResFailed);
    return;
  }
  try {
    auto entry = std::make_unique<ResEntry>();
    entry->type = type;
    entry->id = id;
    if (name) entry->name = PStringToString(name);
    // The bytes are copied now, and the caller's handle becomes the resource's loaded handle, so
    // ReleaseResource or CloseResFile will dispose of it.
    const auto* bytes = reinterpret_cast<const UInt8*>(*data);
    entry->data.assign(bytes, bytes + GetHandleSize(data));
    entry->written = true;
    entry->loaded = data;
    entry->changed = true;
    file->entries.push_back(std::move(entry));
    m.byHandle[data] = file->entries.back().get();
    SetError(noErr);
  } catch (const std::bad_alloc&) {
    // The map insertion can throw after the push; the entry is taken back so the file keeps no
    // entry the map does not know.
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
    // Only the resource's own file is checked.
    if (file && FindIn(*file, entry->type, id)) {
      SetError(paramErr);
      return;
    }
  }
  entry->id = id;
  // A null name keeps the old one.
  if (name) entry->name = PStringToString(name);
  SetError(noErr);
}

void ChangedResource(Handle resource) {
  if (ResEntry* entry = EntryOf(resource)) entry->changed = true;
}

void WriteResource(Handle resource) {
  ResEntry* entry = EntryOf(resource);
  // Without a preceding ChangedResource (or AddResource) this does nothing.
  if (!entry || !entry->changed) return;
  const auto* bytes = reinterpret_cast<const UInt8*>(*resource);
  try {
    // The handle's current bytes become the resource's, so a reload after release gives these and
    // not the file's.
    entry->data.assign(bytes, bytes + GetHandleSize(resource));
    entry->written = true;
    entry->changed = false;
  } catch (const std::bad_alloc&) {
    // changed stays set, so a later WriteResource can try again.
    SetError(memFullErr);
  }
}
