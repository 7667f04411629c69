#include "QDTestSupport.h"

class QDCopyBits : public QuickDrawTest {};

namespace {

// A 2 × 2 checker of four colours.
void FourColours(TestWorld& w) {
  const RGBColor c[4] = {RGB8c(255, 0, 0), RGB8c(0, 255, 0), RGB8c(0, 0, 255), RGB8c(0, 0, 0)};
  w.MakeCurrent();
  for (SInt16 i = 0; i < 4; ++i) {
    RGBForeColor(&c[i]);
    const Rect b = w.pixMap().bounds;
    Rect r = R(SInt16(b.left + i % 2), SInt16(b.top + i / 2), SInt16(b.left + i % 2 + 1), SInt16(b.top + i / 2 + 1));
    PaintRect(&r);
  }
  ForeColor(blackColor);
}

}  // namespace

TEST_F(QDCopyBits, NearestPixelScalingUpAndDown) {
  TestWorld src(32, 2, 2);
  FourColours(src);
  TestWorld up(32, 6, 6);
  Rect s = R(0, 0, 2, 2), d = R(0, 0, 6, 6);
  CopyBits(src.bits(), up.bits(), &s, &d, srcCopy, nullptr);
  up.Save("copybits-up-3x");
  for (SInt16 v = 0; v < 6; ++v)
    for (SInt16 h = 0; h < 6; ++h) ASSERT_EQ(up.Raw(h, v), src.Raw(h / 3, v / 3)) << h << "," << v;

  // Down: the first pixel of each block; a 3:2 ratio picks source columns 0, 1 and 3 of 4... of 6.
  TestWorld down(32, 2, 2);
  CopyBits(up.bits(), down.bits(), &d, &s, srcCopy, nullptr);
  for (SInt16 v = 0; v < 2; ++v)
    for (SInt16 h = 0; h < 2; ++h) EXPECT_EQ(down.Raw(h, v), src.Raw(h, v));
  TestWorld odd(32, 4, 1);
  Rect row = R(0, 0, 6, 1), four = R(0, 0, 4, 1);
  CopyBits(up.bits(), odd.bits(), &row, &four, srcCopy, nullptr);
  // Column i takes source column floor(i × 6 / 4) = 0, 1, 3, 4 → colours 0, 0, 1, 1.
  EXPECT_EQ(odd.Raw(0, 0), 0xFF0000u);
  EXPECT_EQ(odd.Raw(1, 0), 0xFF0000u);
  EXPECT_EQ(odd.Raw(2, 0), 0x00FF00u);
  EXPECT_EQ(odd.Raw(3, 0), 0x00FF00u);
}

TEST_F(QDCopyBits, BetweenDepths) {
  CTabHandle grey = GetCTable(40);
  struct Case {
    SInt16 depth;
    CTabHandle table;
    UInt32 expect[4];  // the four colours read back in 32 bits after a round trip
  } cases[] = {
      // Indexed: red, green and blue are in the system palette.
      {8, nullptr, {0xFF0000, 0x00FF00, 0x0000FF, 0x000000}},
      // Grey: the nearest grey of each colour.
      {8, grey, {0x555555, 0x555555, 0x555555, 0x000000}},
      {16, nullptr, {0xFF0000, 0x00FF00, 0x0000FF, 0x000000}},
      // One bit: every one of them is nearer black than white.
      {1, nullptr, {0x000000, 0x000000, 0x000000, 0x000000}},
  };
  TestWorld src(32, 2, 2);
  FourColours(src);
  Rect r = R(0, 0, 2, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    TestWorld shallow(c.depth, 2, 2, c.table);
    CopyBits(src.bits(), shallow.bits(), &r, &r, srcCopy, nullptr);
    TestWorld back(32, 2, 2);
    CopyBits(shallow.bits(), back.bits(), &r, &r, srcCopy, nullptr);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(back.Raw(i % 2, i / 2), c.expect[i]) << i;
    }
  }
  DisposeCTable(grey);
  // Light and dark greys on one bit.
  TestWorld greys(32, 2, 1);
  const RGBColor light = Grey8(200), dark = Grey8(100);
  RGBForeColor(&light);
  Rect p0 = R(0, 0, 1, 1), p1 = R(1, 0, 2, 1), both = R(0, 0, 2, 1);
  PaintRect(&p0);
  RGBForeColor(&dark);
  PaintRect(&p1);
  TestWorld bits(1, 2, 1);
  CopyBits(greys.bits(), bits.bits(), &both, &both, srcCopy, nullptr);
  EXPECT_EQ(bits.Art(), ".#");
}

