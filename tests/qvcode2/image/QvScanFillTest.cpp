#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

#include "qvcode2/image/ImageTestSupport.h"
#include "qvcode2/image/QvScanFill.h"

namespace {

using Span = std::tuple<long, long, long>;

std::vector<Span> Spans(QvScanFill& fill) {
  std::vector<Span> spans;
  long y = 0, a = 0, b = 0;
  while (fill.NextScan(y, a, b)) spans.emplace_back(y, a, b);
  return spans;
}

std::vector<Span> Fill(std::vector<QvFloatPoint> points, u32 scanlines) {
  QvScanFill fill;
  fill.StartFill(points.data(), u16(points.size()), scanlines);
  return Spans(fill);
}

}  // namespace

TEST(QvScanFillTest, SpanEndsFollowPixelCentres) {
  struct Case {
    float x1, x2;
    long first, last;  // last < first: no span
  } cases[] = {{3.2f, 5.7f, 3, 5}, {3.5f, 5.5f, 4, 5}, {3.6f, 3.9f, 1, 0}, {0, 4, 0, 3}, {2, 2.5f, 2, 2}};
  for (const Case& c : cases) {
    // A box over scanlines 0 to 3 (both ends are filled); its horizontal edges make no records.
    const auto spans = Fill({{c.x1, 0}, {c.x2, 0}, {c.x2, 3}, {c.x1, 3}}, 5);
    std::vector<Span> want;
    if (c.last >= c.first)
      for (long y = 0; y <= 3; ++y) want.emplace_back(y, c.first, c.last);
    EXPECT_EQ(spans, want) << c.x1 << " .. " << c.x2;
  }
}

TEST(QvScanFillTest, TriangleCoversThePixelsWhoseCentresAreInside) {
  const auto spans = Fill({{0, 0}, {8, 8}, {0, 8}}, 10);
  // Row y runs from the left edge at x = 0 to the diagonal at x = y.
  std::vector<Span> want;
  for (long y = 1; y <= 8; ++y) want.emplace_back(y, 0, y - 1);
  EXPECT_EQ(spans, want);
}

TEST(QvScanFillTest, OutlineGoingOnPastAVertexCrossesItsScanlineOnce) {
  // The left side bends at (2, 4) and goes on upwards: one span on every scanline, that one too.
  const auto spans = Fill({{5, 0}, {10, 0}, {10, 8}, {5, 8}, {2, 4}}, 10);
  ASSERT_EQ(spans.size(), 9u);
  for (long y = 0; y <= 8; ++y) {
    EXPECT_EQ(std::get<0>(spans[y]), y);
    EXPECT_EQ(std::get<2>(spans[y]), 9);
  }
  EXPECT_EQ(std::get<1>(spans[4]), 2);
  // Two spans on the scanlines of a notch, one elsewhere.
  const auto notched = Fill({{0, 0}, {10, 0}, {10, 6}, {6, 6}, {5, 2}, {4, 6}, {0, 6}}, 8);
  int twoSpanRows = 0;
  for (size_t i = 1; i < notched.size(); ++i)
    if (std::get<0>(notched[i]) == std::get<0>(notched[i - 1])) ++twoSpanRows;
  EXPECT_EQ(twoSpanRows, 5);
  for (const Span& s : notched) EXPECT_LE(std::get<0>(s), 6);
}

TEST(QvScanFillTest, ScanlineZeroHasItsSpans) {
  const auto spans = Fill({{1, 0}, {4, 0}, {4, 1}, {1, 1}}, 3);
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[0], Span(0, 1, 3));
  EXPECT_EQ(spans[1], Span(1, 1, 3));
}

TEST(QvScanFillTest, ExhaustedAndStoppedFillsAnswerFalse) {
  QvScanFill fill;
  long y = 0, a = 0, b = 0;
  EXPECT_FALSE(fill.NextScan(y, a, b));
  const QvFloatPoint box[] = {{0, 0}, {3, 0}, {3, 2}, {0, 2}};
  fill.StartFill(box, 4, 4);
  EXPECT_EQ(Spans(fill).size(), 3u);
  EXPECT_FALSE(fill.NextScan(y, a, b));
  EXPECT_FALSE(fill.NextScan(y, a, b));
  // A new fill starts over; stopping mid-way frees the rest.
  fill.StartFill(box, 4, 4);
  EXPECT_TRUE(fill.NextScan(y, a, b));
  fill.StopFill();
  EXPECT_FALSE(fill.NextScan(y, a, b));
  fill.StartFill(box, 4, 4);
  EXPECT_TRUE(fill.NextScan(y, a, b));
}

TEST(QvScanFillTest, BadPolygonsRaiseParameterErrors) {
  const float nan = std::nanf("");
  struct Case {
    std::vector<QvFloatPoint> points;
    u32 scanlines;
  } cases[] = {
      {{{0, 0}, {3, 0}, {3, 5}}, 5},         // a vertex on the scanline past the last
      {{{0, -0.5f}, {3, 0}, {3, 2}}, 5},     // above the first
      {{{0, 0}, {3, nan}, {3, 2}}, 5},       // not a number
      {{{0, 0}, {INFINITY, 1}, {3, 2}}, 5},  // nor is this
      {{{0, 0}, {3, 0}, {3, 2}}, 0},         // no scanlines
      {{{0, 0}}, 5},                         // fewer than two vertices
  };
  for (const Case& c : cases) {
    QvScanFill fill;
    EXPECT_EQ(ErrorOf([&] { fill.StartFill(c.points.data(), u16(c.points.size()), c.scanlines); }), kQvErrParam);
    long y = 0, a = 0, b = 0;
    EXPECT_FALSE(fill.NextScan(y, a, b));
  }
  QvScanFill fill;
  EXPECT_EQ(ErrorOf([&] { fill.StartFill(nullptr, 3, 5); }), kQvErrParam);
}

TEST(QvScanFillTest, OddCrossingsRaiseParameterError) {
  // Vertices inside one scanline leave three edges on it, which cannot pair up.
  const QvFloatPoint sliver[] = {{0, 1.2f}, {5, 1.7f}, {0, 1.9f}};
  QvScanFill fill;
  fill.StartFill(sliver, 3, 3);
  long y = 0, a = 0, b = 0;
  EXPECT_EQ(ErrorOf([&] { fill.NextScan(y, a, b); }), kQvErrParam);
  // The fill goes on with the next scanline, which has no edges.
  EXPECT_FALSE(fill.NextScan(y, a, b));
}
