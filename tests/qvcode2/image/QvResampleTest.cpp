#include "qvcode2/image/QvResample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "qvcode2/image/QvColorTable.h"
#include "qvcode2/quant/Qv15BitColor.h"

namespace {

// A packed buffer of width x height pixels of `bytes` bytes each.
struct Grid {
  u32 width, height, bytes;
  std::vector<u8> data;
  Grid(u32 w, u32 h, u32 b, u8 fill = 0) : width(w), height(h), bytes(b), data(size_t(w) * h * b, fill) {}
  u32 RowBytes() const { return width * bytes; }
  u8* At(u32 x, u32 y) { return data.data() + (size_t(y) * width + x) * bytes; }
};

// Every byte c (< channels) of every pixel is within tolerance of value.
void ExpectUniform(Grid& g, u32 channels, u8 value, int tolerance = 0) {
  for (u32 y = 0; y < g.height; ++y)
    for (u32 x = 0; x < g.width; ++x)
      for (u32 c = 0; c < channels; ++c)
        ASSERT_LE(std::abs(int(g.At(x, y)[c]) - value), tolerance) << "pixel " << x << "," << y << " channel " << c;
}

void Resize8(Grid& src, Grid& dst, u32 channels, u8 quick = 0) {
  QvResize8Bit(src.data.data(), dst.data.data(), u16(channels), u16(src.bytes), u16(dst.bytes), src.RowBytes(),
               dst.RowBytes(), src.width, src.height, dst.width, dst.height, quick);
}

void InvRGB(Grid& src, Grid& dst) {
  QvInvResizeRGB(src.data.data(), dst.data.data(), u16(src.bytes), u16(dst.bytes), src.RowBytes(), dst.RowBytes(),
                 src.width, src.height, dst.width, dst.height, 0);
}

void Inv8(Grid& src, Grid& dst) {
  QvInvResize8Bit(src.data.data(), dst.data.data(), u16(src.bytes), u16(dst.bytes), src.RowBytes(), dst.RowBytes(),
                  src.width, src.height, dst.width, dst.height, 0);
}

}  // namespace

TEST(QvResample, AnyZeroSizeTouchesNothing) {
  const u32 sizes[][4] = {{0, 1, 1, 1}, {1, 0, 1, 1}, {1, 1, 0, 1}, {1, 1, 1, 0}, {0, 0, 0, 0}};
  QvColorTable palette(2);
  // Null buffers: any access at all would crash.
  for (const auto& s : sizes) {
    QvResize8Bit(nullptr, nullptr, 3, 3, 3, 3, 3, s[0], s[1], s[2], s[3], 0);
    QvResize8Bit(nullptr, nullptr, 3, 3, 3, 3, 3, s[0], s[1], s[2], s[3], 1);
    QvInvResizeRGB(nullptr, nullptr, 3, 3, 3, 3, s[0], s[1], s[2], s[3], 0);
    QvInvResizeIndexed(&palette, nullptr, nullptr, nullptr, 1, 1, 1, 1, s[0], s[1], s[2], s[3], 0);
    QvInvResize8Bit(nullptr, nullptr, 1, 1, 1, 1, s[0], s[1], s[2], s[3], 0);
  }
}

TEST(QvResample, Resize8BitSmallGrids) {
  {
    // 2 x 2 to 1 x 1: the truncated quarters add up, (v x 512 x 512) >> 20 each.
    Grid src(2, 2, 1), dst(1, 1, 1);
    src.data = {10, 20, 30, 41};
    Resize8(src, dst, 1);
    EXPECT_EQ(dst.data[0], 2 + 5 + 7 + 10);
  }
  {
    Grid src(1, 1, 1, 200), dst(3, 3, 1);
    Resize8(src, dst, 1);
    ExpectUniform(dst, 1, 200);
  }
  {
    // Two channels in 3-byte pixels: the third byte of every destination pixel stays as it was.
    Grid src(2, 1, 3), dst(4, 2, 3);
    src.data = {100, 50, 9, 200, 150, 9};
    for (u32 i = 0; i < 8; ++i) dst.data[i * 3 + 2] = 77;
    Resize8(src, dst, 2);
    for (u32 y = 0; y < 2; ++y)
      for (u32 x = 0; x < 4; ++x) {
        EXPECT_EQ(dst.At(x, y)[0], x < 2 ? 100 : 200);
        EXPECT_EQ(dst.At(x, y)[1], x < 2 ? 50 : 150);
        EXPECT_EQ(dst.At(x, y)[2], 77);
      }
  }
}

