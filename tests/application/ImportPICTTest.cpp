// Pictures inserted as frames: dropped ones never ask about colours, and the picture handles are
// released whether the insertion ran, failed or never ran.

#include <memory>

#include "InsertTestSupport.h"
#include "application/actions/CKLImportPICT.h"
#include "mccode2/McGWorldUtil.h"
#include "mccode2/McPICTUtil.h"
#include "platform/toolbox/QDOffscreen.h"
#include "platform/toolbox/QDPictures.h"

namespace {

using namespace inserttest;
using ImportPICTTest = InsertTest;

// A picture of w x h, each pixel (x * 10, y * 10, 77).
PicHandle Picture(u32 w, u32 h) {
  GWorldPtr world = nullptr;
  const Rect bounds{0, 0, SInt16(h), SInt16(w)};
  if (NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0) != noErr) return nullptr;
  for (u32 y = 0; y < h; ++y)
    for (u32 x = 0; x < w; ++x)
      McGWorldUtil::FillGWorldRect32(world, 0, QvUnsRect16{u16(x), u16(y), u16(y + 1), u16(x + 1)},
                                     QvRGBColor{u8(x * 10), u8(y * 10), 77});
  PicHandle picture = McPICTUtil::GWorldToPICT(world);
  DisposeGWorld(world);
  return picture;
}

TEST_F(ImportPICTTest, DroppedPicturesBecomeFramesWithoutTheColourQuestion) {
  SetPref("sqdi", 1);
  SetPref("sldi", 1);
  SetPref("bitd", 8);
  CGIFDoc* doc = MakeDoc(1);
  auto* pictures = new LArray(sizeof(PicHandle));
  for (u32 w : {6u, 130u}) {
    PicHandle picture = Picture(w, 5);
    ASSERT_NE(picture, nullptr);
    pictures->AddItem(&picture);
  }
  CancelAnyDialog();
  ASSERT_TRUE(Insert(doc, new CKLImportPICT(0, 0, 1, pictures, 1, 5000, CKLImportPICT::kDropItem, doc)));
  Answer({});
  ASSERT_EQ(doc->GetAnimPtr()->GetCount(), 3u);
  EXPECT_EQ(doc->GetAnimPtr()->GetGlobalWidth(), 130u);
  QvGIFFrame& frame = Frame(doc, 1);
  ASSERT_EQ(frame.GetWidth(), 6u);
  std::unique_ptr<QvRGBImage> expected(RGBImage(6, 5, [](u32 x, u32 y) {
    return QvRGBColor{u8(x * 10), u8(y * 10), 77};
  }));
  EXPECT_EQ(Psnr(*expected, *Shown(&frame)), 99.0);
  // The question stays on for the next paste.
  EXPECT_EQ(CKinoloopApp::GetPrefLong(FourCC("sqdi"), INT32_MIN, INT32_MAX, -1), 1);
  Close(doc);
}

TEST_F(ImportPICTTest, PicturesOfAnInsertionThatNeverRanOrFailedAreReleased) {
  CGIFDoc* doc = MakeDoc(1);
  // Never run.
  auto* pictures = new LArray(sizeof(PicHandle));
  PicHandle picture = Picture(3, 3);
  pictures->AddItem(&picture);
  delete new CKLImportPICT(1, 1, 0, pictures, 1, 5000, CKLImportPICT::kPasteItem, doc);
  // A handle that holds no picture gives no frame: reported, nothing inserted, the good picture
  // released too.
  pictures = new LArray(sizeof(PicHandle));
  picture = Picture(3, 3);
  pictures->AddItem(&picture);
  PicHandle empty = reinterpret_cast<PicHandle>(NewHandle(0));
  pictures->AddItem(&empty);
  AnswerAlerts();
  ClearShownAlerts();
  EXPECT_FALSE(Insert(doc, new CKLImportPICT(1, 1, 0, pictures, 1, 5000, CKLImportPICT::kPasteItem, doc)));
  desk::SetPresentHook(nullptr);
  EXPECT_EQ(ShownAlerts().size(), 1u);
  EXPECT_EQ(doc->GetAnimPtr()->GetCount(), 1u);
  Close(doc);
}

// A picture whose frame is inverted or empty holds no pixels to make a frame of: the paste is
// reported as bad data (never as a lack of memory) and inserts nothing.
TEST_F(ImportPICTTest, APictureWithoutPixelsIsReportedAsBadData) {
  struct Case {
    const char* name;
    SInt16 right;  // the frame is 0, 0, 3 high, this right
    SInt16 bottom;
  } cases[] = {
      {"right before left", -4, 3},
      {"bottom above top", 3, -2},
      {"no width", 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CGIFDoc* doc = MakeDoc(1);
    const std::string before = State(doc);
    PicHandle picture = Picture(3, 3);
    ASSERT_NE(picture, nullptr);
    // The frame: top, left, bottom, right, big-endian, after the 2-byte size.
    auto* bytes = reinterpret_cast<u8*>(*reinterpret_cast<Handle>(picture));
    for (auto [offset, value] : {std::pair<int, SInt16>{6, c.bottom}, {8, c.right}}) {
      bytes[offset] = u8(u16(value) >> 8), bytes[offset + 1] = u8(u16(value) & 0xFF);
    }
    auto* pictures = new LArray(sizeof(PicHandle));
    pictures->AddItem(&picture);
    AnswerAlerts();
    ClearShownAlerts();
    EXPECT_FALSE(Insert(doc, new CKLImportPICT(1, 1, 0, pictures, 1, 5000, CKLImportPICT::kPasteItem, doc)));
    desk::SetPresentHook(nullptr);
    ASSERT_EQ(ShownAlerts().size(), 1u);
    ASSERT_GE(ShownAlerts()[0].texts.size(), 2u);
    EXPECT_EQ(ShownAlerts()[0].texts[1], "Error 28 Mac Error #0");
    EXPECT_EQ(State(doc), before);
    Close(doc);
  }
}

}  // namespace
