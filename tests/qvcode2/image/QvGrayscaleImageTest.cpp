/*
 * Tests for the grayscale image class, built around its black value of 0 or 255. Under black value
 * 0 a byte shows as its own level, and under 255 it shows as 255 minus the byte. The tests check
 * that copies, pieces, pastes, resizes and conversions to and from RGB, bitmap and indexed images
 * carry or respect that value and the image's other fields. Local helpers fill images from byte
 * lists under a lock, read raw bytes back, draw into packed RGB buffers and spell out grey
 * triples. Most checks compare drawn output rather than bytes, because two images can hold
 * different bytes yet show the same picture.
 */
#include "qvcode2/image/QvGrayscaleImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "qvcode2/image/ImageTestSupport.h"
#include "qvcode2/image/QvBitmapImage.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/image/QvRGBImage.h"

namespace {

using Pixels = std::vector<u8>;

// Builds a w by h image with background 0 and the given black value, then copies the values as one
// run from the first pixel. They therefore line up with rows only when the row bytes equal the
// width.
std::unique_ptr<QvGrayscaleImage> MakeGray(u32 w, u32 h, const Pixels& values, u8 black = 0,
                                           QvBaseBuffer* buffer = nullptr) {
  // The third argument is the background and the fourth is the black value, as the tests below
  // read them back.
  auto image = std::make_unique<QvGrayscaleImage>(w, h, 0, black, QvDefaultRowBytesProc, buffer, 1);
  QvImageLock lock(*image);
  std::copy(values.begin(), values.end(), lock.Pixels());
  return image;
}

template <class Image>
Pixels Bytes(const Image& image) {
  QvImageLock lock(image);
  // Returns every byte, including any row padding, as row bytes times height. The u64 cast keeps
  // the product from wrapping in u32.
  return Pixels(lock.Pixels(), lock.Pixels() + u64(image.GetRowBytes()) * image.GetHeight());
}

// Packed R, G, B of the image drawn into a buffer of its size.
Pixels Drawn(const QvImage& image) {
  // The 0xAA fill makes any byte the draw leaves untouched stand out. The rect lists left, top,
  // bottom, right, so {0, 0, height, width} covers the whole image. The remaining arguments are
  // the row bytes, the bytes per pixel and the red, green and blue offsets.
  Pixels out(u64(image.GetWidth()) * image.GetHeight() * 3, 0xAA);
  image.DrawAsRGB({0, 0, image.GetHeight(), image.GetWidth()}, {0, 0}, image.GetWidth() * 3, 3, 0, 1, 2, out.data());
  return out;
}

// Bits of a bitmap's pixels, row by row.
Pixels Bits(const QvBitmapImage& bitmap) {
  QvImageLock lock(bitmap);
  Pixels out;
  // Produces one value per pixel in row order, read with the bitmap's row bytes.
  for (u32 y = 0; y < bitmap.GetHeight(); ++y)
    for (u32 x = 0; x < bitmap.GetWidth(); ++x)
      out.push_back(QvBitmapImage::GetPixel(lock.Pixels(), bitmap.GetRowBytes(), x, y));
  return out;
}

// A grey level draws as three equal bytes, so {128} becomes 128, 128, 128.
Pixels Grey(std::initializer_list<u8> levels) {
  Pixels out;
  for (u8 v : levels) out.insert(out.end(), {v, v, v});
  return out;
}

}  // namespace

// The constructor zero-fills even with a background of 77. The background reaches the pixels only
// through SetBufferToBackground. For width 3 the row bytes are exactly 3, with no padding.
TEST(QvGrayscaleImage, ClearZeroFillsAndTheBackgroundFillsLater) {
  QvGrayscaleImage image(3, 2, 77, 0, QvDefaultRowBytesProc, nullptr, 1);
  EXPECT_EQ(image.GetImageType(), kQvImageTypeGray);
  EXPECT_EQ(image.GetRowBytes(), 3u);
  EXPECT_EQ(Bytes(image), Pixels(6, 0));
  EXPECT_EQ(image.GetBackgroundColor(), 77);
  image.SetBufferToBackground();
  EXPECT_EQ(Bytes(image), Pixels(6, 77));
}

