#include "qvcode2/files/QvPrefFile.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "jqal/JqLog.h"
#include "platform/toolbox/MacFiles.h"
#include "platform/toolbox/MacFolders.h"
#include "qvcode2/base/QvErrorCode.h"

namespace {

constexpr u32 kRecordHeaderSize = 8;
constexpr const char kPrefFileName[] = "Kinoloop Preferences";
// Names tried for an unusable file before giving up: "… (unusable)", "… (unusable 2)", ….
constexpr int kSetAsideAttempts = 100;

u32 ReadBE(const u8* bytes) {
  return (u32(bytes[0]) << 24) | (u32(bytes[1]) << 16) | (u32(bytes[2]) << 8) | bytes[3];
}

void WriteBE(u8* bytes, u32 value) {
  bytes[0] = u8(value >> 24);
  bytes[1] = u8(value >> 16);
  bytes[2] = u8(value >> 8);
  bytes[3] = u8(value);
}

// The bytes taken by the complete records at the start of the buffer.
u32 CompleteRecordsSize(const u8* buffer, u32 size) {
  u32 offset = 0;
  while (size - offset >= kRecordHeaderSize) {
    const u32 length = ReadBE(buffer + offset + 4);
    if (length > size - offset - kRecordHeaderSize) break;
    offset += kRecordHeaderSize + length;
  }
  return offset;
}

// Closes an open file when a read or write leaves early, so the file is open only inside them.
class CloseOnExit {
 public:
  explicit CloseOnExit(QvFile& file) : mFile(file) {}
  ~CloseOnExit() {
    if (mArmed) QvCloseQuietly(mFile);
  }
  void Disarm() { mArmed = false; }

 private:
  QvFile& mFile;
  bool mArmed = true;
};

}  // namespace

QvPrefFile::QvPrefFile() {
  SInt16 vRefNum = 0;
  SInt32 dirID = 0;
  if (const OSErr err = FindFolder(kOnSystemDisk, kPreferencesFolderType, kCreateFolder, &vRefNum, &dirID)) {
    // No home, a home that is gone or read-only, a file or a dead link where the folder should be: the
    // program still starts, with the settings of an earlier version where they can be read, else the
    // defaults, and keeps them in memory only.
    if (GetPreferencesFolderPath(&mFolderPath) != noErr) mFolderPath.clear();
    JqWarning("settings folder %s unusable (%d); settings are not kept", mFolderPath.c_str(), int(err));
    mFolderUnusable = true;
    mMemoryOnly = true;
    TakeOverEarlierFile();
    return;
  }
  FSSpec spec{};
  spec.vRefNum = vRefNum;
  spec.parID = dirID;
  spec.name[0] = u8(sizeof kPrefFileName - 1);
  std::memcpy(spec.name + 1, kPrefFileName, sizeof kPrefFileName - 1);
  Set(spec, FourCC("vUda"), FourCC("pref"), -1);
  mHaveFolder = true;
  Read();
}

QvPrefFile::~QvPrefFile() = default;

void QvPrefFile::Read() {
  if (!mHaveFolder) return;  // nothing to read: the settings are in memory only
  mBuffer.reset();
  mBufferSize = 0;
  mFoundUnusable = false;
  mFolderUnusable = false;
  mMemoryOnly = false;
  mSetAsideName.clear();
  mOnDiskKnown = false;
  try {
    ReadWhole();
  } catch (const QvErrorCode& error) {
    mBuffer.reset();
    mBufferSize = 0;
    mOnDiskKnown = false;
    SetAside(error);
  }
}

void QvPrefFile::ReadWhole() {
  try {
    Open(kRead, 1, 0);
  } catch (const QvErrorCode& error) {
    if (error.GetErrorCode() != kQvErrFileNotFound) throw;
    // Nothing there that opens. Creating answers a duplicate name when something is there after
    // all: a folder, a link leading nowhere or to a device, which is set aside. Any other failure is
    // the folder's (no permission to write in it, a read-only or full disk): nothing there to set aside.
    try {
      Create();
    } catch (const QvErrorCode& made) {
      if (made.GetErrorCode() == kQvErrDuplicateName) throw;
      JqWarning("no preference file can be made (error %u, %d); settings are not kept", unsigned(made.GetErrorCode()),
                int(made.GetPlatformCode()));
      FSSpec spec;
      GetFSSpec(spec);
      std::string file;
      mFolderPath = FSSpecToPath(&spec, &file) == noErr ? file.substr(0, file.rfind('/')) : std::string();
      mFolderUnusable = true;
      mMemoryOnly = true;
    }
    TakeOverEarlierFile();
    return;
  }
  ReadRecordsFrom(*this);
}

void QvPrefFile::ReadRecordsFrom(QvFile& file) {
  CloseOnExit guard(file);
  const u32 length = file.GetLength();
  if (length > kMaxFileSize) QV_THROW(kQvErrData);
  if (length > 0) {
    std::unique_ptr<u8[]> buffer(new (std::nothrow) u8[length]);
    QV_THROW_IF_NULL(buffer, kQvErrMemory);
    file.ReadData(buffer.get(), length);
    mBuffer = std::move(buffer);
    const u32 complete = CompleteRecordsSize(mBuffer.get(), length);
    if (complete != length) {
      JqWarning("preference file: %u of %u bytes hold complete records; the rest is ignored", unsigned(complete),
                unsigned(length));
    }
    mBufferSize = complete;
    // A damaged tail is not what the records are: the next write must cut it.
    if (complete == length) {
      mOnDisk.assign(mBuffer.get(), mBuffer.get() + complete);
      mOnDiskKnown = true;
    }
  }
  guard.Disarm();
  file.Close();
}

