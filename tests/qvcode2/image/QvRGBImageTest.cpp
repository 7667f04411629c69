/*
 * Checks QvRGBImage, an image of three 8-bit bytes (R, G, B) per pixel. The tests cover new images
 * and background fill, copying, drawing into other pixel layouts, cropping, resizing in both
 * modes, cleanup after a failed resize, sharpening, histograms, conversion to a 1-bit bitmap, and
 * painting through a mask. The helpers MakeRGB and Bytes move pixels in and out one row at a time,
 * so the expected values are tightly packed whatever padding the rows carry.
 */
#include "qvcode2/image/QvRGBImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "qvcode2/image/ImageTestSupport.h"
#include "qvcode2/image/QvBitmapImage.h"

namespace {

using Pixels = std::vector<u8>;

// Each row copies w * 3 packed bytes into rows spaced GetRowBytes apart. The u64 cast keeps the
// destination offset from wrapping in 32 bits. When buffer is nullptr, the image's default storage
// is used.
std::unique_ptr<QvRGBImage> MakeRGB(u32 w, u32 h, const Pixels& bytes, QvBaseBuffer* buffer = nullptr) {
  auto image = std::make_unique<QvRGBImage>(w, h, QvDefaultRowBytesProc, buffer, 1);
  QvImageLock lock(*image);
  for (u32 y = 0; y < h; ++y)
    std::copy_n(bytes.begin() + y * w * 3, w * 3, lock.Pixels() + u64(y) * image->GetRowBytes());
  return image;
}

// This is the inverse of MakeRGB: it drops row padding, so the result always holds width * height
// * 3 bytes.
Pixels Bytes(const QvRGBImage& image) {
  QvImageLock lock(image);
  Pixels out;
  for (u32 y = 0; y < image.GetHeight(); ++y) {
    const u8* row = lock.Pixels() + u64(y) * image.GetRowBytes();
    out.insert(out.end(), row, row + image.GetWidth() * 3);
  }
  return out;
}

QvRGBColor Background(const QvRGBImage& image) {
  QvRGBColor c;
  // The colour is returned through an out parameter, which this wrapper turns into a value.
  image.GetBackgroundColor(c);
  return c;
}

}  // namespace

TEST(QvRGBImage, NewImagesAreBlackAndFillWithTheirBackground) {
  QvRGBImage image(4, 2, QvDefaultRowBytesProc, nullptr, 1);
  EXPECT_EQ(image.GetImageType(), kQvImageTypeRGB);
  // 4 pixels x 3 bytes gives 12; the default procedure adds no padding.
  EXPECT_EQ(image.GetRowBytes(), 12u);
  EXPECT_EQ(Bytes(image), Pixels(24, 0));
  EXPECT_EQ(Background(image).red, 0);

  image.SetBackgroundColor({1, 2, 3});
  // Every pixel takes the background colour (1, 2, 3), as the 8-pixel expectation below spells
  // out.
  image.SetBufferToBackground();
  Pixels want;
  for (int i = 0; i < 8; ++i) want.insert(want.end(), {1, 2, 3});
  EXPECT_EQ(Bytes(image), want);

  // Rows padded to four bytes keep their padding out of the fill.
  QvRGBImage padded(1, 2, Qv32AlignRowBytesProc, nullptr, 1);
  padded.SetBackgroundColor({9, 9, 9});
  padded.SetBufferToBackground();
  QvImageLock lock(padded);
  // A 1-pixel row is 3 bytes padded to 4 by the aligned procedure, and the pad byte stays 0 after
  // the fill.
  EXPECT_EQ(Pixels(lock.Pixels(), lock.Pixels() + 8), (Pixels{9, 9, 9, 0, 9, 9, 9, 0}));
}

