#include "qvcode2/base/QvBuffer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/base/QvMemUtil.h"

namespace {

u32 CodeOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const QvErrorCode& e) {
    return e.GetErrorCode();
  }
  return 0xFFFFFFFF;
}

// Counts the calls the base class makes, and can be told to fail an allocation.
class RecordingBuffer : public QvBaseBuffer {
 public:
  int locks = 0;
  mutable int unlocks = 0;
  int frees = 0;
  bool failAlloc = false;
  char storage[16] = {};

 protected:
  void* LockSelf() override {
    ++locks;
    return storage;
  }
  void UnlockSelf() const override { ++unlocks; }
  void AllocSelf(u32) override {
    if (failAlloc) QV_THROW(kQvErrMemory);
  }
  void FreeSelf() override { ++frees; }
};

}  // namespace

TEST(QvBuffer, LockCountingCallsThroughOnlyAtTheEdges) {
  RecordingBuffer buffer;
  buffer.Alloc(16);
  void* p1 = buffer.Lock();
  void* p2 = buffer.Lock();
  EXPECT_EQ(p1, p2);
  EXPECT_EQ(buffer.locks, 1);
  buffer.Unlock();
  EXPECT_TRUE(buffer.IsLocked());
  EXPECT_EQ(buffer.unlocks, 0);
  buffer.Unlock();
  EXPECT_FALSE(buffer.IsLocked());
  EXPECT_EQ(buffer.unlocks, 1);
  // An unbalanced unlock leaves the count at zero: the next lock still calls through.
  buffer.Unlock();
  EXPECT_EQ(buffer.unlocks, 1);
  buffer.Lock();
  EXPECT_EQ(buffer.locks, 2);
  EXPECT_TRUE(buffer.IsLocked());
  buffer.Free();
}

TEST(QvBuffer, FreeResetsEverythingAndFailedAllocKeepsSize) {
  RecordingBuffer buffer;
  buffer.Alloc(8);
  buffer.Lock();
  buffer.Free();
  EXPECT_FALSE(buffer.IsAllocated());
  EXPECT_FALSE(buffer.IsLocked());
  EXPECT_EQ(buffer.GetBufferSize(), 0u);
  EXPECT_EQ(buffer.frees, 1);

  buffer.Alloc(8);
  buffer.failAlloc = true;
  EXPECT_EQ(CodeOf([&] { buffer.Alloc(100); }), 2u);
  EXPECT_EQ(buffer.GetBufferSize(), 8u);
  EXPECT_TRUE(buffer.IsAllocated());
  buffer.Free();
}

TEST(QvBuffer, HandleBufferLifecycle) {
  QvBuffer buffer;
  EXPECT_EQ(CodeOf([&] { buffer.Lock(); }), 27u);      // no handle yet
  EXPECT_EQ(CodeOf([&] { buffer.Free(); }), 27u);      // never allocated
  buffer.Alloc(0);                                     // an empty image still has a buffer
  EXPECT_NE(buffer.Lock(), nullptr);
  buffer.Unlock();
  buffer.Alloc(1000);  // over a held block: the old one is released, not leaked
  auto* p = static_cast<u8*>(buffer.Lock());
  QvMemUtil::Set(p, 0xAB, 1000);
  EXPECT_EQ(p[999], 0xAB);
  EXPECT_EQ(buffer.GetBufferSize(), 1000u);
  buffer.Unlock();

  std::unique_ptr<QvBaseBuffer> clone(buffer.Clone());
  EXPECT_FALSE(clone->IsAllocated());
  EXPECT_EQ(clone->GetBufferSize(), 0u);
  EXPECT_NE(dynamic_cast<QvBuffer*>(clone.get()), nullptr);
  buffer.Free();
  EXPECT_EQ(buffer.GetHandle(), nullptr);
}

// An image may give its buffer new storage while a caller still holds a lock on it: the lock must
// then reach the new block, not the one that was released.
TEST(QvBuffer, ReallocatingALockedBufferHandsOutTheNewBlock) {
  QvBuffer handleBuffer;
  QvPtrBuffer arrayBuffer;
  for (QvBaseBuffer* buffer : {static_cast<QvBaseBuffer*>(&handleBuffer), static_cast<QvBaseBuffer*>(&arrayBuffer)}) {
    buffer->Alloc(4);
    buffer->Lock();
    buffer->Alloc(4096);
    auto* p = static_cast<u8*>(buffer->Lock());
    if (buffer == &handleBuffer) {
      ASSERT_EQ(p, reinterpret_cast<u8*>(*handleBuffer.GetHandle()));
    }
    QvMemUtil::Set(p, 0x5A, 4096);  // the sanitizer build catches a write into the released block
    EXPECT_EQ(p[4095], 0x5A);
    buffer->Unlock();
    EXPECT_TRUE(buffer->IsLocked());
    buffer->Unlock();
    EXPECT_FALSE(buffer->IsLocked());
    buffer->Free();
  }
}

TEST(QvBuffer, PtrBufferAndLocker) {
  QvPtrBuffer buffer;
  buffer.Alloc(4);
  {
    QvBufferLocker locker(buffer);
    EXPECT_TRUE(buffer.IsLocked());
    QvMemUtil::Set32Bit(locker.GetPtr(), 0x01020304, 1);
  }
  EXPECT_FALSE(buffer.IsLocked());
  std::unique_ptr<QvBaseBuffer> clone(buffer.Clone());
  EXPECT_NE(dynamic_cast<QvPtrBuffer*>(clone.get()), nullptr);
  EXPECT_FALSE(clone->IsAllocated());
  buffer.Free();
}

TEST(QvMemUtil, CompareCopySetSwap) {
  const u8 big[] = {1, 200}, small[] = {1, 100};
  EXPECT_EQ(QvMemUtil::Compare(big, small, 2), 100);
  EXPECT_EQ(QvMemUtil::Compare(small, big, 2), -100);
  EXPECT_EQ(QvMemUtil::Compare(small, big, 1), 0);

  // A forward byte copy onto an overlapping later address repeats the pattern.
  u8 run[6] = {7, 9, 0, 0, 0, 0};
  QvMemUtil::Copy(run, run + 2, 4);
  EXPECT_EQ((std::vector<u8>(run, run + 6)), (std::vector<u8>{7, 9, 7, 9, 7, 9}));

  u16 halves[3];
  QvMemUtil::Set16Bit(halves, 0xBEEF, 3);
  EXPECT_EQ(halves[2], 0xBEEF);
  u32 w1[2] = {1, 2}, w2[2] = {3, 4}, w3[2] = {};
  QvMemUtil::Swap32Bit(w1, w2, 2);
  EXPECT_EQ(w1[1], 4u);
  EXPECT_EQ(w2[0], 1u);
  QvMemUtil::Copy32Bit(w1, w3, 2);
  EXPECT_EQ(w3[0], 3u);
}