TEST(QvResample, Resize8BitAnyFactorKeepsAUniformImage) {
  struct Case {
    u32 sw, sh, dw, dh;
    int tolerance;  // pieces of a sample cut by pixel borders each lose their fraction
  };
  const Case cases[] = {
      {2, 2, 100, 100, 0}, {1, 1, 2000, 3, 0}, {3, 3, 7, 7, 4},  {4, 4, 2, 2, 3},     {100, 100, 10, 10, 0},
      {37, 23, 5, 3, 0},   {4096, 1, 1, 1, 0}, {1, 4096, 1, 1, 0}, {4096, 1, 1, 100, 0}, {1, 1, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh);
    Grid src(c.sw, c.sh, 3, 0), dst(c.dw, c.dh, 3, 0);
    for (u32 i = 0; i < c.sw * c.sh; ++i) {
      src.data[i * 3] = 255;
      src.data[i * 3 + 1] = 200;
      src.data[i * 3 + 2] = 1;
    }
    Resize8(src, dst, 3);
    for (u32 y = 0; y < c.dh; ++y)
      for (u32 x = 0; x < c.dw; ++x) {
        ASSERT_LE(255 - dst.At(x, y)[0], c.tolerance) << x << "," << y;
        ASSERT_LE(200 - dst.At(x, y)[1], c.tolerance) << x << "," << y;
        ASSERT_LE(1 - dst.At(x, y)[2], c.tolerance) << x << "," << y;
      }
  }
}

TEST(QvResample, Resize8BitLargeReductionIsTheMean) {
  // 4096 x 1 of the ramp 0..255 repeated sixteen times: the mean is 127.5.
  Grid src(4096, 1, 1), dst(1, 1, 1);
  for (u32 i = 0; i < 4096; ++i) src.data[i] = u8(i);
  Resize8(src, dst, 1);
  EXPECT_EQ(dst.data[0], 127);

  // 10 x 10 to 1 x 1: each destination pixel gathers a hundred samples.
  Grid tens(10, 10, 1, 0), one(1, 1, 1);
  for (u32 i = 0; i < 50; ++i) tens.data[i] = 200;  // top half
  Resize8(tens, one, 1);
  EXPECT_EQ(one.data[0], 100);
}

TEST(QvResample, Resize8BitQuickReadsEveryStepthSample) {
  // 400 wide: the quick step is (10 + 5) / 2 = 7, so only pixels 0, 7, 14, ... are read; a height of
  // 1 gives a step of 1.
  Grid src(400, 1, 1, 0), dst(1, 1, 1), slow(1, 1, 1);
  for (u32 i = 0; i < 400; i += 7) src.data[i] = 210;
  Resize8(src, dst, 1, 1);
  EXPECT_EQ(dst.data[0], 210);
  Resize8(src, slow, 1, 0);
  EXPECT_EQ(slow.data[0], 210 * 58 / 400);
}

TEST(QvResample, InvResizeRGBSmallGrids) {
  {
    Grid src(2, 1, 3), dst(1, 1, 3);
    src.data = {10, 20, 30, 30, 40, 50};
    InvRGB(src, dst);
    EXPECT_EQ(dst.data, (std::vector<u8>{20, 30, 40}));
  }
  {
    Grid src(1, 1, 3), dst(4, 4, 3);
    src.data = {1, 128, 255};
    InvRGB(src, dst);
    for (u32 i = 0; i < 16; ++i) EXPECT_EQ((std::vector<u8>(dst.data.begin() + i * 3, dst.data.begin() + i * 3 + 3)),
                                           (std::vector<u8>{1, 128, 255}));
  }
  {
    // 3 x 1 to 2 x 1: pixel 0 covers 1.5 source pixels: (0 x 1024 + 90 x 512) / 1536 = 30.
    Grid src(3, 1, 3), dst(2, 1, 4, 0xEE);
    src.data = {0, 0, 0, 90, 90, 90, 180, 180, 180};
    InvRGB(src, dst);
    EXPECT_EQ(dst.At(0, 0)[0], 30);
    EXPECT_EQ(dst.At(1, 0)[0], 150);
    EXPECT_EQ(dst.At(0, 0)[3], 0xEE);  // the fourth byte of each pixel is not written
    EXPECT_EQ(dst.At(1, 0)[3], 0xEE);
  }
  {
    // Enlargement keeps the halves apart.
    Grid src(2, 1, 3), dst(100, 1, 3);
    src.data = {0, 0, 0, 200, 200, 200};
    InvRGB(src, dst);
    EXPECT_EQ(dst.At(49, 0)[0], 0);
    EXPECT_EQ(dst.At(50, 0)[0], 200);
    // 2 x 1 to 3 x 1: the middle pixel straddles both.
    Grid three(3, 1, 3);
    InvRGB(src, three);
    EXPECT_EQ(three.At(0, 0)[1], 0);
    EXPECT_EQ(three.At(1, 0)[1], 100);
    EXPECT_EQ(three.At(2, 0)[1], 200);
  }
}

