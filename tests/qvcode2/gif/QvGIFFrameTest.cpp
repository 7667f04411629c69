#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "qvcode2/gif/GIFFrameTestSupport.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/image/ImageTestSupport.h"
#include "qvcode2/image/QvBitmapImage.h"
#include "qvcode2/image/QvIndexedImage.h"

namespace {

// 4 x 2 pixels over a four-entry palette.
const Bytes kPixels = {0, 1, 2, 1,  //
                       3, 1, 0, 2};

std::unique_ptr<QvGIFFrame> SmallFrame() {
  const QvColorTable palette = Ramp(4);
  auto image = MakeIndexed(4, 2, kPixels, palette);
  return std::make_unique<QvGIFFrame>(image.get());
}

}  // namespace

TEST(QvGIFFrame, NewFrameIsOpaqueWithARecordFromTheDefault) {
  QvGIFFrameInfo* defaults = QvGIFFrame::GetDefaultFrameInfoPtr();
  const QvGIFFrameInfo saved = *defaults;
  defaults->mDelay = 12;
  defaults->mDisposal = kGIFDisposalBackground;
  defaults->mLeft = 9;
  defaults->mLZWMinCodeSize = 3;
  QvGIFFrame frame(4, 3);
  *defaults = saved;

  EXPECT_EQ(frame.GetWidth(), 4u);
  EXPECT_EQ(frame.GetHeight(), 3u);
  EXPECT_EQ(frame.GetImageType(), kQvImageTypePlain);
  const QvBitmapImage& mask = *frame.GetMaskPtr();
  EXPECT_EQ(mask.GetWidth(), 4u);
  EXPECT_EQ(mask.GetHeight(), 3u);
  EXPECT_EQ(mask.GetBitmapBlackValue(), 1);
  QvBitmapColor background;
  mask.GetBackgroundColor(background);
  EXPECT_EQ(background, kQvBitmapWhite);
  EXPECT_EQ(MaskBits(frame), std::string(12, '0'));
  EXPECT_FALSE(frame.CheckMaskForBlack());
  EXPECT_EQ(frame.GetImagePtr()->GetColorTablePtr()->GetTableSize(), 1u);
  EXPECT_EQ(Pixels(frame), Bytes(12, 0));

  const QvGIFFrameInfo* record = Record(frame);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->mLeft, 0);
  EXPECT_EQ(record->mTop, 0);
  EXPECT_EQ(record->mWidth, 4);
  EXPECT_EQ(record->mHeight, 3);
  EXPECT_EQ(record->mLZWMinCodeSize, 8);
  EXPECT_EQ(record->mLocalCTFlag, 1);
  EXPECT_EQ(record->mLocalCT, *frame.GetImagePtr()->GetColorTablePtr());
  EXPECT_EQ(record->mDelay, 12);
  EXPECT_EQ(record->mDisposal, kGIFDisposalBackground);
  EXPECT_EQ(frame.GetTransparencyFlag(), 0);
  EXPECT_EQ(frame.GetBackgroundColor().red, 0);
}

TEST(QvGIFFrame, FrameFromAnImageFollowsItsRecord) {
  const QvColorTable palette = Ramp(6);
  struct Case {
    u8 flag;
    u8 index;
    std::string mask;
    u8 flagAfter;
  };
  const Case cases[] = {
      {1, 1, "01010100", 1},
      {1, 5, "00000000", 0},  // no pixel has index 5: opaque, but the record keeps index 5
      {0, 1, "00000000", 0},
  };
  for (const Case& t : cases) {
    // A copy of the image, or the image itself taken over (as a reader's is): the same frame.
    for (bool takes : {false, true}) {
      auto image = MakeIndexed(4, 2, kPixels, palette);
      auto* record = new QvGIFFrameInfo;
      record->mTransparencyFlag = t.flag;
      record->mTransparentIndex = t.index;
      record->mDelay = 40;
      image->SetFormatInfo(record);
      const QvIndexedImage* given = image.get();
      std::unique_ptr<QvGIFFrame> made(takes ? new QvGIFFrame(std::move(image)) : new QvGIFFrame(image.get()));
      QvGIFFrame& frame = *made;
      SCOPED_TRACE(takes ? "taken" : "copied");
      EXPECT_EQ(MaskBits(frame), t.mask);
      EXPECT_EQ(frame.GetTransparencyFlag(), t.flagAfter);
      EXPECT_EQ(frame.GetTransparencyIndex(), t.index);
      EXPECT_EQ(Record(frame)->mDelay, 40);
      if (takes) {
        EXPECT_EQ(frame.GetImagePtr(), given);
        EXPECT_EQ(made->GetFormatInfo(), record);
      } else {
        EXPECT_NE(made->GetFormatInfo(), record);  // a copy: the argument stays the caller's
      }
      EXPECT_EQ(Pixels(frame), kPixels);
      EXPECT_EQ(*frame.GetImagePtr()->GetColorTablePtr(), palette);
    }
  }
}

