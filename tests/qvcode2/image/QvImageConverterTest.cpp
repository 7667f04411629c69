/*
 * Tests QvImageConverter's conversions to RGB from grayscale, indexed, bitmap and plain sources,
 * plus its palette-to-grey map. Conversions go either into a new image or into a given one, which
 * is reshaped to the source's size. The helpers read an RGB image's raw bytes and fill a grey
 * image from a byte list under a lock. The checks cover black values, palette indexes with no
 * entry, carrying or clearing the format record, locks released afterwards, and refusing a frame
 * too large for RGB without touching a given destination.
 */
#include "qvcode2/image/QvImageConverter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "qvcode2/image/ImageTestSupport.h"
#include "qvcode2/image/QvBitmapImage.h"
#include "qvcode2/image/QvColorTable.h"
#include "qvcode2/image/QvGrayscaleImage.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/image/QvRGBImage.h"

namespace {

using Pixels = std::vector<u8>;

// Includes any row padding, as row bytes times height.
Pixels Bytes(const QvRGBImage& image) {
  QvImageLock lock(image);
  return Pixels(lock.Pixels(), lock.Pixels() + u64(image.GetRowBytes()) * image.GetHeight());
}

// Copies the values as one run from the first pixel.
std::unique_ptr<QvGrayscaleImage> MakeGray(u32 w, u32 h, const Pixels& values, u8 black) {
  auto image = std::make_unique<QvGrayscaleImage>(w, h, 0, black, QvDefaultRowBytesProc, nullptr, 1);
  QvImageLock lock(*image);
  std::copy(values.begin(), values.end(), lock.Pixels());
  return image;
}

}  // namespace

TEST(QvImageConverter, GrayscaleToRGBInBothBlackValues) {
  struct Case {
    u8 black;
    Pixels want;
  } cases[] = {
      {0, {0, 0, 0, 60, 60, 60, 255, 255, 255}},
      {255, {255, 255, 255, 195, 195, 195, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.black));
    auto grey = MakeGray(3, 1, {0, 60, 255}, c.black);
    grey->SetFormatInfo(new TestRecord(6));
    // A null destination makes a new image, which the caller owns.
    std::unique_ptr<QvRGBImage> rgb(QvImageConverter::ToRGB(grey.get(), nullptr));
    EXPECT_EQ(rgb->GetWidth(), 3u);
    EXPECT_EQ(rgb->GetHeight(), 1u);
    EXPECT_EQ(Bytes(*rgb), c.want);
    // This conversion carries the record, which the grey image's conversion operator does not.
    EXPECT_EQ(RecordValue(rgb->GetFormatInfo()), 6);
    // Neither image is left locked once ToRGB returns.
    EXPECT_FALSE(grey->IsLocked());
    EXPECT_FALSE(rgb->IsLocked());
  }
}

TEST(QvImageConverter, IndexedToRGBReadsOutOfRangeValuesAsBlack) {
  QvColorTable two(2);
  two.SetTableColor(0, 10, 20, 30);
  two.SetTableColor(1, 40, 50, 60);
  QvIndexedImage image(4, 1, &two, QvDefaultRowBytesProc, nullptr, 1);
  {
    QvImageLock lock(image);
    // The table has entries 0 and 1 only, so the values 2 and 255 have no colour.
    const u8 px[] = {1, 2, 0, 255};
    std::copy(std::begin(px), std::end(px), lock.Pixels());
  }
  std::unique_ptr<QvRGBImage> rgb(QvImageConverter::ToRGB(&image, nullptr));
  EXPECT_EQ(Bytes(*rgb), (Pixels{40, 50, 60, 0, 0, 0, 10, 20, 30, 0, 0, 0}));
  // The conversion operator draws the same way.
  const QvRGBImage value = image;
  EXPECT_EQ(Bytes(value), Bytes(*rgb));

  // Without any entry every pixel is black.
  image.GetColorTablePtr()->SetTableSize(0);
  QvImageConverter::ToRGB(&image, rgb.get());
  EXPECT_EQ(Bytes(*rgb), Pixels(12, 0));
}

TEST(QvImageConverter, BitmapToRGBInBothBlackValues) {
  for (u8 black : {0, 1}) {
    SCOPED_TRACE(int(black));
    QvBitmapImage bitmap(3, 2, QvDefaultRowBytesProc, nullptr, 1);
    bitmap.SetBitmapBlackValue(black);
    {
      QvImageLock lock(bitmap);
      // Clears both rows, so the only set bits are the two placed next.
      std::fill_n(lock.Pixels(), bitmap.GetRowBytes() * 2, 0);
      QvBitmapImage::SetPixel(lock.Pixels(), bitmap.GetRowBytes(), 1, 0, 1);
      QvBitmapImage::SetPixel(lock.Pixels(), bitmap.GetRowBytes(), 2, 1, 1);
    }
    std::unique_ptr<QvRGBImage> rgb(QvImageConverter::ToRGB(&bitmap, nullptr));
    // A set bit shows black under black value 1 and white under 0.
    const u8 one = black == 1 ? 0 : 255, zero = 255 - one;
    Pixels want;
    for (u8 v : {zero, one, zero, zero, zero, one}) want.insert(want.end(), {v, v, v});
    EXPECT_EQ(Bytes(*rgb), want);
  }
}

