/*
 * Checks offscreen GWorlds: every depth starts white with the requested bounds, 16-byte-aligned
 * rows and a colour table, pixels have a fixed layout at each depth, impossible sizes and depths
 * fail with an error code, pen and colour state belongs to each port, and UpdateGWorld keeps,
 * scales or reallocates the picture while the port stays current.
 */
#include "QDTestSupport.h"

class QDOffscreen : public QuickDrawTest {};

TEST_F(QDOffscreen, EveryDepthStartsWhiteWithExactBoundsAndAlignedRows) {
  CTabHandle grey = GetCTable(40);
  CTabHandle system = GetCTable(8);
  struct Case {
    SInt16 depth;
    CTabHandle table;
    SInt16 pixelType;
    UInt32 white;
    SInt32 seed;  // of pmTable
    SInt16 ctSize;
  } cases[] = {
      {1, nullptr, 0, 0, 1, 1},             // one bit: 0 is white
      {8, grey, 0, 0, 40, 255},             // grey table: entry 0 is white, seed kept
      {8, system, 0, 0, 8, 255},            // system palette: entry 0 is white
      {8, nullptr, 0, 0, 8, 255},           // no table: the system palette
      {16, nullptr, 16, 0x7FFF, 16, 0},     // direct: a table with a size field of 0
      {32, nullptr, 16, 0xFFFFFF, 32, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    // Left -3 to 34 and top 5 to 9 give a world 37 pixels wide and 4 tall.
    TestWorld w(c.depth, R(-3, 5, 34, 9), c.table);  // 37 × 4, top-left not at the origin
    ASSERT_NE(w.get(), nullptr);
    const PixMap& pm = w.pixMap();
    EXPECT_EQ(pm.pixelSize, c.depth);
    EXPECT_EQ(pm.pixelType, c.pixelType);
    EXPECT_TRUE(EqualRect(&pm.bounds, &w.get()->portRect));
    EXPECT_EQ(pm.bounds.left, -3);
    EXPECT_EQ(pm.bounds.top, 5);
    // Rows are padded to multiples of 16 bytes: 37 pixels at 1 bit need 5 bytes and get 16; at 32
    // bits, 148 bytes become 160.
    EXPECT_EQ(GetPixRowBytes(GetGWorldPixMap(w)) % 16, 0);
    EXPECT_GE(GetPixRowBytes(GetGWorldPixMap(w)), (37 * c.depth + 7) / 8);
    EXPECT_LT(GetPixRowBytes(GetGWorldPixMap(w)), (37 * c.depth + 7) / 8 + 16);
    EXPECT_TRUE(LockPixels(GetGWorldPixMap(w)));
    EXPECT_EQ(GetPixBaseAddr(GetGWorldPixMap(w)), pm.baseAddr);
    ASSERT_NE(pm.pmTable, nullptr);
    EXPECT_EQ((**pm.pmTable).ctSeed, c.seed);
    EXPECT_EQ((**pm.pmTable).ctSize, c.ctSize);
    // The loops cover the exact bounds, so a negative left edge must address memory correctly.
    for (SInt32 v = 5; v < 9; ++v)
      for (SInt32 h = -3; h < 34; ++h) ASSERT_EQ(w.Raw(h, v), c.white) << h << "," << v;
  }
  DisposeCTable(grey);
  DisposeCTable(system);
}

TEST_F(QDOffscreen, TheOffscreenKeepsItsOwnCopyOfTheTable) {
  CTabHandle table = GetCTable(8);
  (**table).ctSeed = GetCTSeed();
  const SInt32 seed = (**table).ctSeed;
  TestWorld w(8, 4, 4, table);
  // Disposing of the caller's table first proves the offscreen reads its own copy.
  DisposeCTable(table);
  EXPECT_EQ((**w.pixMap().pmTable).ctSeed, seed);
  EXPECT_EQ((**w.pixMap().pmTable).ctTable[255].rgb.red, 0);
}

TEST_F(QDOffscreen, PixelLayoutsOfEachDepth) {
  const RGBColor colour = RGB8c(0x12, 0x34, 0x56);
  {
    TestWorld w(32, 2, 1);
    RGBForeColor(&colour);
    Rect r = R(1, 0, 2, 1);
    PaintRect(&r);
    // Pixel 0 is white: pad 0, then red 0xFF; pixel 1 starts at byte 4.
    const auto* p = reinterpret_cast<const UInt8*>(w.pixMap().baseAddr);
    // pad, R, G, B in memory whatever the machine's byte order.
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 0xFF);
    EXPECT_EQ(p[4], 0);
    EXPECT_EQ(p[5], 0x12);
    EXPECT_EQ(p[6], 0x34);
    EXPECT_EQ(p[7], 0x56);
  }
  {
    TestWorld w(16, 2, 1);
    RGBForeColor(&colour);
    Rect r = R(0, 0, 1, 1);
    PaintRect(&r);
    // Five bits per component: 0x12 >> 3 = 2, 0x34 >> 3 = 6 and 0x56 >> 3 = 10, giving 2 << 10 | 6
    // << 5 | 10 = 0x08CA.
    EXPECT_EQ(w.Raw(0, 0), (0x12u >> 3) << 10 | (0x34u >> 3) << 5 | (0x56u >> 3));
  }
  {
    TestWorld w(1, 9, 1);
    ForeColor(blackColor);
    Rect r = R(0, 0, 1, 1);
    PaintRect(&r);
    r = R(8, 0, 9, 1);
    PaintRect(&r);
    const auto* p = reinterpret_cast<const UInt8*>(w.pixMap().baseAddr);
    EXPECT_EQ(p[0], 0x80);  // leftmost pixel in the most significant bit
    // Pixel 8 is the first bit of the second byte.
    EXPECT_EQ(p[1], 0x80);
  }
}

