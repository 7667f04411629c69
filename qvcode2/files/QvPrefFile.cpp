#include "qvcode2/files/QvPrefFile.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "jqal/JqLog.h"
#include "platform/toolbox/MacFolders.h"
#include "qvcode2/base/QvErrorCode.h"

namespace {

constexpr u32 kRecordHeaderSize = 8;
constexpr const char kPrefFileName[] = "Kinoloop Preferences";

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
  QV_THROW_IF_OSERR(FindFolder(kOnSystemDisk, kPreferencesFolderType, kCreateFolder, &vRefNum, &dirID));
  FSSpec spec{};
  spec.vRefNum = vRefNum;
  spec.parID = dirID;
  spec.name[0] = u8(sizeof kPrefFileName - 1);
  std::memcpy(spec.name + 1, kPrefFileName, sizeof kPrefFileName - 1);
  Set(spec, FourCC("vUda"), FourCC("pref"), -1);
  Read();
}

QvPrefFile::~QvPrefFile() = default;

void QvPrefFile::Read() {
  mBuffer.reset();
  mBufferSize = 0;
  mOnDiskKnown = false;
  try {
    Open(kRead, 1, 0);
  } catch (const QvErrorCode& error) {
    if (error.GetErrorCode() != kQvErrFileNotFound) throw;
    Create();
    return;
  }
  CloseOnExit guard(*this);
  const u32 length = GetLength();
  if (length > 0) {
    std::unique_ptr<u8[]> buffer(new (std::nothrow) u8[length]);
    QV_THROW_IF_NULL(buffer, kQvErrMemory);
    ReadData(buffer.get(), length);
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
  Close();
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
  if (mBuffer == nullptr || FileHoldsRecords()) return;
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
