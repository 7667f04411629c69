/*
 * Checks QvImagePane against a 20 x 10 indexed image: zoom stepping and clamping, the image size
 * at a zoom, scroll limits, mapping between view and image points, and the offscreen it renders. A
 * zoom factor holds the multiplier in its high 16 bits and the divisor in its low 16 bits, so
 * 0x10001 is 1:1, 0x30001 is 3:1 and 0x10003 is 1:3. Each test runs inside a 64 x 48 headless host
 * that SetUp starts and TearDown stops.
 */
#include <gtest/gtest.h>

#include "platform/host/HeadlessHost.h"
#include "qvcode2/image/QvColorTable.h"
#include "qvcode2/image/QvImagePane.h"
#include "qvcode2/image/QvIndexedImage.h"

namespace {

class QvImagePaneTest : public ::testing::Test {
 protected:
  // Only palette entries 0 and 1 get colours, and every pixel of the new image starts at index 0.
  void SetUp() override {
    host::StartHeadless(64, 48);
    QvColorTable palette(4);
    palette.SetTableColor(0, 10, 20, 30);
    palette.SetTableColor(1, 200, 100, 50);
    mImage = std::make_unique<QvIndexedImage>(20, 10, &palette, QvDefaultRowBytesProc, nullptr, 1);
  }
  // The image is released before the host stops, the reverse of SetUp.
  void TearDown() override {
    mImage.reset();
    host::StopHost();
  }
  std::unique_ptr<QvIndexedImage> mImage;
};

TEST_F(QvImagePaneTest, ZoomStepsStayWithinEightToOneAndOneToEight) {
  QvImagePane pane({0, 0, 50, 50}, mImage.get(), 0);
  EXPECT_EQ(pane.GetZoomFactor(), 0x10001u);
  struct Step {
    bool in;
    u32 expected;
  };
  // Out from 1:1 down to 1:8 and past it, then in to 8:1 and past it.
  std::vector<Step> steps;
  // Each ZoomOut from 1:1 raises the divisor by one, from 1:2 up to 1:8.
  for (u32 d = 2; d <= 8; ++d) steps.push_back({false, 0x10000u | d});
  // A ZoomOut at 1:8 stays at 1:8.
  steps.push_back({false, 0x10008});
  // ZoomIn first lowers the divisor back to 1:1; the loop ends once d reaches 0.
  for (u32 d = 7; d >= 1; --d) steps.push_back({true, 0x10000u | d});
  // Past 1:1, ZoomIn raises the multiplier from 2:1 up to 8:1.
  for (u32 m = 2; m <= 8; ++m) steps.push_back({true, (m << 16) | 1});
  // One more ZoomIn at 8:1 stays at 8:1.
  steps.push_back({true, 0x80001});
  for (const Step& s : steps) {
    s.in ? pane.ZoomIn() : pane.ZoomOut();
    EXPECT_EQ(pane.GetZoomFactor(), s.expected);
  }

  struct Set {
    u32 factor;
    u32 expected;
  };
  // SetZoomFactor clamps each part to 8, but when both exceed it the result is 1:8 (0x90009
  // becomes 0x10008); a zero factor becomes 1:1.
  for (const Set& s : {Set{0x10009, 0x10008}, Set{0x90001, 0x80001}, Set{0x90009, 0x10008}, Set{0x30001, 0x30001},
                       Set{0x10004, 0x10004}, Set{0, 0x10001}}) {
    pane.SetZoomFactor(s.factor);
    EXPECT_EQ(pane.GetZoomFactor(), s.expected) << std::hex << s.factor;
  }
}

TEST_F(QvImagePaneTest, SizeAtMagnificationAndScrollLimits) {
  QvImagePane pane({0, 0, 8, 8}, mImage.get(), 0);
  struct Case {
    u32 factor;
    u32 w, h;
  };
  // Sizes round up: at 1:3, 20 / 3 gives 7 and 10 / 3 gives 4; at 1:8, 2.5 and 1.25 give 3 and 2.
  for (const Case& c : {Case{0x10001, 20, 10}, Case{0x30001, 60, 30}, Case{0x10003, 7, 4}, Case{0x10008, 3, 2}}) {
    pane.SetZoomFactor(c.factor);
    EXPECT_EQ(pane.GetImageSizeAtMag().h, c.w);
    EXPECT_EQ(pane.GetImageSizeAtMag().v, c.h);
  }
  pane.SetZoomFactor(0x20001);  // 40 x 20 in an 8 x 8 view
  // The scroll limits are the zoomed size minus the view: 40 - 8 = 32 across and 20 - 8 = 12 down,
  // and negative positions clamp to 0.
  pane.ScrollTo(100, -5);
  EXPECT_EQ(pane.GetScrollPos().h, 32);
  EXPECT_EQ(pane.GetScrollPos().v, 0);
  // Scroll moves from the current position: 32 - 10 = 22 and 0 + 7 = 7.
  pane.Scroll(-10, 7);
  EXPECT_EQ(pane.GetScrollPos().h, 22);
  EXPECT_EQ(pane.GetScrollPos().v, 7);
  pane.SetZoomFactor(0x10001);  // the limits shrink with the image
  // At 1:1 the limits become 20 - 8 = 12 and 10 - 8 = 2, so both positions are pulled in.
  EXPECT_EQ(pane.GetScrollPos().h, 12);
  EXPECT_EQ(pane.GetScrollPos().v, 2);

  // A pane with no image has size 0 and maps no point.
  QvImagePane empty;
  EXPECT_EQ(empty.GetImageSizeAtMag().h, 0u);
  QvIntPoint32 at{};
  EXPECT_FALSE(empty.ScreenToImage({0, 0}, at));
}

TEST_F(QvImagePaneTest, ScreenAndImagePointsCentredScrolledAndScaled) {
  // A 100 x 100 view centres the 40 x 20 image at 2:1: it starts at (30, 40).
  QvImagePane pane({10, 10, 110, 110}, mImage.get(), 0);
  pane.SetZoomFactor(0x20001);
  QvIntPoint32 image{};
  // At 2:1 the image origin is 10 + (100 - 40) / 2 = 40 across and 10 + (100 - 20) / 2 = 50 down;
  // a screen point maps back by halving its offset from there, so (79 - 40) / 2 = 19.
  EXPECT_TRUE(pane.ScreenToImage({40, 50}, image));
  EXPECT_EQ(image.h, 0);
  EXPECT_EQ(image.v, 0);
  EXPECT_TRUE(pane.ScreenToImage({79, 69}, image));
  EXPECT_EQ(image.h, 19);
  EXPECT_EQ(image.v, 9);
  // One pixel left of the image, or one past its 40-pixel zoomed width, lies outside it.
  EXPECT_FALSE(pane.ScreenToImage({39, 50}, image));
  EXPECT_FALSE(pane.ScreenToImage({80, 50}, image));
  QvIntPoint32 screen{};
  // Image to screen gives the top-left of the zoomed pixel: 40 + 2 * 19 = 78 and 50 + 2 * 9 = 68.
  EXPECT_TRUE(pane.ImageToScreen({19, 9}, screen));
  EXPECT_EQ(screen.h, 78);
  EXPECT_EQ(screen.v, 68);

  // Scrolled in a small view at 1:2: half a divisor is added while it stays inside the image.
  pane.SetViewableRect({0, 0, 3, 4});
  pane.SetZoomFactor(0x10002);  // 10 x 5
  pane.ScrollTo(2, 1);
  // The view is smaller than the 10 x 5 zoomed image, so nothing is centred; traced, 2 * 2 + 1 = 5
  // and 1 * 2 + 1 = 3.
  EXPECT_TRUE(pane.ScreenToImage({0, 0}, image));
  EXPECT_EQ(image.h, 5);
  EXPECT_EQ(image.v, 3);
}

TEST_F(QvImagePaneTest, RendersTheImageWithABlendMarginAndMask) {
  {
    QvImageLock lock(*mImage);
    // Image pixel 0 becomes index 1; the lock ends before the pane reads the image.
    lock.Pixels()[0] = 1;
  }
  QvImagePane pane({0, 0, 40, 40}, mImage.get(), 0);
  ASSERT_NE(pane.GetGWorld(), nullptr);
  PixMapHandle pixels = GetGWorldPixMap(pane.GetGWorld());
  // The offscreen's pixels must be locked before their base address is read; they are unlocked
  // once the checks are done.
  ASSERT_TRUE(LockPixels(pixels));
  const auto* base = reinterpret_cast<const u8*>(GetPixBaseAddr(pixels));
  const u32 rowBytes = u32(GetPixRowBytes(pixels));
  auto rgb = [&](u32 x, u32 y) {
    // Offscreen pixels take 4 bytes, with red, green and blue in bytes 1 to 3; byte 0 is not
    // compared.
    const u8* p = base + y * rowBytes + x * 4;
    return std::to_string(p[1]) + "," + std::to_string(p[2]) + "," + std::to_string(p[3]);
  };
  // The image sits unzoomed at the offscreen's origin: pixel 0 shows palette entry 1 and pixel 1
  // shows entry 0.
  EXPECT_EQ(rgb(0, 0), "200,100,50");
  EXPECT_EQ(rgb(1, 0), "10,20,30");
  // The offscreen is 8 pixels wider and taller than the image, 28 x 18 here, and that margin is
  // white.
  EXPECT_EQ(rgb(20, 0), "255,255,255");   // right margin
  EXPECT_EQ(rgb(27, 17), "255,255,255");  // bottom-right corner
  EXPECT_EQ(rgb(5, 10), "255,255,255");   // bottom margin
  UnlockPixels(pixels);

  // Another image of another size gets an offscreen of its own size; -1 drops the image.
  QvColorTable two(2);
  QvIndexedImage wide(50, 3, &two, QvDefaultRowBytesProc, nullptr, 1);
  // For the 50 x 3 image the offscreen becomes 58 x 11, with the same 8-pixel margin.
  pane.ImageChanged(&wide);
  const Rect& bounds = (*GetGWorldPixMap(pane.GetGWorld()))->bounds;
  EXPECT_EQ(bounds.right - bounds.left, 58);
  EXPECT_EQ(bounds.bottom - bounds.top, 11);
  // Passing -1 as the image pointer clears both the image and the offscreen.
  pane.ImageChanged(reinterpret_cast<QvImage*>(-1));
  EXPECT_EQ(pane.GetImage(), nullptr);
  EXPECT_EQ(pane.GetGWorld(), nullptr);
}

}  // namespace