TEST(QvRGBImage, AssignmentAndDuplicateCopyEverything) {
  auto src = MakeRGB(2, 1, {1, 2, 3, 4, 5, 6});
  src->SetBackgroundColor({7, 8, 9});
  src->SetClientValue(42);
  src->SetFormatInfo(new TestRecord(5));

  // Duplicate returns a QvImage* owned by the caller, and the cast confirms that the copy is still
  // a QvRGBImage.
  std::unique_ptr<QvImage> dup(src->Duplicate());
  auto* copy = dynamic_cast<QvRGBImage*>(dup.get());
  ASSERT_NE(copy, nullptr);
  // The copy constructor takes its own row-bytes procedure and buffer, yet pixels, background,
  // client value and format record all carry over.
  QvRGBImage constructed(*src, QvDefaultRowBytesProc, nullptr);
  for (QvRGBImage* c : {copy, &constructed}) {
    EXPECT_EQ(Bytes(*c), Bytes(*src));
    EXPECT_EQ(Background(*c).blue, 9);
    EXPECT_EQ(c->GetClientValue(), 42u);
    EXPECT_EQ(RecordValue(c->GetFormatInfo()), 5);
  }
  *copy = *copy;
  EXPECT_EQ(Bytes(*copy), Bytes(*src));
}

TEST(QvRGBImage, DrawAsRGBFollowsTheDrawingConvention) {
  auto image = MakeRGB(3, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18});
  // The display layout: four bytes a pixel, colour in bytes 1 to 3, byte 0 untouched.
  Pixels dst(2 * 2 * 4, 0xEE);
  // The rectangle is left 1, top 0, bottom 2, right 3, so columns 1 and 2 of both rows land in
  // 8-byte rows of two 4-byte pixels.
  image->DrawAsRGB({1, 0, 2, 3}, {0, 0}, 8, 4, 1, 2, 3, dst.data());
  EXPECT_EQ(dst, (Pixels{0xEE, 4, 5, 6, 0xEE, 7, 8, 9, 0xEE, 13, 14, 15, 0xEE, 16, 17, 18}));

  // Packed R, G, B at an offset in a wider buffer.
  Pixels packed(3 * 2 * 3, 0);
  // Pixel (2, 1) goes to point (1, 1) of 9-byte rows with 3-byte pixels: offset 9 + 3 = 12. That
  // gives bytes 12 to 14, and nothing else is written.
  image->DrawAsRGB({2, 1, 2, 3}, {1, 1}, 9, 3, 0, 1, 2, packed.data());
  EXPECT_EQ(Pixels(packed.begin() + 12, packed.end()), (Pixels{16, 17, 18, 0, 0, 0}));
  EXPECT_EQ(Pixels(packed.begin(), packed.begin() + 12), Pixels(12, 0));

  // Bottom 3 is past the 2-row height, so the draw is refused before anything is written.
  EXPECT_EQ(ErrorOf([&] { image->DrawAsRGB({0, 0, 3, 1}, {0, 0}, 9, 3, 0, 1, 2, packed.data()); }), kQvErrParam);
}

TEST(QvRGBImage, PiecesStartWithABlackBackground) {
  auto image = MakeRGB(5, 4, Pixels(60, 50));
  image->SetBackgroundColor({1, 1, 1});
  image->SetFormatInfo(new TestRecord(3));
  // Columns 2 to 4 and rows 1 to 2 give a 3 x 2 piece. Its pixels and format record are copied,
  // but not the background colour (1, 1, 1).
  std::unique_ptr<QvImage> got(image->Get({2, 1, 3, 5}));
  auto* piece = dynamic_cast<QvRGBImage*>(got.get());
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(piece->GetWidth(), 3u);
  EXPECT_EQ(piece->GetHeight(), 2u);
  EXPECT_EQ(Bytes(*piece), Pixels(18, 50));
  EXPECT_EQ(Background(*piece).red, 0);
  EXPECT_EQ(RecordValue(piece->GetFormatInfo()), 3);
}

