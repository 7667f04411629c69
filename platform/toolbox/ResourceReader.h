#pragma once
// Reads a resource's big-endian fields (ResourceFormat.h) with every length checked against the
// bytes there are. Once a read runs past the end the reader stays failed and answers zeros, so a
// parser reads on and checks Ok() once. Not part of the interface.

#include <cstddef>
#include <string>

#include "platform/toolbox/MacTypes.h"

class ResourceReader {
 public:
  ResourceReader(const void* bytes, std::size_t size) : mBytes(static_cast<const UInt8*>(bytes)), mSize(size) {}

  bool Ok() const { return mOk; }
  bool AtEnd() const { return mOk && mAt == mSize; }

  UInt8 U8() { return Need(1) ? mBytes[mAt++] : 0; }
  UInt16 U16() {
    if (!Need(2)) return 0;
    const UInt16 v = UInt16((mBytes[mAt] << 8) | mBytes[mAt + 1]);
    mAt += 2;
    return v;
  }
  SInt16 I16() { return SInt16(U16()); }
  SInt32 I32() {
    const UInt32 high = U16();
    return SInt32((high << 16) | U16());
  }
  bool Flag() { return U8() != 0; }
  Rect ReadRect() {
    Rect r;
    r.top = I16();
    r.left = I16();
    r.bottom = I16();
    r.right = I16();
    return r;
  }
  std::string PString() {
    const std::size_t n = U8();
    if (!Need(n)) return std::string();
    std::string s(reinterpret_cast<const char*>(mBytes + mAt), n);
    mAt += n;
    return s;
  }

 private:
  bool Need(std::size_t n) {
    if (mOk && mSize - mAt >= n) return true;
    mOk = false;
    return false;
  }

  const UInt8* mBytes;
  std::size_t mSize;
  std::size_t mAt = 0;
  bool mOk = true;
};
