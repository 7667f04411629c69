/*
 * Checks that VMakePicFromImage builds picture handles with a fixed byte layout, and that playing
 * those pictures into an offscreen image gives back the source pixels. The helpers flatten an
 * image to packed RGB, play a picture into a fresh 32-bit offscreen of any size, and copy a
 * picture handle's bytes so two pictures can be compared.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "lattice_lib/VMakePicFromImage.h"
#include "platform/host/HeadlessHost.h"
#include "platform/toolbox/PictFormat.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/image/QvBitmapImage.h"
#include "qvcode2/image/QvColorTable.h"
#include "qvcode2/image/QvGWorldImage.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/image/QvRGBImage.h"

namespace {

class VMakePicFromImageTest : public ::testing::Test {
 protected:
  void SetUp() override { host::StartHeadless(64, 48); }
  void TearDown() override { host::StopHost(); }
};

std::vector<u8> Rgb(const QvImage& image) {
  std::vector<u8> out(size_t(image.GetWidth()) * image.GetHeight() * 3);
  // Row stride width×3, pixel stride 3, and red, green, blue at offsets 0, 1, 2, so a 2×1 image
  // flattens to 6 bytes.
  image.DrawAsRGB(QvUnsRect32{0, 0, image.GetHeight(), image.GetWidth()}, QvUnsPoint32{0, 0}, image.GetWidth() * 3, 3,
                  0, 1, 2, out.data());
  return out;
}

// The picture drawn back into a new 32-bit offscreen image of the given size.
std::vector<u8> Played(PicHandle pic, u32 w, u32 h) {
  QvGWorldImage target(w, h, kQvGWorld32Bit, nullptr, 0);
  CGrafPtr port;
  GDHandle device;
  // The current port is saved here and put back before target, whose offscreen becomes the port,
  // is destroyed at the end of this function.
  GetGWorld(&port, &device);
  target.SetGWorldAsPort();
  const Rect dst{0, 0, SInt16(h), SInt16(w)};
  DrawPicture(pic, &dst);
  EXPECT_EQ(QDError(), noErr);
  SetGWorld(port, device);
  return Rgb(target);
}

std::vector<u8> Bytes(PicHandle pic) {
  const auto* p = reinterpret_cast<const u8*>(*pic);
  return std::vector<u8>(p, p + GetHandleSize(reinterpret_cast<Handle>(pic)));
}

}  // namespace

TEST_F(VMakePicFromImageTest, LayoutOfTheWrittenPicture) {
  struct Case {
    u32 w, h;
    size_t bytes;
    u16 sizeField;
  } cases[] = {{1, 1, 128, 128}, {100, 50, 20124, 20124}, {200, 100, 80124, 14588}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    QvRGBImage image(c.w, c.h, QvDefaultRowBytesProc, nullptr, 1);
    PicHandle pic = VMakePicFromImage(&image);
    ASSERT_NE(pic, nullptr);
    const std::vector<u8> b = Bytes(pic);
    ASSERT_EQ(b.size(), c.bytes);
    EXPECT_EQ(pict::Get16(&b[0]), c.sizeField);
    // This is 4×width with the top bit set, so an image 100 wide gives 0x8000 | 400.
    EXPECT_EQ(pict::Get16(&b[58]), 0x8000 | (4 * c.w));
    EXPECT_EQ(pict::Get16(&b[120]), 64);
    EXPECT_EQ(pict::Get16(&b[b.size() - 2]), 0x00FF);
    const u8 header[] = {0x00, 0x11, 0x02, 0xFF, 0x0C, 0x00, 0xFF, 0xFE, 0, 0, 0x00, 0x48, 0, 0, 0x00, 0x48, 0, 0};
    EXPECT_EQ(std::memcmp(&b[10], header, sizeof header), 0);
    KillPicture(pic);
  }
}

TEST_F(VMakePicFromImageTest, PicturesDrawBackToTheImagesPixels) {
  QvBitmapImage bits(9, 3, QvDefaultRowBytesProc, nullptr, 0);
  {
    QvImageLock lock(bits);
    std::memset(lock.Pixels(), 0, u64(bits.GetRowBytes()) * 3);
    // One bit is set per row, at columns 0, 4 and 8, which makes a diagonal across the cleared 9×3
    // bitmap.
    for (u32 i = 0; i < 3; ++i) QvBitmapImage::SetPixel(lock.Pixels(), bits.GetRowBytes(), i * 4, i, 1);
  }
  QvColorTable palette(3);
  palette.SetTableColor(0, 10, 20, 30);
  palette.SetTableColor(1, 200, 0, 100);
  palette.SetTableColor(2, 0, 255, 0);
  QvIndexedImage indexed(5, 2, &palette, QvDefaultRowBytesProc, nullptr, 1);
  {
    QvImageLock lock(indexed);
    // Only the second row is written, with indices 0, 1, 2, 0, 1.
    for (u32 i = 0; i < 5; ++i) lock.Pixels()[indexed.GetRowBytes() + i] = u8(i % 3);
  }
  QvGWorldImage deep(4, 3, kQvGWorld32Bit, nullptr, 1);
  {
    QvImageLock lock(deep);
    for (u32 i = 0; i < 4 * 3; ++i) {
      u8* p = lock.Pixels() + u64(i / 4) * deep.GetRowBytes() + (i % 4) * 4;
      // Byte 0 of each 4-byte pixel is left untouched, and bytes 1 to 3 hold red, green and blue.
      p[1] = u8(i * 20), p[2] = u8(255 - i), p[3] = u8(i * 7);
    }
  }
  for (QvImage* image : std::initializer_list<QvImage*>{&bits, &indexed, &deep}) {
    SCOPED_TRACE(image->GetWidth());
    PicHandle pic = VMakePicFromImage(image);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(Played(pic, image->GetWidth(), image->GetHeight()), Rgb(*image));
    KillPicture(pic);
  }

  // Scaled playback repeats each pixel.
  PicHandle pic = VMakePicFromImage(&indexed);
  const std::vector<u8> twice = Played(pic, 10, 4);
  // At 10×4 the 5×2 image doubles in both directions. Output rows are 30 bytes, and row 2 is the
  // first copy of source row 1, whose pixels 0 and 1 use palette colour 0 and whose pixel 2 uses
  // colour 1.
  EXPECT_EQ(std::vector<u8>(twice.begin() + 30 * 2, twice.begin() + 30 * 2 + 6), (std::vector<u8>{10, 20, 30, 10, 20, 30}));
  EXPECT_EQ(std::vector<u8>(twice.begin() + 30 * 2 + 6, twice.begin() + 30 * 2 + 9), (std::vector<u8>{200, 0, 100}));
  KillPicture(pic);
}

TEST_F(VMakePicFromImageTest, SizedFormAndRefusals) {
  QvGWorldImage image(6, 4, kQvGWorld32Bit, nullptr, 1);
  PicHandle plain = VMakePicFromImage(&image);
  PicHandle same = VMakePicFromImage(&image, 6, 4);
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(Bytes(same), Bytes(plain));
  PicHandle smaller = VMakePicFromImage(&image, 3, 2);
  ASSERT_NE(smaller, nullptr);
  // The 3×2 picture follows the same rule as the full-size layouts: 124 + 4×3×2 = 148 bytes.
  EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(smaller)), Size(124 + 4 * 3 * 2));
  KillPicture(plain);
  KillPicture(same);
  KillPicture(smaller);

  // A size the picture cannot describe gives no picture, and nothing is thrown.
  EXPECT_EQ(VMakePicFromImage(&image, 5000, 1), nullptr);
  QvBitmapImage wide(4096, 1, QvDefaultRowBytesProc, nullptr, 1);
  EXPECT_THROW(VMakePicFromImage(&wide), QvErrorCode);
}
