/*
 * Checks region set operations, hit tests, insetting and the region drawing calls. ArtOf paints
 * each result into a fresh one-bit offscreen and compares the art string, where '#' is a set
 * pixel, '.' a clear one and '/' separates rows.
 */
#include "QDTestSupport.h"

class QDRegions : public QuickDrawTest {};

namespace {

// A region owned by the test.
struct Rgn {
  // The handle is allocated when a Rgn is built and disposed of at scope end. The conversion
  // operator lets a Rgn be passed wherever a RgnHandle is expected.
  RgnHandle h = NewRgn();
  Rgn() = default;
  Rgn(SInt16 l, SInt16 t, SInt16 r, SInt16 b) { SetRectRgn(h, l, t, r, b); }
  ~Rgn() { DisposeRgn(h); }
  operator RgnHandle() const { return h; }
};

// The region's pixels inside a w × h grid as art, drawn by PaintRgn into a fresh one-bit offscreen.
std::string ArtOf(RgnHandle rgn, SInt16 w, SInt16 h) {
  GrafPtr saved;
  GetPort(&saved);
  std::string art;
  {
    TestWorld grid(1, w, h);
    PaintRgn(rgn);
    art = grid.Art();
  }
  SetPort(saved);
  return art;
}

}  // namespace

TEST_F(QDRegions, SetOperations) {
  // a covers x 0 to 3 and y 0 to 2, and b covers x 2 to 5 and y 1 to 3. They overlap in x 2 to 3
  // and y 1 to 2, which are the sect bounds.
  Rgn a(0, 0, 4, 3), b(2, 1, 6, 4);
  struct Case {
    const char* name;
    void (*op)(RgnHandle, RgnHandle, RgnHandle);
    const char* art;
    Rect bounds;
  } cases[] = {
      {"union", UnionRgn, "####../######/######/..####", R(0, 0, 6, 4)},
      {"sect", SectRgn, "....../..##../..##../......", R(2, 1, 4, 3)},
      {"diff", DiffRgn, "####../##..../##..../......", R(0, 0, 4, 3)},
      {"xor", XorRgn, "####../##..##/##..##/..####", R(0, 0, 6, 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rgn out;
    c.op(a, b, out);
    EXPECT_EQ(ArtOf(out, 6, 4), c.art);
    Rect bounds;
    GetRegionBounds(out, &bounds);
    EXPECT_TRUE(EqualRect(&bounds, &c.bounds));
    // The bounds are read both through the accessor and straight from rgnBBox.
    EXPECT_TRUE(EqualRect(&(**out.h).rgnBBox, &c.bounds));
    // The result may be one of the operands.
    Rgn inPlace;
    CopyRgn(a, inPlace);
    // Here the destination is the same handle as the first operand.
    c.op(inPlace, b, inPlace);
    EXPECT_TRUE(EqualRgn(inPlace, out));
  }
}

TEST_F(QDRegions, TestsAndEmptiness) {
  Rgn r(10, 10, 20, 15);
  EXPECT_TRUE(PtInRgn(Point{10, 10}, r));
  EXPECT_FALSE(PtInRgn(Point{15, 20}, r));  // right edge outside
  // overlapping shares only pixel (19,14) with r, and apart starts at x 20, which is r's right
  // edge.
  Rect overlapping = R(19, 14, 30, 30), apart = R(20, 10, 30, 30);
  EXPECT_TRUE(RectInRgn(&overlapping, r));
  EXPECT_FALSE(RectInRgn(&apart, r));
  EXPECT_FALSE(EmptyRgn(r));
  // A rect whose left lies past its right gives an empty region, equal to a new one.
  Rgn inverted(5, 5, 1, 1), none;
  EXPECT_TRUE(EmptyRgn(inverted));
  EXPECT_TRUE(EmptyRgn(none));
  EXPECT_TRUE(EqualRgn(inverted, none));
  OffsetRgn(r, -10, -10);
  Rect bounds;
  GetRegionBounds(r, &bounds);
  EXPECT_TRUE(EqualRect(&bounds, &(const Rect&)R(0, 0, 10, 5)));
  SetEmptyRgn(r);
  EXPECT_TRUE(EmptyRgn(r));
  GetRegionBounds(r, &bounds);
  EXPECT_TRUE(EmptyRect(&bounds));
}

TEST_F(QDRegions, InsetShrinksAndGrowsAndLeavesAOnePixelOutline) {
  // An L shape.
  Rgn l(1, 1, 4, 7), foot(1, 4, 7, 7);
  UnionRgn(l, foot, l);
  Rgn inner;
  CopyRgn(l, inner);
  // Every edge moves in by one, so the 3-wide arm keeps only column 2 and the 3-high foot keeps
  // only row 5.
  InsetRgn(inner, 1, 1);
  EXPECT_EQ(ArtOf(inner, 8, 8),
            "......../"
            "......../"
            "..#...../"
            "..#...../"
            "..#...../"
            "..####../"
            "......../"
            "........");
  // The drag outline: a region minus itself inset by one.
  Rgn outline;
  DiffRgn(l, inner, outline);
  EXPECT_EQ(ArtOf(outline, 8, 8),
            "......../"
            ".###..../"
            ".#.#..../"
            ".#.#..../"
            ".#.####./"
            ".#....#./"
            ".######./"
            "........");
  Rgn grown(3, 3, 4, 4);
  // Negative amounts grow the region: 1 × 1 at (3,3) becomes (1,2) to (6,5), 5 wide and 3 high.
  InsetRgn(grown, -2, -1);
  EXPECT_EQ(ArtOf(grown, 8, 6), "......../......../.#####../.#####../.#####../........");
  // Shrinking past the size empties it.
  InsetRgn(grown, 3, 0);
  EXPECT_TRUE(EmptyRgn(grown));
}

TEST_F(QDRegions, DrawingCallsUseThePenTheBackgroundAndPatterns) {
  Rgn r(1, 1, 6, 4);
  TestWorld w(1, 7, 5);
  PenSize(1, 1);
  FrameRgn(r);
  EXPECT_EQ(w.Art(), "......./.#####./.#...#./.#####./.......");
  // Inversion turns the frame back to white and the interior, x 2 to 4 of row 2, to black.
  InvertRgn(r);
  EXPECT_EQ(w.Art(), "......./......./..###../......./.......");
  PaintRgn(r);
  EraseRgn(r);
  EXPECT_EQ(w.Art(), "......./......./......./......./.......");
  // The gray pattern is aligned to the port: pixels whose h + v is even are set, starting at
  // (1,1).
  FillRgn(r, &qd.gray);
  EXPECT_EQ(w.Art(), "......./.#.#.#./..#.#../.#.#.#./.......");
  PenMode(patXor);
  // In patXor mode, painting complements the gray art inside r and leaves the outside alone.
  PaintRgn(r);
  EXPECT_EQ(w.Art(), "......./..#.#../.#.#.#./..#.#../.......");
}

TEST_F(QDRegions, NullHandlesAreHarmless) {
  TestWorld w(1, 2, 2);
  PaintRgn(nullptr);
  FrameRgn(nullptr);
  UnionRgn(nullptr, nullptr, nullptr);
  DisposeRgn(nullptr);
  EXPECT_TRUE(EmptyRgn(nullptr));
  EXPECT_EQ(w.Art(), "../..");
}
