/*
 * Exercises QuickDraw drawing on TestWorld offscreens: pen modes with the standard patterns at
 * each depth, XOR reversibility, lines and frames, erase and invert, pattern phase, origins,
 * clipping, round-rect frames, colour patterns, the screen port and the rectangle helpers. The
 * tests draw straight after building a TestWorld, so they rely on each new one becoming the
 * current port. Results are read back through Raw, Char, Art or Bytes. In Art, '.' is white, '#'
 * is black and '/' ends a row.
 */
#include "QDTestSupport.h"

class QDDraw : public QuickDrawTest {};

namespace {

// The left half of every row black, the right half white.
void HalfBlack(TestWorld& w) {
  const Rect b = w.pixMap().bounds;
  Rect left = b;
  // For bounds 0 to 16 the black half is columns 0 to 7, which is why the checks below treat h < 8
  // as black.
  left.right = SInt16((b.left + b.right) / 2);
  PenNormal();
  ForeColor(blackColor);
  BackColor(whiteColor);
  // Erasing first makes every pixel white at any depth before the left half is painted black.
  EraseRect(&b);
  PaintRect(&left);
}

}  // namespace

TEST_F(QDDraw, EveryPenModeWithEveryStandardPattern) {
  // Result for (pattern bit, destination) = (0, white), (0, black), (1, white), (1, black);
  // fore colour black, back colour white.
  struct Mode {
    SInt16 mode;
    const char* result;
  } modes[] = {
      {patCopy, ".. ##"},    {patOr, ".# ##"},    {patXor, ".# #."},    {patBic, ".# .."},
      {notPatCopy, "## .."}, {notPatOr, "## .#"}, {notPatXor, "#. .#"}, {notPatBic, ".. .#"},
  };
  const Pattern* patterns[] = {&qd.white, &qd.black, &qd.gray, &qd.ltGray, &qd.dkGray};
  for (SInt16 depth : {1, 8, 16, 32}) {
    // One picture per depth: a row of 16 × 16 cells per mode, a column per pattern.
    TestWorld sheet(depth, 16 * 5, 16 * 8);
    for (const Mode& m : modes) {
      for (int p = 0; p < 5; ++p) {
        // Both the pattern mode and its source mode, eight lower, are drawn, and each must give
        // the same pixels; both copies land in the same sheet cell.
        for (SInt16 given : {m.mode, SInt16(m.mode - 8)}) {  // a source mode acts as its pattern mode
          TestWorld w(depth, 16, 16);
          HalfBlack(w);
          PenPat(patterns[p]);
          PenMode(given);
          const Rect all = w.pixMap().bounds;
          PaintRect(&all);
          for (SInt16 v = 0; v < 16; ++v) {
            for (SInt16 h = 0; h < 16; ++h) {
              // Pattern rows repeat every 8 pixels, with the leftmost pixel in the most
              // significant bit: at h = 9, h & 7 is 1, so bit 6 of the row is used.
              const bool bit = (patterns[p]->pat[v & 7] >> (7 - (h & 7))) & 1;
              const bool dstBlack = h < 8;
              // The result string has a space at index 2, so pattern bit 0 reads index 0 or 1 and
              // bit 1 reads index 3 or 4. For example, patOr with bit 0 over black picks index 1,
              // '#'.
              const char expected = m.result[bit ? 3 + dstBlack : dstBlack];
              ASSERT_EQ(w.Char(w.Raw(h, v)), expected)
                  << "depth " << depth << " mode " << given << " pattern " << p << " at " << h << "," << v;
            }
          }
          // The row index m.mode - 8 must fall in 0 to 7 so each mode gets its own 16-pixel row in
          // the 128-pixel-high sheet.
          Rect cell = R(SInt16(16 * p), SInt16(16 * (m.mode - 8)), SInt16(16 * p + 16), SInt16(16 * (m.mode - 7)));
          CopyBits(w.bits(), sheet.bits(), &all, &cell, srcCopy, nullptr);
        }
      }
    }
    sheet.Save("pen-modes-" + std::to_string(depth));
  }
}