TEST(QvGrayscaleImage, BlackValueDecidesHowValuesShow) {
  // Under black value 255 the value 128 shows as 255 − 128 = 127.
  EXPECT_EQ(Drawn(*MakeGray(3, 1, {0, 128, 255}, 0)), Grey({0, 128, 255}));
  EXPECT_EQ(Drawn(*MakeGray(3, 1, {0, 128, 255}, 255)), Grey({255, 127, 0}));

  // Only 0 and 255 are black values; a bad one is refused by drawing, but not by an empty draw.
  auto odd = MakeGray(2, 1, {1, 2}, 7);
  Pixels dst(6, 0xAA);
  // A rect with pixels in it meets the black value 7, which the constructor accepted, and the draw
  // raises kQvErrUnhandled.
  EXPECT_EQ(ErrorOf([&] { odd->DrawAsRGB({0, 0, 1, 2}, {0, 0}, 6, 3, 0, 1, 2, dst.data()); }), kQvErrUnhandled);
  // The rect {1, 0, 0, 1} has zero width and height. It raises nothing, and dst keeps its 0xAA
  // fill.
  EXPECT_EQ(ErrorOf([&] { odd->DrawAsRGB({1, 0, 0, 1}, {0, 0}, 6, 3, 0, 1, 2, dst.data()); }), -1);
  EXPECT_EQ(dst, Pixels(6, 0xAA));

  // The setter checks what the constructor did not: 2 is refused with kQvErrParam and the earlier
  // 7 stays.
  EXPECT_EQ(ErrorOf([&] { odd->SetBlackValue(2); }), kQvErrParam);
  EXPECT_EQ(odd->GetBlackValue(), 7);
  odd->SetBlackValue(255);
  EXPECT_EQ(odd->GetBlackValue(), 255);
}

// Duplicate and the copy constructor both keep the bytes, the black value, the client value and a
// format record with the same value.
TEST(QvGrayscaleImage, CopiesKeepFieldsAndPastesNeedTheSameBlackValue) {
  auto src = MakeGray(2, 2, {1, 2, 3, 4}, 255);
  src->SetClientValue(6);
  src->SetFormatInfo(new TestRecord(2));
  std::unique_ptr<QvImage> dup(src->Duplicate());
  auto* copy = dynamic_cast<QvGrayscaleImage*>(dup.get());
  ASSERT_NE(copy, nullptr);
  QvGrayscaleImage constructed(*src, QvDefaultRowBytesProc, nullptr);
  for (QvGrayscaleImage* c : {copy, &constructed}) {
    EXPECT_EQ(Bytes(*c), Bytes(*src));
    EXPECT_EQ(c->GetBlackValue(), 255);
    EXPECT_EQ(c->GetClientValue(), 6u);
    EXPECT_EQ(RecordValue(c->GetFormatInfo()), 2);
  }

  auto target = MakeGray(3, 3, Pixels(9, 9), 0);
  auto inverted = MakeGray(1, 1, {200}, 255);
  QvRGBImage rgb(1, 1, QvDefaultRowBytesProc, nullptr, 1);
  // Set pastes only a grayscale image with the same black value. An inverted grey image and an RGB
  // image are both refused with kQvErrParam, and the target's bytes stay 9.
  EXPECT_EQ(ErrorOf([&] { target->Set({0, 0}, inverted.get()); }), kQvErrParam);
  EXPECT_EQ(ErrorOf([&] { target->Set({0, 0}, &rgb); }), kQvErrParam);
  EXPECT_EQ(Bytes(*target), Pixels(9, 9));
  auto same = MakeGray(1, 1, {200}, 0);
  // The point is x 2, y 1, so in a 3-wide image the byte lands at index 1 × 3 + 2 = 5.
  target->Set({2, 1}, same.get());
  EXPECT_EQ(Bytes(*target)[5], 200);
}