TEST(QvImageConverter, IntoAGivenImageOfAnotherSize) {
  QvRGBImage src(2, 2, QvDefaultRowBytesProc, nullptr, 1);
  src.SetBackgroundColor({1, 2, 3});
  src.SetBufferToBackground();
  QvRGBImage dst(5, 1, QvDefaultRowBytesProc, nullptr, 1);
  dst.SetFormatInfo(new TestRecord(1));
  // ToRGB returns the given destination, reshaped from 5 by 1 to the source's 2 by 2.
  EXPECT_EQ(QvImageConverter::ToRGB(&src, &dst), &dst);
  EXPECT_EQ(dst.GetWidth(), 2u);
  EXPECT_EQ(dst.GetHeight(), 2u);
  EXPECT_EQ(Bytes(dst), (Pixels{1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}));
  // The source has no record, so neither does the destination now.
  EXPECT_EQ(dst.GetFormatInfo(), nullptr);

  // An empty source empties the destination.
  QvGrayscaleImage empty(0, 2, 0, 0, QvDefaultRowBytesProc, nullptr, 1);
  // Width 0 passes through and the height 2 stays.
  QvImageConverter::ToRGB(&empty, &dst);
  EXPECT_EQ(dst.GetWidth(), 0u);
  EXPECT_EQ(dst.GetHeight(), 2u);

  // A null source and a null destination for SetupDestImage both raise kQvErrInternal.
  EXPECT_EQ(ErrorOf([] { QvImageConverter::ToRGB(nullptr, nullptr); }), kQvErrInternal);
  EXPECT_EQ(ErrorOf([&] { QvImageConverter::SetupDestImage(&src, nullptr); }), kQvErrInternal);
}

TEST(QvImageConverter, AFrameTooLargeForRGBIsRefusedNotDrawnShort) {
  // 40000 x 40000 pixels need 4.8 GB in RGB. A source without channels holds no pixels of its own.
  QvRealImage huge(40000, 40000, 8, 0, QvDefaultRowBytesProc, nullptr, kQvImageTypePlain, 0);
  CountingBuffer::sLiveObjects = 0;
  // At 3 bytes per pixel, 40000 × 40000 × 3 is 4.8 billion, beyond u32. The new image is refused
  // with kQvErrMemory.
  EXPECT_EQ(ErrorOf([&] { delete QvImageConverter::ToRGB(&huge, nullptr); }), kQvErrMemory);

  QvRGBImage dst(2, 1, QvDefaultRowBytesProc, new CountingBuffer, 1);
  dst.SetBackgroundColor({4, 4, 4});
  dst.SetBufferToBackground();
  EXPECT_EQ(ErrorOf([&] { QvImageConverter::ToRGB(&huge, &dst); }), kQvErrMemory);
  EXPECT_EQ(dst.GetWidth(), 2u);
  EXPECT_EQ(Bytes(dst), Pixels(6, 4));
  // The given destination keeps its size and its fill of 4, and its buffer is the only counted one
  // left alive.
  EXPECT_EQ(CountingBuffer::sLiveObjects, 1);
}

TEST(QvImageConverter, GrayMapOfAPalette) {
  QvColorTable palette(6);
  palette.SetTableColor(0, 37, 37, 37);     // grey entries keep their level exactly
  palette.SetTableColor(1, 255, 255, 255);  // white stays white
  palette.SetTableColor(2, 255, 0, 0);
  palette.SetTableColor(3, 0, 255, 0);
  palette.SetTableColor(4, 0, 0, 255);
  palette.SetTableColor(5, 255, 255, 254);  // 254.886 truncated
  u8 map[256];
  std::fill(std::begin(map), std::end(map), 0xAA);
  // The 0xAA prefill shows that all 256 entries get written. Grey entries use the same float
  // weights as the RGB conversion, so 255, 255, 254 gives 76.245 + 149.685 + 28.956 = 254.886.
  QvImageConverter::MakeGrayMap(&palette, map);
  EXPECT_EQ(Pixels(map, map + 6), (Pixels{37, 255, 76, 149, 29, 254}));
  // Pixel values past the palette read as black.
  EXPECT_EQ(Pixels(map + 6, map + 256), Pixels(250, 0));

  // Either null argument raises kQvErrInternal.
  EXPECT_EQ(ErrorOf([&] { QvImageConverter::MakeGrayMap(nullptr, map); }), kQvErrInternal);
  EXPECT_EQ(ErrorOf([&] { QvImageConverter::MakeGrayMap(&palette, nullptr); }), kQvErrInternal);
}
