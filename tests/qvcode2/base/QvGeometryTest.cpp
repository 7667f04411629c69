/*
 * Checks intersection, scaling, offsetting and emptiness of the signed and unsigned 32-bit
 * rectangles, whose braces hold left, top, bottom, right.
 */
#include "qvcode2/base/QvGeometry.h"

#include <gtest/gtest.h>

namespace {
bool Same(const QvIntRect32& a, const QvIntRect32& b) {
  return a.left == b.left && a.top == b.top && a.bottom == b.bottom && a.right == b.right;
}
}  // namespace

TEST(QvGeometry, IntersectionTable) {
  // Preloaded into the output so a miss that leaves the output alone compares equal.
  const QvIntRect32 sentinel{-9, -9, -9, -9};
  struct Case {
    QvIntRect32 a, b;
    bool hit;
    QvIntRect32 out;
  };
  // Rectangles that only share an edge do not intersect.
  const Case cases[] = {
      {{0, 0, 10, 10}, {5, 5, 20, 20}, true, {5, 5, 10, 10}},
      {{0, 0, 10, 10}, {10, 0, 10, 20}, false, sentinel},   // touching on the right edge
      {{0, 0, 10, 10}, {0, 10, 20, 10}, false, sentinel},   // touching on the bottom edge
      {{2, 2, 4, 4}, {0, 0, 10, 10}, true, {2, 2, 4, 4}},    // inside
      {{-5, -5, 5, 5}, {-10, 0, 0, 10}, true, {-5, 0, 0, 5}},
  };
  for (const Case& c : cases) {
    QvIntRect32 out = sentinel;
    EXPECT_EQ(QvIntersect(c.a, c.b, out), c.hit);
    EXPECT_TRUE(Same(out, c.out));
  }
  QvUnsRect32 u{0, 0, 0, 0};
  // Left is max(0,4)=4, top max(0,2)=2, bottom min(8,6)=6 and right min(8,100)=8.
  EXPECT_TRUE(QvIntersect(QvUnsRect32{0, 0, 8, 8}, QvUnsRect32{4, 2, 6, 100}, u));
  EXPECT_EQ(u.left, 4u);
  EXPECT_EQ(u.top, 2u);
  EXPECT_EQ(u.bottom, 6u);
  EXPECT_EQ(u.right, 8u);
}

TEST(QvGeometry, ZoomOffsetAndEmpty) {
  QvUnsRect32 r{1, 2, 3, 4};
  QvUnsRect32 z = r * 4;
  EXPECT_EQ(z.bottom, 12u);
  EXPECT_EQ((z / 4).right, 4u);
  // Division truncates: 5/2 gives 2.
  EXPECT_EQ((QvUnsRect32{5, 5, 7, 7} / 2).left, 2u);
  QvIntRect32 i{0, 0, 5, 5};
  // Moves left and right by -3 and top and bottom by 2.
  i.Offset(-3, 2);
  EXPECT_TRUE(Same(i, {-3, 2, 7, 2}));
  // Left equals right, so it is empty despite a height of 9.
  EXPECT_TRUE((QvIntRect32{3, 0, 9, 3}).IsEmpty());
  EXPECT_FALSE((QvUnsRect32{0, 0, 1, 1}).IsEmpty());
}