TEST(QvGrayscaleImage, PiecesKeepThePictureTheyWereCutFrom) {
  auto image = MakeGray(3, 2, {10, 20, 30, 40, 50, 60}, 255);
  image->SetFormatInfo(new TestRecord(4));
  // The rect {1, 0, 2, 3} is columns 1 and 2 of rows 0 and 1 of the 3 by 2 image.
  std::unique_ptr<QvImage> got(image->Get({1, 0, 2, 3}));
  auto* piece = dynamic_cast<QvGrayscaleImage*>(got.get());
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(Bytes(*piece), (Pixels{20, 30, 50, 60}));
  // The bytes mean what they meant in the source only under its black value.
  EXPECT_EQ(piece->GetBlackValue(), 255);
  // Each byte shows as 255 minus itself, for example 20 becomes 235.
  EXPECT_EQ(Drawn(*piece), Grey({235, 225, 205, 195}));
  EXPECT_EQ(piece->GetBackgroundColor(), 0);
  EXPECT_EQ(RecordValue(piece->GetFormatInfo()), 4);
}

TEST(QvGrayscaleImage, Mask8BitMixesByTheShownLevel) {
  // A white picture drawn through a one-pixel mask over a black destination.
  auto white = MakeGray(1, 1, {255});
  // The want column follows the mask's shown level m as (dst × (255 − m) + src × m + 127) / 255.
  // Under black value 255, a mask byte of 0 shows 255 and so is opaque.
  struct Case {
    u8 black, mask, want;
  } cases[] = {
      {0, 255, 255},  // opaque: the source exactly
      {0, 0, 0},      // transparent: the destination stays
      {0, 128, 128},  // (0 x 127 + 255 x 128 + 127) / 255
      {255, 0, 255},
      {255, 255, 0},
  };
  for (const auto& c : cases) {
    // Packs black value and mask into one traced number, for example 255128 for black value 255
    // and mask 128.
    SCOPED_TRACE(int(c.mask) + 1000 * c.black);
    auto mask = MakeGray(1, 1, {c.mask}, c.black);
    Pixels dst(4, 0);
    // Four bytes per pixel with channels at 1, 2 and 3 leave byte 0 alone, and the expectation
    // checks that it stays 0.
    white->DrawAsRGBMasked(mask.get(), {0, 0, 1, 1}, {0, 0}, 4, 4, 1, 2, 3, dst.data());
    EXPECT_EQ(dst, (Pixels{0, c.want, c.want, c.want}));
  }

  // Channels mix separately, each against its own destination byte.
  auto mask = MakeGray(1, 1, {51});
  QvRGBImage colour(1, 1, QvDefaultRowBytesProc, nullptr, 1);
  colour.SetBackgroundColor({255, 0, 100});
  colour.SetBufferToBackground();
  Pixels dst{0, 255, 100};
  // With mask 51, red is (0 × 204 + 255 × 51 + 127) / 255 = 51. Green is (255 × 204 + 127) / 255 =
  // 204. Blue mixes 100 with 100 and stays 100.
  colour.DrawAsRGBMasked(mask.get(), {0, 0, 1, 1}, {0, 0}, 3, 3, 0, 1, 2, dst.data());
  EXPECT_EQ(dst, (Pixels{51, 204, 100}));

  // Grey masks do not blend.
  EXPECT_EQ(ErrorOf([&] { colour.BlendAsRGBAtRatio(0.5f, mask.get(), {0, 0, 1, 1}, {0, 0}, 3, 3, 0, 1, 2, dst.data()); }),
            kQvErrNotSupported);
}