void QvPrefFile::TakeOverEarlierFile() {
  std::string home;
  if (GetHomeFolderPath(&home) != noErr) return;
  FSSpec spec;
  if (FSSpecFromPath((home + "/.config/" + kPrefFileName).c_str(), &spec) != noErr) return;
  QvFile earlier;
  earlier.Set(spec, FourCC("vUda"), FourCC("pref"), -1);
  try {
    earlier.Open(kRead, 1, 0);
    ReadRecordsFrom(earlier);
    mOnDiskKnown = false;  // read from the earlier place: the file itself does not hold them yet
    if (mBuffer) JqLog(kJqLogInfo, "preference file: the settings of %s taken over", (home + "/.config").c_str());
  } catch (const QvErrorCode&) {
    // Not readable: the settings start empty, as without it.
    mBuffer.reset();
    mBufferSize = 0;
  }
}

void QvPrefFile::SetAside(const QvErrorCode& why) {
  mFoundUnusable = true;
  mMemoryOnly = true;
  JqWarning("preference file unusable (error %u, %d); the defaults are used", unsigned(why.GetErrorCode()),
            int(why.GetPlatformCode()));
  FSSpec spec;
  GetFSSpec(spec);
  for (int attempt = 1; attempt <= kSetAsideAttempts; ++attempt) {
    std::string name = std::string(kPrefFileName) + " (unusable";
    if (attempt > 1) name += " " + std::to_string(attempt);
    name += ")";
    Str255 newName;
    newName[0] = u8(name.size());
    std::memcpy(newName + 1, name.data(), name.size());
    const OSErr err = HRename(spec.vRefNum, spec.parID, spec.name, newName);
    if (err == dupFNErr) continue;
    if (err != noErr) {
      JqWarning("preference file could not be set aside (%d); settings are not kept", int(err));
      return;
    }
    mSetAsideName = name;
    break;
  }
  if (mSetAsideName.empty()) return;
  try {
    Create();
    mMemoryOnly = false;
  } catch (const QvErrorCode& error) {
    JqWarning("a new preference file could not be made (%u); settings are not kept", unsigned(error.GetErrorCode()));
  }
}

bool QvPrefFile::FileHoldsRecords() {
  if (!mOnDiskKnown || mOnDisk.size() != mBufferSize ||
      !std::equal(mOnDisk.begin(), mOnDisk.end(), mBuffer.get())) {
    return false;
  }
  try {
    Open(kRead, 1, 0);
  } catch (const QvErrorCode&) {
    return false;  // removed while the program ran, or unreadable: written afresh
  }
  CloseOnExit guard(*this);
  const bool sameLength = GetLength() == mBufferSize;
  guard.Disarm();
  Close();
  return sameLength;
}

void QvPrefFile::Write() {
  if (mBuffer == nullptr || mMemoryOnly || FileHoldsRecords()) return;
  try {
    Open(kWrite, 1, 0);
  } catch (const QvErrorCode& error) {
    // Removed while the program ran: the settings are still worth keeping.
    if (error.GetErrorCode() != kQvErrFileNotFound) throw;
    Create();
    Open(kWrite, 1, 0);
  }
  CloseOnExit guard(*this);
  WriteData(mBuffer.get(), mBufferSize);
  // A longer file from earlier (or a damaged tail) must not stay behind the records.
  SetLength(mBufferSize);
  guard.Disarm();
  Close();
  mOnDisk.assign(mBuffer.get(), mBuffer.get() + mBufferSize);
  mOnDiskKnown = true;
}

u8* QvPrefFile::FindPrefKey(u32 key) const {
  if (mBuffer == nullptr) return nullptr;
  u32 offset = 0;
  while (mBufferSize - offset >= kRecordHeaderSize) {
    u8* record = mBuffer.get() + offset;
    const u32 length = ReadBE(record + 4);
    if (length > mBufferSize - offset - kRecordHeaderSize) return nullptr;
    if (ReadBE(record) == key) return record + kRecordHeaderSize;
    offset += kRecordHeaderSize + length;
  }
  return nullptr;
}

bool QvPrefFile::GetPref(u32 key, void* buffer, u32 size) const {
  const u8* value = FindPrefKey(key);
  if (value == nullptr) {
    std::memset(buffer, 0, size);
    return false;
  }
  const u32 stored = ReadBE(value - 4);
  std::memcpy(buffer, value, stored < size ? stored : size);
  return true;
}

bool QvPrefFile::GetPrefSize(u32 key, u32* size) const {
  const u8* value = FindPrefKey(key);
  *size = value == nullptr ? 0 : ReadBE(value - 4);
  return value != nullptr;
}

void QvPrefFile::SetPref(u32 key, const void* data, u32 size) {
  if (u8* value = FindPrefKey(key)) {
    const u32 stored = ReadBE(value - 4);
    std::memcpy(value, data, stored < size ? stored : size);
    return;
  }
  if (size > UINT32_MAX - kRecordHeaderSize - mBufferSize) QV_THROW(kQvErrMemory);
  const u32 newSize = mBufferSize + kRecordHeaderSize + size;
  std::unique_ptr<u8[]> buffer(new (std::nothrow) u8[newSize]);
  QV_THROW_IF_NULL(buffer, kQvErrMemory);
  if (mBufferSize > 0) std::memcpy(buffer.get(), mBuffer.get(), mBufferSize);
  u8* record = buffer.get() + mBufferSize;
  WriteBE(record, key);
  WriteBE(record + 4, size);
  if (size > 0) std::memcpy(record + kRecordHeaderSize, data, size);
  mBuffer = std::move(buffer);
  mBufferSize = newSize;
}
