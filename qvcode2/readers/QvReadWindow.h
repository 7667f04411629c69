#pragma once
// A buffered window onto the data a reader decodes byte by byte: the file is read a window at a time,
// never past the number of data bytes it was started with, and running out of them raises 18. The
// buffer is made on the first refill and kept until Release, so one reader can start it again per
// image without allocating again.

#include <memory>

#include "qvcode2/base/QvTypes.h"
#include "qvcode2/readers/QvReaderGuards.h"

class QvFile;

class QvReadWindow {
 public:
  explicit QvReadWindow(u32 size) : mSize(size) {}

  // Empties the window; the next available bytes from the file's mark on are the data.
  void Begin(QvFile& file, u32 available);
  void Release();

  // Drops what is still unread and reads the next min(size, data bytes left) bytes into the window.
  // Answers how many were read: 0 once the data is used up, which is not an error here.
  u32 Refill();
  u8 ReadByte();
  // Copies count bytes, refilling as often as it takes.
  void Read(u8* out, u32 count);
  // Keeps unread bytes and tops the window up until k of them are at Next().
  void NeedLookAhead(u32 k);
  const u8* Next() const { return mNext; }
  void Skip(u32 count) {
    mNext += count;
    mInWindow -= count;
  }
  // Data bytes not yet taken, in the window and in the file.
  u64 Remaining() const { return u64(mInWindow) + mLeftInFile; }

 private:
  u32 ReadFromFile(u32 offset, u32 count);

  u32 mSize;
  QvFile* mFile = nullptr;
  QvWorkBuffer mBuffer;
  const u8* mNext = nullptr;
  u32 mInWindow = 0;
  u32 mLeftInFile = 0;
};
