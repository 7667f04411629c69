#include "qvcode2/base/QvBuffer.h"

#include <new>

#include "platform/toolbox/MacMemory.h"
#include "qvcode2/base/QvErrorCode.h"

QvBaseBuffer* QvBaseBuffer::Clone() const { QV_THROW(kQvErrNotSupported); }

void QvBaseBuffer::Alloc(u32 size) {
  AllocSelf(size);
  mSize = size;
  mAllocated = 1;
  // Allocating over a held block releases it; a buffer still locked must hand out the new block
  // from its next Lock, never the released one.
  if (mLockCount != 0) mData = LockSelf();
}

void QvBaseBuffer::Free() {
  mAllocated = 0;
  FreeSelf();
  mSize = 0;
  mData = nullptr;
  mLockCount = 0;
}

void* QvBaseBuffer::Lock() {
  if (mLockCount == 0) mData = LockSelf();
  ++mLockCount;
  return mData;
}

void QvBaseBuffer::Unlock() const {
  if (mLockCount == 0) return;
  if (mLockCount == 1) UnlockSelf();
  --mLockCount;
}

QvBaseBuffer* QvBuffer::Clone() const {
  auto* copy = new (std::nothrow) QvBuffer;
  QV_THROW_IF_NULL(copy, kQvErrMemory);
  return copy;
}

void QvBuffer::AllocSelf(u32 size) {
  Handle h = NewHandle(Size(size));
  QV_THROW_IF_NULL(h, kQvErrMemory);
  HLock(h);
  // Only now that the new block exists is a block still held released, so a failure keeps it.
  if (mHandle) {
    HUnlock(mHandle);
    DisposeHandle(mHandle);
  }
  mHandle = h;
  mDataAddress = *h;
}

void QvBuffer::FreeSelf() {
  if (!mHandle) QV_THROW(kQvErrInternal);
  HUnlock(mHandle);
  DisposeHandle(mHandle);
  mHandle = nullptr;
  mDataAddress = nullptr;
}

void* QvBuffer::LockSelf() {
  if (!mHandle || !mDataAddress) QV_THROW(kQvErrInternal);
  return mDataAddress;
}

void QvBuffer::UnlockSelf() const {
  if (!mHandle) QV_THROW(kQvErrInternal);
}

QvPtrBuffer::~QvPtrBuffer() = default;

QvBaseBuffer* QvPtrBuffer::Clone() const {
  auto* copy = new (std::nothrow) QvPtrBuffer;
  QV_THROW_IF_NULL(copy, kQvErrMemory);
  return copy;
}

void QvPtrBuffer::AllocSelf(u32 size) {
  auto* array = new (std::nothrow) u8[size ? size : 1];
  QV_THROW_IF_NULL(array, kQvErrMemory);
  delete[] mArray;
  mArray = array;
}

void QvPtrBuffer::FreeSelf() {
  delete[] mArray;
  mArray = nullptr;
}

void* QvPtrBuffer::LockSelf() { return mArray; }

void QvPtrBuffer::UnlockSelf() const {}