TEST(QvGIFFrame, ImagesWithoutAGIFRecordGetOne) {
  const QvColorTable palette = Ramp(3);
  auto image = MakeIndexed(4, 2, kPixels, palette);
  image->SetFormatInfo(new TestRecord(7));  // another format's record is replaced
  QvGIFFrame frame(image.get());
  const QvGIFFrameInfo* record = dynamic_cast<QvGIFFrameInfo*>(frame.GetFormatInfo());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->mWidth, 4);
  EXPECT_EQ(record->mLocalCT, palette);
  EXPECT_EQ(RecordValue(image->GetFormatInfo()), 7);

  EXPECT_EQ(ErrorOf([] { QvGIFFrame(static_cast<const QvIndexedImage*>(nullptr)); }), 27);
  EXPECT_EQ(ErrorOf([] { QvGIFFrame::SetupFormatInfo(nullptr); }), 27);
}

TEST(QvGIFFrame, FrameFromImageAndMask) {
  const QvColorTable palette = Ramp(4);
  auto image = MakeIndexed(4, 2, kPixels, palette);
  auto* record = new QvGIFFrameInfo;
  record->mTransparentIndex = 3;
  image->SetFormatInfo(record);
  std::unique_ptr<QvBitmapImage> mask(QvGIFFrame::GetNewMask(4, 2));
  {
    QvImageLock lock(*mask);
    QvBitmapImage::SetPixel(lock.Pixels(), mask->GetRowBytes(), 2, 1, 1);
  }
  QvGIFFrame frame(image.get(), mask.get());
  EXPECT_EQ(MaskBits(frame), "00000010");
  EXPECT_NE(frame.GetMaskPtr(), mask.get());
  EXPECT_EQ(frame.GetTransparencyFlag(), 1);
  EXPECT_EQ(frame.GetTransparencyIndex(), 3);  // left as the record had it

  std::unique_ptr<QvBitmapImage> wrong(QvGIFFrame::GetNewMask(5, 2));
  EXPECT_EQ(ErrorOf([&] { QvGIFFrame(image.get(), wrong.get()); }), 21);
  EXPECT_EQ(ErrorOf([&] { QvGIFFrame(image.get(), nullptr); }), 27);
}

TEST(QvGIFFrame, CopiesAreDeepAndAssignmentTakesTheOthersSize) {
  auto frame = SmallFrame();
  PaintMask(*frame, "10000001");
  frame->SetBackgroundColor({9, 8, 7});

  std::unique_ptr<QvImage> copy(frame->Duplicate());
  auto* dup = dynamic_cast<QvGIFFrame*>(copy.get());
  ASSERT_NE(dup, nullptr);
  EXPECT_NE(dup->GetImagePtr(), frame->GetImagePtr());
  EXPECT_NE(dup->GetMaskPtr(), frame->GetMaskPtr());
  EXPECT_EQ(MaskBits(*dup), "10000001");
  EXPECT_EQ(Pixels(*dup), kPixels);
  EXPECT_EQ(dup->GetBackgroundColor().green, 8);
  EXPECT_EQ(dup->GetTransparencyFlag(), 1);
  EXPECT_NE(dup->GetFormatInfo(), frame->GetFormatInfo());

  QvGIFFrame big(6, 5);
  big = *frame;
  EXPECT_EQ(big.GetWidth(), 4u);
  EXPECT_EQ(big.GetHeight(), 2u);
  EXPECT_EQ(MaskBits(big), "10000001");
  EXPECT_TRUE(big.CheckMaskForBlack());
  big = big;  // self-assignment keeps everything
  EXPECT_EQ(Pixels(big), kPixels);

  // A frame missing a part cannot be copied; the target stays as it was.
  std::unique_ptr<QvBitmapImage> orphan(frame->OrphanMaskPtr());
  EXPECT_EQ(ErrorOf([&] { big = *frame; }), 27);
  EXPECT_EQ(MaskBits(big), "10000001");
}