TEST(QvResample, InvResizeAnyFactorKeepsAUniformImage) {
  struct Case {
    u32 sw, sh, dw, dh;
  };
  // Enlargements by more than 32 (area under one 1024th) and by more than 1024 (footprint under one
  // 1024th) in either or both directions, mixed directions, and reductions whose sums pass 32 bits.
  const Case cases[] = {{2, 2, 100, 100}, {1, 1, 2000, 3},  {1, 1, 3, 2000}, {3, 3, 7, 7},    {10, 1, 3, 100},
                        {4096, 1, 1, 1},  {1, 4096, 1, 1},  {4096, 1024, 1, 1}, {4096, 1, 1, 100}, {7, 5, 7, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh);
    Grid src(c.sw, c.sh, 3), dst(c.dw, c.dh, 3);
    for (size_t i = 0; i < src.data.size(); i += 3) {
      src.data[i] = 255;
      src.data[i + 1] = 201;
      src.data[i + 2] = 3;
    }
    InvRGB(src, dst);
    for (size_t i = 0; i < dst.data.size(); i += 3) {
      ASSERT_EQ(dst.data[i], 255) << i / 3;
      ASSERT_EQ(dst.data[i + 1], 201) << i / 3;
      ASSERT_EQ(dst.data[i + 2], 3) << i / 3;
    }
    Grid grey(c.sw, c.sh, 1, 254), out(c.dw, c.dh, 1);
    Inv8(grey, out);
    ExpectUniform(out, 1, 254);
  }
}

TEST(QvResample, InvResizeLargeReductionIsTheMean) {
  Grid src(4096, 1, 1), dst(1, 1, 1);
  for (u32 i = 0; i < 4096; ++i) src.data[i] = u8(i);
  Inv8(src, dst);
  EXPECT_EQ(dst.data[0], 127);

  Grid tall(1, 4096, 3), one(1, 1, 3);
  for (u32 i = 0; i < 4096; ++i) tall.data[i * 3 + 2] = i < 1024 ? 255 : 0;
  InvRGB(tall, one);
  EXPECT_EQ(one.data[2], 63);  // 255 / 4, truncated
}

