/*
 * Tests rotation of RGB, indexed, grayscale and bitmap images. Value and SetValue read and write
 * one pixel as a single number, chosen by the image's bit depth, and Kinds and Patterned build the
 * same test image in each class. The tests check how an angle maps to a quarter turn, the size and
 * class of the result, where quarter turns move pixels, the colour that fills the corners, the
 * turn direction, how MixPixel blends one pixel, and which images are refused. Errors are compared
 * through ErrorOf against kQvErrParam or kQvErrMemory.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qvcode2/image/ImageTestSupport.h"
#include "qvcode2/image/QvBitmapImage.h"
#include "qvcode2/image/QvGrayscaleImage.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/image/QvRGBImage.h"
#include "qvcode2/image/QvRotate.h"

namespace {

// Multiplying a degree count by this gives radians, the unit that Quarter, ResultSize and Rotate
// take.
constexpr float kDegree = QvPI / 180.0f;

// Pixel value of an image as a number: R << 16 | G << 8 | B, the index, the byte or the bit.
u32 Value(const QvRealImage& image, u32 x, u32 y) {
  // The lock lasts only for this one read. Depth is bits per channel times channels: 1 is a
  // bitmap, 24 is RGB, and any other depth is read as one byte per pixel.
  QvImageLock lock(image);
  // The offset is computed in 64 bits so that y times the row bytes cannot wrap.
  const u8* row = lock.Pixels() + u64(y) * image.GetRowBytes();
  switch (image.GetBitsPerChannel() * image.GetChannels()) {
    // Bitmap pixels are packed bits, so GetPixel finds them from the image start rather than from
    // row.
    case 1: return QvBitmapImage::GetPixel(lock.Pixels(), image.GetRowBytes(), x, y);
    case 24: return u32(row[x * 3]) << 16 | u32(row[x * 3 + 1]) << 8 | row[x * 3 + 2];
    default: return row[x];
  }
}

// SetValue mirrors Value and truncates v to the depth: 0xFFFFFF becomes 255 in a byte image and
// bit 1 in a bitmap.
void SetValue(QvRealImage& image, u32 x, u32 y, u32 v) {
  QvImageLock lock(image);
  u8* row = lock.Pixels() + u64(y) * image.GetRowBytes();
  switch (image.GetBitsPerChannel() * image.GetChannels()) {
    case 1: QvBitmapImage::SetPixel(lock.Pixels(), image.GetRowBytes(), x, y, u8(v & 1)); break;
    case 24:
      row[x * 3] = u8(v >> 16);
      row[x * 3 + 1] = u8(v >> 8);
      row[x * 3 + 2] = u8(v);
      break;
    default: row[x] = u8(v);
  }
}

// A palette whose entry i is (i, 255 - i, 7).
QvColorTable Ramp() {
  // Entry 0 is (0, 255, 7), which reads back as 0x00FF07 in the corner check below.
  QvColorTable table(256);
  for (u32 i = 0; i < 256; ++i) table.SetTableColor(i, QvRGBColor{u8(i), u8(255 - i), 7});
  return table;
}

struct Kind {
  const char* name;
  std::function<QvRealImage*(u32, u32)> make;
};

const std::vector<Kind>& Kinds() {
  // Static, because the indexed factory hands its address to every image it builds, so it must
  // outlive Kinds.
  static const QvColorTable ramp = Ramp();
  // Each factory returns a new image that the caller must delete. The grayscale one passes 0 for
  // both its background and its black value.
  static const std::vector<Kind> kinds = {
      {"rgb", [](u32 w, u32 h) { return new QvRGBImage(w, h, QvDefaultRowBytesProc, nullptr, 1); }},
      {"indexed", [](u32 w, u32 h) { return new QvIndexedImage(w, h, &ramp, QvDefaultRowBytesProc, nullptr, 1); }},
      {"gray", [](u32 w, u32 h) { return new QvGrayscaleImage(w, h, 0, 0, QvDefaultRowBytesProc, nullptr, 1); }},
      {"bitmap", [](u32 w, u32 h) { return new QvBitmapImage(w, h, QvDefaultRowBytesProc, nullptr, 1); }},
  };
  return kinds;
}

// Distinct values where the depth allows; bits from a pattern without symmetry.
std::unique_ptr<QvRealImage> Patterned(const Kind& kind, u32 w, u32 h) {
  // Worked example with w = 11: pixel (1, 1) has index 12, and 12 x 37 + 11 = 455; (7 + 3) % 5 ==
  // 0 adds 1, giving 456. That is stored as the byte 200 in gray or indexed images and as bit 0 in
  // a bitmap.
  std::unique_ptr<QvRealImage> image(kind.make(w, h));
  for (u32 y = 0; y < h; ++y)
    for (u32 x = 0; x < w; ++x) SetValue(*image, x, y, (y * w + x) * 37 + 11 + ((x * 7 + y * 3) % 5 == 0));
  return image;
}

// A failed cast records a test failure but still returns null, so the callers go on.
QvRealImage* Real(QvImage* image) {
  auto* real = dynamic_cast<QvRealImage*>(image);
  EXPECT_NE(real, nullptr);
  return real;
}

// Rotate90 is called on the concrete class. An image of none of these four classes makes the final
// reference cast throw std::bad_cast.
QvRealImage* Turn90(QvRealImage& image, float angle) {
  if (auto* rgb = dynamic_cast<QvRGBImage*>(&image)) return rgb->Rotate90(angle);
  if (auto* indexed = dynamic_cast<QvIndexedImage*>(&image)) return indexed->Rotate90(angle);
  if (auto* gray = dynamic_cast<QvGrayscaleImage*>(&image)) return gray->Rotate90(angle);
  return dynamic_cast<QvBitmapImage&>(image).Rotate90(angle);
}

}  // namespace

// Going by the cases, the cut-off lies between 88.9 and 89 degrees. Angles near a multiple of 90
// give that multiple modulo 4, so -90 gives 3 and 720.2 gives 0. Other angles such as 88.9 give 0.
// NaN and 3e38 are refused.
TEST(QvRotateTest, QuarterOfAnAngle) {
  struct Case {
    float degrees;
    u32 quarter;
  } cases[] = {{0, 0},      {89, 1},     {88.9f, 0}, {89.8f, 1}, {90, 1},     {180, 2},   {270, 3},
               {359.5f, 0}, {-89.8f, 3}, {-90, 3},   {-180, 2},  {720.2f, 0}, {-0.2f, 0}, {1e6f, 3}};
  for (const Case& c : cases) EXPECT_EQ(QvRotate::Quarter(c.degrees * kDegree), c.quarter) << c.degrees;
  EXPECT_EQ(ErrorOf([] { QvRotate::Quarter(std::nanf("")); }), kQvErrParam);
  EXPECT_EQ(ErrorOf([] { QvRotate::Quarter(3e38f); }), kQvErrParam);
}

// For these cases the sides come out as odd numbers near the rotated bounding box. For example,
// 100 x 50 at 30 degrees spans 111.6 by 93.3 and gives 111 by 93, and 10 x 10 at 45 degrees spans
// 14.14 and gives 15.
TEST(QvRotateTest, TurnedSizesAreOddBoundingBoxes) {
  struct Case {
    u32 w, h;
    float angle;
    u32 newW, newH;
  } cases[] = {{10, 10, QvPI / 4, 15, 15}, {100, 50, 30 * kDegree, 111, 93}, {1, 1, 0.5f, 1, 1}, {7, 3, 1.0f, 7, 7}};
  for (const Kind& kind : Kinds()) {
    for (const Case& c : cases) {
      std::unique_ptr<QvRealImage> image(kind.make(c.w, c.h));
      std::unique_ptr<QvImage> turned(image->Rotate(c.angle, QvRGBColor{1, 2, 3}));
      EXPECT_EQ(turned->GetWidth(), c.newW) << kind.name << " " << c.w << "x" << c.h;
      EXPECT_EQ(turned->GetHeight(), c.newH) << kind.name << " " << c.w << "x" << c.h;
    }
  }
  for (const Case& c : cases) {
    // ResultSize must give the same sizes without building an image.
    const QvUnsPoint32 size = QvRotate::ResultSize(c.w, c.h, c.angle);
    EXPECT_EQ(size.h, c.newW);
    EXPECT_EQ(size.v, c.newH);
  }
  // At a quarter turn the sides swap; at a half turn they stay.
  EXPECT_EQ(QvRotate::ResultSize(7, 3, QvPI / 2).h, 3u);
  EXPECT_EQ(QvRotate::ResultSize(7, 3, QvPI).h, 7u);
  // Sizes are worked out in 64 bits: a side past 32 bits is refused, not wrapped.
  EXPECT_EQ(ErrorOf([] { QvRotate::TurnedSize(0xFFFFFFFFu, 0xFFFFFFFFu, QvCos(QvPI / 4), QvSin(QvPI / 4)); }),
            kQvErrMemory);
}

// The class of the result depends on the angle: a zero turn copies, a quarter turn keeps the
// class, and a turn in between resamples.
TEST(QvRotateTest, ResultClassesAndFields) {
  const QvColorTable ramp = Ramp();
  QvIndexedImage indexed(4, 3, &ramp, QvDefaultRowBytesProc, nullptr, 1);
  indexed.SetFormatInfo(new TestRecord(5));
  // No turn at all is a copy of the same class, record included.
  std::unique_ptr<QvImage> same(indexed.Rotate(0.0f, QvRGBColor{9, 9, 9}));
  // The copy keeps the format record, whose value 5 is read back through RecordValue.
  auto* copy = dynamic_cast<QvIndexedImage*>(same.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(RecordValue(copy->GetFormatInfo()), 5);
  // Between quarter turns the palette is applied: an RGB image.
  std::unique_ptr<QvImage> sampled(indexed.Rotate(0.5f, QvRGBColor{9, 9, 9}));
  // Resampling an indexed image mixes palette colours, so the result is RGB.
  EXPECT_NE(dynamic_cast<QvRGBImage*>(sampled.get()), nullptr);
  // A quarter turn stays indexed, with the palette and no record.
  std::unique_ptr<QvImage> quarter(indexed.Rotate(QvPI / 2));
  auto* turned = dynamic_cast<QvIndexedImage*>(quarter.get());
  ASSERT_NE(turned, nullptr);
  EXPECT_TRUE(*turned->GetColorTablePtr() == ramp);
  EXPECT_EQ(turned->GetFormatInfo(), nullptr);

  // The constructor's 77 and 255 are the background and black value read back below. Both the
  // resampled and the quarter-turn results keep them.
  QvGrayscaleImage gray(4, 3, 77, 255, QvDefaultRowBytesProc, nullptr, 1);
  for (float angle : {0.5f, QvPI / 2}) {
    std::unique_ptr<QvImage> g(gray.Rotate(angle));
    auto* out = dynamic_cast<QvGrayscaleImage*>(g.get());
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->GetBackgroundColor(), 77);
    EXPECT_EQ(out->GetBlackValue(), 255);
  }

  QvBitmapImage bitmap(4, 3, QvDefaultRowBytesProc, nullptr, 1);
  // A bitmap stays a bitmap after both a resampled turn and a half turn, and keeps its black value
  // and white background.
  bitmap.SetBitmapBlackValue(0);
  bitmap.SetBackgroundColor(kQvBitmapWhite);
  for (float angle : {0.5f, QvPI}) {
    std::unique_ptr<QvImage> b(bitmap.Rotate(angle));
    auto* out = dynamic_cast<QvBitmapImage*>(b.get());
    ASSERT_NE(out, nullptr);
    QvBitmapColor background;
    out->GetBackgroundColor(background);
    EXPECT_EQ(background, kQvBitmapWhite);
    EXPECT_EQ(out->GetBitmapBlackValue(), 0);
  }
}

TEST(QvRotateTest, QuarterTurnsOfThreeByTwo) {
  // Rows (a, b, c) and (d, e, f).
  QvGrayscaleImage image(3, 2, 0, 0, QvDefaultRowBytesProc, nullptr, 1);
  const u8 letters[] = {'a', 'b', 'c', 'd', 'e', 'f'};
  for (u32 i = 0; i < 6; ++i) SetValue(image, i % 3, i / 3, letters[i]);
  // rows joins each row's pixel bytes as characters and ends each row with '/'.
  auto rows = [](QvRealImage& turned) {
    std::string text;
    for (u32 y = 0; y < turned.GetHeight(); ++y) {
      for (u32 x = 0; x < turned.GetWidth(); ++x) text += char(Value(turned, x, y));
      text += '/';
    }
    return text;
  };
  struct Case {
    float angle;
    const char* rows;
  } cases[] = {{QvPI / 2, "da/eb/fc/"}, {QvPI, "fed/cba/"}, {3 * QvPI / 2, "cf/be/ad/"}, {-QvPI / 2, "cf/be/ad/"}};
  for (const Case& c : cases) {
    std::unique_ptr<QvImage> turned(image.Rotate(c.angle));
    EXPECT_EQ(rows(*Real(turned.get())), c.rows) << c.angle;
  }
}

// In the mapping for q = 1, destination (x, y) takes source (y, h - 1 - x). So in the 5 x 11
// result, (0, 0) comes from the source's bottom-left (0, 4), as a clockwise turn requires.
TEST(QvRotateTest, QuarterTurnsMovePixelsOfEveryClass) {
  const u32 w = 11, h = 5;
  for (const Kind& kind : Kinds()) {
    auto source = Patterned(kind, w, h);
    for (u32 q = 1; q <= 3; ++q) {
      std::unique_ptr<QvRealImage> turned(Turn90(*source, float(q) * QvPI / 2));
      // Odd quarter turns swap width and height.
      const bool across = q != 2;
      ASSERT_EQ(turned->GetWidth(), across ? h : w);
      ASSERT_EQ(turned->GetHeight(), across ? w : h);
      for (u32 y = 0; y < turned->GetHeight(); ++y) {
        for (u32 x = 0; x < turned->GetWidth(); ++x) {
          const u32 sx = q == 1 ? y : q == 2 ? w - 1 - x : w - 1 - y;
          const u32 sy = q == 1 ? h - 1 - x : q == 2 ? h - 1 - y : x;
          ASSERT_EQ(Value(*turned, x, y), Value(*source, sx, sy)) << kind.name << " q" << q << " " << x << "," << y;
        }
      }
    }
  }
}

// At 0.6 radians, all four corners of the output lie outside the turned source, so only the
// background reaches them. Bitmaps are skipped here and have their own test.
TEST(QvRotateTest, CornersShowTheBackground) {
  const QvRGBColor background{10, 200, 30};
  for (const Kind& kind : Kinds()) {
    if (kind.name == std::string("bitmap")) continue;
    auto source = Patterned(kind, 20, 12);
    std::unique_ptr<QvImage> turned(source->Rotate(0.6f, background));
    QvRealImage* out = Real(turned.get());
    const u32 right = out->GetWidth() - 1, bottom = out->GetHeight() - 1;
    // 0x0AC81E is (10, 200, 30) packed. A one-channel result is expected to hold the red
    // component, 10.
    const u32 expected = out->GetChannels() == 3 ? 0x0AC81Eu : background.red;
    for (auto [x, y] : {std::pair{0u, 0u}, {right, 0u}, {0u, bottom}, {right, bottom}})
      EXPECT_EQ(Value(*out, x, y), expected) << kind.name << " " << x << "," << y;
  }
  // The class's own background: the indexed image's background index colour, black for RGB. (Near
  // the source, up to three pixels out, the rounded shares of the background may add up to one more.)
  const QvColorTable ramp = Ramp();
  // Rotate(angle) without a colour takes the class's own background. For the ramp this is (0, 255,
  // 7).
  QvIndexedImage indexed(20, 20, &ramp, QvDefaultRowBytesProc, nullptr, 1);
  std::unique_ptr<QvImage> fromIndexed(indexed.Rotate(0.6f));
  EXPECT_EQ(Value(*Real(fromIndexed.get()), 0, 0), 0x00FF07u);
  // The RGB background set to 50 does not show; the corner reads 0.
  QvRGBImage rgb(20, 20, QvDefaultRowBytesProc, nullptr, 1);
  rgb.SetBackgroundColor(QvRGBColor{50, 50, 50});
  std::unique_ptr<QvImage> fromRGB(rgb.Rotate(0.6f));
  EXPECT_EQ(Value(*Real(fromRGB.get()), 0, 0), 0u);
}

// Mid-grey 128 yields the black bit and 129 the other bit, so the bit flips when black changes
// from 0 to 1.
TEST(QvRotateTest, BitmapCornersFollowTheLuminanceThreshold) {
  for (u8 black : {u8(0), u8(1)}) {
    QvBitmapImage bitmap(9, 9, QvDefaultRowBytesProc, nullptr, 1);
    bitmap.SetBitmapBlackValue(black);
    struct Case {
      QvRGBColor background;
      u8 bit;
    } cases[] = {{{128, 128, 128}, black},
                 {{129, 129, 129}, u8(1 - black)},
                 {{0, 0, 0}, black},
                 {{255, 255, 255}, u8(1 - black)}};
    for (const Case& c : cases) {
      std::unique_ptr<QvImage> turned(bitmap.Rotate(0.7f, c.background));
      EXPECT_EQ(Value(*Real(turned.get()), 0, 0), c.bit) << int(c.background.red) << " black " << int(black);
    }
    // Rotate(angle) takes the bitmap's own background; only black and white are backgrounds.
    bitmap.SetBackgroundColor(kQvBitmapWhite);
    std::unique_ptr<QvImage> white(bitmap.Rotate(0.7f));
    EXPECT_EQ(Value(*Real(white.get()), 0, 0), u32(1 - black));
    // A bitmap colour of 2 is neither black nor white, so Rotate refuses it.
    bitmap.SetBackgroundColor(QvBitmapColor(2));
    EXPECT_EQ(ErrorOf([&] { delete bitmap.Rotate(0.7f); }), kQvErrParam);
  }
}

// 1.5 radians is about 86 degrees, so a clockwise turn carries the left-middle spot close to the
// top middle.
TEST(QvRotateTest, PositiveAnglesTurnClockwise) {
  // A bright spot in the middle of the left column ends up near the middle of the top row.
  for (const Kind& kind : Kinds()) {
    const bool bitmap = kind.name == std::string("bitmap");
    std::unique_ptr<QvRealImage> image(kind.make(21, 21));
    for (u32 y = 0; y < 21; ++y)
      for (u32 x = 0; x < 21; ++x) SetValue(*image, x, y, 0);
    for (u32 y = 9; y <= 11; ++y)
      for (u32 x = 0; x <= 2; ++x) SetValue(*image, x, y, 0xFFFFFF);
    // Corners of bit 0 for the bitmap, black for the others.
    const u8 corner = bitmap ? 255 : 0;
    std::unique_ptr<QvImage> turned(image->Rotate(1.5f, QvRGBColor{corner, corner, corner}));
    QvRealImage* out = Real(turned.get());
    u32 bestX = 0, bestY = 0, best = 0;
    for (u32 y = 0; y < out->GetHeight(); ++y)
      for (u32 x = 0; x < out->GetWidth(); ++x) {
        const u32 v = Value(*out, x, y);
        // A bitmap bit is scaled to 0 or 255. RGB results are judged by red, so an indexed spot of
        // index 255, which is (255, 0, 7), reads 255. Gray results use the byte itself.
        const u32 level = bitmap ? v * 255 : out->GetChannels() == 3 ? v >> 16 : v;
        if (level > best) best = level, bestX = x, bestY = y;
      }
    // The brightest pixel must be in the top five rows and within three columns of the centre.
    EXPECT_GT(best, 100u) << kind.name;
    EXPECT_LE(bestY, 4u) << kind.name;
    EXPECT_NEAR(double(bestX), double(out->GetWidth() / 2), 3.0) << kind.name;
  }
}

// 0xC86432 is (200, 100, 50). At 0.3 radians the centre is far from every edge, so each channel
// must stay within 2.
TEST(QvRotateTest, InteriorOfAFlatImageKeepsItsColour) {
  QvRGBImage rgb(30, 20, QvDefaultRowBytesProc, nullptr, 1);
  for (u32 y = 0; y < 20; ++y)
    for (u32 x = 0; x < 30; ++x) SetValue(rgb, x, y, 0xC86432);
  std::unique_ptr<QvImage> turned(rgb.Rotate(0.3f, QvRGBColor{0, 0, 0}));
  QvRealImage* out = Real(turned.get());
  const u32 centre = Value(*out, out->GetWidth() / 2, out->GetHeight() / 2);
  EXPECT_NEAR(double(centre >> 16), 200.0, 2.0);
  EXPECT_NEAR(double((centre >> 8) & 0xFF), 100.0, 2.0);
  EXPECT_NEAR(double(centre & 0xFF), 50.0, 2.0);
}

// The arguments are x, y, the weight 0.5, the destination, the read callback, the background, and
// the source width 10 and height 5. The callback always yields 40.
TEST(QvRotateTest, MixPixelFadesUpToThreePixelsOutside) {
  const u8 background[1] = {100};
  auto read = [](i64, i64, u8* v) { v[0] = 40; };
  struct Case {
    i64 x, y;
    u8 start, result;
  } cases[] = {
      {2, 2, 10, 30},    // inside: 10 + trunc(0.5 + 40 x 0.5)
      {13, 2, 10, 60},   // srcWidth + 3: the background's share, 10 + 50
      {14, 2, 10, 100},  // srcWidth + 4: the background itself
      {-3, 2, 0, 50},   {-4, 2, 0, 100}, {2, 8, 0, 50}, {2, -4, 7, 100}, {2, 2, 250, 255},  // saturates
  };
  for (const Case& c : cases) {
    u8 dst[1] = {c.start};
    // Inside the source the pixel gains 0.5 x 40. Up to three pixels outside it gains 0.5 x 100,
    // the background's share. Four or more pixels outside are replaced by the background. Sums
    // above 255 are clamped.
    QvRotate::MixPixel<1>(c.x, c.y, 0.5f, dst, read, background, 10, 5);
    EXPECT_EQ(dst[0], c.result) << c.x << "," << c.y;
  }
}

// Each call is deleted inside its lambda, so any image that is returned is freed.
TEST(QvRotateTest, LockedAndEmptyImagesAreRefused) {
  for (const Kind& kind : Kinds()) {
    std::unique_ptr<QvRealImage> image(kind.make(6, 4));
    {
      QvImageLock lock(*image);
      EXPECT_EQ(ErrorOf([&] { delete image->Rotate(0.5f, QvRGBColor{}); }), kQvErrParam) << kind.name;
      EXPECT_EQ(ErrorOf([&] { delete image->Rotate(0.0f); }), kQvErrParam) << kind.name;
      EXPECT_EQ(ErrorOf([&] { delete Turn90(*image, QvPI); }), kQvErrParam) << kind.name;
    }
    // A refused call leaves no lock behind once the test's own lock has gone.
    EXPECT_FALSE(image->IsLocked());
    // A zero width is refused for both the resampling and the quarter-turn paths.
    std::unique_ptr<QvRealImage> empty(kind.make(0, 4));
    EXPECT_EQ(ErrorOf([&] { delete empty->Rotate(0.5f, QvRGBColor{}); }), kQvErrParam) << kind.name;
    EXPECT_EQ(ErrorOf([&] { delete empty->Rotate(QvPI / 2); }), kQvErrParam) << kind.name;
    EXPECT_EQ(ErrorOf([&] { delete image->Rotate(std::nanf(""), QvRGBColor{}); }), kQvErrParam) << kind.name;
    EXPECT_FALSE(image->IsLocked());
  }
}
