#pragma once
// GIF files built byte by byte for the reader and writer tests, and the reading of a whole file into
// plain values that tests can compare.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvGIFComment.h"
#include "qvcode2/gif/QvGIFFile.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/gif/QvGIFGlobalInfo.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/readers/ReaderTestSupport.h"

namespace giftest {

using readertest::B;
using readertest::Bytes;

// Image data that any decoder reads: every pixel is its own code, with a clear code often enough
// that the code width never grows. The code size byte comes first.
inline std::string PlainImageData(const std::vector<u8>& pixels, u8 codeSize) {
  const u32 clear = 1u << codeSize;
  const u32 width = codeSize + 1u;
  const u32 run = clear - 2;  // codes after a clear before the width would grow
  std::string data;
  u64 acc = 0;
  u32 bits = 0;
  auto put = [&](u32 code) {
    acc |= u64(code) << bits;
    bits += width;
    while (bits >= 8) {
      data.push_back(char(acc & 0xFF));
      acc >>= 8;
      bits -= 8;
    }
  };
  for (size_t i = 0; i < pixels.size(); ++i) {
    if (i % run == 0) put(clear);
    put(pixels[i]);
  }
  put(clear + 1);
  if (bits) data.push_back(char(acc & 0xFF));
  std::string out(1, char(codeSize));
  for (size_t at = 0; at < data.size(); at += 255) {
    const size_t n = std::min<size_t>(255, data.size() - at);
    out.push_back(char(n));
    out += data.substr(at, n);
  }
  out.push_back(0);
  return out;
}

// Entry i of a fixture table is (i, 2i, 3i) modulo 256.
inline std::string Table(u32 entries) {
  std::string out;
  for (u32 i = 0; i < entries; ++i) out += B({int(i & 0xFF), int((2 * i) & 0xFF), int((3 * i) & 0xFF)});
  return out;
}

inline std::string Header(const char* version, u32 width, u32 height, u32 globalEntries = 0, u8 background = 0) {
  Bytes b;
  b.text("GIF").text(version).le16(width).le16(height);
  u8 packed = 0;
  if (globalEntries) {
    u8 size = 0;
    while ((2u << size) < globalEntries) ++size;
    packed = u8(0x80 | 0x70 | size);
  }
  b.u8v(packed).u8v(background).u8v(0);
  return b.data + (globalEntries ? Table(globalEntries) : "");
}

inline std::string GraphicControl(u8 disposal, u8 userInput, u8 transparent, u16 delay, u8 index) {
  Bytes b;
  b.u8v(0x21).u8v(0xF9).u8v(4).u8v(disposal << 2 | userInput << 1 | transparent).le16(delay).u8v(index).u8v(0);
  return b.data;
}

struct ImageSpec {
  u16 left = 0, top = 0, width = 1, height = 1;
  u32 localEntries = 0;  // 0: no local table; else a power of two from 2 to 256
  bool interlaced = false;
  u8 codeSize = 2;
  std::vector<u8> pixels;  // in the order they are stored (pass order when interlaced)
};

inline std::string Image(const ImageSpec& s) {
  Bytes b;
  b.u8v(0x2C).le16(s.left).le16(s.top).le16(s.width).le16(s.height);
  u8 packed = s.interlaced ? 0x40 : 0;
  if (s.localEntries) {
    u8 size = 0;
    while ((2u << size) < s.localEntries) ++size;
    packed |= u8(0x80 | size);
  }
  b.u8v(packed);
  return b.data + (s.localEntries ? Table(s.localEntries) : "") + PlainImageData(s.pixels, s.codeSize);
}

inline std::string Looping(u16 count) {
  Bytes b;
  b.u8v(0x21).u8v(0xFF).u8v(11).text("NETSCAPE2.0").u8v(3).u8v(1).le16(count).u8v(0);
  return b.data;
}

inline std::string Comment(const std::string& text) {
  std::string out = B({0x21, 0xFE});
  for (size_t at = 0; at < text.size(); at += 255) {
    const size_t n = std::min<size_t>(255, text.size() - at);
    out.push_back(char(n));
    out += text.substr(at, n);
  }
  out.push_back(0);
  return out;
}

// One frame as read: its record's values and its indices, row by row.
struct FrameValues {
  QvGIFFrameInfo record;
  std::vector<u8> pixels;
  u32 tableSize = 0;
  std::vector<u8> table;
};

// A whole file as read, or the library code that stopped it.
struct FileValues {
  u32 code = 0;
  u32 width = 0, height = 0;
  std::unique_ptr<QvGIFGlobalInfo> global;
  std::vector<FrameValues> frames;
  std::vector<std::string> comments;
};

inline std::vector<u8> IndicesOf(const QvIndexedImage& image) {
  std::vector<u8> out(size_t(image.GetWidth()) * image.GetHeight());
  QvImageLock lock(image);
  for (u32 y = 0; y < image.GetHeight(); ++y)
    std::copy_n(lock.Pixels() + u64(y) * image.GetRowBytes(), image.GetWidth(), out.begin() + long(y) * image.GetWidth());
  return out;
}

inline FileValues ReadGIF(const std::string& path) {
  FileValues v;
  QvGIFFile file(readertest::LocationOfPath(path));
  try {
    file.Open(QvFile::kRead, 1, 0);
    v.width = file.GetGlobalWidth();
    v.height = file.GetGlobalHeight();
    v.global.reset(static_cast<QvGIFGlobalInfo*>(file.GetGlobalInfo()));
    for (u32 i = 0; i < v.global->mComments.GetCount(); ++i) {
      const QvGIFComment* c = v.global->GetComment(i);
      v.comments.emplace_back(reinterpret_cast<const char*>(c->GetTextPtr()), c->GetTextLength());
    }
    for (u32 i = 0, n = file.GetNumberOfFrames(); i < n; ++i) {
      std::unique_ptr<QvIndexedImage> image(static_cast<QvIndexedImage*>(file.ReadNextFrame()));
      FrameValues f;
      f.record = *static_cast<const QvGIFFrameInfo*>(image->GetFormatInfo());
      f.pixels = IndicesOf(*image);
      const QvColorTable* t = image->GetColorTablePtr();
      f.tableSize = t->GetTableSize();
      f.table.assign(t->GetTablePtr(), t->GetTablePtr() + f.tableSize * 3);
      v.frames.push_back(std::move(f));
    }
    file.Close();
  } catch (const QvErrorCode& e) {
    v.code = e.GetErrorCode();
    if (file.IsOpen()) file.Close();
  }
  return v;
}

}  // namespace giftest