// A reduction is each destination pixel's footprint in 1/1024ths of source pixels, every source
// pixel it meets weighed by the area it covers: the same sums taken pixel by pixel, on random
// pixels (RGB, and indices through a random palette), give the same bytes.
TEST(QvResample, InvResizeReductionMatchesTheFootprintSumPixelByPixel) {
  struct Case {
    u32 sw, sh, dw, dh;
    bool white;  // every colour white: the longest runs of the largest samples
  };
  const Case cases[] = {{472, 298, 32, 20, false}, {211, 239, 15, 17, false}, {100, 7, 3, 2, false},
                        {5, 5, 2, 2, false},       {3, 1, 2, 1, false},       {64, 64, 64, 64, false},
                        {4096, 3, 5, 1, false},    {9, 1000, 4, 3, false},    {20000, 2, 2, 1, true}};
  std::srand(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh);
    QvColorTable palette(256);
    for (int i = 0; i < 256; ++i) {
      palette.SetTableColor(u8(i), c.white ? 255 : u8(std::rand()), c.white ? 255 : u8(std::rand()),
                            c.white ? 255 : u8(std::rand()));
    }
    Grid indices(c.sw, c.sh, 1), src(c.sw, c.sh, 3);
    for (size_t i = 0; i < indices.data.size(); ++i) {
      indices.data[i] = u8(std::rand());
      std::memcpy(&src.data[i * 3], palette.GetTablePtr() + indices.data[i] * 3, 3);
    }
    Grid dst(c.dw, c.dh, 3), throughPalette(c.dw, c.dh, 3);
    InvRGB(src, dst);
    QvInvResizeIndexedToRGB(&palette, indices.data.data(), throughPalette.data.data(), 3, indices.RowBytes(),
                            throughPalette.RowBytes(), c.sw, c.sh, c.dw, c.dh);
    const u64 one = 1024, xs = c.sw * one / c.dw, ys = c.sh * one / c.dh;
    for (u32 j = 0; j < c.dh; ++j) {
      for (u32 i = 0; i < c.dw; ++i) {
        const u64 x0 = i * xs, x1 = x0 + xs, y0 = j * ys, y1 = y0 + ys;
        u64 sums[3] = {};
        for (u64 r = y0 / one; r * one < y1; ++r) {
          for (u64 col = x0 / one; col * one < x1; ++col) {
            const u64 h = std::min((r + 1) * one, y1) - std::max(r * one, y0);
            const u64 w = std::min((col + 1) * one, x1) - std::max(col * one, x0);
            for (int k = 0; k < 3; ++k) sums[k] += (src.At(u32(col), u32(r))[k] * h * w + 512) >> 10;
          }
        }
        const u64 area = ((y1 - y0) * (x1 - x0)) >> 10;
        for (int k = 0; k < 3; ++k) {
          const u64 mean = std::min<u64>(sums[k] / area, 255);
          ASSERT_EQ(dst.At(i, j)[k], mean) << "RGB " << i << "," << j;
          ASSERT_EQ(throughPalette.At(i, j)[k], mean) << "through the palette " << i << "," << j;
        }
      }
    }
  }
}

TEST(QvResample, InvResizeIndexed) {
  QvColorTable palette(3);
  palette.SetTableColor(0, 0, 0, 0);
  palette.SetTableColor(1, 255, 255, 255);
  palette.SetTableColor(2, 128, 128, 128);
  std::vector<u8> map(kQv15BitColors);
  QvMakeInvColorMap(&palette, map.data());

  auto run = [&](const QvColorTable* p, const u8* m, Grid& src, Grid& dst) {
    QvInvResizeIndexed(p, m, src.data.data(), dst.data.data(), u16(src.bytes), u16(dst.bytes), src.RowBytes(),
                       dst.RowBytes(), src.width, src.height, dst.width, dst.height, 0);
  };
  {
    Grid src(2, 1, 1), dst(1, 1, 1, 9);
    src.data = {0, 1};  // black and white average to grey
    run(&palette, map.data(), src, dst);
    EXPECT_EQ(dst.data[0], 2);
  }
  {
    Grid src(1, 1, 1, 1), dst(5, 5, 1);
    run(&palette, map.data(), src, dst);
    ExpectUniform(dst, 1, 1);
  }
  {
    // A pixel value past the palette reads black; nothing is read beyond the palette.
    Grid src(1, 1, 1, 200), dst(2, 2, 1, 9);
    run(&palette, map.data(), src, dst);
    ExpectUniform(dst, 1, 0);
  }
  {
    QvColorTable empty;
    std::vector<u8> zeros(kQv15BitColors, 0xAA);
    QvMakeInvColorMap(&empty, zeros.data());
    Grid src(3, 3, 1, 5), dst(2, 2, 1, 9);
    run(&empty, zeros.data(), src, dst);
    ExpectUniform(dst, 1, 0);
  }
}

TEST(QvResample, ConstrainResize) {
  struct Case {
    u32 bw, bh, w, h, rw, rh;
  };
  const Case cases[] = {
      {128, 92, 300, 100, 128, 42}, {128, 92, 100, 300, 30, 92}, {128, 92, 64, 46, 128, 92},
      {128, 92, 128, 92, 128, 92},  {128, 92, 1000, 1, 128, 0},  {128, 92, 0, 10, 0, 92},
      {128, 92, 0, 0, 0, 0},        {0, 92, 10, 10, 0, 0},       {128, 0, 10, 10, 0, 0},
  };
  for (const Case& c : cases) {
    const QvUnsPoint32 p = QvConstrainResize(c.bw, c.bh, c.w, c.h);
    EXPECT_EQ(p.h, c.rw) << c.bw << "," << c.bh << "," << c.w << "," << c.h;
    EXPECT_EQ(p.v, c.rh) << c.bw << "," << c.bh << "," << c.w << "," << c.h;
  }
}