// Grey is the truncated sum of weights 0.299, 0.587 and 0.114 in float. For example, red 255 gives
// 76.245, truncated to 76.
TEST(QvGrayscaleImage, ConversionFromRGBUsesSinglePrecisionWeights) {
  struct Case {
    QvRGBColor colour;
    u8 grey;
  } cases[] = {
      {{255, 0, 0}, 76},
      {{0, 255, 0}, 149},
      {{0, 0, 255}, 29},
      {{255, 255, 255}, 255},
      {{0, 0, 0}, 0},
      // 37 x 0.299 + 37 x 0.587 + 37 x 0.114 sums to 36.9999962 in single precision.
      {{37, 37, 37}, 36},
      {{100, 100, 100}, 100},
  };
  // One row holds a pixel per case, written as three bytes R, G, B at i × 3.
  QvRGBImage rgb(std::size(cases), 1, QvDefaultRowBytesProc, nullptr, 1);
  {
    QvImageLock lock(rgb);
    for (size_t i = 0; i < std::size(cases); ++i) {
      lock.Pixels()[i * 3] = cases[i].colour.red;
      lock.Pixels()[i * 3 + 1] = cases[i].colour.green;
      lock.Pixels()[i * 3 + 2] = cases[i].colour.blue;
    }
  }
  QvGrayscaleImage grey(rgb, QvDefaultRowBytesProc, nullptr);
  EXPECT_EQ(grey.GetBlackValue(), 0);
  EXPECT_EQ(grey.GetBackgroundColor(), 0);
  const Pixels got = Bytes(grey);
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(got[i], cases[i].grey) << i;

  // The CountingBuffer handed to each failing constructor must be freed, so the live count has to
  // return to 0.
  CountingBuffer::sLiveObjects = 0;
  {
    // Converting from a locked source fails with kQvErrUnhandled.
    QvImageLock lock(rgb);
    EXPECT_EQ(ErrorOf([&] { QvGrayscaleImage g(rgb, QvDefaultRowBytesProc, new CountingBuffer); }),
              kQvErrUnhandled);
  }
  // A source of width 0 fails the same way.
  QvRGBImage empty(0, 4, QvDefaultRowBytesProc, nullptr, 1);
  EXPECT_EQ(ErrorOf([&] { QvGrayscaleImage g(empty, QvDefaultRowBytesProc, new CountingBuffer); }), kQvErrUnhandled);
  EXPECT_EQ(CountingBuffer::sLiveObjects, 0);
  // The failed conversions leave the source unlocked.
  EXPECT_FALSE(rgb.IsLocked());
}

TEST(QvGrayscaleImage, ResizeCarriesTheClassFields) {
  QvGrayscaleImage source(2, 2, 33, 255, QvDefaultRowBytesProc, nullptr, 1);
  {
    QvImageLock lock(source);
    std::copy_n(Pixels{10, 20, 30, 41}.begin(), 4, lock.Pixels());
  }
  source.SetFormatInfo(new TestRecord(1));

  // Both quick settings give the same 24 for this halving.
  for (u8 quick : {0, 1}) {
    SCOPED_TRACE(int(quick));
    std::unique_ptr<QvGrayscaleImage> small(source.Resize(quick, 1, 1));
    // Each quarter adds (v x 512 x 512) >> 20: 2 + 5 + 7 + 10.
    EXPECT_EQ(Bytes(*small), Pixels{24});
    // The background, black value and record copy over from the source.
    EXPECT_EQ(small->GetBackgroundColor(), 33);
    EXPECT_EQ(small->GetBlackValue(), 255);
    EXPECT_EQ(RecordValue(small->GetFormatInfo()), 1);
  }

  auto one = MakeGray(1, 1, {200});
  // Calls the base class's two-argument Resize. Growing one pixel of 200 to 3 by 3 fills all nine
  // bytes with 200.
  std::unique_ptr<QvImage> big(static_cast<QvImage*>(one.get())->Resize(3, 3));
  EXPECT_EQ(Bytes(*dynamic_cast<QvGrayscaleImage*>(big.get())), Pixels(9, 200));

  auto five = MakeGray(5, 3, Pixels(15, 1));
  // The size rounds down: 5 × 0.5 = 2.5 gives 2, and 3 × 0.5 = 1.5 gives 1.
  std::unique_ptr<QvGrayscaleImage> half(five->QuickResize(0.5f));
  EXPECT_EQ(half->GetWidth(), 2u);
  EXPECT_EQ(half->GetHeight(), 1u);

  // The image takes the buffer and frees it when destroyed. Once the allocation fails, the resize
  // must raise kQvErrMemory and make no object or block that outlives the scope.
  CountingBuffer::sLiveObjects = CountingBuffer::sLiveBlocks = 0;
  {
    auto* buffer = new CountingBuffer;
    auto failing = MakeGray(2, 2, {1, 2, 3, 4}, 0, buffer);
    buffer->failAlloc = true;
    EXPECT_EQ(ErrorOf([&] { delete failing->Resize(0, 4, 4); }), kQvErrMemory);
    EXPECT_EQ(CountingBuffer::sLiveObjects, 1);
  }
  EXPECT_EQ(CountingBuffer::sLiveObjects, 0);
  EXPECT_EQ(CountingBuffer::sLiveBlocks, 0);
}