TEST(QvGIFFrame, SwappingParts) {
  auto frame = SmallFrame();
  QvIndexedImage* original = frame->GetImagePtr();

  // Refusals leave the frame as it was and the argument with the caller.
  auto noRecord = std::make_unique<QvIndexedImage>(4, 2, nullptr, QvDefaultRowBytesProc, nullptr, 1);
  auto otherSize = std::make_unique<QvIndexedImage>(5, 2, nullptr, QvDefaultRowBytesProc, nullptr, 1);
  otherSize->SetFormatInfo(new QvGIFFrameInfo);
  EXPECT_EQ(ErrorOf([&] { frame->SwapImagePtr(nullptr); }), 27);
  EXPECT_EQ(ErrorOf([&] { frame->SwapImagePtr(noRecord.get()); }), 27);
  EXPECT_EQ(ErrorOf([&] { frame->SwapImagePtr(otherSize.get()); }), 21);
  EXPECT_EQ(frame->GetImagePtr(), original);

  // A new image: the flag is not recomputed.
  PaintMask(*frame, "00000001");
  auto* record = new QvGIFFrameInfo;
  record->mTransparencyFlag = 0;
  noRecord->SetFormatInfo(record);
  std::unique_ptr<QvIndexedImage> previous(frame->SwapImagePtr(noRecord.release()));
  EXPECT_EQ(previous.get(), original);
  EXPECT_EQ(frame->GetTransparencyFlag(), 0);

  // A new mask: the flag follows it.
  std::unique_ptr<QvBitmapImage> wrongMask(QvGIFFrame::GetNewMask(4, 3));
  EXPECT_EQ(ErrorOf([&] { frame->SwapMaskPtr(wrongMask.get()); }), 21);
  EXPECT_EQ(ErrorOf([&] { frame->SwapMaskPtr(nullptr); }), 27);
  std::unique_ptr<QvBitmapImage> mask(QvGIFFrame::GetNewMask(4, 2));
  {
    QvImageLock lock(*mask);
    QvBitmapImage::SetPixel(lock.Pixels(), mask->GetRowBytes(), 0, 0, 1);
  }
  std::unique_ptr<QvBitmapImage> oldMask(frame->SwapMaskPtr(mask.release()));
  EXPECT_EQ(MaskBits(*oldMask), "00000001");
  EXPECT_EQ(MaskBits(*frame), "10000000");
  EXPECT_EQ(frame->GetTransparencyFlag(), 1);
  std::unique_ptr<QvBitmapImage> clear(QvGIFFrame::GetNewMask(4, 2));
  oldMask.reset(frame->SwapMaskPtr(clear.release()));
  EXPECT_EQ(frame->GetTransparencyFlag(), 0);

  // Without its image the frame has no record to give.
  std::unique_ptr<QvIndexedImage> orphan(frame->OrphanImagePtr());
  EXPECT_EQ(ErrorOf([&] { frame->GetFormatInfo(); }), 27);
  EXPECT_EQ(ErrorOf([&] { frame->GetTransparencyFlag(); }), 27);
  auto refused = std::make_unique<QvGIFFrameInfo>();
  EXPECT_EQ(ErrorOf([&] { frame->SetFormatInfo(refused.get()); }), 27);  // still ours
  EXPECT_EQ(ErrorOf([&] { frame->AddIndexToTransparency(1); }), 27);
  EXPECT_EQ(ErrorOf([&] { frame->ResolveTransparencyToIndex(1); }), 27);
}

