#include "qvcode2/readers/QvReaderGuards.h"

#include <cstring>
#include <new>
#include <vector>

#include "qvcode2/files/QvFile.h"
#include "qvcode2/image/QvColorTable.h"

u64 QvCheckImageSize(i64 width, i64 height, u32 bitsPerPixel, u32 badSizeCode) {
  if (width <= 0 || height <= 0) QV_THROW(badSizeCode);
  // Sides come from 32-bit fields, so neither product below can overflow 64 bits.
  if (u64(width) > 0xFFFFFFFFu || u64(height) > 0xFFFFFFFFu) QV_THROW(kQvErrMemory);
  const u64 rowBytes = (u64(width) * bitsPerPixel + 7) / 8;
  if (rowBytes > kQvMaxReaderBytes) QV_THROW(kQvErrMemory);
  const u64 bytes = rowBytes * u64(height);
  if (bytes > kQvMaxReaderBytes) QV_THROW(kQvErrMemory);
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

std::unique_ptr<u8[]> QvNewWorkBuffer(u64 size) {
  if (size > kQvMaxReaderBytes) QV_THROW(kQvErrMemory);
  std::unique_ptr<u8[]> buffer(new (std::nothrow) u8[size ? size : 1]());
  if (!buffer) QV_THROW(kQvErrMemory);
  return buffer;
}