TEST(QvGrayscaleImage, ToRGBShowsTheSamePicture) {
  for (u8 black : {0, 255}) {
    auto image = MakeGray(3, 1, {0, 100, 255}, black);
    image->SetFormatInfo(new TestRecord(3));
    // Copy-initialisation goes through the conversion to QvRGBImage. Its bytes equal what drawing
    // gives, but the format record is not carried.
    const QvRGBImage rgb = *image;
    EXPECT_EQ(Bytes(rgb), Drawn(*image)) << int(black);
    EXPECT_EQ(rgb.GetFormatInfo(), nullptr);
  }
}

TEST(QvGrayscaleImage, RectByValueGrowsFromTheCentre) {
  Pixels px(100, 0);
  px[1 * 10 + 1] = 5;
  auto image = MakeGray(10, 10, px);
  // With a single 5 at x 1, y 1, the expected rect is left 1, top 1, bottom 5, right 5. Adding a 5
  // at x 9, y 8 widens it to bottom 9, right 10, and an all-zero image gives all zeros.
  QvUnsRect32 r = image->RectByValue(0);
  EXPECT_EQ((std::vector<u32>{r.left, r.top, r.bottom, r.right}), (std::vector<u32>{1, 1, 5, 5}));
  r = MakeGray(10, 10, Pixels(100, 0))->RectByValue(0);
  EXPECT_EQ((std::vector<u32>{r.left, r.top, r.bottom, r.right}), (std::vector<u32>{0, 0, 0, 0}));
  px[8 * 10 + 9] = 5;
  r = MakeGray(10, 10, px)->RectByValue(0);
  EXPECT_EQ((std::vector<u32>{r.left, r.top, r.bottom, r.right}), (std::vector<u32>{1, 1, 9, 10}));
}

TEST(QvGrayscaleImage, HistogramUtilities) {
  const u32 some[] = {5, 0, 3};
  const u32 full[] = {1, 2};
  u8 found = 9;
  // Counts the entries that are non-zero: 5 and 3 give 2.
  EXPECT_EQ(QvGrayscaleImage::CountHistogramUsed(some, 3), 2u);
  // Returns the index of the first zero entry and also stores it in found.
  EXPECT_EQ(QvGrayscaleImage::FindHistogramFirstUnused(some, 3, found), 1u);
  EXPECT_EQ(found, 1);
  // With no zero entry the result is the table size 2, and found becomes 0.
  EXPECT_EQ(QvGrayscaleImage::FindHistogramFirstUnused(full, 2, found), 2u);
  EXPECT_EQ(found, 0);
  // A null table raises kQvErrInternal.
  EXPECT_EQ(ErrorOf([] { QvGrayscaleImage::CountHistogramUsed(nullptr, 3); }), kQvErrInternal);
  EXPECT_EQ(ErrorOf([&] { QvGrayscaleImage::FindHistogramFirstUnused(nullptr, 3, found); }), kQvErrInternal);
}

TEST(QvGrayscaleImage, FromABitmapShowsTheSamePicture) {
  for (u8 black : {0, 1}) {
    SCOPED_TRACE(int(black));
    QvBitmapImage bitmap(3, 2, QvDefaultRowBytesProc, nullptr, 1);
    bitmap.SetBitmapBlackValue(black);
    bitmap.SetBackgroundColor(kQvBitmapWhite);
    {
      QvImageLock lock(bitmap);
      // Pixel (0, 0) gets the black bit, and pixels (1, 0) and (2, 1) get the other bit. The
      // picture therefore differs between the two black values while the drawn output must still
      // match.
      QvBitmapImage::SetPixel(lock.Pixels(), bitmap.GetRowBytes(), 0, 0, black);
      QvBitmapImage::SetPixel(lock.Pixels(), bitmap.GetRowBytes(), 1, 0, 1 - black);
      QvBitmapImage::SetPixel(lock.Pixels(), bitmap.GetRowBytes(), 2, 1, 1 - black);
    }
    QvGrayscaleImage grey(bitmap, QvDefaultRowBytesProc, nullptr);
    // Whatever the bitmap's black value, the grey image comes out with black value 255.
    EXPECT_EQ(grey.GetBlackValue(), 255);
    EXPECT_EQ(Drawn(grey), Drawn(bitmap));
    // The background keeps its colour too: white is value 0 under black value 255.
    EXPECT_EQ(grey.GetBackgroundColor(), 0);
  }
}