TEST_F(QDCopyBits, ClippedToTheMaskRegionAndTheCurrentPortsClip) {
  TestWorld src(1, 4, 4);
  Rect all = R(0, 0, 4, 4);
  PaintRect(&all);
  TestWorld dst(1, 4, 4);
  RgnHandle mask = NewRgn();
  SetRectRgn(mask, 0, 0, 2, 4);
  Rect clip = R(0, 1, 4, 3);
  ClipRect(&clip);
  CopyBits(src.bits(), dst.bits(), &all, &all, srcCopy, mask);
  EXPECT_EQ(dst.Art(), "..../##../##../....");
  // Into an offscreen that is not the current port: only the mask applies.
  src.MakeCurrent();
  CopyBits(src.bits(), dst.bits(), &all, &all, srcCopy, mask);
  EXPECT_EQ(dst.Art(), "##../##../##../##..");
  DisposeRgn(mask);
}

TEST_F(QDCopyBits, RectanglesAreInEachPixelMapsOwnCoordinates) {
  TestWorld src(32, R(100, 200, 102, 202));
  FourColours(src);
  TestWorld dst(32, R(-5, -5, -1, -1));
  Rect s = R(101, 201, 102, 202), d = R(-4, -4, -2, -2);
  CopyBits(src.bits(), dst.bits(), &s, &d, srcCopy, nullptr);
  EXPECT_EQ(dst.Raw(-4, -4), 0u);  // the black pixel, scaled to 2 × 2
  EXPECT_EQ(dst.Raw(-3, -3), 0u);
  EXPECT_EQ(dst.Raw(-5, -5), 0xFFFFFFu);
  // A source rectangle reaching outside the source copies only what exists.
  Rect beyond = R(101, 201, 105, 205), d2 = R(-5, -5, -1, -1);
  TestWorld fresh(32, R(-5, -5, -1, -1));
  CopyBits(src.bits(), fresh.bits(), &beyond, &d2, srcCopy, nullptr);
  EXPECT_EQ(fresh.Raw(-5, -5), 0u);
  EXPECT_EQ(fresh.Raw(-4, -5), 0xFFFFFFu);
}

TEST_F(QDCopyBits, TransferModes) {
  TestWorld src(32, 3, 1);
  const RGBColor grey = Grey8(100);
  RGBForeColor(&grey);
  Rect first = R(0, 0, 1, 1), last = R(2, 0, 3, 1);
  PaintRect(&first);
  ForeColor(blackColor);
  PaintRect(&last);  // grey, white, black
  Rect r = R(0, 0, 3, 1);
  struct Case {
    SInt16 mode;
    UInt32 result[3];  // onto a destination of (200, 0, 0) everywhere
  } cases[] = {
      {srcCopy, {0x646464, 0xFFFFFF, 0x000000}},
      {ditherCopy, {0x646464, 0xFFFFFF, 0x000000}},
      {srcOr, {0x646464, 0xC80000, 0x000000}},  // white leaves the destination
      {srcXor, {0x37FFFF, 0xC80000, 0x37FFFF}},
      {srcBic, {0xFFFFFF, 0xC80000, 0xFFFFFF}},
      {notSrcCopy, {0x9B9B9B, 0x000000, 0xFFFFFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    TestWorld dst(32, 3, 1);
    const RGBColor red = RGB8c(200, 0, 0);
    RGBForeColor(&red);
    PaintRect(&r);
    CopyBits(src.bits(), dst.bits(), &r, &r, c.mode, nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(dst.Raw(i, 0), c.result[i]) << i;
  }
}

TEST_F(QDCopyBits, OverlappingCopyWithinOnePixelMap) {
  TestWorld w(1, 6, 1);
  Rect first = R(0, 0, 2, 1);
  PaintRect(&first);
  Rect s = R(0, 0, 4, 1), d = R(1, 0, 5, 1);
  CopyBits(w.bits(), w.bits(), &s, &d, srcCopy, nullptr);
  EXPECT_EQ(w.Art(), "###...");
}

TEST_F(QDCopyBits, Masks) {
  TestWorld src(32, 4, 1);
  Rect all = R(0, 0, 4, 1);
  PaintRect(&all);  // black source
  TestWorld bitMask(1, 4, 1);
  Rect two = R(1, 0, 3, 1);
  PaintRect(&two);
  TestWorld dst(32, 4, 1);
  CopyMask(src.bits(), bitMask.bits(), dst.bits(), &all, &all, &all);
  EXPECT_EQ(dst.Art(), ".##.");

  TestWorld deep(8, 4, 1);  // system palette: white, a grey, black, white
  reinterpret_cast<UInt8*>(deep.pixMap().baseAddr)[1] = 250;  // (119, 119, 119)
  reinterpret_cast<UInt8*>(deep.pixMap().baseAddr)[2] = 255;  // black
  TestWorld dst2(32, 4, 1);
  CopyDeepMask(src.bits(), deep.bits(), dst2.bits(), &all, &all, &all, srcCopy, nullptr);
  EXPECT_EQ(dst2.Raw(0, 0), 0xFFFFFFu);
  EXPECT_EQ(dst2.Raw(1, 0), 0x777777u);  // 119/255 of the white destination stays
  EXPECT_EQ(dst2.Raw(2, 0), 0u);
  EXPECT_EQ(dst2.Raw(3, 0), 0xFFFFFFu);
}
