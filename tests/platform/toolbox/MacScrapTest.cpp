#include "platform/toolbox/MacScrap.h"

#include <gtest/gtest.h>

#include "ToolboxTestSupport.h"
#include "platform/toolbox/MacTextEdit.h"
#include "platform/toolbox/QDPictures.h"

#include <cstring>
#include <string>

TEST(MacScrap, FlavoursArePutReplacedAndReadBack) {
  ASSERT_EQ(ClearCurrentScrap(), noErr);
  ScrapRef scrap = nullptr;
  ASSERT_EQ(GetCurrentScrap(&scrap), noErr);
  ASSERT_NE(scrap, nullptr);
  ASSERT_EQ(PutScrapFlavor(scrap, kScrapFlavorTypeText, kScrapFlavorMaskNone, 5, "hello"), noErr);
  // A second flavour goes beside the first without clearing it (a marker beside a picture).
  const char marker[4] = {0, 0, 0, 0};
  ASSERT_EQ(PutScrapFlavor(scrap, FourCC("FScr"), kScrapFlavorMaskSenderOnly, 4, marker), noErr);
  Size size = -1;
  ASSERT_EQ(GetScrapFlavorSize(scrap, kScrapFlavorTypeText, &size), noErr);
  EXPECT_EQ(size, 5);
  ScrapFlavorFlags flags = 99;
  ASSERT_EQ(GetScrapFlavorFlags(scrap, FourCC("FScr"), &flags), noErr);
  EXPECT_EQ(flags, kScrapFlavorMaskSenderOnly);

  // A read takes at most what the caller has room for.
  char buffer[8] = {};
  Size count = 3;
  ASSERT_EQ(GetScrapFlavorData(scrap, kScrapFlavorTypeText, &count, buffer), noErr);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(std::string(buffer, 3), "hel");
  count = sizeof buffer;
  ASSERT_EQ(GetScrapFlavorData(scrap, kScrapFlavorTypeText, &count, buffer), noErr);
  EXPECT_EQ(count, 5);

  // Putting a flavour again replaces its data; an empty flavour is a flavour.
  ASSERT_EQ(PutScrapFlavor(scrap, kScrapFlavorTypeText, kScrapFlavorMaskNone, 0, nullptr), noErr);
  ASSERT_EQ(GetScrapFlavorSize(scrap, kScrapFlavorTypeText, &size), noErr);
  EXPECT_EQ(size, 0);
}

TEST(MacScrap, MissingFlavoursAndBadArguments) {
  ASSERT_EQ(ClearCurrentScrap(), noErr);
  ScrapRef scrap = nullptr;
  ASSERT_EQ(GetCurrentScrap(&scrap), noErr);
  Size size = 7;
  EXPECT_EQ(GetScrapFlavorSize(scrap, kScrapFlavorTypePicture, &size), scrapFlavorNotFoundErr);
  EXPECT_EQ(size, 0);
  ScrapFlavorFlags flags = 7;
  EXPECT_EQ(GetScrapFlavorFlags(scrap, kScrapFlavorTypePicture, &flags), scrapFlavorNotFoundErr);
  char buffer[4];
  Size count = 4;
  EXPECT_EQ(GetScrapFlavorData(scrap, kScrapFlavorTypePicture, &count, buffer), scrapFlavorNotFoundErr);
  EXPECT_EQ(count, 0);

  EXPECT_EQ(GetCurrentScrap(nullptr), paramErr);
  EXPECT_EQ(PutScrapFlavor(nullptr, kScrapFlavorTypeText, 0, 1, "x"), paramErr);
  EXPECT_EQ(PutScrapFlavor(scrap, kScrapFlavorTypeText, 0, -1, "x"), paramErr);
  EXPECT_EQ(PutScrapFlavor(scrap, kScrapFlavorTypeText, 0, 4, nullptr), paramErr);
  EXPECT_EQ(GetScrapFlavorSize(scrap, kScrapFlavorTypeText, nullptr), paramErr);
  count = 2;
  EXPECT_EQ(GetScrapFlavorData(scrap, kScrapFlavorTypeText, &count, nullptr), paramErr);
}

