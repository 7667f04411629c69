#pragma once
// Shared helpers of the QuickDraw tests: a headless desktop per test, offscreens that clean up,
// pixel read-back and pictures of what was drawn under the build folder's screens/.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/host/HeadlessHost.h"
#include "platform/toolbox/QDOffscreen.h"
#include "support/Screenshot.h"

class QuickDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mHost = &host::StartHeadless(64, 48);
    GetPort(&mScreenPort);
  }
  void TearDown() override {
    SetPort(mScreenPort);
    host::StopHost();
  }
  host::HeadlessHost* mHost = nullptr;
  GrafPtr mScreenPort = nullptr;
};

// An offscreen that is disposed of at the end of the scope; it becomes the current port.
class TestWorld {
 public:
  TestWorld(SInt16 depth, Rect bounds, CTabHandle table = nullptr) {
    EXPECT_EQ(NewGWorld(&mWorld, depth, &bounds, table, nullptr, 0), noErr);
    if (mWorld) SetGWorld(mWorld, nullptr);
  }
  TestWorld(SInt16 depth, SInt16 width, SInt16 height, CTabHandle table = nullptr)
      : TestWorld(depth, Rect{0, 0, height, width}, table) {}
  ~TestWorld() { DisposeGWorld(mWorld); }
  TestWorld(const TestWorld&) = delete;
  TestWorld& operator=(const TestWorld&) = delete;

  GWorldPtr get() const { return mWorld; }
  operator GWorldPtr() const { return mWorld; }
  PixMap& pixMap() const { return **GetGWorldPixMap(mWorld); }
  const BitMap* bits() const { return GetPortBitMapForCopyBits(mWorld); }
  void MakeCurrent() const { SetGWorld(mWorld, nullptr); }

  // The raw pixel value at local (h, v).
  UInt32 Raw(SInt32 h, SInt32 v) const {
    const PixMap& pm = pixMap();
    const auto* row = reinterpret_cast<const UInt8*>(pm.baseAddr) + SInt64(v - pm.bounds.top) * pm.rowBytes;
    const SInt32 x = h - pm.bounds.left;
    switch (pm.pixelSize) {
      case 32: return (UInt32(row[x * 4 + 1]) << 16) | (UInt32(row[x * 4 + 2]) << 8) | row[x * 4 + 3];
      case 16: return reinterpret_cast<const UInt16*>(row)[x];
      case 8: return row[x];
      default: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
  }
  // One character a pixel, rows separated by '/': '#' black, '.' white, 'o' anything else.
  std::string Art() const {
    const PixMap& pm = pixMap();
    std::string art;
    for (SInt32 v = pm.bounds.top; v < pm.bounds.bottom; ++v) {
      if (v != pm.bounds.top) art += '/';
      for (SInt32 h = pm.bounds.left; h < pm.bounds.right; ++h) art += Char(Raw(h, v));
    }
    return art;
  }
  char Char(UInt32 raw) const {
    const PixMap& pm = pixMap();
    switch (pm.pixelSize) {
      case 32: return raw == 0 ? '#' : raw == 0xFFFFFF ? '.' : 'o';
      case 16: return raw == 0 ? '#' : raw == 0x7FFF ? '.' : 'o';
      case 1: return raw ? '#' : '.';
      default: {
        const RGBColor c = (**pm.pmTable).ctTable[raw].rgb;
        if (c.red == 0 && c.green == 0 && c.blue == 0) return '#';
        if (c.red == 0xFFFF && c.green == 0xFFFF && c.blue == 0xFFFF) return '.';
        return 'o';
      }
    }
  }
  std::vector<UInt8> Bytes() const {
    const PixMap& pm = pixMap();
    const auto* base = reinterpret_cast<const UInt8*>(pm.baseAddr);
    return std::vector<UInt8>(base, base + SInt64(pm.rowBytes) * (pm.bounds.bottom - pm.bounds.top));
  }

  // Writes the offscreen (any depth, through a 32-bit copy) to screens/<name>.png.
  void Save(const std::string& name) const {
    GrafPtr saved;
    GetPort(&saved);
    const Rect b = pixMap().bounds;
    GWorldPtr rgb = nullptr;
    ASSERT_EQ(NewGWorld(&rgb, 32, &b, nullptr, nullptr, 0), noErr);
    CopyBits(bits(), GetPortBitMapForCopyBits(rgb), &b, &b, srcCopy, nullptr);
    const PixMap& pm = **GetGWorldPixMap(rgb);
    SaveScreenshot(name, reinterpret_cast<const uint8_t*>(pm.baseAddr), b.right - b.left, b.bottom - b.top,
                   pm.rowBytes);
    DisposeGWorld(rgb);
    SetPort(saved);
  }

 private:
  GWorldPtr mWorld = nullptr;
};

// Compares a 32-bit offscreen's colours with the golden image tests/data/platform/toolbox/<name>
// (KINO_UPDATE_GOLDEN=1 in the environment rewrites it from the offscreen first) and answers how
// many pixels differ.
inline int PixelsDifferingFromGolden(const TestWorld& w, const std::string& name) {
  const std::string golden = std::string(KINO_TEST_DATA) + "/platform/toolbox/" + name;
  const PixMap& pm = w.pixMap();
  const SInt32 width = pm.bounds.right - pm.bounds.left, height = pm.bounds.bottom - pm.bounds.top;
  if (std::getenv("KINO_UPDATE_GOLDEN")) {
    std::filesystem::create_directories(std::filesystem::path(golden).parent_path());
    EXPECT_TRUE(host::WritePng(golden, reinterpret_cast<const uint8_t*>(pm.baseAddr), width, height, pm.rowBytes));
  }
  host::Image expected;
  if (!host::ReadPng(golden, expected) || expected.width != width || expected.height != height) {
    ADD_FAILURE() << "missing or of another size: " << golden;
    return width * height;
  }
  int differing = 0;
  for (SInt32 v = 0; v < height; ++v) {
    const UInt8* row = reinterpret_cast<const UInt8*>(pm.baseAddr) + v * pm.rowBytes;
    for (SInt32 h = 0; h < width; ++h) differing += std::memcmp(expected.Row(v) + h * 4 + 1, row + h * 4 + 1, 3) != 0;
  }
  return differing;
}

inline Rect R(SInt16 left, SInt16 top, SInt16 right, SInt16 bottom) { return Rect{top, left, bottom, right}; }
inline RGBColor Grey8(UInt8 v) { return RGBColor{UInt16(v * 257), UInt16(v * 257), UInt16(v * 257)}; }
inline RGBColor RGB8c(UInt8 r, UInt8 g, UInt8 b) { return RGBColor{UInt16(r * 257), UInt16(g * 257), UInt16(b * 257)}; }
