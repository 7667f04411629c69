#pragma once
// Small GIF and LUTT files for the palette tests (each GIF frame is one pixel of index 0), and a
// progress indicator put in place for a test.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/toolbox/MacFiles.h"
#include "qvcode2/base/QvTypes.h"
#include "qvcode2/files/QvFileLocation.h"
#include "qvcode2/files/QvFileLocator.h"
#include "qvcode2/image/QvColorTable.h"
#include "qvcode2/progress/QvProgress.h"
#include "qvcode2/progress/QvProgressIndicator.h"
#include "qvcode2/progress/QvProgressTask.h"

namespace palettetest {

// A table of n entries of colours far apart, shifted by seed.
inline QvColorTable Table(u32 n, u8 seed) {
  QvColorTable table(n);
  for (u32 i = 0; i < n; ++i) table.SetTableColor(i, u8(seed + 67 * i), u8(13 + 101 * i), u8(255 - 41 * i));
  return table;
}

inline void PutTable(std::string& out, const QvColorTable& table) {
  const u8* bytes = table.GetTablePtr();
  out.append(reinterpret_cast<const char*>(bytes), table.GetTableSize() * 3);
}

// The size field of a GIF table of n entries (n a power of two from 2 to 256).
inline u8 SizeBits(u32 n) {
  u8 bits = 0;
  while ((2u << bits) < n) ++bits;
  return bits;
}

// A GIF of 1 x 1 frames: an optional global table, then one frame per entry of locals, with its own
// table when that table is not empty.
inline std::string GIFBytes(const QvColorTable* global, const std::vector<QvColorTable>& locals) {
  std::string out = "GIF89a";
  out += std::string("\x01\x00\x01\x00", 4);
  out += char(global ? 0x80 | SizeBits(global->GetTableSize()) : 0);
  out += std::string("\x00\x00", 2);
  if (global) PutTable(out, *global);
  for (const QvColorTable& local : locals) {
    out += std::string("\x2C\x00\x00\x00\x00\x01\x00\x01\x00", 9);
    out += char(local.GetTableSize() ? 0x80 | SizeBits(local.GetTableSize()) : 0);
    if (local.GetTableSize()) PutTable(out, local);
    out += std::string("\x02\x02\x44\x01\x00", 5);
  }
  out += ';';
  return out;
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline QvFileLocation LocationOf(const std::filesystem::path& path) {
  FSSpec spec{};
  FSSpecFromPath(path.c_str(), &spec);
  QvFileLocator locator;
  locator.Set(spec, FourCC("????"), FourCC("????"), 0);
  return locator.GetLocation();
}

// Bytes as lower-case hexadecimal digits, two per byte.
inline std::string Hex(const u8* bytes, u64 count) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (u64 i = 0; i < count; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  return out;
}
inline std::string Hex(const QvColorTable& table) { return Hex(table.GetTablePtr(), table.GetTableSize() * 3); }

inline std::string Bytes(const QvColorTable& table) {
  return std::string(reinterpret_cast<const char*>(table.GetTablePtr()), table.GetTableSize() * 3);
}

// Puts a progress task with the indicator in place while it lives.
class ProgressScope {
 public:
  explicit ProgressScope(QvProgressIndicator* indicator) : mTask(indicator), mSaved(QvProgress::GetProgressTask()) {
    QvProgress::SetProgressTask(&mTask);
  }
  ~ProgressScope() { QvProgress::SetProgressTask(mSaved); }

 private:
  QvProgressTask mTask;
  QvProgressTask* mSaved;
};

}  // namespace palettetest