TEST(QvGIFFrame, RecordForwarding) {
  auto frame = SmallFrame();
  auto* record = new QvGIFFrameInfo;
  record->mDelay = 3;
  frame->SetFormatInfo(record);
  EXPECT_EQ(frame->GetImagePtr()->GetFormatInfo(), record);
  EXPECT_EQ(ErrorOf([&] { frame->SetFormatInfo(nullptr); }), 27);
  std::unique_ptr<QvImgFmtFrameInfo> released(frame->ReleaseFormatInfo());
  EXPECT_EQ(released.get(), record);
  EXPECT_EQ(frame->GetFormatInfo(), nullptr);
  EXPECT_EQ(ErrorOf([&] { frame->SetTransparencyToNone(); }), 27);  // no record to keep in step
}

// Each transparency operation's effect on the mask and on the record's flag, from a starting mask.
TEST(QvGIFFrame, TransparencyOperations) {
  struct Case {
    const char* name;
    std::string start;  // painted, then the flag set from it
    int startFlag;      // -1: as painted; otherwise forced afterwards
    void (*op)(QvGIFFrame&);
    std::string mask;
    u8 flag;
  };
  const Case cases[] = {
      {"add present", "00000000", -1, [](QvGIFFrame& f) { f.AddIndexToTransparency(1); }, "01010100", 1},
      {"add to existing", "10000000", -1, [](QvGIFFrame& f) { f.AddIndexToTransparency(3); }, "10001000", 1},
      {"add absent keeps a wrong flag", "00000000", 1, [](QvGIFFrame& f) { f.AddIndexToTransparency(9); }, "00000000",
       1},
      {"remove the only index", "01010100", -1, [](QvGIFFrame& f) { f.RemoveIndexFromTransparency(1); }, "00000000", 0},
      {"remove one of two", "01110101", -1, [](QvGIFFrame& f) { f.RemoveIndexFromTransparency(1); }, "00100001", 1},
      {"remove absent", "01010100", 0, [](QvGIFFrame& f) { f.RemoveIndexFromTransparency(7); }, "01010100", 0},
      {"none", "11011011", -1, [](QvGIFFrame& f) { f.SetTransparencyToNone(); }, "00000000", 0},
      {"to index", "11000000", -1, [](QvGIFFrame& f) { f.SetTransparencyToIndex(2); }, "00100001", 1},
      {"to absent index", "11000000", -1, [](QvGIFFrame& f) { f.SetTransparencyToIndex(9); }, "00000000", 0},
      {"remap keeps the mask", "10010000", -1, [](QvGIFFrame& f) { f.RemapMaskedToIndex(3); }, "10010000", 1},
  };
  for (const Case& t : cases) {
    auto frame = SmallFrame();
    PaintMask(*frame, t.start);
    if (t.startFlag >= 0) frame->SetTransparencyFlag(u8(t.startFlag));
    Record(*frame)->mTransparentIndex = 6;
    t.op(*frame);
    EXPECT_EQ(MaskBits(*frame), t.mask) << t.name;
    EXPECT_EQ(frame->GetTransparencyFlag(), t.flag) << t.name;
    EXPECT_EQ(frame->GetTransparencyIndex(), 6) << t.name;  // no operation here moves the index
  }
}

TEST(QvGIFFrame, ClearingKeepsTheMasksBackgroundAndRemapTouchesOnlyTransparentPixels) {
  auto frame = SmallFrame();
  PaintMask(*frame, "10010000");
  frame->GetMaskPtr()->SetBackgroundColor(kQvBitmapBlack);
  frame->SetTransparencyToNone();
  QvBitmapColor background;
  frame->GetMaskPtr()->GetBackgroundColor(background);
  EXPECT_EQ(background, kQvBitmapBlack);
  EXPECT_EQ(MaskBits(*frame), "00000000");

  PaintMask(*frame, "10010000");
  frame->RemapMaskedToIndex(3);
  EXPECT_EQ(Pixels(*frame), (Bytes{3, 1, 2, 3, 3, 1, 0, 2}));
}

TEST(QvGIFFrame, TransparencyFromTheRecord) {
  auto frame = SmallFrame();
  Record(*frame)->mTransparencyFlag = 1;
  Record(*frame)->mTransparentIndex = 0;
  frame->SetTransparencyFromFormatInfo();
  EXPECT_EQ(MaskBits(*frame), "10000010");
  Record(*frame)->mTransparencyFlag = 0;
  frame->SetTransparencyFromFormatInfo();
  EXPECT_EQ(MaskBits(*frame), "00000000");
  EXPECT_EQ(frame->GetTransparencyFlag(), 0);
}