TEST(QvGrayscaleImage, ToIndexedKeepsBytesAndPicture) {
  for (u8 black : {0, 255}) {
    SCOPED_TRACE(int(black));
    auto grey = MakeGray(3, 2, {0, 1, 100, 200, 254, 255}, black);
    grey->SetFormatInfo(new TestRecord(1));
    std::unique_ptr<QvIndexedImage> indexed(grey->ToIndexed());
    const QvColorTable* ramp = indexed->GetColorTablePtr();
    // The ramp has 256 entries. Under black value 255 entry 1 is 254 and entry 255 is 0, so the
    // unchanged bytes still draw as before.
    ASSERT_EQ(ramp->GetTableSize(), 256u);
    EXPECT_EQ(ramp->GetTableColor(1).red, black ? 254 : 1);
    EXPECT_EQ(ramp->GetTableColor(255).green, black ? 0 : 255);
    EXPECT_EQ(Bytes(*indexed), Bytes(*grey));
    EXPECT_EQ(Drawn(*indexed), Drawn(*grey));
    EXPECT_EQ(indexed->GetBackgroundIndex(), 0);
    EXPECT_EQ(indexed->GetFormatInfo(), nullptr);
  }
  // An image of width 0 is refused with kQvErrParam.
  QvGrayscaleImage empty(0, 3, 0, 0, QvDefaultRowBytesProc, nullptr, 1);
  EXPECT_EQ(ErrorOf([&] { delete empty.ToIndexed(); }), kQvErrParam);
}

TEST(QvGrayscaleImage, ThresholdBitmaps) {
  const Pixels values{0, 1, 127, 128, 255};
  struct Case {
    u8 black, threshold;
    Pixels bits;  // 1 is black: the new bitmap's black value
  } cases[] = {
      {0, 255, {1, 1, 1, 1, 1}},
      {0, 0, {1, 0, 0, 0, 0}},
      {0, 127, {1, 1, 1, 0, 0}},
      // Under black value 255 the value 255 shows black and 0 white.
      {255, 0, {0, 0, 0, 0, 1}},
      {255, 127, {0, 0, 0, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.threshold) + 1000 * c.black);
    auto grey = MakeGray(5, 1, values, c.black);
    std::unique_ptr<QvBitmapImage> bitmap(grey->ToBitmap(c.threshold));
    // Every case yields black value 1 and a black background.
    EXPECT_EQ(bitmap->GetBitmapBlackValue(), 1);
    QvBitmapColor background;
    bitmap->GetBackgroundColor(background);
    EXPECT_EQ(background, kQvBitmapBlack);
    EXPECT_EQ(Bits(*bitmap), c.bits);
  }
}

TEST(QvGrayscaleImage, DitheredBitmaps) {
  struct Case {
    const char* what;
    u8 black;
    Pixels values;
    u32 width;
    Pixels bits;
  } cases[] = {
      {"white stays white", 0, Pixels(6, 255), 3, Pixels(6, 0)},
      {"black stays black", 0, Pixels(6, 0), 3, Pixels(6, 1)},
      // 128 is white with error -127 (q = -7, carry -49); 79 then goes black with q = 4, carry 28;
      // 156 is white again.
      {"a row of 128s", 0, Pixels(3, 128), 3, {0, 1, 0}},
      {"value 0 shows white under black value 255", 255, Pixels(4, 0), 2, Pixels(4, 0)},
      // Errors reach the next row: 100 goes black (e = 100, q = 6) and, with its right neighbour
      // (q = 2), pushes 5 x 6 + 3 x 2 into the pixel below, which turns 100 + 36 into white.
      {"errors go down", 0, {100, 255, 100, 255}, 2, {1, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The height is the value count over the width, for example 4 values at width 2 give 2 rows.
    const u32 h = u32(c.values.size() / c.width);
    auto grey = MakeGray(c.width, h, c.values, c.black);
    std::unique_ptr<QvBitmapImage> bitmap(grey->ToDitheredBitmap());
    EXPECT_EQ(Bits(*bitmap), c.bits);
  }
}
