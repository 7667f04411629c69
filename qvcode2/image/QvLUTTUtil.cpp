/*
 * Moves LUTT palettes between a 256-entry QvColorTable and three sources: a file's data fork, a
 * memory handle, and a 'LUTT' resource in the current resource file. Loading always builds the
 * table first and hands ownership to the caller only after the bytes are in, so a failure frees
 * it. Resource loads go through QvLUTTToColorTable and then release the resource. WriteResource
 * finds or adds the resource, fills its handle with QvColorTableToLUTT, then marks it changed and
 * writes it.
 */
#include "qvcode2/image/QvLUTTUtil.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "platform/toolbox/MacResources.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/files/QvFile.h"
#include "qvcode2/image/QvColorTable.h"

namespace {

// Locks a handle for the scope, putting back the state it had.
class HandleLock {
 public:
  // The handle's state is read before HLock, so the destructor restores whatever lock state it
  // had; an already locked handle stays locked after the scope.
  explicit HandleLock(Handle h) : mHandle(h), mState(HGetState(h)) { HLock(h); }
  ~HandleLock() { HSetState(mHandle, mState); }
  HandleLock(const HandleLock&) = delete;
  HandleLock& operator=(const HandleLock&) = delete;

 private:
  Handle mHandle;
  SInt8 mState;
};

// Turns the Resource Manager's last error into kQvErrResource carrying the OS code; noErr passes
// silently.
void ThrowIfResError() {
  const OSErr err = ResError();
  if (err != noErr) QV_THROW_OS(kQvErrResource, err);
}

}  // namespace

QvColorTable* QvLUTTUtil::LoadFile(const QvFileLocation& location) {
  // A nothrow allocation plus a null check turns out-of-memory into a thrown code rather than
  // std::bad_alloc.
  std::unique_ptr<QvColorTable> table(new (std::nothrow) QvColorTable);
  QV_THROW_IF_NULL(table, kQvErrInternal);
  // Any failure to size the table is reported as kQvErrInternal instead of its own code.
  try {
    table->SetTableSize(kEntries);
  } catch (const QvErrorCode&) {
    QV_THROW(kQvErrInternal);
  }
  QvFile file(location);
  try {
    file.Open(QvFile::kRead, 1, 0);
    file.Read(table->GetTablePtr(), kLUTTSize);
    file.Close();
  } catch (...) {
    QvCloseQuietly(file);
    throw;
  }
  return table.release();
}

void QvLUTTUtil::WriteFile(const QvColorTable*, const QvFileLocation&) { QV_THROW(kQvErrNotSupported); }

QvColorTable* QvLUTTUtil::QvLUTTToColorTable(Handle data) {
  // Rejects both a null handle and one whose master pointer is null.
  if (!data || !*data) QV_THROW(kQvErrInternal);
  // The bytes come from a resource that anyone can edit; a short one must not be read past its end.
  if (GetHandleSize(data) < Size(kLUTTSize)) QV_THROW(kQvErrEndOfFile);
  std::unique_ptr<QvColorTable> table(new (std::nothrow) QvColorTable);
  QV_THROW_IF_NULL(table, kQvErrMemory);
  table->SetTableSize(kEntries);
  // The handle stays locked only for the copy and returns to its previous state afterwards.
  HandleLock lock(data);
  std::memcpy(table->GetTablePtr(), *data, kLUTTSize);
  return table.release();
}

void QvLUTTUtil::QvColorTableToLUTT(Handle data, const QvColorTable* table) {
  if (!data || !table) QV_THROW(kQvErrInternal);
  // The handle is only ever grown; a longer handle keeps its bytes past 768 unchanged.
  if (GetHandleSize(data) < Size(kLUTTSize)) {
    SetHandleSize(data, kLUTTSize);
    if (MemError() != noErr) QV_THROW_OS(kQvErrMemory, MemError());
  }
  HandleLock lock(data);
  // All 768 bytes are padded first and the entries copied over them. For a 16-entry table, bytes 0
  // to 47 hold the entries and 48 to 767 hold 0xFF.
  std::memset(*data, kPadValue, kLUTTSize);
  // Tables longer than 256 entries are cut to 256, so the copy is never more than 768 bytes.
  const u32 entries = std::min(table->GetTableSize(), kEntries);
  if (entries) std::memcpy(*data, table->GetTablePtr(), u64(entries) * 3);
}

QvColorTable* QvLUTTUtil::TableFromResource(Handle resource) {
  if (!resource) QV_THROW(kQvErrInternal);
  try {
    // The resource is released whether or not conversion succeeds, so the caller's handle is
    // invalid once this returns.
    QvColorTable* table = QvLUTTToColorTable(resource);
    ReleaseResource(resource);
    return table;
  } catch (...) {
    ReleaseResource(resource);
    throw;
  }
}

QvColorTable* QvLUTTUtil::LoadResource(const u8* name) {
  if (!name) QV_THROW(kQvErrInternal);
  // A missing resource gives a null handle, which TableFromResource rejects.
  return TableFromResource(Get1NamedResource(kResourceType, name));
}

QvColorTable* QvLUTTUtil::LoadResource(short id) { return TableFromResource(Get1Resource(kResourceType, id)); }

void QvLUTTUtil::WriteResource(const QvColorTable* table, short id, const u8* name) {
  if (!table) QV_THROW(kQvErrInternal);
  Handle resource = Get1Resource(kResourceType, id);
  const OSErr lookup = ResError();
  // resNotFound is not an error here; it leads to adding a new resource.
  if (lookup != noErr && lookup != resNotFound) QV_THROW_OS(kQvErrResource, lookup);
  if (resource) {
    SetResInfo(resource, id, name);
    ThrowIfResError();
  } else {
    // A handle that failed to become a resource still belongs to this code, so it is disposed
    // before raising.
    resource = NewHandle(kLUTTSize);
    QV_THROW_IF_NULL(resource, kQvErrMemory);
    AddResource(resource, kResourceType, id, name);
    const OSErr err = ResError();
    if (err != noErr) {
      DisposeHandle(resource);
      QV_THROW_OS(kQvErrResource, err);
    }
  }
  QvColorTableToLUTT(resource, table);
  // The resource must be marked changed for ::WriteResource to write its data out.
  ChangedResource(resource);
  ThrowIfResError();
  ::WriteResource(resource);
  ThrowIfResError();
}
