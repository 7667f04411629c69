/*
 * Tests putting a picture on the scrap and reading it back through McPICTUtil, with the scrap
 * cleared before and after each test. MakePicture records a blank 5-by-3 32-bit offscreen, Bytes
 * turns a picture handle into its raw bytes for comparison, and PutText adds a text flavour so a
 * test can see whether the scrap was cleared. Failures arrive as QvErrorCode carrying both the
 * platform code and its translation.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "mccode2/McPICTUtil.h"
#include "platform/host/HeadlessHost.h"
#include "platform/toolbox/MacErrors.h"
#include "qvcode2/base/QvErrorCode.h"

namespace {

class McPICTScrapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::StartHeadless(64, 48);
    ClearCurrentScrap();
  }
  void TearDown() override {
    ClearCurrentScrap();
    host::StopHost();
  }

  // A small picture recorded from a 32-bit offscreen.
  static PicHandle MakePicture() {
    GWorldPtr world = nullptr;
    const Rect bounds{0, 0, 3, 5};
    // The offscreen is disposed of as soon as the picture is recorded, so the picture must not
    // depend on it.
    EXPECT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
    PicHandle picture = McPICTUtil::GWorldToPICT(world);
    DisposeGWorld(world);
    return picture;
  }

  static std::string Bytes(PicHandle picture) {
    Handle h = reinterpret_cast<Handle>(picture);
    // The bytes are read through the master pointer for the handle's full size.
    return std::string(*h, size_t(GetHandleSize(h)));
  }

  static void PutText(const char* text) {
    ScrapRef scrap = nullptr;
    ASSERT_EQ(GetCurrentScrap(&scrap), noErr);
    ASSERT_EQ(PutScrapFlavor(scrap, kScrapFlavorTypeText, kScrapFlavorMaskNone, Size(std::strlen(text)), text), noErr);
  }
};

TEST_F(McPICTScrapTest, APictureGoesOntoTheScrapAndComesBackAsACopy) {
  PicHandle picture = MakePicture();
  PutText("kept");
  // Flag 0 adds the picture beside the text that is already there, and flag 1 below clears the
  // scrap first.
  McPICTUtil::PutPICTOntoScrap(picture, 0);
  EXPECT_TRUE(McFlavorIsOnScrap(kScrapFlavorTypePicture));
  EXPECT_TRUE(McFlavorIsOnScrap(kScrapFlavorTypeText)) << "putting without clearing keeps the other flavours";

  PicHandle back = nullptr;
  // The picture comes back through the reference argument. It must be a separate handle with the
  // same bytes as the original.
  McPICTUtil::GetPICTFromScrap(back);
  ASSERT_NE(back, nullptr);
  EXPECT_NE(*reinterpret_cast<Handle>(back), *reinterpret_cast<Handle>(picture));
  EXPECT_EQ(Bytes(back), Bytes(picture));
  // The test owns the copy, as it does the original killed at the end.
  KillPicture(back);

  McPICTUtil::PutPICTOntoScrap(picture, 1);
  EXPECT_TRUE(McFlavorIsOnScrap(kScrapFlavorTypePicture));
  EXPECT_FALSE(McFlavorIsOnScrap(kScrapFlavorTypeText)) << "clearing first empties the scrap";
  KillPicture(picture);
}

TEST_F(McPICTScrapTest, AScrapWithoutAPictureRaisesTheMappedError) {
  PutText("only text");
  EXPECT_FALSE(McFlavorIsOnScrap(kScrapFlavorTypePicture));
  PicHandle picture = nullptr;
  try {
    McPICTUtil::GetPICTFromScrap(picture);
    FAIL() << "no error raised";
  } catch (const QvErrorCode& e) {
    EXPECT_EQ(e.GetPlatformCode(), scrapFlavorNotFoundErr);
    EXPECT_EQ(e.GetErrorCode(), QvTranslateOSErr(scrapFlavorNotFoundErr));
  }
  // On failure the out parameter stays null.
  EXPECT_EQ(picture, nullptr);
  // A null picture is refused before the scrap is touched, so the text flavour survives even with
  // the clearing flag set.
  EXPECT_THROW(McPICTUtil::PutPICTOntoScrap(nullptr, 1), QvErrorCode);
  EXPECT_TRUE(McFlavorIsOnScrap(kScrapFlavorTypeText)) << "a refused picture leaves the scrap alone";
}

}  // namespace