TEST(MacScrap, EveryChangeGivesANewReference) {
  ScrapRef before = nullptr, after = nullptr, again = nullptr;
  ASSERT_EQ(GetCurrentScrap(&before), noErr);
  ASSERT_EQ(GetCurrentScrap(&again), noErr);
  EXPECT_EQ(before, again);  // no change, same reference
  ASSERT_EQ(ClearCurrentScrap(), noErr);
  ASSERT_EQ(GetCurrentScrap(&after), noErr);
  EXPECT_NE(before, after);
  // An older reference still reaches the current scrap.
  ASSERT_EQ(PutScrapFlavor(before, kScrapFlavorTypeText, 0, 2, "ok"), noErr);
  ASSERT_EQ(GetCurrentScrap(&again), noErr);
  EXPECT_NE(again, after);
  Size size = 0;
  EXPECT_EQ(GetScrapFlavorSize(again, kScrapFlavorTypeText, &size), noErr);
  EXPECT_EQ(size, 2);
}

// The scrap meeting the machine's clipboard through the headless desktop, whose clipboard a test
// fills and reads as another program would.
namespace {

class ScrapBridge : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    ClearCurrentScrap();
  }
  // Focus changes reach the scrap when the event queue takes them from the desktop.
  void Focus(bool in) {
    host::Event e;
    e.kind = in ? host::EventKind::FocusIn : host::EventKind::FocusOut;
    mHost->PostEvent(e);
    Drain();
  }
  static ScrapRef Current() {
    ScrapRef scrap = nullptr;
    EXPECT_EQ(GetCurrentScrap(&scrap), noErr);
    return scrap;
  }
  static std::vector<UInt8> Flavor(ScrapFlavorType type) {
    Size size = 0;
    if (GetScrapFlavorSize(Current(), type, &size) != noErr) return {};
    std::vector<UInt8> bytes(static_cast<size_t>(size));
    EXPECT_EQ(GetScrapFlavorData(Current(), type, &size, bytes.data()), noErr);
    return bytes;
  }
  // A 3 × 2 image whose pixel (x, y) is (40x + 1, 50y + 2, 7).
  static host::Image Sample() {
    host::Image image;
    image.Allocate(3, 2);
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 3; ++x) {
        UInt8* p = image.Row(y) + x * 4;
        p[1] = UInt8(40 * x + 1);
        p[2] = UInt8(50 * y + 2);
        p[3] = 7;
      }
    }
    return image;
  }
  // The picture's pixel (x, y) as 0xRRGGBB, played into an offscreen.
  static UInt32 PicturePixel(const std::vector<UInt8>& bytes, SInt16 x, SInt16 y) {
    Handle h = NewHandle(Size(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    Rect frame{};
    QDGetPictureBounds(reinterpret_cast<PicHandle>(h), &frame);
    GWorldPtr world = nullptr;
    EXPECT_EQ(NewGWorld(&world, 32, &frame, nullptr, nullptr, 0), noErr);
    CGrafPtr port;
    GDHandle device;
    GetGWorld(&port, &device);
    SetGWorld(world, nullptr);
    DrawPicture(reinterpret_cast<PicHandle>(h), &frame);
    SetGWorld(port, device);
    PixMapHandle pm = GetGWorldPixMap(world);
    const UInt8* p = reinterpret_cast<const UInt8*>(GetPixBaseAddr(pm)) + y * GetPixRowBytes(pm) + x * 4;
    const UInt32 rgb = (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | p[3];
    DisposeGWorld(world);
    DisposeHandle(h);
    return rgb;
  }
};

}  // namespace

TEST_F(ScrapBridge, PictureGoesOutOnSuspendAndAnotherProgramsImageComesBackAsPicture) {
  // Another program copies an image; coming back, it is the scrap's picture, under a new reference.
  mHost->SetClipboardImage(Sample());
  const ScrapRef before = Current();
  Focus(true);
  EXPECT_NE(Current(), before);
  const std::vector<UInt8> picture = Flavor(kScrapFlavorTypePicture);
  ASSERT_FALSE(picture.empty());
  EXPECT_EQ(PicturePixel(picture, 0, 0), 0x010207u);
  EXPECT_EQ(PicturePixel(picture, 2, 1), 0x513407u);

  // Coming back again with nothing new keeps the scrap and its reference.
  const ScrapRef imported = Current();
  Focus(false);
  Focus(true);
  EXPECT_EQ(Current(), imported);

  // Our own picture (what was pasted, now put back with a marker) is offered as an image on
  // suspend; the other program reads it pixel for pixel.
  ClearCurrentScrap();
  const UInt8 marker[4] = {};
  ASSERT_EQ(PutScrapFlavor(Current(), FourCC("FScr"), kScrapFlavorMaskSenderOnly, 4, marker), noErr);
  ASSERT_EQ(PutScrapFlavor(Current(), kScrapFlavorTypePicture, 0, Size(picture.size()), picture.data()), noErr);
  mHost->SetClipboardText("theirs");
  Focus(false);
  host::Image exported;
  ASSERT_TRUE(mHost->GetClipboardImage(exported));
  ASSERT_EQ(exported.width, 3);
  ASSERT_EQ(exported.height, 2);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(exported.Row(1)[2 * 4 + i], Sample().Row(1)[2 * 4 + i]) << i;

  // Our own image coming back on resume is not taken for another program's: the marker stays.
  const ScrapRef ours = Current();
  Focus(true);
  EXPECT_EQ(Current(), ours);
  EXPECT_EQ(Flavor(FourCC("FScr")).size(), 4u);
}

TEST_F(ScrapBridge, TextGoesBothWays) {
  mHost->SetClipboardText("from elsewhere ✓");
  Focus(true);
  const std::vector<UInt8> text = Flavor(kScrapFlavorTypeText);
  EXPECT_EQ(std::string(text.begin(), text.end()), "from elsewhere ✓");
  EXPECT_EQ(TEGetScrapLength(), SInt32(text.size()));

  ClearCurrentScrap();
  ASSERT_EQ(PutScrapFlavor(Current(), kScrapFlavorTypeText, 0, 4, "mine"), noErr);
  Focus(false);
  std::string out;
  ASSERT_TRUE(mHost->GetClipboardText(out));
  EXPECT_EQ(out, "mine");
}

TEST_F(ScrapBridge, PrivateFlavoursNeverLeaveTheProcess) {
  const UInt8 marker[4] = {};
  ASSERT_EQ(PutScrapFlavor(Current(), FourCC("FScr"), kScrapFlavorMaskSenderOnly, 4, marker), noErr);
  ASSERT_EQ(PutScrapFlavor(Current(), FourCC("KlDr"), 0, 4, marker), noErr);
  ASSERT_EQ(PutScrapFlavor(Current(), kScrapFlavorTypeText, kScrapFlavorMaskSenderOnly, 6, "secret"), noErr);
  Focus(false);
  std::string text;
  host::Image image;
  EXPECT_FALSE(mHost->GetClipboardText(text));
  EXPECT_FALSE(mHost->GetClipboardImage(image));

  // What another program left there stays when the scrap has nothing to offer.
  mHost->SetClipboardText("kept");
  Focus(true);
  ClearCurrentScrap();
  ASSERT_EQ(PutScrapFlavor(Current(), FourCC("FScr"), kScrapFlavorMaskSenderOnly, 4, marker), noErr);
  Focus(false);
  ASSERT_TRUE(mHost->GetClipboardText(text));
  EXPECT_EQ(text, "kept");
}

TEST_F(ScrapBridge, UnchangedScrapIsNotOfferedAgainAndDamagedPicturesStay) {
  ASSERT_EQ(PutScrapFlavor(Current(), kScrapFlavorTypeText, 0, 3, "one"), noErr);
  Focus(false);
  // Another program takes the clipboard while we are away and we come back and leave again
  // without copying: their text is what we imported, and nothing of ours overwrites it.
  mHost->SetClipboardText("two");
  Focus(true);
  Focus(false);
  std::string text;
  ASSERT_TRUE(mHost->GetClipboardText(text));
  EXPECT_EQ(text, "two");

  // A picture that does not play offers nothing (and does not crash the export).
  ClearCurrentScrap();
  const UInt8 junk[12] = {0, 12, 0, 0, 0, 0, 0x7F, 0xFF, 0x7F, 0xFF, 0, 0};
  ASSERT_EQ(PutScrapFlavor(Current(), kScrapFlavorTypePicture, 0, sizeof junk, junk), noErr);
  Focus(false);
  ASSERT_TRUE(mHost->GetClipboardText(text));
  EXPECT_EQ(text, "two");
}