TEST(QvRGBImage, ResizeKeepsBackgroundAndRecordInBothModes) {
  auto image = MakeRGB(2, 1, {10, 20, 30, 30, 40, 50});
  image->SetBackgroundColor({4, 5, 6});
  image->SetFormatInfo(new TestRecord(8));
  struct Case {
    u8 quick;
    Pixels want;
  } cases[] = {
      // Averaging under the new pixel.
      {1, {20, 30, 40}},
      // Spreading each half: (v x 512 x 1024) >> 20 from each source pixel.
      {0, {5 + 15, 10 + 20, 15 + 25}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.quick));
    // The 2 x 1 image shrinks to 1 x 1. Both modes reach the same colour here, and both keep the
    // background and the format record.
    std::unique_ptr<QvRGBImage> small(image->Resize(c.quick, 1, 1));
    EXPECT_EQ(Bytes(*small), c.want);
    EXPECT_EQ(Background(*small).green, 5);
    EXPECT_EQ(RecordValue(small->GetFormatInfo()), 8);
  }
  // The two-argument virtual Resize, called through the base class, gives the same averaged
  // colour.
  std::unique_ptr<QvImage> virtualResize(static_cast<QvImage*>(image.get())->Resize(1, 1));
  EXPECT_EQ(Bytes(*dynamic_cast<QvRGBImage*>(virtualResize.get())), (Pixels{20, 30, 40}));

  // Enlarging one pixel gives its colour everywhere, either way.
  auto one = MakeRGB(1, 1, {200, 100, 50});
  for (u8 quick : {0, 1}) {
    std::unique_ptr<QvRGBImage> big(one->Resize(quick, 3, 2));
    Pixels want;
    for (int i = 0; i < 6; ++i) want.insert(want.end(), {200, 100, 50});
    EXPECT_EQ(Bytes(*big), want) << int(quick);
  }

  auto five = MakeRGB(5, 3, Pixels(45, 1));
  // Half of 5 x 3 is 2.5 x 1.5, and the size is cut down to 2 x 1.
  std::unique_ptr<QvRGBImage> half(five->QuickResize(0.5f));
  EXPECT_EQ(half->GetWidth(), 2u);
  EXPECT_EQ(half->GetHeight(), 1u);
}

TEST(QvRGBImage, FailedResizeLeaksNothing) {
  // The counters are static, so they are reset to keep earlier tests from skewing the counts.
  CountingBuffer::sLiveObjects = CountingBuffer::sLiveBlocks = 0;
  {
    auto* buffer = new CountingBuffer;
    // The buffer works while MakeRGB fills the image, and fails only from here on.
    auto image = MakeRGB(2, 2, Pixels(12, 1), buffer);
    // The new image's buffer is a clone of this one's, so it fails to allocate too.
    buffer->failAlloc = true;
    // Both a small size and one past 32 bits fail with kQvErrMemory, and the image is left
    // unlocked.
    EXPECT_EQ(ErrorOf([&] { delete image->Resize(0, 4, 4); }), kQvErrMemory);
    EXPECT_EQ(ErrorOf([&] { delete image->Resize(1, 40000, 40000); }), kQvErrMemory);
    // Only the image's own buffer is still alive: the clones made for the failed results were
    // freed.
    EXPECT_EQ(CountingBuffer::sLiveObjects, 1);
    EXPECT_FALSE(image->IsLocked());
  }
  EXPECT_EQ(CountingBuffer::sLiveObjects, 0);
  EXPECT_EQ(CountingBuffer::sLiveBlocks, 0);
}

