/*
 * Exercises VQuickTimeTransition, which renders an effect described in an atom container between
 * two images and returns an animation of RGB frames. It also covers the helpers that read the
 * effect type and build a sample description. Each test gets a fresh headless host and an empty
 * atom container. The helpers build solid-colour offscreen images, read one pixel back as
 * 0xRRGGBB, and turn a failed transition into its error code.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "lattice_lib/VQuickTimeTransition.h"
#include "platform/host/HeadlessHost.h"
#include "platform/movies/VideoEffects.h"
#include "platform/toolbox/MacMemory.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/image/QvGWorldImage.h"
#include "qvcode2/image/QvRGBImage.h"

namespace {

class VQuickTimeTransitionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::StartHeadless(64, 48);
    // mEffect starts empty. Most tests write an effect choice into it before rendering, while the
    // broken-description test relies on it staying empty.
    ASSERT_EQ(QTNewAtomContainer(&mEffect), noErr);
  }
  void TearDown() override {
    QTDisposeAtomContainer(mEffect);
    host::StopHost();
  }
  QTAtomContainer mEffect = nullptr;
};

// A 32-bit offscreen image of one colour.
std::unique_ptr<QvGWorldImage> Solid(u32 width, u32 height, u8 r, u8 g, u8 b) {
  auto image = std::make_unique<QvGWorldImage>(width, height, kQvGWorld32Bit, nullptr, 1);
  PixMapHandle pm = GetGWorldPixMap(image->GetGWorldPtr());
  for (u32 y = 0; y < height; ++y) {
    u8* row = reinterpret_cast<u8*>(GetPixBaseAddr(pm)) + y * u32(GetPixRowBytes(pm));
    for (u32 x = 0; x < width; ++x) {
      row[4 * x + 1] = r;
      row[4 * x + 2] = g;
      row[4 * x + 3] = b;
    }
  }
  return image;
}

u32 PixelOf(QvImage* image, u32 x, u32 y) {
  u8 rgb[3] = {};
  image->DrawAsRGB(QvUnsRect32{x, y, y + 1, x + 1}, QvUnsPoint32{0, 0}, 3, 3, 0, 1, 2, rgb);
  // The pixel is packed as 0xRRGGBB, so pure red reads 0xFF0000 and pure blue reads 0x0000FF.
  return (u32(rgb[0]) << 16) | (u32(rgb[1]) << 8) | rgb[2];
}

u32 ErrorOf(Handle effect, QvImage* from, QvImage* to, u32 frames) {
  try {
    // A successful animation is deleted at once and reported as 0; a thrown QvErrorCode gives back
    // its code.
    delete VQuickTimeTransition(effect, from, to, frames);
  } catch (const QvErrorCode& e) {
    return e.GetErrorCode();
  }
  return 0;
}

// Frames at 0/4 … 3/4 of a wipe: the first shows the first image, the edge moves a quarter each
// frame; the end state is not rendered. A plain RGB image works as a source like an offscreen one.
TEST_F(VQuickTimeTransitionTest, FramesSampleTheEffectFromItsStart) {
  ASSERT_EQ(WriteEffectChoice(mEffect, kEffectWipeRight), noErr);
  auto from = Solid(8, 4, 255, 0, 0);
  auto blue = Solid(8, 4, 0, 0, 255);
  std::unique_ptr<QvRGBImage> to(QvRGBFromGWorld(blue->GetGWorldPtr()));
  const GWorldPtr fromWorld = from->GetGWorldPtr();
  std::unique_ptr<QvAnimation> frames(VQuickTimeTransition(mEffect, from.get(), to.get(), 4));
  ASSERT_EQ(frames->GetCount(), 4u);
  for (u32 i = 0; i < 4; ++i) {
    QvImage* frame = frames->GetFrame(i);
    ASSERT_NE(dynamic_cast<QvRGBImage*>(frame), nullptr);
    EXPECT_EQ(frame->GetWidth(), 8u);
    EXPECT_EQ(frame->GetHeight(), 4u);
    EXPECT_FALSE(frames->FrameIsSelected(i));
    // Eight pixels over four frames moves the edge 2 pixels per frame, so frame i is blue wherever
    // x < 2i. Frame 0 has no blue, frame 3 is blue for x 0–5, and no frame is blue across the full
    // width.
    for (u32 x = 0; x < 8; ++x) EXPECT_EQ(PixelOf(frame, x, 2), x < 2 * i ? 0x0000FFu : 0xFF0000u) << i << "," << x;
  }
  // The offscreen image's own offscreen was used and is still its own.
  EXPECT_EQ(from->GetGWorldPtr(), fromWorld);
  EXPECT_EQ(PixelOf(from.get(), 0, 0), 0xFF0000u);
  // The description came back with its sources named; a second run keeps them and works.
  EXPECT_EQ(QTCountChildrenOfType(mEffect, 0, kEffectSourceAtom), 2);
  SInt32 size = 0;
  Ptr data = nullptr;
  ASSERT_EQ(QTGetAtomDataPtr(mEffect, QTFindChildByID(mEffect, 0, kEffectSourceAtom, 2, nullptr), &size, &data), noErr);
  EXPECT_EQ(std::string(data, size_t(size)), "srcB");
  // A one-frame run shows only the effect's start, so even the far corner (7, 3) is still the
  // first image's red.
  std::unique_ptr<QvAnimation> once(VQuickTimeTransition(mEffect, from.get(), to.get(), 1));
  ASSERT_EQ(once->GetCount(), 1u);
  EXPECT_EQ(PixelOf(once->GetFrame(0), 7, 3), 0xFF0000u);
  // Rerunning reuses the source atoms that are already named instead of adding two more.
  EXPECT_EQ(QTCountChildrenOfType(mEffect, 0, kEffectSourceAtom), 2);
}

TEST_F(VQuickTimeTransitionTest, EveryEffectRendersBetweenImagesOfAnySize) {
  auto from = Solid(12, 9, 255, 0, 0);
  auto smaller = Solid(5, 4, 0, 0, 255);
  // An 8-bit offscreen image as the second source is drawn into a 32-bit one first.
  auto indexed = std::make_unique<QvGWorldImage>(20, 20, kQvGWorld8BitIndexed, nullptr, 1);
  // Each listed effect is written in turn into the same container and then rendered.
  for (const VideoEffect& effect : VideoEffects()) {
    ASSERT_EQ(WriteEffectChoice(mEffect, effect.type), noErr);
    std::unique_ptr<QvAnimation> frames(VQuickTimeTransition(mEffect, from.get(), smaller.get(), 3));
    ASSERT_EQ(frames->GetCount(), 3u) << effect.name;
    // Frame 0 is the start of each effect, so it shows the first image's red.
    EXPECT_EQ(PixelOf(frames->GetFrame(0), 2, 2), 0xFF0000u) << effect.name;
    EXPECT_EQ(PixelOf(frames->GetFrame(2), 11, 8), 0xFF0000u) << effect.name;  // outside the second image
    std::unique_ptr<QvAnimation> deep(VQuickTimeTransition(mEffect, from.get(), indexed.get(), 2));
    // Output frames take the first image's 12-pixel width, even when the second source is a larger
    // 20×20 image.
    EXPECT_EQ(deep->GetFrame(1)->GetWidth(), 12u);
  }
}

TEST_F(VQuickTimeTransitionTest, BrokenDescriptionsFailBeforeRendering) {
  auto from = Solid(4, 4, 255, 0, 0);
  auto to = Solid(4, 4, 0, 255, 0);
  EXPECT_EQ(ErrorOf(mEffect, from.get(), to.get(), 2), u32(kQvErrParam));  // no 'what' atom
  // Failing on the missing type leaves the container without any source atoms.
  EXPECT_EQ(QTCountChildrenOfType(mEffect, 0, kEffectSourceAtom), 0);
  ASSERT_EQ(QTInsertChild(mEffect, 0, kEffectTypeAtom, 1, 0, 3, "wpr", nullptr), noErr);
  // A type atom shorter than 4 bytes is refused with the same code.
  EXPECT_EQ(ErrorOf(mEffect, from.get(), to.get(), 2), u32(kQvErrParam));  // 3 bytes
  u32 type = 0;
  EXPECT_EQ(VQTGetEffectType(mEffect, &type), paramErr);

  QTAtomContainer unknown = nullptr;
  ASSERT_EQ(QTNewAtomContainer(&unknown), noErr);
  ASSERT_EQ(QTInsertChild(unknown, 0, kEffectTypeAtom, 1, 0, 4, "none", nullptr), noErr);
  // A 4-byte type that names no known effect can still be read back by VQTGetEffectType, yet
  // rendering with it fails with a nonzero code.
  EXPECT_NE(ErrorOf(unknown, from.get(), to.get(), 2), 0u);
  ASSERT_EQ(VQTGetEffectType(unknown, &type), noErr);
  EXPECT_EQ(type, FourCC("none"));
  QTDisposeAtomContainer(unknown);
}

TEST_F(VQuickTimeTransitionTest, SampleDescriptionFields) {
  ImageDescriptionHandle desc = nullptr;
  ASSERT_EQ(VQTMakeSampleDesc(kEffectZoom, 320, 200, &desc), noErr);
  const ImageDescription& d = **desc;
  // idSize and the handle size agree at 86, so nothing follows the description inside the handle.
  EXPECT_EQ(d.idSize, 86);
  EXPECT_EQ(d.cType, kEffectZoom);
  EXPECT_EQ(d.vendor, FourCC("appl"));
  EXPECT_EQ(d.temporalQuality, 512u);
  EXPECT_EQ(d.spatialQuality, 512u);
  EXPECT_EQ(d.width, 320);
  EXPECT_EQ(d.height, 200);
  EXPECT_EQ(d.hRes, 0x00480000);
  EXPECT_EQ(d.dataSize, 0);
  EXPECT_EQ(d.frameCount, 1);
  EXPECT_EQ(d.depth, 24);
  EXPECT_EQ(d.clutID, -1);
  EXPECT_EQ(d.name[0], 0);
  EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(desc)), 86);
  DisposeHandle(reinterpret_cast<Handle>(desc));
}

}  // namespace