namespace {

// A mask whose copy or whose clearing fails, as when memory runs out.
class FailingMask : public QvBitmapImage {
 public:
  bool failDuplicate = false;
  bool failClear = false;
  FailingMask(u32 w, u32 h, QvRowBytesProc proc = QvDefaultRowBytesProc) : QvBitmapImage(w, h, proc, nullptr, 1) {
    SetBackgroundColor(kQvBitmapWhite);
    QvBitmapImage::SetBufferToBackground();
  }
  QvImage* Duplicate() override {
    if (failDuplicate) QV_THROW(kQvErrMemory);
    return QvBitmapImage::Duplicate();
  }
  void SetBufferToBackground() override {
    if (failClear) QV_THROW(kQvErrMemory);
    QvBitmapImage::SetBufferToBackground();
  }
};

}  // namespace

TEST(QvGIFFrame, SetTransparencyToIndexRollsBackWhenAStepFails) {
  // A mask of rows with spare bytes goes the general way: cleared, then painted.
  for (bool duplicateFails : {true, false}) {
    auto frame = SmallFrame();
    auto* mask = new FailingMask(4, 2, Qv32AlignRowBytesProc);
    std::unique_ptr<QvBitmapImage> old(frame->SwapMaskPtr(mask));
    PaintMask(*frame, "11000000");
    frame->SetTransparencyFlag(0);  // a flag out of step must come back as it was, too
    mask->failDuplicate = duplicateFails;
    mask->failClear = !duplicateFails;
    EXPECT_EQ(ErrorOf([&] { frame->SetTransparencyToIndex(2); }), 2);
    EXPECT_EQ(MaskBits(*frame), "11000000") << duplicateFails;
    EXPECT_EQ(frame->GetTransparencyFlag(), 0) << duplicateFails;
    QvBitmapColor background;
    frame->GetMaskPtr()->GetBackgroundColor(background);
    EXPECT_EQ(background, kQvBitmapWhite);
  }
}

TEST(QvGIFFrame, SetTransparencyToIndexWritesAPlainMaskInOnePass) {
  // Rows without spare bytes are written from the pixels at once: no copy to fall back on and no
  // clearing first, so neither can fail; a set bit of the padding is written as shown.
  auto frame = SmallFrame();
  auto* mask = new FailingMask(4, 2);
  std::unique_ptr<QvBitmapImage> old(frame->SwapMaskPtr(mask));
  PaintMask(*frame, "11111111");
  mask->failDuplicate = mask->failClear = true;
  frame->SetTransparencyToIndex(0);
  EXPECT_EQ(MaskBits(*frame), "10000010");
  EXPECT_EQ(frame->GetTransparencyFlag(), 1);
  frame->SetTransparencyToIndex(9);
  EXPECT_EQ(MaskBits(*frame), "00000000");
  EXPECT_EQ(frame->GetTransparencyFlag(), 0);
  QvImageLock bits(*mask);
  EXPECT_EQ(bits.Pixels()[0], 0);
  EXPECT_EQ(bits.Pixels()[1], 0);
}

TEST(QvGIFFrame, UnsupportedDrawingRaises37) {
  auto frame = SmallFrame();
  u8 buffer[64] = {};
  EXPECT_EQ(ErrorOf([&] { frame->DrawAsRGBMasked(nullptr, {0, 0, 1, 1}, {0, 0}, 12, 3, 0, 1, 2, buffer); }), 37);
  EXPECT_EQ(ErrorOf([&] { frame->MaskRGB({0, 0, 1, 1}, {0, 0}, 12, 3, 0, 1, 2, buffer, 3, buffer); }), 37);
  EXPECT_EQ(ErrorOf([&] { frame->BlendRGB(0.5f, {0, 0, 1, 1}, {0, 0}, 12, 3, 0, 1, 2, buffer, 3, buffer); }), 37);
}

