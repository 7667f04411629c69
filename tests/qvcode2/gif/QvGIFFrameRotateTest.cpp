#include <gtest/gtest.h>

#include <memory>

#include "qvcode2/gif/GIFFrameTestSupport.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/image/ImageTestSupport.h"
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

// A frame of the pixels on the four-colour palette, placed at 6,8 with delay 33, on a white
// background.
std::unique_ptr<QvGIFFrame> FrameOf(u32 w, u32 h, const Bytes& pixels) {
  auto frame = std::make_unique<QvGIFFrame>(MakeIndexed(w, h, pixels, Four()).get());
  Record(*frame)->mLeft = 6;
  Record(*frame)->mTop = 8;
  Record(*frame)->mDelay = 33;
  frame->SetBackgroundColor(QvRGBColor{255, 255, 255});
  return frame;
}

QvGIFFrame* AsFrame(QvImage* image) {
  auto* frame = dynamic_cast<QvGIFFrame*>(image);
  EXPECT_NE(frame, nullptr);
  return frame;
}

}  // namespace

TEST(QvGIFFrameRotateTest, QuarterTurnTurnsImageAndMaskTogether) {
  // (a b c / d e f) with a transparent.
  auto frame = FrameOf(3, 2, {0, 1, 2, 3, 0, 1});
  PaintMask(*frame, "100000");
  std::unique_ptr<QvImage> result(frame->Rotate(QvPI / 2));
  QvGIFFrame* turned = AsFrame(result.get());
  ASSERT_NE(turned, nullptr);
  EXPECT_EQ(turned->GetWidth(), 2u);
  EXPECT_EQ(turned->GetHeight(), 3u);
  // Rows (d a), (e b), (f c).
  EXPECT_EQ(Pixels(*turned), (Bytes{3, 0, 0, 1, 1, 2}));
  EXPECT_EQ(MaskBits(*turned), "010000");
  EXPECT_TRUE(*turned->GetImagePtr()->GetColorTablePtr() == Four());
  EXPECT_EQ(turned->GetTransparencyFlag(), 1);
  EXPECT_EQ(turned->GetBackgroundColor().red, 255);
  // The record is the frame's at the turned size.
  const QvGIFFrameInfo* record = Record(*turned);
  EXPECT_EQ(record->mLeft, 6);
  EXPECT_EQ(record->mTop, 8);
  EXPECT_EQ(record->mDelay, 33);
  EXPECT_EQ(record->mWidth, 2);
  EXPECT_EQ(record->mHeight, 3);
  // The frame itself is left alone.
  EXPECT_EQ(frame->GetWidth(), 3u);
  EXPECT_EQ(Pixels(*frame), (Bytes{0, 1, 2, 3, 0, 1}));
  EXPECT_EQ(Record(*frame)->mWidth, 3);
}

TEST(QvGIFFrameRotateTest, FreeAnglesAreMappedBackOntoThePalette) {
  auto frame = FrameOf(12, 8, Bytes(12 * 8, 2));
  std::unique_ptr<QvImage> result(frame->Rotate(0.5f));
  QvGIFFrame* turned = AsFrame(result.get());
  ASSERT_NE(turned, nullptr);
  EXPECT_EQ(turned->GetWidth(), 15u);
  EXPECT_EQ(turned->GetHeight(), 13u);
  EXPECT_EQ(turned->GetMaskPtr()->GetWidth(), 15u);
  EXPECT_EQ(Record(*turned)->mWidth, 15);
  EXPECT_EQ(Record(*turned)->mDelay, 33);
  EXPECT_TRUE(*turned->GetImagePtr()->GetColorTablePtr() == Four());
  const Bytes indices = Pixels(*turned);
  for (u8 index : indices) EXPECT_LT(index, 4);
  // White corners, opaque; the red middle stays red, without dither noise.
  EXPECT_EQ(indices.front(), 1);
  EXPECT_EQ(indices[6 * 15 + 7], 2);
  EXPECT_EQ(indices[6 * 15 + 6], 2);
  EXPECT_EQ(MaskBits(*turned).front(), '0');
  EXPECT_EQ(turned->GetTransparencyFlag(), 0);

  // A dark background makes the uncovered corners transparent.
  std::unique_ptr<QvImage> dark(frame->Rotate(0.5f, QvRGBColor{0, 0, 0}));
  QvGIFFrame* darkFrame = AsFrame(dark.get());
  ASSERT_NE(darkFrame, nullptr);
  EXPECT_EQ(Pixels(*darkFrame).front(), 0);
  EXPECT_EQ(MaskBits(*darkFrame).front(), '1');
  EXPECT_EQ(darkFrame->GetTransparencyFlag(), 1);
  EXPECT_EQ(darkFrame->GetBackgroundColor().red, 255);
}

TEST(QvGIFFrameRotateTest, MissingPartsLockedImageAndOversizeAreRefused) {
  auto frame = FrameOf(3, 2, Bytes(6, 0));
  std::unique_ptr<QvIndexedImage> image(frame->OrphanImagePtr());
  EXPECT_EQ(ErrorOf([&] { delete frame->Rotate(0.5f); }), kQvErrInternal);
  auto other = FrameOf(3, 2, Bytes(6, 0));
  std::unique_ptr<QvBitmapImage> mask(other->OrphanMaskPtr());
  EXPECT_EQ(ErrorOf([&] { delete other->Rotate(0.5f, QvRGBColor{}); }), kQvErrInternal);
  auto locked = FrameOf(3, 2, Bytes(6, 0));
  {
    QvImageLock lock(*locked->GetImagePtr());
    EXPECT_EQ(ErrorOf([&] { delete locked->Rotate(QvPI); }), kQvErrParam);
  }
  // A turned side that no record can hold is refused before anything is sampled; a quarter turn
  // keeps the sides.
  QvGIFFrame wide(65535, 400);
  EXPECT_EQ(ErrorOf([&] { delete wide.Rotate(0.0045f); }), kQvErrParam);
  QvGIFFrame tall(1, 65535);
  EXPECT_EQ(ErrorOf([&] { delete tall.Rotate(QvPI / 2); }), -1);
}