TEST_F(QDDraw, XorDrawnTwiceRestoresThePixelsAtEveryDepth) {
  for (SInt16 depth : {1, 8, 16, 32}) {
    SCOPED_TRACE(depth);
    TestWorld w(depth, 40, 30);
    // Arbitrary content: colour stripes.
    for (SInt16 i = 0; i < 40; i += 4) {
      const RGBColor c = RGB8c(UInt8(i * 6), UInt8(255 - i * 5), UInt8(i * 3 + 17));
      RGBForeColor(&c);
      Rect stripe = R(i, 0, SInt16(i + 4), 30);
      PaintRect(&stripe);
    }
    // Snapshot of the raw bytes; each pair of XOR drawings below must return to exactly these
    // bytes.
    const std::vector<UInt8> before = w.Bytes();
    for (SInt16 mode : {patXor, srcXor}) {
      const RGBColor blue = RGB8c(0, 0, 200);
      RGBForeColor(&blue);  // XOR ignores the colour: it inverts what is there
      PenMode(mode);
      PenSize(3, 2);
      Rect frame = R(2, 3, 35, 25);
      // Two passes of the same frame, line and paint invert each touched pixel an even number of
      // times.
      for (int pass = 0; pass < 2; ++pass) {
        FrameRect(&frame);
        MoveTo(1, 1);
        LineTo(38, 27);  // diagonal: pen rectangles overlap, each pixel must flip once
        PaintRect(&frame);
      }
      EXPECT_EQ(w.Bytes(), before);
      FrameRect(&frame);
      EXPECT_NE(w.Bytes(), before);
      FrameRect(&frame);
      EXPECT_EQ(w.Bytes(), before);
    }
    // Resets the pen so the next depth's stripes are painted in copy mode, not XOR, at size 1.
    PenNormal();
  }
}

TEST_F(QDDraw, XorInvertsTheColourBytes) {
  TestWorld w(32, 2, 1);
  const RGBColor c = RGB8c(0x12, 0x80, 0xFE);
  RGBForeColor(&c);
  Rect r = R(0, 0, 2, 1);
  PaintRect(&r);
  PenMode(patXor);
  PaintRect(&r);
  // Each 8-bit component is inverted: 0x12 becomes 0xED, 0x80 becomes 0x7F and 0xFE becomes 0x01.
  EXPECT_EQ(w.Raw(0, 0), 0xED7F01u);
}

TEST_F(QDDraw, LinesAndFramesFollowThePen) {
  TestWorld w(1, 8, 6);
  PenSize(2, 1);
  MoveTo(1, 1);
  // With a 2-wide pen, ends at h 1 and 4 plus the pen's extra column fill columns 1 to 5 of row 1,
  // as the art shows.
  LineTo(4, 1);  // both ends drawn, the pen hangs right
  Point pen;
  GetPen(&pen);
  EXPECT_EQ(pen.h, 4);
  EXPECT_EQ(pen.v, 1);
  PenSize(1, 1);
  MoveTo(0, 3);
  // Relative move from (0, 3) to (3, 5): the art shows one pixel on row 3, two on row 4 and one on
  // row 5.
  Line(3, 2);
  EXPECT_EQ(w.Art(),
            "......../"
            ".#####../"
            "......../"
            "#......./"
            ".##...../"
            "...#....");

  TestWorld f(1, 7, 6);
  PenSize(2, 1);
  Rect r = R(1, 1, 7, 5);
  // A 2 × 1 pen stays inside the rectangle: two columns on each side, one row at the top and the
  // bottom.
  FrameRect(&r);
  EXPECT_EQ(f.Art(),
            "......./"
            ".######/"
            ".##..##/"
            ".##..##/"
            ".######/"
            ".......");
  // A pen wider than half the rectangle fills it; an empty rectangle draws nothing.
  PenSize(4, 4);
  Rect small = R(0, 0, 3, 1);
  FrameRect(&small);
  Rect empty = R(5, 5, 5, 9);
  PaintRect(&empty);
  FrameRect(&empty);
  // Only the 3 × 1 rectangle changed row 0; the empty rectangle drew nothing.
  EXPECT_EQ(f.Art().substr(0, 7), "###....");
  // No pen, no line.
  PenSize(0, 0);
  MoveTo(0, 5);
  LineTo(6, 5);
  // Each Art row is 7 pixels plus '/', so row 5 starts at index 5 × 8 = 40.
  EXPECT_EQ(f.Art().substr(5 * 8, 7), ".......");
}

TEST_F(QDDraw, EraseUsesTheBackColourAndInvertFlipsEverything) {
  TestWorld w(32, 4, 1);
  const RGBColor back = RGB8c(10, 20, 30);
  RGBBackColor(&back);
  Rect left = R(0, 0, 2, 1);
  EraseRect(&left);
  Rect all = R(0, 0, 4, 1);
  InvertRect(&all);
  // Erased pixels hold (10, 20, 30) and invert to 245, 235, 225 = 0xF5EBE1; the white pixels at 2
  // and 3 invert to 0.
  EXPECT_EQ(w.Raw(0, 0), 0xF5EBE1u);
  EXPECT_EQ(w.Raw(3, 0), 0u);
  RGBColor got;
  GetBackColor(&got);
  EXPECT_EQ(got.green, back.green);
}

