/*
 * Tests QvPixelUtil's raw pixel-buffer routines on small hand-built buffers: flips, multiplicative
 * compositing, channel swaps and bit-depth conversions, and channel stripping and inversion. Most
 * buffers carry spare bytes past each row's pixels, marked with values such as 0xEE, 9 or 99. The
 * expectations check that each routine changes only the pixels within its width, height and row
 * stride, and that it steps rows by the given stride.
 */
#include "qvcode2/image/QvPixelUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using Bytes = std::vector<u8>;

TEST(QvPixelUtil, Flips8And32Bit) {
  {
    // 3 x 2 pixels of 2 bytes in rows of 7 bytes; the spare byte of each row stays.
    Bytes b = {1, 2, 3, 4, 5, 6, 99,  //
               7, 8, 9, 10, 11, 12, 98};
    QvFlipHoriz8Bit(b.data(), 2, 7, 3, 2);
    // Two-byte pixels move as units: 1,2 trades places with 5,6, and the middle pixel 3,4 stays.
    EXPECT_EQ(b, (Bytes{5, 6, 3, 4, 1, 2, 99, 11, 12, 9, 10, 7, 8, 98}));
  }
  {
    // 2 x 3 one-byte pixels in rows of 3: the middle row and the spare bytes stay.
    Bytes b = {1, 2, 90, 3, 4, 91, 5, 6, 92};
    QvFlipVert8Bit(b.data(), 1, 3, 2, 3);
    // With an odd height of 3 the middle row is its own mirror and stays.
    EXPECT_EQ(b, (Bytes{5, 6, 90, 3, 4, 91, 1, 2, 92}));
  }
  {
    // 32-bit pixels at an odd address, so that nothing relies on word alignment.
    Bytes store(1 + 2 * 12);
    u8* b = store.data() + 1;
    for (u8 i = 0; i < 24; ++i) b[i] = i;
    // In each 12-byte row of three 4-byte pixels, the first and third pixels swap whole.
    QvFlipHoriz32Bit(b, 12, 3, 2);
    EXPECT_EQ(Bytes(b, b + 24),
              (Bytes{8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3, 20, 21, 22, 23, 16, 17, 18, 19, 12, 13, 14, 15}));
    QvFlipVert32Bit(b, 12, 2, 2);
    EXPECT_EQ(Bytes(b, b + 24),
              (Bytes{20, 21, 22, 23, 16, 17, 18, 19, 0, 1, 2, 3, 8, 9, 10, 11, 4, 5, 6, 7, 12, 13, 14, 15}));
  }
}

TEST(QvPixelUtil, FlipHoriz1Bit) {
  struct Case {
    u32 width;
    Bytes row, flipped;
  };
  // For width 10 the bits 1000000000 reverse to 0000000001 within the first ten positions. The
  // last six bits of the second byte are past the width and keep their 1s.
  const Case cases[] = {
      {3, {0b10001011}, {0b00101011}},               // bits past the width stay
      {8, {0b11000001}, {0b10000011}},
      {10, {0b10000000, 0b11111111}, {0b11000000, 0b01111111}},
      {1, {0b10000000}, {0b10000000}},
  };
  for (const Case& c : cases) {
    Bytes two = c.row;
    // Two copies of the row, one stride apart, show that the second row is flipped on its own.
    two.insert(two.end(), c.row.begin(), c.row.end());
    QvFlipHoriz1Bit(two.data(), u32(c.row.size()), c.width, 2);
    Bytes expected = c.flipped;
    expected.insert(expected.end(), c.flipped.begin(), c.flipped.end());
    EXPECT_EQ(two, expected) << "width " << c.width;
  }
}

TEST(QvPixelUtil, CompositeMult) {
  const Bytes a = {255, 128, 0, 77, 1, 2, 3};
  const Bytes b = {255, 128, 200, 0, 5, 6};
  Bytes dst(8, 0xEE);
  // Rows of 2 bytes; a advances by 4, b by 3, dst by 5.
  QvCompositeMult8Bit(a.data(), b.data(), dst.data(), 4, 3, 5, 2, 2);
  // 128 × 128 / 255 is about 64.25, giving 64. Row 2 gives 1 × 0 and 2 × 5 / 255, both 0; every
  // other dst byte keeps 0xEE.
  EXPECT_EQ(dst, (Bytes{255, 64, 0xEE, 0xEE, 0xEE, 0, 0, 0xEE}));
}