namespace {

// One row: the opaque pixels, then the transparent ones.
std::unique_ptr<QvGIFFrame> RowFrame(const QvColorTable& palette, const Bytes& opaque, const Bytes& transparent) {
  Bytes pixels = opaque;
  pixels.insert(pixels.end(), transparent.begin(), transparent.end());
  auto image = MakeIndexed(u32(pixels.size()), 1, pixels, palette);
  auto frame = std::make_unique<QvGIFFrame>(image.get());
  PaintMask(*frame, std::string(opaque.size(), '0') + std::string(transparent.size(), '1'));
  frame->SetBackgroundColor({10, 20, 30});
  return frame;
}

// Each entry of the palette used by `times` opaque pixels, except those listed in `counts`.
Bytes Uses(u32 entries, u32 times, std::initializer_list<std::pair<u32, u32>> counts = {}) {
  std::vector<u32> n(entries, times);
  for (auto [entry, count] : counts) n[entry] = count;
  Bytes out;
  for (u32 e = 0; e < entries; ++e) out.insert(out.end(), n[e], u8(e));
  return out;
}

}  // namespace

TEST(QvGIFFrame, ResolveLeavesAnOpaqueFrameAloneUnlessForced) {
  auto frame = RowFrame(Ramp(4), {0, 1, 2}, {});
  Record(*frame)->mTransparentIndex = 1;
  frame->ResolveTransparencyToIndex(0);
  EXPECT_EQ(frame->GetTransparencyIndex(), 1);
  EXPECT_EQ(Pixels(*frame), (Bytes{0, 1, 2}));

  frame->ResolveTransparencyToIndex(1);  // forced: the index that no opaque pixel uses
  EXPECT_EQ(frame->GetTransparencyIndex(), 3);
  EXPECT_EQ(Pixels(*frame), (Bytes{0, 1, 2}));
  EXPECT_EQ(frame->GetTransparencyFlag(), 0);
}

TEST(QvGIFFrame, ResolveTakesTheFirstUnusedEntry) {
  // 16 entries, 10 used by opaque pixels, 3 the first unused; transparent pixels hold used indices.
  const Bytes opaque = {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 0, 5};
  auto frame = RowFrame(Ramp(16), opaque, {0, 5, 3, 200});
  frame->ResolveTransparencyToIndex(0);
  EXPECT_EQ(frame->GetTransparencyIndex(), 3);
  Bytes expected = opaque;
  expected.insert(expected.end(), {3, 3, 3, 3});
  EXPECT_EQ(Pixels(*frame), expected);
  EXPECT_EQ(*frame->GetImagePtr()->GetColorTablePtr(), Ramp(16));
  EXPECT_EQ(MaskBits(*frame), std::string(12, '0') + "1111");
  EXPECT_EQ(frame->GetTransparencyFlag(), 1);
}

TEST(QvGIFFrame, ResolveGrowsAFullTableWithTheBackgroundColour) {
  struct Case {
    u32 entries;
    Bytes beyond;  // opaque pixels past the palette
    u32 chosen;
  };
  const Case cases[] = {
      {200, {}, 200}, {3, {}, 3}, {3, {3, 4, 9}, 5},  // values past the table that opaque pixels hold are never chosen
  };
  for (const Case& t : cases) {
    Bytes opaque = Uses(t.entries, 1);
    opaque.insert(opaque.end(), t.beyond.begin(), t.beyond.end());
    auto frame = RowFrame(Ramp(t.entries), opaque, {0, 1});
    frame->ResolveTransparencyToIndex(0);
    const QvColorTable& table = *frame->GetImagePtr()->GetColorTablePtr();
    ASSERT_EQ(table.GetTableSize(), t.chosen + 1) << t.entries;
    EXPECT_EQ(frame->GetTransparencyIndex(), t.chosen);
    const QvRGBColor grown = table.GetTableColor(t.chosen);
    EXPECT_EQ(grown.red, 10);
    EXPECT_EQ(grown.green, 20);
    EXPECT_EQ(grown.blue, 30);
    // Entries between the old end and the chosen one keep the black their pixels drew with.
    for (u32 e = t.entries; e < t.chosen; ++e) EXPECT_EQ(table.GetTableColor(e).red, 0) << e;
    Bytes expected = opaque;
    expected.insert(expected.end(), {u8(t.chosen), u8(t.chosen)});
    EXPECT_EQ(Pixels(*frame), expected);
  }
}