TEST_F(QDDraw, PatternPhaseFollowsLocalCoordinatesSoFillsJoin) {
  TestWorld one(1, 16, 8), two(1, 16, 8);
  one.MakeCurrent();
  Rect all = R(0, 0, 16, 8);
  FillRect(&all, &qd.gray);
  two.MakeCurrent();
  Rect a = R(0, 0, 5, 8), b = R(5, 0, 16, 3), c = R(5, 3, 16, 8);
  FillRect(&a, &qd.gray);
  FillRect(&b, &qd.gray);
  FillRect(&c, &qd.gray);
  // Filling the area in three pieces must match one fill, since the pattern phase comes from local
  // coordinates, not from each rectangle.
  EXPECT_EQ(one.Art(), two.Art());
  EXPECT_EQ(one.Art().substr(0, 4), "#.#.");
}

TEST_F(QDDraw, SetOriginMovesLocalCoordinatesNotPixels) {
  TestWorld w(1, 4, 4);
  // Local top-left becomes (10, 20), so local (11, 21) is pixel (1, 1).
  SetOrigin(10, 20);
  Rect bounds;
  GetPortBounds(w, &bounds);
  EXPECT_EQ(bounds.left, 10);
  EXPECT_EQ(bounds.top, 20);
  Rect r = R(11, 21, 12, 22);
  PaintRect(&r);
  // Point's first field is v, so this is v 21, h 11 in local coordinates, and (1, 1) globally.
  Point p = {21, 11};
  LocalToGlobal(&p);
  EXPECT_EQ(p.h, 1);
  EXPECT_EQ(p.v, 1);
  GlobalToLocal(&p);
  EXPECT_EQ(p.h, 11);
  SetOrigin(0, 0);
  EXPECT_EQ(w.Art(), "..../.#../..../....");
}

TEST_F(QDDraw, ClippingLimitsEveryDrawingCall) {
  TestWorld w(1, 6, 4);
  Rect clip = R(1, 1, 4, 3);
  ClipRect(&clip);
  Rect all = R(0, 0, 6, 4);
  PaintRect(&all);
  EXPECT_EQ(w.Art(), "....../.###../.###../......");
  // An L-shaped clip through a region; GetClip gives it back.
  RgnHandle l = NewRgn(), part = NewRgn(), back = NewRgn();
  SetRectRgn(l, 0, 0, 2, 4);
  SetRectRgn(part, 0, 3, 6, 4);
  // The union of the two left columns and the bottom row makes the L.
  UnionRgn(l, part, l);
  SetClip(l);
  GetClip(back);
  EXPECT_TRUE(EqualRgn(l, back));
  EraseRect(&all);
  // Only the middle block, columns 2 and 3 of rows 1 and 2, lies outside the L and stays black.
  EXPECT_EQ(w.Art(), "....../..##../..##../......");
  MoveTo(0, 0);
  PenSize(1, 1);
  LineTo(5, 3);
  const Rect big = R(-32768, -32768, 32767, 32767);
  ClipRect(&big);
  // Widening the clip changes no pixels: of the line, only (0, 0), (1, 1) and (5, 3) fell inside
  // the L.
  EXPECT_EQ(w.Art(), "#...../.###../..##../.....#");
  DisposeRgn(l);
  DisposeRgn(part);
  DisposeRgn(back);
}

TEST_F(QDDraw, RoundRectFrameIsSymmetricAndInsideTheRectangle) {
  TestWorld w(1, 24, 20);
  PenSize(3, 3);
  Rect r = R(2, 2, 22, 18);
  FrameRoundRect(&r, 16, 16);
  w.Save("round-rect");
  EXPECT_EQ(w.Raw(2, 2), 0u);     // corners cut
  EXPECT_EQ(w.Raw(21, 17), 0u);
  EXPECT_EQ(w.Raw(12, 2), 1u);    // edges drawn with the pen
  EXPECT_EQ(w.Raw(2, 10), 1u);
  EXPECT_EQ(w.Raw(12, 10), 0u);   // inside empty
  for (SInt16 v = 0; v < 20; ++v) {
    for (SInt16 h = 0; h < 24; ++h) {
      // Every pixel must match its mirror across both axes: 23 - h and 19 - v reflect the 24 × 20
      // world.
      ASSERT_EQ(w.Raw(h, v), w.Raw(SInt16(23 - h), v)) << h << "," << v;
      ASSERT_EQ(w.Raw(h, v), w.Raw(h, SInt16(19 - v))) << h << "," << v;
      // Pixels outside the rectangle must stay 0, which is white at one bit.
      if (h < 2 || h >= 22 || v < 2 || v >= 18) {
        ASSERT_EQ(w.Raw(h, v), 0u);
      }
    }
  }
}