TEST(QvPixelUtil, ChannelConversions) {
  {
    Bytes b = {1, 2, 3, 0, 4, 5, 6, 0, 9, 9};
    QvSwapChannels8Bit(b.data(), 8, 4, 0, 2, 2, 1);
    // The first and third bytes of each 4-byte pixel swap, while the fourth byte and the trailing
    // 9s stay.
    EXPECT_EQ(b, (Bytes{3, 2, 1, 0, 6, 5, 4, 0, 9, 9}));
  }
  {
    struct Case {
      u16 pixel;
      u8 r, g, b;
    };
    // Five bits per channel with red highest; 0x0010 is blue 16 of 31, and 16 × 255 / 31 is about
    // 131.6, giving 132. The top bit 0x8000 contributes nothing.
    const Case cases[] = {{0x7FFF, 255, 255, 255}, {0x0000, 0, 0, 0},       {0x001F, 0, 0, 255},
                          {0x0010, 0, 0, 132},     {0x7C00, 255, 0, 0},     {0x03E0, 0, 255, 0},
                          {0x8000, 0, 0, 0},       {0x4210, 132, 132, 132}};
    for (const Case& c : cases) {
      u8 src[2];
      // The pixel is copied in host byte order, so the routine reads a native u16.
      std::memcpy(src, &c.pixel, 2);
      u8 dst[4] = {0xEE, 0xEE, 0xEE, 0xEE};
      QvBlitRGB15To24(src, 2, dst, 4, 4, 1, 1);
      // Only three bytes are written into the 4-byte destination pixel.
      EXPECT_EQ(Bytes(dst, dst + 4), (Bytes{c.r, c.g, c.b, 0xEE})) << std::hex << c.pixel;
    }
  }
  {
    const Bytes src = {1, 2, 3, 4, 5, 6, 7, 8, 0, 11, 12, 13, 14, 15, 16, 17, 18, 0};
    Bytes dst(14, 0xEE);
    QvRGBAToRGB(src.data(), 9, dst.data(), 7, 2, 2);
    // The fourth byte of each source pixel is dropped, and the spare byte closing each 7-byte
    // destination row keeps 0xEE.
    EXPECT_EQ(dst, (Bytes{1, 2, 3, 5, 6, 7, 0xEE, 11, 12, 13, 15, 16, 17, 0xEE}));
  }
  {
    const Bytes r = {1, 2}, g = {3, 4}, b = {5, 6};
    Bytes dst(6);
    QvInterleaveRGB(dst.data(), r.data(), g.data(), b.data(), 2);
    EXPECT_EQ(dst, (Bytes{1, 3, 5, 2, 4, 6}));
    Bytes plane(7, 0);
    QvInterleaveChannel(plane.data(), r.data(), 2, 4);
    // Red values land every 4th byte, starting at byte 0.
    EXPECT_EQ(plane, (Bytes{1, 0, 0, 0, 2, 0, 0}));
  }
  {
    const u16 wide[] = {0x1234, 0xFF00, 0x00FF, 0xABCD};
    Bytes dst(4);
    Qv16BitTo8Bit(dst.data(), wide, 2, 2);
    // Only the high byte of each 16-bit value is kept, so 0x1234 gives 0x12.
    EXPECT_EQ(dst, (Bytes{0x12, 0xFF, 0x00, 0xAB}));
  }
  {
    const Bytes nibbles = {0x12, 0x3F, 0xA0};
    Bytes dst(5, 0xEE);
    Qv4BitTo8Bit(dst.data(), nibbles.data(), 5, 1);
    // Nibbles are read high first, and five pixels consume two and a half bytes, so the low nibble
    // of 0xA0 is unused.
    EXPECT_EQ(dst, (Bytes{1, 2, 3, 15, 10}));
    Bytes odd(3, 0xEE);
    Qv4To8Bit(nibbles.data(), odd.data(), 3);
    EXPECT_EQ(odd, (Bytes{1, 2, 3}));
  }
  {
    // Exactly the bytes needed, on the heap, so that a read past them is caught.
    auto one = std::make_unique<u8[]>(1);
    one[0] = 0xA0;
    Bytes dst(8, 9);
    Qv1To8BitHigh(one.get(), dst.data(), 3);
    // 0xA0 has bits 1010 from the top, and three pixels write only three bytes.
    EXPECT_EQ(dst, (Bytes{1, 0, 1, 9, 9, 9, 9, 9}));
    Qv1To8BitHigh(one.get(), dst.data(), 8);
    EXPECT_EQ(dst, (Bytes{1, 0, 1, 0, 0, 0, 0, 0}));
    auto two = std::make_unique<u8[]>(2);
    two[0] = 0xFF;
    two[1] = 0x40;
    Bytes ten(10);
    Qv1To8BitHigh(two.get(), ten.data(), 10);
    // Ten pixels span two bytes; the top bits of 0x40 give 0 then 1.
    EXPECT_EQ(ten, (Bytes{1, 1, 1, 1, 1, 1, 1, 1, 0, 1}));
  }
}

TEST(QvPixelUtil, StripAndInvert) {
  {
    Bytes b = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    QvStripSingleChannel(b.data(), 3, 4, 0);
    // Removing channel 0 from three 4-byte pixels packs the remaining nine bytes to the front.
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 9), (Bytes{2, 3, 4, 6, 7, 8, 10, 11, 12}));
    Bytes c = {1, 2, 3, 4, 5, 6};
    QvStripSingleChannel(c.data(), 2, 3, 2);
    EXPECT_EQ(Bytes(c.begin(), c.begin() + 4), (Bytes{1, 2, 4, 5}));
    Bytes d = {1, 2, 3};
    QvStripSingleChannel(d.data(), 1, 3, 3);  // no such channel
    EXPECT_EQ(d, (Bytes{1, 2, 3}));
  }
  {
    Bytes b = {1, 2, 3, 4, 5, 6, 7, 8};
    QvStripExtraChannels(b.data(), 2, 4, 3);
    // Only the first three of every four bytes are kept.
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 6), (Bytes{1, 2, 3, 5, 6, 7}));
    Bytes c = {1, 2, 3};
    QvStripExtraChannels(c.data(), 1, 3, 3);
    EXPECT_EQ(c, (Bytes{1, 2, 3}));
  }
  Bytes b = {0, 255, 0x0F};
  QvInvertData(b.data(), 2);
  // Only the first two bytes are inverted, and 0x0F past the count stays.
  EXPECT_EQ(b, (Bytes{255, 0, 0x0F}));
}
