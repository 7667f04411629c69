#include "qvcode2/readers/QvReaderGuards.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <vector>

#include "qvcode2/base/QvTooLargeLimit.h"
#include "qvcode2/files/QvFile.h"
#include "qvcode2/image/QvColorTable.h"

namespace {

// The budget of the read running on this thread, and what it has used of it in two counts: of
// the whole budget (whole) and what the file's data does not back (unbacked). Reads nest (the
// dispatcher runs a reader), so only the outermost scope sets it up and takes it down, and fixes the
// whole budget for the read; every new read gets a new tag, so that memory a reader keeps past its
// read is not given back to a later one.
struct ReadBudgetState {
  u32 depth = 0;
  u64 whole = 0;
  u64 used = 0;
  u64 unbacked = 0;
  u64 tag = 0;
};
thread_local ReadBudgetState tBudget;
thread_local u64 tLastTag = 0;

std::atomic<u64> sMachineMemory{0};

[[noreturn]] void Refuse(u64 limit) {
  QvSetTooLargeLimit(limit);
  QV_THROW(kQvErrTooLarge);
}

// The bytes of an image of rows of ceil(width x bitsPerPixel / 8) bytes, the sides checked.
u64 ImageBytes(i64 width, i64 height, u32 bitsPerPixel, u32 badSizeCode) {
  if (width <= 0 || height <= 0) QV_THROW(badSizeCode);
  // Sides come from 32-bit fields, so neither product below can overflow 64 bits.
  if (u64(width) > 0xFFFFFFFFu || u64(height) > 0xFFFFFFFFu) Refuse(kQvMaxReaderBytes);
  const u64 rowBytes = (u64(width) * bitsPerPixel + 7) / 8;
  if (rowBytes > kQvMaxReaderBytes) Refuse(kQvMaxReaderBytes);
  return rowBytes * u64(height);
}

}  // namespace

void QvSetMachineMemory(u64 bytes) { sMachineMemory = bytes; }

u64 QvMachineMemory() {
  const u64 set = sMachineMemory;
  if (set != 0) return set;
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  return pages > 0 && pageSize > 0 ? u64(pages) * u64(pageSize) : 0;
}

u64 QvReadBudgetBytes() { return std::max(kQvMaxReaderBytes, QvMachineMemory() / 2); }

QvReadBudget::QvReadBudget() {
  if (tBudget.depth++ == 0) {
    tBudget.whole = QvReadBudgetBytes();
    tBudget.used = 0;
    tBudget.unbacked = 0;
    tBudget.tag = ++tLastTag;
  }
}

QvReadBudget::~QvReadBudget() {
  if (--tBudget.depth == 0) {
    tBudget.used = 0;
    tBudget.unbacked = 0;
    tBudget.tag = 0;
  }
}

u64 QvReadBytesLeft() {
  if (tBudget.depth == 0) return kQvMaxReaderBytes;
  return std::min(kQvMaxReaderBytes - tBudget.unbacked, tBudget.whole - tBudget.used);
}

bool QvTryChargeReadBytes(u64 bytes, u64* tag) {
  if (bytes > QvReadBytesLeft()) return false;
  if (tBudget.depth) {
    tBudget.used += bytes;
    tBudget.unbacked += bytes;
  }
  if (tag) *tag = tBudget.tag;
  return true;
}

u64 QvChargeReadBytes(u64 bytes) {
  u64 tag = 0;
  if (!QvTryChargeReadBytes(bytes, &tag)) {
    // Named by the limit passed: what the data does not back, else the whole.
    const bool unbacked = tBudget.depth == 0 || bytes > kQvMaxReaderBytes - tBudget.unbacked;
    Refuse(unbacked ? kQvMaxReaderBytes : tBudget.whole);
  }
  return tag;
}

void QvChargeBackedReadBytes(u64 bytes) {
  if (tBudget.depth == 0) {
    QvChargeReadBytes(bytes);
    return;
  }
  if (bytes > tBudget.whole - tBudget.used) Refuse(tBudget.whole);
  tBudget.used += bytes;
}

void QvReleaseReadBytes(u64 tag, u64 bytes) {
  if (tag == 0 || tag != tBudget.tag || tBudget.depth == 0) return;
  // Only bytes the data does not back are given back, so both counts hold them.
  tBudget.used -= bytes < tBudget.used ? bytes : tBudget.used;
  tBudget.unbacked -= bytes < tBudget.unbacked ? bytes : tBudget.unbacked;
}

u64 QvCheckImageSize(i64 width, i64 height, u32 bitsPerPixel, u32 badSizeCode) {
  const u64 bytes = ImageBytes(width, height, bitsPerPixel, badSizeCode);
  QvChargeReadBytes(bytes);
  return bytes;
}

u64 QvCheckBackedImageSize(i64 width, i64 height, u32 bitsPerPixel, u32 badSizeCode) {
  const u64 bytes = ImageBytes(width, height, bitsPerPixel, badSizeCode);
  QvChargeBackedReadBytes(bytes);
  return bytes;
}

void QvPadPalette(QvColorTable& table, u32 depth) {
  const u32 entries = u32(1) << (depth > 8 ? 8 : depth);
  if (table.GetTableSize() < entries) table.SetTableSize(entries);
}

void QvCheckFileHolds(const QvFile& file, u64 position, u64 count) {
  if (position + count > file.GetLength() || position + count < position) QV_THROW(kQvErrEndOfFile);
}

void QvSkipBytes(QvFile& file, u64 count) {
  const u64 position = u64(u32(file.GetPosition()));
  QvCheckFileHolds(file, position, count);
  file.SetPosition(0, i32(position + count));
}

bool QvFileStartsWith(QvFile& file, const void* signature, u32 count) {
  try {
    std::vector<u8> bytes(count);
    file.SetPosition(0, 0);
    file.Read(bytes.data(), count);
    return std::memcmp(bytes.data(), signature, count) == 0;
  } catch (const QvErrorCode&) {
    return false;
  }
}

void QvWorkBufferDeleter::operator()(u8* buffer) const {
  delete[] buffer;
  QvReleaseReadBytes(tag, size);
}

QvWorkBuffer QvNewWorkBuffer(u64 size) {
  const u64 tag = QvChargeReadBytes(size);
  QvWorkBuffer buffer(new (std::nothrow) u8[size ? size : 1](), QvWorkBufferDeleter{tag, size});
  if (!buffer) {
    QvReleaseReadBytes(tag, size);
    QV_THROW(kQvErrMemory);
  }
  return buffer;
}