TEST_F(QDDraw, ColourPatternsTileFromTheOrigin) {
  TestWorld w(32, 5, 1);
  PixPatHandle pat = NewPixPat();
  ASSERT_NE(pat, nullptr);
  (**pat).patType = 1;
  (**pat).patWidth = 2;
  (**pat).patHeight = 1;
  (**pat).patData = NewHandleClear(8);
  // patData is two 32-bit pixels, pad, R, G, B each; byte 1 is the first pixel's red.
  UInt8* px = reinterpret_cast<UInt8*>(*(**pat).patData);
  px[1] = 0xFF;  // red, then black
  Rect r = R(1, 0, 5, 1);
  FillCRect(&r, pat);
  // Tiling starts at the origin, not at the rectangle: pixel h takes pattern column h mod 2, so
  // pixel 1 is black and pixel 2 is red.
  EXPECT_EQ(w.Raw(0, 0), 0xFFFFFFu);
  EXPECT_EQ(w.Raw(1, 0), 0u);
  EXPECT_EQ(w.Raw(2, 0), 0xFF0000u);
  EXPECT_EQ(w.Raw(3, 0), 0u);
  DisposePixPat(pat);
}

TEST_F(QDDraw, ScreenPortDrawsIntoTheDesktop) {
  GDHandle device = GetMainDevice();
  EXPECT_EQ((**(**device).gdPMap).pixelSize, 32);
  EXPECT_EQ((**(**device).gdPMap).pixelType, 16);
  EXPECT_TRUE((**device).gdFlags & 1);
  EXPECT_EQ(qd.screenBits.bounds.right, 64);
  EXPECT_EQ(qd.screenBits.bounds.bottom, 48);
  SetPort(mScreenPort);
  ForeColor(redColor);
  Rect r = R(2, 3, 4, 5);
  PaintRect(&r);
  host::Framebuffer fb = mHost->Screen();
  // Byte 1 of the 4-byte pixel at (2, 3) is red, 0xFF, and byte 2, green, is 0.
  EXPECT_EQ(fb.base[3 * fb.rowBytes + 2 * 4 + 1], 0xFF);
  EXPECT_EQ(fb.base[3 * fb.rowBytes + 2 * 4 + 2], 0);
  // The desktop grows: the screen follows.
  mHost->Resize(100, 60);
  EXPECT_EQ(GetMainDevice(), device);
  EXPECT_EQ((**device).gdRect.right, 100);
  SetPort(mScreenPort);
  Rect far = R(90, 50, 91, 51);
  PaintRect(&far);
  fb = mHost->Screen();
  EXPECT_EQ(fb.base[50 * fb.rowBytes + 90 * 4 + 1], 0xFF);
  EXPECT_EQ(qd.screenBits.bounds.right, 100);
  ForeColor(blackColor);
}

TEST(QDRects, Helpers) {
  Rect a = R(0, 0, 10, 10), b = R(5, 5, 20, 8), out;
  EXPECT_TRUE(SectRect(&a, &b, &out));
  EXPECT_TRUE(EqualRect(&out, &(const Rect&)R(5, 5, 10, 8)));
  Rect touching = R(10, 0, 12, 10);
  // The rectangles only share the edge at h = 10, so their intersection is empty.
  EXPECT_FALSE(SectRect(&a, &touching, &out));
  EXPECT_TRUE(EmptyRect(&out));
  UnionRect(&a, &b, &out);
  EXPECT_TRUE(EqualRect(&out, &(const Rect&)R(0, 0, 20, 10)));
  EXPECT_TRUE(PtInRect(Point{9, 9}, &a));
  EXPECT_FALSE(PtInRect(Point{10, 9}, &a));  // right and bottom are outside
  OffsetRect(&a, 3, -2);
  EXPECT_TRUE(EqualRect(&a, &(const Rect&)R(3, -2, 13, 8)));
  // Insetting width 10 by 6 on each side gives left 9 and right 7, which is empty.
  InsetRect(&a, 6, 1);
  EXPECT_TRUE(EmptyRect(&a));
}
