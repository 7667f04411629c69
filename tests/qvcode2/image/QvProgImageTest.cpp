/*
 * Checks how QvProgImage draws a wrapped image that is only partly visible. Rows below the visible
 * count come out in the fill colour, and rows above it come from the image. When a mask is given,
 * it gates both the image rows and the filled rows. The tests also check that the size follows the
 * image pointer, and that every operation other than drawing raises kQvErrNotSupported. RowImage
 * gives each row a distinct colour, so every canvas pixel shows which source row it came from, or
 * whether it was filled.
 */
#include <gtest/gtest.h>

#include <vector>

#include "qvcode2/image/ImageTestSupport.h"
#include "qvcode2/image/QvBitmapImage.h"
#include "qvcode2/image/QvProgImage.h"
#include "qvcode2/image/QvRGBImage.h"

namespace {

// Blue 3 cannot occur in RowImage, whose blue is always 200, so a filled pixel is never mistaken
// for an image pixel.
constexpr QvRGBColor kFill{1, 2, 3};

// A 10 x 10 image whose row y is the colour (y, 100 + y, 200).
struct RowImage {
  QvRGBImage image{10, 10, QvDefaultRowBytesProc, nullptr, 1};
  RowImage() {
    // The pixels are written only through the lock, and the lock is released when the constructor
    // returns.
    QvImageLock lock(image);
    for (u32 y = 0; y < 10; ++y)
      for (u32 x = 0; x < 10; ++x) {
        // Rows are stepped by GetRowBytes rather than 30, so any padding the row-bytes procedure
        // adds is skipped; each pixel is three bytes, R, G, B.
        u8* p = lock.Pixels() + y * image.GetRowBytes() + x * 3;
        p[0] = u8(y);
        p[1] = u8(100 + y);
        p[2] = 200;
      }
  }
};

// A 4-byte-per-pixel canvas (red, green, blue at 1, 2, 3) of 12 x 12, all 0xEE.
struct Canvas {
  static constexpr u32 kSide = 12;
  std::vector<u8> bytes = std::vector<u8>(kSide * kSide * 4, 0xEE);
  u32 RowBytes() const { return kSide * 4; }
  QvRGBColor At(u32 x, u32 y) const {
    // Byte 0 of each canvas pixel is the pad, which DrawAsRGB is told to skip by the channel
    // indices 1, 2, 3.
    const u8* p = &bytes[y * RowBytes() + x * 4];
    return {p[1], p[2], p[3]};
  }
  // Only the red byte is tested. No colour drawn here has red 0xEE: image rows have red 0 to 9,
  // and the fills have red 1 or 255.
  bool Untouched(u32 x, u32 y) const { return bytes[y * RowBytes() + x * 4 + 1] == 0xEE; }
};

bool Same(QvRGBColor a, QvRGBColor b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

}  // namespace

TEST(QvProgImageTest, VisibleRowsComeFromTheImageTheRestIsFilled) {
  struct Case {
    u32 visible;
    u32 imageRows;  // rows 0 .. imageRows - 1 show the image, the rest of the 10 the fill
  } cases[] = {{4, 4}, {0, 0}, {10, 10}, {25, 10}, {1, 1}};
  for (const Case& c : cases) {
    RowImage source;
    QvProgImage prog(&source.image, c.visible, kFill);
    Canvas canvas;
    // The 10 x 10 rectangle lands at (1, 1), so source row y appears on canvas row y + 1, and the
    // canvas border stays unwritten.
    prog.DrawAsRGB({0, 0, 10, 10}, {1, 1}, canvas.RowBytes(), 4, 1, 2, 3, canvas.bytes.data());
    for (u32 y = 0; y < 10; ++y) {
      const QvRGBColor want = y < c.imageRows ? QvRGBColor{u8(y), u8(100 + y), 200} : kFill;
      EXPECT_TRUE(Same(canvas.At(5, y + 1), want)) << "visible " << c.visible << " row " << y;
    }
    EXPECT_TRUE(canvas.Untouched(0, 0));
    EXPECT_TRUE(canvas.Untouched(11, 11));
  }
}

TEST(QvProgImageTest, RectanglesAcrossAndBelowTheVisibleRows) {
  RowImage source;
  QvProgImage prog(&source.image, 4, kFill);
  // Rows 2 .. 6 of columns 3 .. 5 at (0, 0): two image rows, then three filled ones.
  Canvas across;
  // The rectangle is left 3, top 2, bottom 7, right 6. With 4 rows visible, rows 2 and 3 come from
  // the image and rows 4 to 6 are filled. For example, canvas (2, 1) is source (5, 3), which is
  // colour (3, 103, 200).
  prog.DrawAsRGB({3, 2, 7, 6}, {0, 0}, across.RowBytes(), 4, 1, 2, 3, across.bytes.data());
  EXPECT_TRUE(Same(across.At(0, 0), QvRGBColor{2, 102, 200}));
  EXPECT_TRUE(Same(across.At(2, 1), QvRGBColor{3, 103, 200}));
  for (u32 y = 2; y < 5; ++y) EXPECT_TRUE(Same(across.At(1, y), kFill)) << y;
  // Only five rows (0 to 4) and three columns (0 to 2) are drawn, so (0, 5) and (3, 0) lie just
  // outside.
  EXPECT_TRUE(across.Untouched(0, 5));
  EXPECT_TRUE(across.Untouched(3, 0));
  // Entirely below: filled at the given point, nothing else drawn.
  Canvas below;
  // The rectangle is left 0, top 6, bottom 9, right 2: rows 6 to 8, all at or past row 4. Placed
  // at (5, 7), it covers x 5 to 6 and y 7 to 9.
  prog.DrawAsRGB({0, 6, 9, 2}, {5, 7}, below.RowBytes(), 4, 1, 2, 3, below.bytes.data());
  for (u32 y = 7; y < 10; ++y)
    for (u32 x = 5; x < 7; ++x) EXPECT_TRUE(Same(below.At(x, y), kFill)) << x << "," << y;
  EXPECT_TRUE(below.Untouched(5, 6));
  EXPECT_TRUE(below.Untouched(7, 7));
  EXPECT_TRUE(below.Untouched(5, 10));
}

TEST(QvProgImageTest, MaskedDrawingAndFillFollowTheMask) {
  RowImage source;
  QvProgImage prog(&source.image, 5, kFill);
  // Black value 1: columns 0 .. 4 pass, columns 5 .. 9 are held back.
  QvBitmapImage mask(10, 10, QvDefaultRowBytesProc, nullptr, 1);
  {
    QvImageLock lock(mask);
    for (u32 y = 0; y < 10; ++y)
      for (u32 x = 0; x < 10; ++x) QvBitmapImage::SetPixel(lock.Pixels(), mask.GetRowBytes(), x, y, x >= 5);
  }
  Canvas canvas;
  prog.DrawAsRGBMasked(&mask, {0, 0, 10, 10}, {0, 0}, canvas.RowBytes(), 4, 1, 2, 3, canvas.bytes.data());
  EXPECT_TRUE(Same(canvas.At(2, 3), QvRGBColor{3, 103, 200}));
  // Row 7 is past the 5 visible rows, so this passing column gets the fill.
  EXPECT_TRUE(Same(canvas.At(2, 7), kFill));
  EXPECT_TRUE(canvas.Untouched(7, 3));
  // Column 7 stays untouched in a filled row too, so the mask gates the fill as well as the image
  // rows.
  EXPECT_TRUE(canvas.Untouched(7, 7));
}

TEST(QvProgImageTest, ImagePointerSetsTheSize) {
  RowImage source;
  // Given only the image, the constructor shows no rows and fills with white.
  QvProgImage prog(&source.image);
  EXPECT_EQ(prog.GetWidth(), 10u);
  EXPECT_EQ(prog.GetHeight(), 10u);
  EXPECT_EQ(prog.GetRowsVisible(), 0u);
  EXPECT_TRUE(Same(prog.GetFillColor(), QvRGBColor{255, 255, 255}));
  EXPECT_EQ(prog.GetImageType(), kQvImageTypePlain);
  prog.SetRowsVisible(6);
  // Clearing the pointer zeroes the size and also drops the 6 visible rows back to 0.
  prog.SetImagePtr(nullptr);
  EXPECT_EQ(prog.GetWidth(), 0u);
  EXPECT_EQ(prog.GetHeight(), 0u);
  EXPECT_EQ(prog.GetRowsVisible(), 0u);
  EXPECT_EQ(prog.GetImagePtr(), nullptr);
  // Without an image every row is filled.
  Canvas canvas;
  // The rectangle reaches past the zero size, but it is not refused; it is filled with the default
  // white.
  prog.DrawAsRGB({0, 0, 2, 2}, {0, 0}, canvas.RowBytes(), 4, 1, 2, 3, canvas.bytes.data());
  EXPECT_TRUE(Same(canvas.At(0, 0), QvRGBColor{255, 255, 255}));
}

TEST(QvProgImageTest, OnlyDrawingIsSupported) {
  RowImage source;
  QvProgImage prog(&source.image, 3, kFill);
  u8 buffer[64] = {};
  const QvUnsRect32 r{0, 0, 1, 1};
  EXPECT_EQ(ErrorOf([&] { prog.Duplicate(); }), kQvErrNotSupported);
  EXPECT_EQ(ErrorOf([&] { prog.Get(r); }), kQvErrNotSupported);
  EXPECT_EQ(ErrorOf([&] { prog.Set({0, 0}, &source.image); }), kQvErrNotSupported);
  EXPECT_EQ(ErrorOf([&] { prog.Rotate(1.0f); }), kQvErrNotSupported);
  EXPECT_EQ(ErrorOf([&] { prog.Rotate(1.0f, kFill); }), kQvErrNotSupported);
  EXPECT_EQ(ErrorOf([&] { prog.FlipHoriz(); }), kQvErrNotSupported);
  EXPECT_EQ(ErrorOf([&] { prog.FlipVert(); }), kQvErrNotSupported);
  EXPECT_EQ(ErrorOf([&] { prog.Resize(2, 2); }), kQvErrNotSupported);
  // Both blend overloads, without a mask and with one, are refused alike.
  EXPECT_EQ(ErrorOf([&] { prog.BlendAsRGBAtRatio(0.5f, r, {0, 0}, 3, 3, 0, 1, 2, buffer); }), kQvErrNotSupported);
  EXPECT_EQ(ErrorOf([&] {
              prog.BlendAsRGBAtRatio(0.5f, nullptr, r, {0, 0}, 3, 3, 0, 1, 2, buffer);
            }),
            kQvErrNotSupported);
  EXPECT_EQ(ErrorOf([&] { prog.MaskRGB(r, {0, 0}, 3, 3, 0, 1, 2, buffer, 3, buffer); }), kQvErrNotSupported);
  EXPECT_EQ(ErrorOf([&] { prog.BlendRGB(0.5f, r, {0, 0}, 3, 3, 0, 1, 2, buffer, 3, buffer); }), kQvErrNotSupported);
  EXPECT_EQ(ErrorOf([&] {
              prog.BlendRGBMasked(0.5f, r, {0, 0}, 3, 3, 0, 1, 2, buffer, 3, buffer);
            }),
            kQvErrNotSupported);
}
