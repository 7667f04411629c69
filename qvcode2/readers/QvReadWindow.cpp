/*
 * Reads a reader's data through one reusable buffer of mSize bytes. Refill and NeedLookAhead pull
 * from the file through ReadFromFile, which makes the buffer on first use and lowers the count of
 * data bytes left in the file. ReadByte, Read and Skip take bytes from mNext. Begin must come
 * first, since it sets the file.
 */
#include "qvcode2/readers/QvReadWindow.h"

#include <algorithm>
#include <cstring>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/files/QvFile.h"
#include "qvcode2/readers/QvReaderGuards.h"

void QvReadWindow::Begin(QvFile& file, u32 available) {
  mFile = &file;
  mNext = mBuffer.get();
  mInWindow = 0;
  mLeftInFile = available;
}

void QvReadWindow::Release() {
  mBuffer.reset();
  mNext = nullptr;
  mInWindow = 0;
  mLeftInFile = 0;
}

u32 QvReadWindow::ReadFromFile(u32 offset, u32 count) {
  if (count == 0) return 0;
  // The buffer is charged to the current read's budget when it is made, so a window that is never
  // filled costs nothing.
  if (!mBuffer) mBuffer = QvNewWorkBuffer(mSize);
  mFile->Read(mBuffer.get() + offset, count);
  mLeftInFile -= count;
  return count;
}

u32 QvReadWindow::Refill() {
  mInWindow = ReadFromFile(0, std::min(mSize, mLeftInFile));
  mNext = mBuffer.get();
  return mInWindow;
}

u8 QvReadWindow::ReadByte() {
  if (mInWindow == 0 && Refill() == 0) QV_THROW(kQvErrEndOfFile);
  --mInWindow;
  return *mNext++;
}

void QvReadWindow::Read(u8* out, u32 count) {
  // One refill near the end of the data may bring fewer bytes than are still wanted; the next one
  // then finds the data used up.
  while (count > 0) {
    if (mInWindow == 0 && Refill() == 0) QV_THROW(kQvErrEndOfFile);
    const u32 n = std::min(count, mInWindow);
    std::memcpy(out, mNext, n);
    out += n;
    Skip(n);
    count -= n;
  }
}

void QvReadWindow::NeedLookAhead(u32 k) {
  if (mInWindow >= k) return;
  if (mInWindow == 0) {
    Refill();
  } else {
    // Unread bytes move to the front so the top-up lands after them; with size 4096 and 3 unread
    // bytes, up to 4093 more are read.
    std::memmove(mBuffer.get(), mNext, mInWindow);
    mNext = mBuffer.get();
    mInWindow += ReadFromFile(mInWindow, std::min(mSize - mInWindow, mLeftInFile));
  }
  // A k larger than mSize can never be met and always raises here.
  if (mInWindow < k) QV_THROW(kQvErrEndOfFile);
}
