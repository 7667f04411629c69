#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/image/ImageTestSupport.h"
#include "qvcode2/image/QvBitmapImage.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/image/QvRotate.h"

namespace {

// Black, white, red, green.
QvColorTable Four() {
  QvColorTable table(4);
  table.SetTableColor(0, 0, 0, 0);
  table.SetTableColor(1, 255, 255, 255);
  table.SetTableColor(2, 255, 0, 0);
  table.SetTableColor(3, 0, 255, 0);
  return table;
}

// A 3 x 2 frame with the indices (0 1 2 / 3 0 1) and the top-left pixel transparent.
std::unique_ptr<QvGIFFrame> SmallFrame() {
  const QvColorTable palette = Four();
  QvIndexedImage image(3, 2, &palette, QvDefaultRowBytesProc, nullptr, 1);
  {
    QvImageLock lock(image);
    const u8 pixels[] = {0, 1, 2, 3, 0, 1};
    for (u32 i = 0; i < 6; ++i) lock.Pixels()[(i / 3) * image.GetRowBytes() + i % 3] = pixels[i];
  }
  QvBitmapImage mask(3, 2, QvDefaultRowBytesProc, nullptr, 1);
  {
    QvImageLock lock(mask);
    for (u32 i = 0; i < 6; ++i) QvBitmapImage::SetPixel(lock.Pixels(), mask.GetRowBytes(), i % 3, i / 3, i == 0);
  }
  auto frame = std::make_unique<QvGIFFrame>(&image, &mask);
  frame->SetBackgroundColor(QvRGBColor{255, 255, 255});
  return frame;
}

std::vector<u8> Indices(const QvIndexedImage& image) {
  QvImageLock lock(image);
  std::vector<u8> out;
  for (u32 y = 0; y < image.GetHeight(); ++y)
    for (u32 x = 0; x < image.GetWidth(); ++x) out.push_back(lock.Pixels()[y * image.GetRowBytes() + x]);
  return out;
}

std::string Bits(const QvBitmapImage& mask) {
  QvImageLock lock(mask);
  std::string bits;
  for (u32 y = 0; y < mask.GetHeight(); ++y)
    for (u32 x = 0; x < mask.GetWidth(); ++x)
      bits += QvBitmapImage::GetPixel(lock.Pixels(), mask.GetRowBytes(), x, y) ? '1' : '0';
  return bits;
}

}  // namespace

TEST(QvGIFFrameRotateTest, QuarterTurnTurnsImageAndMaskTogether) {
  auto frame = SmallFrame();
  std::unique_ptr<QvImage> result(frame->Rotate(QvPI / 2));
  auto* turned = dynamic_cast<QvGIFFrame*>(result.get());
  ASSERT_NE(turned, nullptr);
  EXPECT_EQ(turned->GetWidth(), 2u);
  EXPECT_EQ(turned->GetHeight(), 3u);
  // Rows (d a), (e b), (f c) of (a b c / d e f).
  EXPECT_EQ(Indices(*turned->GetImagePtr()), (std::vector<u8>{3, 0, 0, 1, 1, 2}));
  EXPECT_EQ(Bits(*turned->GetMaskPtr()), "010000");
  EXPECT_TRUE(*turned->GetImagePtr()->GetColorTablePtr() == Four());
  EXPECT_EQ(turned->GetTransparencyFlag(), 1);
  EXPECT_EQ(turned->GetBackgroundColor().red, 255);
  // The frame itself is left alone.
  EXPECT_EQ(frame->GetWidth(), 3u);
  EXPECT_EQ(Indices(*frame->GetImagePtr()), (std::vector<u8>{0, 1, 2, 3, 0, 1}));
}

TEST(QvGIFFrameRotateTest, FreeAnglesAreMappedBackOntoThePalette) {
  // A red 12 x 8 frame, all opaque, on a white background.
  const QvColorTable palette = Four();
  QvIndexedImage red(12, 8, &palette, QvDefaultRowBytesProc, nullptr, 1);
  {
    QvImageLock lock(red);
    for (u32 i = 0; i < 12 * 8; ++i) lock.Pixels()[i] = 2;
  }
  QvGIFFrame frame(&red);
  frame.SetBackgroundColor(QvRGBColor{255, 255, 255});
  std::unique_ptr<QvImage> result(frame.Rotate(0.5f));
  auto* turned = dynamic_cast<QvGIFFrame*>(result.get());
  ASSERT_NE(turned, nullptr);
  EXPECT_EQ(turned->GetWidth(), 15u);
  EXPECT_EQ(turned->GetHeight(), 13u);
  EXPECT_EQ(turned->GetMaskPtr()->GetWidth(), 15u);
  EXPECT_TRUE(*turned->GetImagePtr()->GetColorTablePtr() == Four());
  const std::vector<u8> indices = Indices(*turned->GetImagePtr());
  for (u8 index : indices) EXPECT_LT(index, 4);
  // White corners, opaque; the red middle stays red without dither noise.
  EXPECT_EQ(indices.front(), 1);
  EXPECT_EQ(indices[6 * 15 + 7], 2);
  EXPECT_EQ(indices[6 * 15 + 6], 2);
  EXPECT_EQ(Bits(*turned->GetMaskPtr()).front(), '0');
  EXPECT_EQ(turned->GetTransparencyFlag(), 0);

  // A dark background makes the uncovered corners transparent.
  std::unique_ptr<QvImage> dark(frame.Rotate(0.5f, QvRGBColor{0, 0, 0}));
  auto* darkFrame = dynamic_cast<QvGIFFrame*>(dark.get());
  ASSERT_NE(darkFrame, nullptr);
  EXPECT_EQ(Indices(*darkFrame->GetImagePtr()).front(), 0);
  EXPECT_EQ(Bits(*darkFrame->GetMaskPtr()).front(), '1');
  EXPECT_EQ(darkFrame->GetTransparencyFlag(), 1);
  EXPECT_EQ(darkFrame->GetBackgroundColor().red, 255);
}

TEST(QvGIFFrameRotateTest, MissingPartsAndLockedImageAreRefused) {
  auto frame = SmallFrame();
  std::unique_ptr<QvIndexedImage> image(frame->OrphanImagePtr());
  EXPECT_EQ(ErrorOf([&] { delete frame->Rotate(0.5f); }), kQvErrInternal);
  auto other = SmallFrame();
  std::unique_ptr<QvBitmapImage> mask(other->OrphanMaskPtr());
  EXPECT_EQ(ErrorOf([&] { delete other->Rotate(0.5f, QvRGBColor{}); }), kQvErrInternal);
  auto locked = SmallFrame();
  QvImageLock lock(*locked->GetImagePtr());
  EXPECT_EQ(ErrorOf([&] { delete locked->Rotate(QvPI); }), kQvErrParam);
}