TEST(QvRGBImage, SharpenData) {
  // Too small or flat: nothing changes.
  for (auto [w, h] : {std::pair{2u, 5u}, std::pair{5u, 2u}, std::pair{4u, 4u}}) {
    Pixels flat(w * h * 3, 90);
    if (w < 3 || h < 3) flat[4] = 200;
    auto image = MakeRGB(w, h, flat);
    image->SharpenData(32);
    EXPECT_EQ(Bytes(*image), flat) << w << "x" << h;
  }

  // Row 1 reads 0, 100, 100, 0 in red. The second 100 is sharpened against its left neighbour's
  // new value (187), not the old one, which would give 187 again.
  Pixels px(4 * 3 * 3, 0);
  // Offset (4 + 1) x 3 is the red byte of pixel (1, 1), in 4-pixel rows of 3 bytes.
  px[(4 + 1) * 3] = 100;
  px[(4 + 2) * 3] = 100;
  auto image = MakeRGB(4, 3, px);
  image->SharpenData(32);
  const Pixels out = Bytes(*image);
  EXPECT_EQ(out[(4 + 1) * 3], 187);  // mean 500 / 36 = 13; (87 x 32 >> 5) + 100
  EXPECT_EQ(out[(4 + 2) * 3], 175);  // mean 935 / 36 = 25; (75 x 32 >> 5) + 100
  // Green is zero everywhere, so sharpening leaves it at zero.
  EXPECT_EQ(out[(4 + 1) * 3 + 1], 0);

  // Results are kept within 0 to 255.
  Pixels centre(27, 0);
  // Byte 12 is the red of the centre pixel (1, 1) in a 3 x 3 image.
  centre[12] = 100;
  auto clampHigh = MakeRGB(3, 3, centre), clampLow = MakeRGB(3, 3, centre);
  // Amounts of +200 and -200 push the centre far past 255 and below 0, and the results are
  // clamped.
  clampHigh->SharpenData(200);
  clampLow->SharpenData(-200);
  EXPECT_EQ(Bytes(*clampHigh)[12], 255);
  EXPECT_EQ(Bytes(*clampLow)[12], 0);

  // The lock stays held to the end of the test, so SharpenData on a locked image is refused.
  QvImageLock lock(*image);
  EXPECT_EQ(ErrorOf([&] { image->SharpenData(32); }), kQvErrParam);
  QvRGBImage empty(0, 3, QvDefaultRowBytesProc, nullptr, 1);
  EXPECT_EQ(ErrorOf([&] { empty.SharpenData(32); }), kQvErrParam);
}

TEST(QvRGBImage, CalcHistogram) {
  // The colours appear in the order 1, 2, 1, 3. That gives three entries in first-seen order:
  // colour 1 counted twice, then 2, then 3, with the fourth slot left at count 0.
  auto image = MakeRGB(4, 1, {1, 1, 1, 2, 2, 2, 1, 1, 1, 3, 3, 3});
  QvRGBHistEntry24Bit entries[4];
  u8 overflow = 9;
  u32 count = 0;
  // overflow starts at 9 to show the call overwrites it.
  image->CalcHistogram(entries, 4, overflow, count);
  EXPECT_EQ(overflow, 0);
  ASSERT_EQ(count, 3u);
  EXPECT_EQ(entries[0].red, 1);
  EXPECT_EQ(entries[0].count, 2u);
  EXPECT_EQ(entries[1].green, 2);
  EXPECT_EQ(entries[2].count, 1u);
  EXPECT_EQ(entries[3].count, 0u);

  // Three colours do not fit in two entries, so overflow is set to 1; count still reads 3.
  image->CalcHistogram(entries, 2, overflow, count);
  EXPECT_EQ(overflow, 1);
  EXPECT_EQ(count, 3u);

  EXPECT_EQ(ErrorOf([&] { image->CalcHistogram(nullptr, 4, overflow, count); }), kQvErrInternal);
  QvRGBImage empty(0, 0, QvDefaultRowBytesProc, nullptr, 1);
  // An empty image and a locked image both give kQvErrUnhandled, while a null table gives
  // kQvErrInternal.
  EXPECT_EQ(ErrorOf([&] { empty.CalcHistogram(entries, 4, overflow, count); }), kQvErrUnhandled);
  QvImageLock lock(*image);
  EXPECT_EQ(ErrorOf([&] { image->CalcHistogram(entries, 4, overflow, count); }), kQvErrUnhandled);
}

