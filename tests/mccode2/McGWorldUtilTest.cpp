/*
 * Tests McGWorldUtil and McPICTUtil on offscreens made by NewGWorld under a headless host started
 * for each test. The World helper owns each offscreen and renders its first rows as text: '#' for
 * the test's orange, '.' for white and '/' between rows, so fill and copy results compare as
 * strings. The tests cover size, depth and pixel-type queries, colour table copies, clipping of
 * 32-bit fills and copies to both offscreens, and conversion to RGB images and to a picture and
 * back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "mccode2/McGWorldUtil.h"
#include "mccode2/McPICTUtil.h"
#include "platform/host/HeadlessHost.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/image/QvRGBImage.h"

namespace {

class McGWorldUtilTest : public ::testing::Test {
 protected:
  void SetUp() override { host::StartHeadless(64, 48); }
  void TearDown() override { host::StopHost(); }
};

// An offscreen disposed of at the end of the scope.
struct World {
  GWorldPtr w = nullptr;
  // The bounds may start away from the origin. A failed NewGWorld is only recorded as a test
  // failure, and the destructor disposes of w either way.
  World(SInt16 depth, Rect bounds, CTabHandle table = nullptr) {
    EXPECT_EQ(NewGWorld(&w, depth, &bounds, table, nullptr, 0), noErr);
  }
  ~World() { DisposeGWorld(w); }
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  // Returns the address of pixel (x, y) at 4 bytes per pixel. The arithmetic is done in u64, so
  // row offsets of large offscreens cannot overflow 32 bits.
  u8* Px(u32 x, u32 y) const {
    PixMapHandle pm = GetGWorldPixMap(w);
    return reinterpret_cast<u8*>(GetPixBaseAddr(pm)) + u64(y) * u64(GetPixRowBytes(pm)) + u64(x) * 4;
  }
  // "#" where the pixel is 0, R, G, B = 0, 255, 128, 0; "." where it is white; "?" otherwise.
  std::string Art(u32 w32, u32 h32) const {
    std::string out;
    for (u32 y = 0; y < h32; ++y) {
      if (y) out += '/';
      for (u32 x = 0; x < w32; ++x) {
        const u8* p = Px(x, y);
        // '#' needs the exact bytes 0, 255, 128, 0. '.' needs bytes 1 to 3 all equal to 255,
        // whatever the first byte holds.
        out += (p[0] == 0 && p[1] == 255 && p[2] == 128 && p[3] == 0) ? '#' : (p[1] & p[2] & p[3]) == 255 ? '.' : '?';
      }
    }
    return out;
  }
};

// Takes the edges as left, top, right, bottom and reorders them into Rect's top, left, bottom,
// right fields. For example, R(10, 20, 110, 70) is 100 wide and 50 high.
Rect R(SInt16 left, SInt16 top, SInt16 right, SInt16 bottom) { return Rect{top, left, bottom, right}; }

}  // namespace

TEST_F(McGWorldUtilTest, TypeSizeDepthAndTables) {
  // The bounds start at (10, 20), yet the size is reported from the edge differences: 110 - 10 =
  // 100 and 70 - 20 = 50.
  World w(32, R(10, 20, 110, 70));
  const QvUnsPoint16 size = McGWorldUtil::GetGWorldSize(w.w);
  EXPECT_EQ(size.h, 100);
  EXPECT_EQ(size.v, 50);
  EXPECT_EQ(McGWorldUtil::GetGWorldDepth(w.w), 32);
  EXPECT_EQ(McGWorldUtil::GetGWorldType(w.w), kQvGWorld32Bit);

  // An 8-bit offscreen built on colour table 40 is reported as 8-bit grey. The table read back has
  // 256 entries, and entry 255 has red 0.
  CTabHandle grey = GetCTable(40);
  World g(8, R(0, 0, 2, 2), grey);
  EXPECT_EQ(McGWorldUtil::GetGWorldType(g.w), kQvGWorld8BitGray);
  const QvColorTable greys = McGWorldUtil::ColorTableFromGWorld(g.w);
  EXPECT_EQ(greys.GetTableSize(), 256u);
  EXPECT_EQ(greys.GetTableColor(255).red, 0);

  // With 0 the copy keeps the seed 40, and with 1 it gets a different seed. Both copy the entries,
  // and ctSize 255 is the entry count minus one for 256 entries.
  CTabHandle same = McGWorldUtil::DupColorTable(grey, 0);
  CTabHandle fresh = McGWorldUtil::DupColorTable(grey, 1);
  EXPECT_EQ((**same).ctSeed, 40);
  EXPECT_NE((**fresh).ctSeed, 40);
  EXPECT_EQ((**fresh).ctSize, 255);
  EXPECT_EQ((**fresh).ctTable[255].rgb.red, (**grey).ctTable[255].rgb.red);
  DisposeCTable(same);
  DisposeCTable(fresh);
  DisposeCTable(grey);

  World indexed(8, R(0, 0, 2, 2));
  EXPECT_EQ(McGWorldUtil::GetGWorldType(indexed.w), kQvGWorld8BitIndexed);
  // A null offscreen and a null table handle are both refused with QvErrorCode, and the table case
  // carries kQvErrUnknown.
  EXPECT_THROW(McGWorldUtil::ColorTableFromGWorld(nullptr), QvErrorCode);
  try {
    McGWorldUtil::ColorTableFromCTabHandle(nullptr);
    ADD_FAILURE();
  } catch (const QvErrorCode& e) {
    EXPECT_EQ(e.GetErrorCode(), kQvErrUnknown);
  }
}

TEST_F(McGWorldUtilTest, FillsAndCopiesStayInsideBothOffscreens) {
  const QvRGBColor orange{255, 128, 0};
  struct Fill {
    const char* what;
    // Example: {1, 0, 2, 3} covers columns 1 and 2 of rows 0 and 1, giving ".##./.##./....". A
    // rect whose bottom equals its top, or whose left is past the width, changes nothing. An
    // oversized rect is cut to the offscreen.
    QvUnsRect16 rect;  // left, top, bottom, right
    const char* art;
  } fills[] = {
      {"inside", {1, 0, 2, 3}, ".##./.##./....",},
      {"empty", {2, 1, 1, 3}, "..../..../....",},
      {"past the right and bottom", {2, 1, 60, 900}, "..../..##/..##",},
      {"wholly outside", {5, 0, 3, 9}, "..../..../....",},
  };
  for (const Fill& f : fills) {
    SCOPED_TRACE(f.what);
    World w(32, R(0, 0, 4, 3));
    McGWorldUtil::FillGWorldRect32(w.w, 0, f.rect, orange);
    EXPECT_EQ(w.Art(4, 3), f.art);
  }

  World source(32, R(0, 0, 4, 3));
  // The rect {0, 0, 3, 4} spans the whole 4-by-3 source, so every source pixel is orange.
  McGWorldUtil::FillGWorldRect32(source.w, 1, QvUnsRect16{0, 0, 3, 4}, orange);
  struct Copy {
    const char* what;
    QvUnsRect16 rect;
    QvUnsPoint16 to;
    const char* art;
  } copies[] = {
      {"inside", {0, 0, 1, 2}, {1, 1}, "..../.##./....",},
      {"empty", {0, 0, 0, 2}, {1, 1}, "..../..../....",},
      {"rectangle past the source", {2, 1, 50, 80}, {0, 0}, "##../##../....",},
      {"point near the destination's edge", {0, 0, 3, 4}, {3, 2}, "..../..../...#",},
      {"point outside the destination", {0, 0, 3, 4}, {4, 0}, "..../..../....",},
  };
  // The rect is cut first to the source and then to the destination at the target point. Example:
  // the whole source placed at (3, 2) leaves room for one pixel, so only the last pixel is
  // written. The rect {2, 1, 50, 80} shrinks to a 2-by-2 block.
  for (const Copy& c : copies) {
    SCOPED_TRACE(c.what);
    World dest(32, R(0, 0, 4, 3));
    McGWorldUtil::CopyGWorldRect32(source.w, 0, dest.w, 0, c.rect, c.to);
    EXPECT_EQ(dest.Art(4, 3), c.art);
  }

  // Only 32-bit offscreens are written.
  World shallow(8, R(0, 0, 4, 3));
  // The fill writes nothing to an 8-bit offscreen, so its first byte keeps 0.
  McGWorldUtil::FillGWorldRect32(shallow.w, 0, QvUnsRect16{0, 0, 3, 4}, orange);
  EXPECT_EQ(*shallow.Px(0, 0), 0);
}

TEST_F(McGWorldUtilTest, OffscreensToImagesAndPicturesAndBack) {
  World w(32, R(0, 0, 3, 2));
  // {1, 0, 2, 3} colours columns 1 and 2 of both rows of a 3-by-2 offscreen. The expected RGB rows
  // are therefore white, orange, orange.
  McGWorldUtil::FillGWorldRect32(w.w, 0, QvUnsRect16{1, 0, 2, 3}, QvRGBColor{255, 128, 0});
  std::unique_ptr<QvRGBImage> image(McGWorldUtil::CreateRGBImageFromGWorld(w.w));
  ASSERT_NE(image, nullptr);
  std::vector<u8> rgb(18);
  // The 18-byte buffer is 2 rows of 3 pixels at 3 bytes each, and the expected contents are in row
  // order.
  image->DrawAsRGB(QvUnsRect32{0, 0, 2, 3}, QvUnsPoint32{0, 0}, 9, 3, 0, 1, 2, rgb.data());
  EXPECT_EQ(rgb, (std::vector<u8>{255, 255, 255, 255, 128, 0, 255, 128, 0, 255, 255, 255, 255, 128, 0, 255, 128, 0}));

  World shallow(8, R(0, 0, 3, 2));
  // An 8-bit offscreen cannot become an RGB image but can become a general image. A 16-bit one is
  // refused by both calls.
  EXPECT_THROW(McGWorldUtil::CreateRGBImageFromGWorld(shallow.w), QvErrorCode);
  std::unique_ptr<QvImage> indexed(McGWorldUtil::CreateImageFromGWorld(shallow.w));
  EXPECT_NE(indexed, nullptr);
  World deep(16, R(0, 0, 3, 2));
  EXPECT_THROW(McGWorldUtil::CreateImageFromGWorld(deep.w), QvErrorCode);

  // Offscreen to picture and back, the current port untouched; the frame moves to the origin.
  GrafPtr before;
  GetPort(&before);
  // R(50, 50, 53, 52) is 3 wide and 2 high with its corner at (50, 50). The picture keeps that
  // frame, and PICTToGWorld rebuilds the offscreen at the origin.
  World framed(32, R(50, 50, 53, 52));
  McGWorldUtil::CopyGWorldRect32(w.w, 0, framed.w, 0, QvUnsRect16{0, 0, 2, 3}, QvUnsPoint16{0, 0});
  PicHandle pic = McPICTUtil::GWorldToPICT(framed.w);
  ASSERT_NE(pic, nullptr);
  Rect frame;
  QDGetPictureBounds(pic, &frame);
  EXPECT_EQ(frame.left, 50);
  GWorldPtr back = McPICTUtil::PICTToGWorld(pic);
  ASSERT_NE(back, nullptr);
  const Rect b = (**GetGWorldPixMap(back)).bounds;
  EXPECT_EQ(b.left, 0);
  EXPECT_EQ(b.top, 0);
  EXPECT_EQ(b.right, 3);
  EXPECT_EQ(b.bottom, 2);
  std::unique_ptr<QvRGBImage> again(McGWorldUtil::CreateRGBImageFromGWorld(back));
  std::vector<u8> rgb2(18);
  again->DrawAsRGB(QvUnsRect32{0, 0, 2, 3}, QvUnsPoint32{0, 0}, 9, 3, 0, 1, 2, rgb2.data());
  // The pixels survive the round trip through the picture byte for byte.
  EXPECT_EQ(rgb2, rgb);
  GrafPtr after;
  GetPort(&after);
  EXPECT_EQ(after, before);
  // The caller owns both the offscreen and the picture that the conversions return.
  DisposeGWorld(back);
  KillPicture(pic);
}
