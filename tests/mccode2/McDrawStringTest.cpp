// Themed one-line text: erased background, black or grey text, justification, refused text.

#include <gtest/gtest.h>

#include "mccode2/McDrawString.h"
#include "platform/host/HeadlessHost.h"
#include "platform/toolbox/QDOffscreen.h"

namespace {

// Each test draws into a 32-bit offscreen that is 120 columns by 20 rows, made current in SetUp.
// TearDown puts the saved port and device back before disposing of the offscreen, so the offscreen
// is not current when it is freed.
class DrawStringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::StartHeadless(320, 240);
    const Rect bounds{0, 0, 20, 120};
    // Rect fields run top, left, bottom, right, so {0, 0, 20, 120} is 20 rows by 120 columns, the
    // same area the loops in Ink scan.
    ASSERT_EQ(NewGWorld(&mWorld, 32, &bounds, nullptr, nullptr, 0), noErr);
    GetGWorld(&mSavedPort, &mSavedDevice);
    SetGWorld(mWorld, nullptr);
  }
  void TearDown() override {
    SetGWorld(mSavedPort, mSavedDevice);
    DisposeGWorld(mWorld);
    host::StopHost();
  }
  UInt32 Pixel(SInt16 h, SInt16 v) const {
    PixMapHandle pm = GetGWorldPixMap(mWorld);
    // Each pixel is 4 bytes. The first byte is skipped and bytes 1 to 3 are packed as 0xRRGGBB, so
    // a white pixel reads 0xFFFFFF.
    const UInt8* p = reinterpret_cast<const UInt8*>(GetPixBaseAddr(pm)) + v * GetPixRowBytes(pm) + h * 4;
    return (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | p[3];
  }
  // The leftmost column and the darkest pixel that differ from the background.
  void Ink(SInt16& left, UInt32& darkest) const {
    left = -1;
    darkest = 0xFFFFFF;
    // The top-left pixel is taken as the background colour, and only pixels that differ from it
    // count as ink.
    const UInt32 background = Pixel(0, 0);
    for (SInt16 h = 0; h < 120; ++h) {
      for (SInt16 v = 0; v < 20; ++v) {
        const UInt32 p = Pixel(h, v);
        if (p == background) continue;
        if (left < 0) left = h;
        // Only the low (blue) byte is compared, so "darkest" here means the pixel with the lowest
        // blue value.
        if ((p & 0xFF) < (darkest & 0xFF)) darkest = p;
      }
    }
  }

  GWorldPtr mWorld = nullptr;
  CGrafPtr mSavedPort = nullptr;
  GDHandle mSavedDevice = nullptr;
};

TEST_F(DrawStringTest, ActiveTextIsBlackInactiveGreyAndEitherSideOfTheBox) {
  const Rect box{0, 0, 20, 120};
  struct Case {
    bool active, right;
  };
  // The three cases are active left-aligned, inactive left-aligned and active right-aligned. Each
  // call draws over the previous text in the same box, so the ink checks hold only if the box is
  // erased first.
  for (const Case c : {Case{true, false}, Case{false, false}, Case{true, true}}) {
    McDrawString(box, "Index 12", kMcThemeTextColorBlack, kMcThemeSmallSystemFont, c.active, c.right);
    EXPECT_NE(Pixel(0, 0), 0xFFFFFFu) << "erased with the dialog background";
    SInt16 left = 0;
    UInt32 darkest = 0;
    Ink(left, darkest);
    ASSERT_GE(left, 0);
    if (c.active) {
      // Active text must reach a blue value below 0x40. Inactive text must stay above 0x60, so it
      // cannot be black.
      EXPECT_LT(darkest & 0xFF, 0x40u);
    } else {
      EXPECT_GT(darkest & 0xFF, 0x60u);
    }
    if (c.right) {
      // Right-aligned text must start past column 60 of 120. Left-aligned text must start within
      // the first three columns.
      EXPECT_GT(left, 60);
    } else {
      EXPECT_LT(left, 3);
    }
  }
}

TEST_F(DrawStringTest, TextThatIsNotUTF8DrawsNothingAndTheDeviceIsDeepColour) {
  const Rect box{0, 0, 20, 120};
  // A pixel inside the box is sampled before the call. Text that is not UTF-8 must leave it
  // unchanged, so not even the background is erased.
  const UInt32 before = Pixel(5, 5);
  McDrawString(box, "bad \xFF byte", kMcThemeTextColorBlack, kMcThemeSmallSystemFont, true, false);
  EXPECT_EQ(Pixel(5, 5), before);
  // The device queries are checked in the same headless set-up: the main device is 32 bits deep,
  // and a null device still counts as colour.
  EXPECT_EQ(McGDeviceDepth(GetMainDevice()), 32);
  EXPECT_TRUE(McGDeviceIsColor(nullptr));
}

}  // namespace