TEST(QvGIFFrame, ResolveMergesWhenAnotherEntryWouldCostABit) {
  // 256 entries with exactly 64 used: the first unused entry costs nothing and no opaque pixel moves.
  {
    const Bytes opaque = Uses(64, 1);
    auto frame = RowFrame(Ramp(256), opaque, {7, 7});
    frame->ResolveTransparencyToIndex(0);
    EXPECT_EQ(frame->GetTransparencyIndex(), 64);
    Bytes expected = opaque;
    expected.insert(expected.end(), {64, 64});
    EXPECT_EQ(Pixels(*frame), expected);
    EXPECT_EQ(frame->GetImagePtr()->GetColorTablePtr()->GetTableSize(), 256u);
  }
  // 64 entries, all used, 20 a twin of 10 and used least: it costs nothing and goes to its twin.
  {
    QvColorTable palette = Ramp(64);
    palette.SetTableColor(20, palette.GetTableColor(10));
    const Bytes opaque = Uses(64, 3, {{20, 1}, {10, 5}});
    auto frame = RowFrame(palette, opaque, {20});
    frame->ResolveTransparencyToIndex(0);
    EXPECT_EQ(frame->GetTransparencyIndex(), 20);
    Bytes expected = opaque;
    for (u8& p : expected)
      if (p == 20) p = 10;
    expected.push_back(20);
    EXPECT_EQ(Pixels(*frame), expected);
    EXPECT_EQ(frame->GetImagePtr()->GetColorTablePtr()->GetTableSize(), 64u);
  }
  // 128 entries, all used and distinct: the least used (50) costs least and goes to its nearer,
  // earlier neighbour.
  {
    const Bytes opaque = Uses(128, 3, {{50, 1}});
    auto frame = RowFrame(Ramp(128), opaque, {1, 2});
    frame->ResolveTransparencyToIndex(0);
    EXPECT_EQ(frame->GetTransparencyIndex(), 50);
    Bytes expected = opaque;
    for (u8& p : expected)
      if (p == 50) p = 49;
    expected.insert(expected.end(), {50, 50});
    EXPECT_EQ(Pixels(*frame), expected);
  }
  // 256 entries, all used: a merge too (the table cannot grow).
  {
    const Bytes opaque = Uses(256, 2, {{200, 1}});
    auto frame = RowFrame(Ramp(256), opaque, {0});
    frame->ResolveTransparencyToIndex(0);
    EXPECT_EQ(frame->GetTransparencyIndex(), 200);
    EXPECT_EQ(frame->GetImagePtr()->GetColorTablePtr()->GetTableSize(), 256u);
    const Bytes pixels = Pixels(*frame);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end() - 1, 200), 0);
    EXPECT_EQ(pixels.back(), 200);
  }
}

TEST(QvGIFFrame, ResolveFreesAValueWhenOpaquePixelsHoldAll256) {
  // A 16-entry palette while opaque pixels hold every value: the palette takes in the values past it
  // (black, as they drew) and one of them is merged into a twin.
  const Bytes opaque = Uses(256, 1);
  auto frame = RowFrame(Ramp(16), opaque, {3, 3});
  frame->ResolveTransparencyToIndex(0);
  const u8 chosen = frame->GetTransparencyIndex();
  const QvColorTable& table = *frame->GetImagePtr()->GetColorTablePtr();
  EXPECT_EQ(table.GetTableSize(), 256u);
  for (u32 e = 0; e < 16; ++e) EXPECT_EQ(table.GetTableColor(e).red, e);
  const Bytes pixels = Pixels(*frame);
  EXPECT_EQ(std::count(pixels.begin(), pixels.end() - 2, chosen), 0);
  EXPECT_EQ(pixels[256], chosen);
  EXPECT_EQ(pixels[257], chosen);
  // Every opaque pixel still draws as before: merged values went to an entry of the same colour.
  for (u32 i = 0; i < 256; ++i) {
    const QvRGBColor was = i < 16 ? Ramp(16).GetTableColor(i) : QvRGBColor{0, 0, 0};
    EXPECT_EQ(table.GetTableColor(pixels[i]).red, was.red) << i;
  }
}