TEST_F(QDOffscreen, RefusesWhatCannotBeRepresented) {
  // A non-null start value shows NewGWorld clears the output on failure.
  GWorldPtr w = reinterpret_cast<GWorldPtr>(1);
  Rect huge = R(-32768, -32768, 32767, 32767);  // 65535 × 65535 × 4 bytes
  EXPECT_EQ(NewGWorld(&w, 32, &huge, nullptr, nullptr, 0), memFullErr);
  EXPECT_EQ(w, nullptr);
  EXPECT_EQ(QDError(), memFullErr);
  Rect wide = R(0, 0, 32767, 32767);  // about 4 GiB: would wrap in 32-bit arithmetic
  EXPECT_EQ(NewGWorld(&w, 32, &wide, nullptr, nullptr, useTempMem), memFullErr);
  Rect inverted = R(10, 0, 0, 10);
  // A rectangle whose right is left of its left is rejected, and so is depth 24.
  EXPECT_EQ(NewGWorld(&w, 32, &inverted, nullptr, nullptr, 0), paramErr);
  Rect fine = R(0, 0, 4, 4);
  EXPECT_EQ(NewGWorld(&w, 24, &fine, nullptr, nullptr, 0), paramErr);
  // Width beyond the old 14-bit row-bytes limit works like any other.
  TestWorld wideImage(32, 6000, 2);
  // 6000 pixels × 4 bytes = 24000, already a multiple of 16.
  EXPECT_EQ(GetPixRowBytes(GetGWorldPixMap(wideImage)), 24000);
  // An empty offscreen is valid.
  TestWorld empty(32, 0, 5);
  EXPECT_NE(empty.get(), nullptr);
}

TEST_F(QDOffscreen, PortStateIsPerPortAndDisposingTheCurrentPortFallsBackToTheScreen) {
  GWorldPtr a = nullptr, b = nullptr;
  Rect r = R(0, 0, 4, 4);
  ASSERT_EQ(NewGWorld(&a, 32, &r, nullptr, nullptr, 0), noErr);
  ASSERT_EQ(NewGWorld(&b, 32, &r, nullptr, nullptr, 0), noErr);
  SetGWorld(a, nullptr);
  PenSize(3, 2);
  const RGBColor red = RGB8c(255, 0, 0);
  RGBForeColor(&red);
  SetGWorld(b, nullptr);
  Point pen;
  RGBColor fore;
  GetForeColor(&fore);
  // b keeps its own fore colour, whose red component is 0, so a's red did not leak into it.
  EXPECT_EQ(fore.red, 0);
  SetGWorld(a, nullptr);
  GetForeColor(&fore);
  EXPECT_EQ(fore.red, 0xFFFF);
  PenState state;
  GetPenState(&state);
  EXPECT_EQ(state.pnSize.h, 3);
  EXPECT_EQ(state.pnSize.v, 2);
  GetPen(&pen);
  CGrafPtr current;
  GDHandle device;
  GetGWorld(&current, &device);
  EXPECT_EQ(current, a);
  EXPECT_EQ(device, GetMainDevice());
  // Disposing of the current port makes the screen port current.
  DisposeGWorld(a);
  GetPort(&current);
  EXPECT_EQ(current, mScreenPort);
  DisposeGWorld(b);
}

TEST_F(QDOffscreen, UpdateGWorldKeepsOrScalesThePicture) {
  GWorldPtr w = nullptr;
  Rect r = R(0, 0, 2, 2);
  ASSERT_EQ(NewGWorld(&w, 32, &r, nullptr, nullptr, 0), noErr);
  SetGWorld(w, nullptr);
  Rect black = R(0, 0, 1, 1);
  PaintRect(&black);
  // The same depth and bounds need no change, so no flags are returned.
  EXPECT_EQ(UpdateGWorld(&w, 0, &r, nullptr, nullptr, 0), 0u);

  Rect bigger = R(0, 0, 4, 4);
  // stretchPix scales the 2 × 2 picture to 4 × 4, so the black pixel (0, 0) covers 0 to 1 on both
  // axes.
  GWorldFlags flags = UpdateGWorld(&w, 0, &bigger, nullptr, nullptr, stretchPix);
  EXPECT_TRUE(flags & reallocPix);
  CGrafPtr current;
  GetPort(&current);
  EXPECT_EQ(current, w);  // the replaced offscreen stays the current port
  const PixMap& pm = **GetGWorldPixMap(w);
  const auto* p = reinterpret_cast<const UInt8*>(pm.baseAddr);
  // Byte 1 of the pixel at offset 4 on row 1 is the red byte of (1, 1).
  EXPECT_EQ(p[pm.rowBytes + 4 + 1], 0);      // (1, 1) is in the scaled black block
  EXPECT_EQ(p[2 * pm.rowBytes + 8 + 1], 0xFF);  // (2, 2) is not

  // A depth change with clipPix sets newDepth and gives an 8-bit pixel map.
  flags = UpdateGWorld(&w, 8, &bigger, nullptr, nullptr, clipPix);
  EXPECT_TRUE(flags & newDepth);
  EXPECT_EQ((**GetGWorldPixMap(w)).pixelSize, 8);
  EXPECT_EQ(UpdateGWorld(nullptr, 8, &bigger, nullptr, nullptr, 0), gwFlagErr);
  DisposeGWorld(w);
}
