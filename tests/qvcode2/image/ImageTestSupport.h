#pragma once
// Buffers and records that the image tests use to watch ownership and to make allocation fail.

#include <cstring>

#include "qvcode2/base/QvBuffer.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/image/QvImgFmtFrameInfo.h"

// A plain-array buffer that counts its live objects and blocks. failAlloc makes every allocation of
// this buffer and of its clones fail with 2; cloneError makes Clone raise that code.
class CountingBuffer : public QvPtrBuffer {
 public:
  static inline int sLiveObjects = 0;
  static inline int sLiveBlocks = 0;
  bool failAlloc = false;
  u32 cloneError = 0;

  CountingBuffer() { ++sLiveObjects; }
  ~CountingBuffer() override { --sLiveObjects; }
  QvBaseBuffer* Clone() const override {
    if (cloneError) QV_THROW(cloneError);
    auto* copy = new CountingBuffer;
    copy->failAlloc = failAlloc;
    return copy;
  }

 protected:
  void AllocSelf(u32 size) override {
    if (failAlloc) QV_THROW(kQvErrMemory);
    const bool had = IsAllocated();
    QvPtrBuffer::AllocSelf(size);
    if (!had) ++sLiveBlocks;
  }
  void FreeSelf() override {
    QvPtrBuffer::FreeSelf();
    --sLiveBlocks;
  }
};

// A format record that counts its live copies.
struct TestRecord : QvImgFmtFrameInfo {
  static inline int sLive = 0;
  int value;
  explicit TestRecord(int v) : value(v) { ++sLive; }
  TestRecord(const TestRecord& other) : QvImgFmtFrameInfo(other), value(other.value) { ++sLive; }
  ~TestRecord() override { --sLive; }
  void GetFormatName(char* name) const override { std::strcpy(name, "TEST"); }
  QvImgFmtFrameInfo* Duplicate() const override { return new TestRecord(*this); }
};

inline int RecordValue(const QvImgFmtFrameInfo* r) { return r ? static_cast<const TestRecord*>(r)->value : -1; }

// Runs f and answers the library code it raised, or -1 when it raised nothing.
template <class F>
long ErrorOf(F&& f) {
  try {
    f();
  } catch (const QvErrorCode& e) {
    return long(e.GetErrorCode());
  }
  return -1;
}
