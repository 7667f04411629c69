/*
 * Tests QvGWorldImage, an image kept in a host offscreen, on the headless host. It covers each
 * offscreen type's reported layout, drawing every depth to packed RGB, refusal of out-of-range
 * rectangles, duplication and adopted offscreens, resizing, cropping, pasting and conversion to
 * the plain image classes. The fixture starts the headless host before each test and stops it
 * after, so offscreens exist only while it runs. Pixel writes raw bytes through LockImage, and
 * each write is followed by UnlockImage. Rgb renders a whole image, so results compare as byte
 * vectors.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/host/HeadlessHost.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/image/QvBitmapImage.h"
#include "qvcode2/image/QvColorTable.h"
#include "qvcode2/image/QvGWorldImage.h"
#include "qvcode2/image/QvGrayscaleImage.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/image/QvRGBImage.h"

namespace {

class QvGWorldImageTest : public ::testing::Test {
 protected:
  // Every offscreen needs the host running.
  void SetUp() override { host::StartHeadless(64, 48); }
  void TearDown() override { host::StopHost(); }
};

// The image drawn as packed R, G, B.
std::vector<u8> Rgb(const QvImage& image) {
  // The buffer is prefilled with 0xEE so any byte the draw misses shows. The rectangle (left 0,
  // top 0, bottom height, right width) covers the whole image.
  std::vector<u8> out(size_t(image.GetWidth()) * image.GetHeight() * 3, 0xEE);
  image.DrawAsRGB(QvUnsRect32{0, 0, image.GetHeight(), image.GetWidth()}, QvUnsPoint32{0, 0}, image.GetWidth() * 3, 3,
                  0, 1, 2, out.data());
  return out;
}

u8* Pixel(QvGWorldImage& image, u32 x, u32 y, u32 bytes) {
  // Locks the image and answers the byte address of (x, y). For 1-bit images, callers pass 0 bytes
  // per pixel and index the row's bytes themselves. The u64 arithmetic keeps large offsets from
  // wrapping.
  return static_cast<u8*>(image.LockImage()) + u64(y) * image.GetRowBytes() + u64(x) * bytes;
}

QvColorTable SixteenColours() {
  QvColorTable t(16);
  // Entry i is (16i, 255 - 16i, 3i), so entry 0 is pure green and entry 2 is (32, 223, 6).
  for (u32 i = 0; i < 16; ++i) t.SetTableColor(i, u8(i * 16), u8(255 - i * 16), u8(i * 3));
  return t;
}

}  // namespace

TEST_F(QvGWorldImageTest, EveryTypeReportsItsLayoutFromTheOffscreen) {
  const QvColorTable colours = SixteenColours();
  struct Case {
    QvGWorldType type;
    QvImageType tag;
    u16 bits, channels;
    SInt16 pixelSize;
  } cases[] = {
      {kQvGWorld1Bit, kQvImageTypeGray, 1, 1, 1},          {kQvGWorld8BitGray, kQvImageTypeGray, 8, 1, 8},
      {kQvGWorld8BitIndexed, kQvImageTypeIndexed, 8, 1, 8}, {kQvGWorld16Bit, kQvImageTypeRGB, 16, 1, 16},
      {kQvGWorld32Bit, kQvImageTypeRGB32, 8, 4, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    // Only the indexed type takes a colour table.
    QvGWorldImage image(21, 5, c.type, c.type == kQvGWorld8BitIndexed ? &colours : nullptr, 1);
    ASSERT_NE(image.GetGWorldPtr(), nullptr);
    EXPECT_EQ(image.GetGWorldType(), c.type);
    EXPECT_EQ(image.GetImageType(), c.tag);
    EXPECT_EQ(image.GetBitsPerChannel(), c.bits);
    EXPECT_EQ(image.GetChannels(), c.channels);
    EXPECT_EQ(image.GetWidth(), 21u);
    EXPECT_EQ(image.GetHeight(), 5u);
    // Row bytes come from the offscreen's pixel map rather than being computed from the width.
    EXPECT_EQ(image.GetRowBytes(), u32(GetPixRowBytes(GetGWorldPixMap(image.GetGWorldPtr()))));
    EXPECT_EQ((**GetGWorldPixMap(image.GetGWorldPtr())).pixelSize, c.pixelSize);
    // fill clears every byte.
    const u8* p = static_cast<const u8*>(image.LockImage());
    // A new offscreen is cleared: every byte of the 5 rows is 0.
    EXPECT_EQ(std::count(p, p + u64(image.GetRowBytes()) * 5, 0), image.GetRowBytes() * 5);
    image.UnlockImage();
  }

  // An indexed offscreen from 16 colours has 256 entries, the rest black, under a fresh seed.
  QvGWorldImage indexed(2, 2, kQvGWorld8BitIndexed, &colours, 1);
  const ColorTable& t = **(**GetGWorldPixMap(indexed.GetGWorldPtr())).pmTable;
  // ctSize holds the entry count minus one, so 255 means 256 entries.
  EXPECT_EQ(t.ctSize, 255);
  EXPECT_NE(t.ctSeed, 8);
  EXPECT_NE(t.ctSeed, 40);
  // Colour components are 16-bit, so entry 1's 8-bit red of 16 is stored as 16 * 256. Entries 16
  // and beyond are black.
  EXPECT_EQ(t.ctTable[1].rgb.red, 16 * 256);
  EXPECT_EQ(t.ctTable[16].rgb.red | t.ctTable[16].rgb.green | t.ctTable[255].rgb.blue, 0);
}

TEST_F(QvGWorldImageTest, DrawsEveryDepthAsRGB) {
  QvGWorldImage deep(3, 1, kQvGWorld16Bit, nullptr, 1);
  auto* p16 = reinterpret_cast<u16*>(Pixel(deep, 0, 0, 2));
  // Each 16-bit pixel holds 5-bit fields with red in bits 10 to 14, so 0x7FFF is white and 0x7C00
  // pure red.
  p16[0] = 0x7FFF, p16[1] = 0x0000, p16[2] = 0x7C00;
  deep.UnlockImage();
  EXPECT_EQ(Rgb(deep), (std::vector<u8>{255, 255, 255, 0, 0, 0, 255, 0, 0}));

  QvGWorldImage bits(2, 1, kQvGWorld1Bit, nullptr, 1);
  *Pixel(bits, 0, 0, 0) = 0x80;
  bits.UnlockImage();
  // The set high bit makes pixel 0 black; the clear bit draws white.
  EXPECT_EQ(Rgb(bits), (std::vector<u8>{0, 0, 0, 255, 255, 255}));

  const QvColorTable colours = SixteenColours();
  QvGWorldImage indexed(2, 1, kQvGWorld8BitIndexed, &colours, 1);
  u8* p8 = Pixel(indexed, 0, 0, 1);
  p8[0] = 2, p8[1] = 200;  // past the given colours: black
  indexed.UnlockImage();
  // Index 2 draws SixteenColours' entry 2; index 200 lies past the 16 given entries and draws
  // black.
  EXPECT_EQ(Rgb(indexed), (std::vector<u8>{32, 223, 6, 0, 0, 0}));

  QvGWorldImage grey(1, 1, kQvGWorld8BitGray, nullptr, 1);
  EXPECT_EQ(Rgb(grey), (std::vector<u8>{255, 255, 255}));  // index 0 of the grey table is white

  QvGWorldImage rgb(1, 1, kQvGWorld32Bit, nullptr, 1);
  u8* p32 = Pixel(rgb, 0, 0, 4);
  p32[0] = 9, p32[1] = 10, p32[2] = 20, p32[3] = 30;
  rgb.UnlockImage();
  // Byte 0 of each 32-bit pixel is ignored; bytes 1 to 3 are red, green and blue.
  EXPECT_EQ(Rgb(rgb), (std::vector<u8>{10, 20, 30}));
}

// A rectangle reaching past the offscreen would read beyond its pixels: it raises 21 and draws
// nothing, at every depth; an empty one inside draws nothing.
TEST_F(QvGWorldImageTest, DrawAsRGBRefusesRectanglesOutsideTheImage) {
  const QvColorTable colours = SixteenColours();
  const QvUnsRect32 outside[] = {
      {0, 0, 200, 200},  // left, top, bottom, right
      {0, 0, 100, 101},  // one column too far
      {0, 0, 101, 100},  // one row too far
      {50, 0, 100, 40},  // left beyond right
      {0, 60, 50, 100},  // top beyond bottom
  };
  // Every depth gets the same rectangles, so the range check must not depend on the pixel format.
  for (QvGWorldType type : {kQvGWorld1Bit, kQvGWorld8BitGray, kQvGWorld8BitIndexed, kQvGWorld16Bit, kQvGWorld32Bit}) {
    QvGWorldImage image(100, 100, type, type == kQvGWorld8BitIndexed ? &colours : nullptr, 1);
    for (const QvUnsRect32& r : outside) {
      SCOPED_TRACE(testing::Message() << "type " << int(type) << " rect " << r.left << "," << r.top << "," << r.bottom
                                      << "," << r.right);
      std::vector<u8> target(200 * 200 * 3, 0xEE);
      try {
        image.DrawAsRGB(r, QvUnsPoint32{0, 0}, 200 * 3, 3, 0, 1, 2, target.data());
        ADD_FAILURE() << "no error";
      } catch (const QvErrorCode& e) {
        EXPECT_EQ(e.GetErrorCode(), u32(kQvErrParam));
      }
      // No byte of the target changed, so the rectangle is checked before any drawing.
      EXPECT_EQ(std::count(target.begin(), target.end(), 0xEE), std::ptrdiff_t(target.size()));
    }
    std::vector<u8> target(3, 0xEE);
    // A zero-size rectangle at the far corner, with edges equal to the width and height, is
    // accepted and draws nothing.
    image.DrawAsRGB(QvUnsRect32{100, 100, 100, 100}, QvUnsPoint32{0, 0}, 3, 3, 0, 1, 2, target.data());
    EXPECT_EQ(target, std::vector<u8>(3, 0xEE));
  }
}

TEST_F(QvGWorldImageTest, DuplicateCopiesThePixelsIntoAnOffscreenOfItsOwn) {
  QvGWorldImage image(100, 100, kQvGWorld32Bit, nullptr, 1);
  u8* p = Pixel(image, 99, 99, 4);
  p[1] = 200, p[2] = 100, p[3] = 50;
  image.UnlockImage();
  image.SetClientValue(7);
  // The pixel at (99, 99) shows that the whole offscreen is copied, last row included, along with
  // the client value.
  std::unique_ptr<QvImage> copy(image.Duplicate());
  auto* dup = dynamic_cast<QvGWorldImage*>(copy.get());
  ASSERT_NE(dup, nullptr);
  EXPECT_NE(dup->GetGWorldPtr(), image.GetGWorldPtr());
  EXPECT_EQ(dup->GetWidth(), 100u);
  EXPECT_EQ(dup->GetClientValue(), 7u);
  EXPECT_EQ(Rgb(*dup), Rgb(image));

  // An image adopting someone else's offscreen never disposes of it; its duplicate is its own.
  GWorldPtr world = nullptr;
  const Rect bounds{0, 0, 2, 3};
  // Rect order is top, left, bottom, right, so this offscreen is 3 wide and 2 tall at depth 8.
  ASSERT_EQ(NewGWorld(&world, 8, &bounds, nullptr, nullptr, 0), noErr);
  {
    // With 1 the image uses the given offscreen itself, and depth 8 reads as the indexed type;
    // with 0, below, it builds one of its own.
    QvGWorldImage adopted(world, 1);
    EXPECT_EQ(adopted.GetGWorldPtr(), world);
    EXPECT_EQ(adopted.GetGWorldType(), kQvGWorld8BitIndexed);
    std::unique_ptr<QvImage> again(adopted.Duplicate());
    EXPECT_EQ(Rgb(*again), Rgb(adopted));
    QvGWorldImage fresh(world, 0);
    EXPECT_NE(fresh.GetGWorldPtr(), world);
    EXPECT_EQ(fresh.GetWidth(), 3u);
  }
  EXPECT_EQ((**GetGWorldPixMap(world)).pixelSize, 8);
  DisposeGWorld(world);
}

TEST_F(QvGWorldImageTest, ResizeCropAndPaste) {
  const QvColorTable colours = SixteenColours();
  for (QvGWorldType type : {kQvGWorld1Bit, kQvGWorld16Bit}) {
    // A clear 1-bit offscreen draws white and a zeroed 16-bit one draws black, so each resized
    // result stays uniform.
    QvGWorldImage image(4, 4, type, nullptr, 0);
    std::unique_ptr<QvImage> resized(image.Resize(8, 2));
    ASSERT_NE(resized, nullptr);
    EXPECT_EQ(resized->GetWidth(), 8u);
    const std::vector<u8> rgb = Rgb(*resized);
    EXPECT_EQ(rgb, std::vector<u8>(rgb.size(), type == kQvGWorld1Bit ? 255 : 0));  // cleared
  }
  QvGWorldImage rgb(4, 4, kQvGWorld32Bit, nullptr, 1);
  for (u32 y = 0; y < 4; ++y) {
    for (u32 x = 0; x < 4; ++x) {
      // Byte 2 is green. The image is unlocked after every write because Pixel locks it each time.
      Pixel(rgb, x, y, 4)[2] = 200;
      rgb.UnlockImage();
    }
  }
  std::unique_ptr<QvImage> half(rgb.Resize(2, 2));
  // Halving a uniform image keeps green 200 in each of the 4 pixels.
  EXPECT_EQ(Rgb(*half), (std::vector<u8>{0, 200, 0, 0, 200, 0, 0, 200, 0, 0, 200, 0}));

  QvGWorldImage indexed(4, 4, kQvGWorld8BitIndexed, &colours, 1);
  std::unique_ptr<QvImage> bigger(indexed.Resize(8, 8));
  EXPECT_EQ(dynamic_cast<QvGWorldImage&>(*bigger).GetGWorldType(), kQvGWorld8BitIndexed);
  for (u32 i = 0; i < 64; ++i) {
    // The new pixels are index 0, and entry 0 of SixteenColours is pure green.
    EXPECT_EQ(Rgb(*bigger)[i * 3 + 1], 255) << i;  // entry 0 of the table is green
  }

  // Crop and paste by type, with the image operations.
  Pixel(rgb, 3, 3, 4)[1] = 99;
  rgb.UnlockImage();
  // The rectangle left 2, top 2, bottom 4, right 4 gives a 2 x 2 piece. In it, (3, 3) becomes (1,
  // 1), whose red byte is at (1 * 2 + 1) * 3 = 9.
  std::unique_ptr<QvImage> piece(rgb.Get(QvUnsRect32{2, 2, 4, 4}));
  EXPECT_EQ(Rgb(*piece)[9], 99);
  QvGWorldImage target(4, 4, kQvGWorld32Bit, nullptr, 1);
  target.Set(QvUnsPoint32{0, 0}, piece.get());
  // Pasted at (0, 0), that pixel lands at (1, 1) of the 4-wide target, byte (1 * 4 + 1) * 3.
  EXPECT_EQ(Rgb(target)[(1 * 4 + 1) * 3], 99);
  QvGWorldImage grey(2, 2, kQvGWorld8BitGray, nullptr, 1);
  // A grey offscreen cannot be pasted into a 32-bit one.
  EXPECT_THROW(target.Set(QvUnsPoint32{0, 0}, &grey), QvErrorCode);
}

TEST_F(QvGWorldImageTest, ConvertsToThePlainImageOfItsType) {
  const QvColorTable colours = SixteenColours();
  QvGWorldImage bits(9, 2, kQvGWorld1Bit, nullptr, 1);
  // Row 1's second byte holds pixels 8 to 15, and its high bit is pixel 8.
  Pixel(bits, 0, 1, 0)[1] = 0x80;  // pixel (8, 1)
  bits.UnlockImage();
  QvGWorldImage grey(3, 2, kQvGWorld8BitGray, nullptr, 1);
  Pixel(grey, 2, 1, 1)[0] = 255;
  grey.UnlockImage();
  QvGWorldImage indexed(3, 2, kQvGWorld8BitIndexed, &colours, 1);
  Pixel(indexed, 1, 0, 1)[0] = 5;
  indexed.UnlockImage();
  QvGWorldImage deep(3, 2, kQvGWorld16Bit, nullptr, 1);
  // 0x03E0 fills the 5-bit green field of pixel (1, 0).
  reinterpret_cast<u16*>(Pixel(deep, 0, 0, 2))[1] = 0x03E0;
  deep.UnlockImage();
  QvGWorldImage rgb(3, 2, kQvGWorld32Bit, nullptr, 1);
  Pixel(rgb, 2, 0, 4)[3] = 77;
  rgb.UnlockImage();

  for (QvGWorldImage* image : {&bits, &grey, &indexed, &deep, &rgb}) {
    SCOPED_TRACE(int(image->GetGWorldType()));
    std::unique_ptr<QvRealImage> plain(image->GWorldToCanonical());
    ASSERT_NE(plain, nullptr);
    // Each plain image must draw byte for byte like the offscreen it came from.
    EXPECT_EQ(Rgb(*plain), Rgb(*image));
  }
  std::unique_ptr<QvRealImage> b(bits.GWorldToCanonical());
  // The 1-bit, indexed and grey types become QvBitmapImage, QvIndexedImage and QvGrayscaleImage.
  EXPECT_NE(dynamic_cast<QvBitmapImage*>(b.get()), nullptr);
  std::unique_ptr<QvRealImage> i(indexed.GWorldToCanonical());
  EXPECT_NE(dynamic_cast<QvIndexedImage*>(i.get()), nullptr);
  std::unique_ptr<QvRealImage> g(grey.GWorldToCanonical());
  EXPECT_NE(dynamic_cast<QvGrayscaleImage*>(g.get()), nullptr);

  // And the other way: any image draws into a 32-bit offscreen image's pixels.
  QvGWorldImage target(3, 2, kQvGWorld32Bit, nullptr, 1);
  // The target's row bytes, stride 4 and offsets 1, 2, 3 match the 32-bit layout drawn above, so
  // the written pixels read back like the source.
  indexed.DrawAsRGB(QvUnsRect32{0, 0, 2, 3}, QvUnsPoint32{0, 0}, target.GetRowBytes(), 4, 1, 2, 3,
                    target.LockImage());
  target.UnlockImage();
  EXPECT_EQ(Rgb(target), Rgb(indexed));
}
