#pragma once
// Lockable memory blocks behind image pixels. A buffer is created empty, allocated, locked and
// unlocked in pairs around pixel access, and freed by its owner before it is destroyed: the
// destructor releases nothing.

#include "platform/toolbox/MacTypes.h"
#include "qvcode2/base/QvTypes.h"

class QvBaseBuffer {
 public:
  QvBaseBuffer() = default;
  QvBaseBuffer(const QvBaseBuffer&) = delete;
  QvBaseBuffer& operator=(const QvBaseBuffer&) = delete;
  virtual ~QvBaseBuffer() = default;

  // A new, empty buffer of the same kind; nothing is copied.
  virtual QvBaseBuffer* Clone() const;

  // A failed allocation leaves the buffer as it was.
  void Alloc(u32 size);
  // Back to the empty state: not allocated, size 0, unlocked, no data pointer.
  void Free();
  void* Lock();
  // Unlocking an unlocked buffer changes nothing.
  void Unlock() const;

  bool IsLocked() const { return mLockCount != 0; }
  bool IsAllocated() const { return mAllocated != 0; }
  u32 GetBufferSize() const { return mSize; }

 protected:
  virtual void* LockSelf() = 0;
  virtual void UnlockSelf() const = 0;
  virtual void AllocSelf(u32 size) = 0;
  virtual void FreeSelf() = 0;

 private:
  mutable u16 mLockCount = 0;
  void* mData = nullptr;
  u32 mSize = 0;
  u8 mAllocated = 0;
};

// On a Memory Manager handle, kept locked from allocation to release.
class QvBuffer : public QvBaseBuffer {
 public:
  QvBaseBuffer* Clone() const override;
  Handle GetHandle() const { return mHandle; }

 protected:
  void* LockSelf() override;
  void UnlockSelf() const override;
  void AllocSelf(u32 size) override;
  void FreeSelf() override;

 private:
  void* mDataAddress = nullptr;
  Handle mHandle = nullptr;
};

// On a plain array.
class QvPtrBuffer : public QvBaseBuffer {
 public:
  ~QvPtrBuffer() override;
  QvBaseBuffer* Clone() const override;

 protected:
  void* LockSelf() override;
  void UnlockSelf() const override;
  void AllocSelf(u32 size) override;
  void FreeSelf() override;

 private:
  u8* mArray = nullptr;
};

// Locks a buffer for the life of the scope.
class QvBufferLocker {
 public:
  explicit QvBufferLocker(QvBaseBuffer& buffer) : mBuffer(buffer), mPtr(buffer.Lock()) {}
  QvBufferLocker(const QvBufferLocker&) = delete;
  QvBufferLocker& operator=(const QvBufferLocker&) = delete;
  ~QvBufferLocker() {
    if (mPtr) mBuffer.Unlock();
  }
  void* GetPtr() const { return mPtr; }

 private:
  QvBaseBuffer& mBuffer;
  void* mPtr;
};