TEST(QvRGBImage, ToBitmapByLuminance) {
  // 128 grey sums to exactly 128.0, not above it.
  auto image = MakeRGB(4, 1, {128, 128, 128, 129, 129, 129, 255, 0, 0, 0, 255, 0});
  std::unique_ptr<QvBitmapImage> bitmap(image->ToBitmap());
  ASSERT_EQ(bitmap->GetBitmapBlackValue(), 1);
  QvImageLock lock(*bitmap);
  const u32 rb = bitmap->GetRowBytes();
  // Black is the bitmap's black value 1; red (76.2) is dark, green (149.7) light.
  EXPECT_EQ(QvBitmapImage::GetPixel(lock.Pixels(), rb, 0, 0), 1);
  EXPECT_EQ(QvBitmapImage::GetPixel(lock.Pixels(), rb, 1, 0), 0);
  EXPECT_EQ(QvBitmapImage::GetPixel(lock.Pixels(), rb, 2, 0), 1);
  EXPECT_EQ(QvBitmapImage::GetPixel(lock.Pixels(), rb, 3, 0), 0);

  // A zero-height image and a locked image are both refused with kQvErrParam.
  QvRGBImage empty(3, 0, QvDefaultRowBytesProc, nullptr, 1);
  EXPECT_EQ(ErrorOf([&] { delete empty.ToBitmap(); }), kQvErrParam);
  QvImageLock held(*image);
  EXPECT_EQ(ErrorOf([&] { delete image->ToBitmap(); }), kQvErrParam);
}

TEST(QvRGBImage, ApplyMaskPaintsWhereBitsAreSet) {
  QvBitmapImage mask(3, 2, QvDefaultRowBytesProc, nullptr, 1);
  {
    QvImageLock lock(mask);
    // With the default procedure, each 3-bit row fits in one byte, so two bytes clear both rows.
    std::fill_n(lock.Pixels(), 2, 0);
    QvBitmapImage::SetPixel(lock.Pixels(), mask.GetRowBytes(), 1, 0, 1);
    QvBitmapImage::SetPixel(lock.Pixels(), mask.GetRowBytes(), 0, 1, 1);
  }
  // The black value is not consulted: the set bits are painted either way.
  for (u8 black : {0, 1}) {
    mask.SetBitmapBlackValue(black);
    auto image = MakeRGB(2, 2, Pixels(12, 7));
    image->ApplyMask(&mask, nullptr);
    // Mask bits (1, 0) and (0, 1) are set, so those two pixels turn white when no colour is given.
    EXPECT_EQ(Bytes(*image), (Pixels{7, 7, 7, 255, 255, 255, 255, 255, 255, 7, 7, 7})) << int(black);
  }
  auto image = MakeRGB(2, 1, Pixels(6, 7));
  const QvRGBColor red{200, 0, 0};
  // Only mask row 0 is used for this 2 x 1 image, and its bit at x = 1 paints the given red.
  image->ApplyMask(&mask, &red);
  EXPECT_EQ(Bytes(*image), (Pixels{7, 7, 7, 200, 0, 0}));

  // A mask smaller than the image would be read past its rows.
  auto wide = MakeRGB(4, 1, Pixels(12, 7));
  // The image must fit inside the mask: 4 wide against 3 and 3 high against 2 are refused, and the
  // refused image keeps its pixels.
  EXPECT_EQ(ErrorOf([&] { wide->ApplyMask(&mask, nullptr); }), kQvErrParam);
  auto tall = MakeRGB(1, 3, Pixels(9, 7));
  EXPECT_EQ(ErrorOf([&] { tall->ApplyMask(&mask, nullptr); }), kQvErrParam);
  EXPECT_EQ(Bytes(*wide), Pixels(12, 7));
  EXPECT_EQ(ErrorOf([&] { wide->ApplyMask(nullptr, nullptr); }), kQvErrInternal);
}
