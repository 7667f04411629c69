#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/base/QvLine.h"

namespace {

using Points = std::vector<std::pair<i32, i32>>;

// Every point the iterator hands out; checks that only the last one comes with false.
Points Walk(i32 x0, i32 y0, i32 x1, i32 y1) {
  QvLine line(x0, y0, x1, y1);
  Points points;
  for (;;) {
    i32 x = 0, y = 0;
    const bool more = line.GetPoint(&x, &y);
    points.emplace_back(x, y);
    if (!more) break;
    if (points.size() > 100000) {
      ADD_FAILURE() << "runaway line";
      break;
    }
  }
  return points;
}

// The same segment computed directly: one point per step along the longer axis, the shorter axis
// rounded to the nearest pixel, a tie going toward the end point.
Points Reference(i32 x0, i32 y0, i32 x1, i32 y1) {
  const bool yMajor = std::abs(y1 - y0) > std::abs(x1 - x0);
  const i32 a0 = yMajor ? y0 : x0, a1 = yMajor ? y1 : x1;  // major axis
  const i32 b0 = yMajor ? x0 : y0, b1 = yMajor ? x1 : y1;  // minor axis
  const i64 da = std::abs(a1 - a0), db = std::abs(b1 - b0);
  const i32 sa = a1 >= a0 ? 1 : -1, sb = b1 >= b0 ? 1 : -1;
  Points points;
  for (i64 i = 0; i <= da; ++i) {
    const i64 offset = da == 0 ? 0 : (2 * i * db + da) / (2 * da);
    const i32 a = a0 + sa * i32(i), b = b0 + sb * i32(offset);
    points.emplace_back(yMajor ? b : a, yMajor ? a : b);
  }
  return points;
}

}  // namespace

TEST(QvLine, KnownSegments) {
  struct Case {
    i32 x0, y0, x1, y1;
    Points expected;
  };
  const Case cases[] = {
      {0, 0, 0, 0, {{0, 0}}},
      {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
      {3, 0, 0, 0, {{3, 0}, {2, 0}, {1, 0}, {0, 0}}},
      {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
      {0, 0, 2, 1, {{0, 0}, {1, 1}, {2, 1}}},  // a tie steps toward the end
      {2, 1, 0, 0, {{2, 1}, {1, 0}, {0, 0}}},  // and so does the reverse walk
      {0, 0, -3, -3, {{0, 0}, {-1, -1}, {-2, -2}, {-3, -3}}},
      {5, -2, 5, 1, {{5, -2}, {5, -1}, {5, 0}, {5, 1}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Walk(c.x0, c.y0, c.x1, c.y1), c.expected) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
  }
}

// Every segment between points of a small grid covers all eight octants and every boundary between
// them (horizontal, vertical, diagonal, zero length); long random segments cover steep slopes.
TEST(QvLine, MatchesDirectComputationInEveryOctant) {
  for (i32 x0 = -4; x0 <= 4; ++x0)
    for (i32 y0 = -4; y0 <= 4; ++y0)
      for (i32 x1 = -4; x1 <= 4; ++x1)
        for (i32 y1 = -4; y1 <= 4; ++y1)
          ASSERT_EQ(Walk(x0, y0, x1, y1), Reference(x0, y0, x1, y1)) << x0 << "," << y0 << " -> " << x1 << "," << y1;

  std::mt19937 random(1234);
  std::uniform_int_distribution<i32> coordinate(-3000, 3000);
  for (int i = 0; i < 500; ++i) {
    const i32 x0 = coordinate(random), y0 = coordinate(random), x1 = coordinate(random), y1 = coordinate(random);
    ASSERT_EQ(Walk(x0, y0, x1, y1), Reference(x0, y0, x1, y1)) << x0 << "," << y0 << " -> " << x1 << "," << y1;
  }
}

// Segments at the ends of the 32-bit range: the differences, the doubled steps and the negated
// coordinates of a leftward walk do not fit 32 bits.
TEST(QvLine, WalksSegmentsAtTheEndsOfTheCoordinateRange) {
  constexpr i32 kMin = std::numeric_limits<i32>::min(), kMax = std::numeric_limits<i32>::max();
  // Short segments are walked whole.
  struct Case {
    i32 x0, y0, x1, y1;
    Points expected;
  };
  const Case cases[] = {
      {kMin + 2, 0, kMin, 0, {{kMin + 2, 0}, {kMin + 1, 0}, {kMin, 0}}},
      {0, kMin + 2, 1, kMin, {{0, kMin + 2}, {1, kMin + 1}, {1, kMin}}},
      {kMax - 2, kMax, kMax, kMax - 1, {{kMax - 2, kMax}, {kMax - 1, kMax - 1}, {kMax, kMax - 1}}},
      {kMin, kMax, kMin, kMax, {{kMin, kMax}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Walk(c.x0, c.y0, c.x1, c.y1), c.expected) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
  }

  // Segments across the whole range: 2^32 points, of which the first thousand stay on the start's
  // row (or column) until the walk is halfway.
  struct Long {
    i32 x0, y0, x1, y1;
    i32 dx, dy;  // the step of the first points
  };
  const Long longs[] = {
      {kMin, 0, kMax, 1, 1, 0},
      {kMax, 1, kMin, 0, -1, 0},
      {0, kMin, 1, kMax, 0, 1},
      {-5, kMax, -6, kMin, 0, -1},
  };
  for (const Long& c : longs) {
    SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1);
    QvLine line(c.x0, c.y0, c.x1, c.y1);
    for (i64 i = 0; i < 1000; ++i) {
      i32 x = 0, y = 0;
      ASSERT_TRUE(line.GetPoint(&x, &y));
      ASSERT_EQ(std::make_pair(x, y), std::make_pair(i32(c.x0 + c.dx * i), i32(c.y0 + c.dy * i))) << i;
    }
  }
}

TEST(QvLine, InactiveLineRaises38AndResetRestarts) {
  i32 x = 0, y = 0;
  QvLine unset;
  try {
    unset.GetPoint(&x, &y);
    FAIL() << "no error";
  } catch (const QvErrorCode& e) {
    EXPECT_EQ(e.GetErrorCode(), 38u);
  }

  QvLine line(1, 1, 2, 1);
  EXPECT_TRUE(line.GetPoint(&x, &y));
  EXPECT_FALSE(line.GetPoint(&x, &y));
  EXPECT_THROW(line.GetPoint(&x, &y), QvErrorCode);

  line.Reset(7, 7, 7, 8);  // a finished line can be reused
  EXPECT_TRUE(line.GetPoint(&x, &y));
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(7, 7));
  EXPECT_FALSE(line.GetPoint(&x, &y));
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(7, 8));
}
