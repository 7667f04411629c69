#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/files/QvFileLocation.h"
#include "qvcode2/gif/GIFFrameTestSupport.h"
#include "qvcode2/gif/GIFPlayback.h"
#include "qvcode2/gif/GIFTestSupport.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFile.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/gif/QvGIFGlobalInfo.h"
#include "qvcode2/gif/QvGIFOptimize.h"
#include "qvcode2/gif/QvGIFTransparentChoice.h"
#include "qvcode2/quant/QvPostDither.h"

namespace {

// Colours that differ by a full step in some channel, so the post-dither never touches them and the
// shared palette holds them exactly.
QvColorTable Primaries() {
  QvColorTable table(6);
  const u8 c[6][3] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {255, 0, 255}};
  for (u32 i = 0; i < 6; ++i) table.SetTableColor(i, c[i][0], c[i][1], c[i][2]);
  return table;
}

struct FrameSpec {
  u32 w, h, left, top;
  Bytes pixels;
  std::string transparent;  // '1' marks a transparent pixel; empty: all opaque
  QvGIFDisposal disposal = kGIFDisposalNone;
};

std::unique_ptr<QvGIFFrame> MakeFrame(const FrameSpec& s, const QvColorTable& palette, QvRGBColor background) {
  auto image = MakeIndexed(s.w, s.h, s.pixels, palette);
  QvGIFFrame::SetupFormatInfo(image.get());
  auto frame = std::make_unique<QvGIFFrame>(image.get());
  Record(*frame)->mLeft = u16(s.left);
  Record(*frame)->mTop = u16(s.top);
  Record(*frame)->mDisposal = s.disposal;
  Record(*frame)->mHasGraphicControl = 0;
  frame->SetBackgroundColor(background);
  if (!s.transparent.empty()) PaintMask(*frame, s.transparent);
  return frame;
}

std::unique_ptr<QvAnimation> MakeAnimation(u32 w, u32 h, const std::vector<FrameSpec>& frames,
                                           const QvColorTable& palette = Primaries(),
                                           QvRGBColor background = {0, 0, 0}) {
  auto animation = std::make_unique<QvAnimation>();
  animation->SetGlobalSize(w, h);
  animation->SetFormatInfoPtr(new QvGIFGlobalInfo);
  for (const FrameSpec& s : frames) {
    auto frame = MakeFrame(s, palette, background);
    animation->Append(frame.get(), 0);
    frame.release();
  }
  return animation;
}

QvGIFFrame& FrameOf(QvAnimation& animation, u32 i) { return *static_cast<QvGIFFrame*>(animation.GetFrame(i)); }
QvGIFGlobalInfo& GlobalOf(QvAnimation& animation) {
  return *static_cast<QvGIFGlobalInfo*>(animation.GetFormatInfoPtr());
}

class QvGIFOptimizeTest : public readertest::ReaderTest {
 protected:
  // The export as the export command makes it: optimised, transparency resolved, written, read back.
  giftest::FileValues Export(QvAnimation& animation, QvRGBColor background, u32 level = 0) {
    QvGIFOptimize::Optimize(&animation, background, level);
    return Write(animation, "export.gif");
  }

  // The animation written as it stands (transparency resolved), then read back.
  giftest::FileValues Write(QvAnimation& animation, const std::string& name) {
    QvGIFFile file(readertest::LocationOfPath(PathOf(name)));
    std::filesystem::remove(PathOf(name));
    file.Create();
    file.SetGlobalSize(animation.GetGlobalWidth(), animation.GetGlobalHeight());
    file.SetGlobalInfo(animation.GetFormatInfoPtr()->Duplicate());
    file.SetNumberOfFrames(animation.GetCount());
    file.Open(QvFile::kWrite, 1, 0);
    for (u32 i = 0; i < animation.GetCount(); ++i) {
      QvGIFFrame& frame = FrameOf(animation, i);
      if (frame.GetTransparencyFlag()) frame.ResolveTransparencyToIndex(0);
      file.WriteNextFrame(frame.GetImagePtr(), frame.GetFormatInfo());
    }
    file.Close();
    return giftest::ReadGIF(PathOf(name));
  }

  // Document and export agree frame by frame on every screen pixel.
  void ExpectSamePlayback(const std::vector<FrameSpec>& specs, u32 w, u32 h) {
    const QvRGBColor background{255, 0, 255};
    ExpectExportPlaysExactly([&] { return MakeAnimation(w, h, specs, Primaries(), background); }, background);
  }

  // The same for an animation make builds (once as the document, once to export); the export read back.
  template <typename Make>
  giftest::FileValues ExpectExportPlaysExactly(Make make, QvRGBColor background) {
    auto document = make();
    const u32 w = document->GetGlobalWidth(), h = document->GetGlobalHeight();
    const std::vector<Screen> expected = Play(w, h, LayersOf(*document), Pack(background));
    auto copy = make();
    giftest::FileValues file = Export(*copy, background);
    EXPECT_EQ(file.code, 0u);
    if (file.code != 0) return file;
    const QvGIFGlobalInfo& g = *file.global;
    const std::vector<Screen> shown = Play(w, h, LayersOf(file), Pack(g.mGlobalCT.GetTableColor(g.mBackgroundIndex)));
    EXPECT_EQ(shown.size(), expected.size());
    for (size_t i = 0; i < std::min(shown.size(), expected.size()); ++i)
      EXPECT_EQ(shown[i], expected[i]) << "after frame " << i;
    return file;
  }
};

TEST_F(QvGIFOptimizeTest, AnUnchangedFrameBecomesOnePixelAtItsPlace) {
  const Bytes picture = {1, 2, 3, 1, 4, 4, 2, 2, 3};
  auto animation = MakeAnimation(5, 5, {{3, 3, 1, 2, picture, ""}, {3, 3, 1, 2, picture, ""}});
  QvGIFOptimize::Optimize(animation.get(), {0, 0, 0}, 0);
  QvGIFFrame& first = FrameOf(*animation, 0);
  EXPECT_EQ(first.GetWidth(), 3u);
  EXPECT_FALSE(first.GetTransparencyFlag());
  QvGIFFrame& second = FrameOf(*animation, 1);
  EXPECT_EQ(second.GetWidth(), 1u);
  EXPECT_EQ(second.GetHeight(), 1u);
  EXPECT_EQ(Record(second)->mLeft, 1);
  EXPECT_EQ(Record(second)->mTop, 2);
  EXPECT_EQ(Record(second)->mWidth, 1);
  EXPECT_EQ(Record(second)->mHeight, 1);
  EXPECT_EQ(MaskBits(second), "1");
  EXPECT_TRUE(second.GetTransparencyFlag());
}

TEST_F(QvGIFOptimizeTest, OnlyRunsOfFourRepeatedPixelsTurnTransparent) {
  struct Case {
    const char* what;
    u32 w, h;
    Bytes second;
    std::string secondTransparent;
    std::string mask;
  };
  // The first frame is all index 1; 2 marks a changed pixel.
  const Case cases[] = {
      {"three stay, four go", 10, 1, {2, 1, 1, 1, 2, 1, 1, 1, 1, 2}, "", "0000011110"},
      {"a run at the frame's start", 6, 1, {1, 1, 1, 1, 2, 2}, "", "111100"},
      {"runs go on across row ends", 3, 2, {2, 1, 1, 1, 1, 2}, "", "011110"},
      {"a run of two across a row end stays", 3, 3, {2, 2, 1, 1, 2, 2, 2, 2, 2}, "", "000000000"},
      {"transparent pixels of the document join a run and stay",
       8,
       1,
       {2, 1, 1, 3, 1, 2, 2, 0},
       "00010001",
       "01111001"},
      {"a short run beside document transparency stays transparent there only",
       6,
       1,
       {2, 1, 2, 2, 2, 2},
       "010000",
       "010000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto animation = MakeAnimation(
        c.w, c.h, {{c.w, c.h, 0, 0, Bytes(c.w * c.h, 1), ""}, {c.w, c.h, 0, 0, c.second, c.secondTransparent}});
    QvGIFOptimize::AddTranspareny(animation.get());
    EXPECT_EQ(MaskBits(FrameOf(*animation, 1)), c.mask);
    EXPECT_EQ(MaskBits(FrameOf(*animation, 0)), std::string(c.w * c.h, '0'));
    EXPECT_EQ(FrameOf(*animation, 1).GetTransparencyFlag(), c.mask.find('1') != std::string::npos);
  }
}

TEST_F(QvGIFOptimizeTest, DocumentTransparencyOverAnEmptyScreenStays) {
  // Index 0 equals what the empty screen is filled with, yet nothing shows there.
  auto animation = MakeAnimation(6, 1, {{6, 1, 0, 0, Bytes(6, 0), "111111"}, {6, 1, 0, 0, Bytes(6, 0), "110000"}});
  QvGIFOptimize::AddTranspareny(animation.get());
  EXPECT_EQ(MaskBits(FrameOf(*animation, 0)), "111111");
  EXPECT_EQ(MaskBits(FrameOf(*animation, 1)), "110000");
}

TEST_F(QvGIFOptimizeTest, RecordsAfterOptimizing) {
  const QvRGBColor background{12, 34, 56};
  auto animation = MakeAnimation(
      8, 8, {{8, 8, 0, 0, Bytes(64, 1), ""}, {4, 4, 2, 2, Bytes(16, 2), ""}, {4, 4, 2, 2, Bytes(16, 3), ""}});
  Record(FrameOf(*animation, 1))->mDisposal = kGIFDisposalBackground;
  Record(FrameOf(*animation, 2))->mDisposal = QvGIFDisposal(5);
  QvGIFOptimize::Optimize(animation.get(), background, 0);
  const QvGIFGlobalInfo& global = GlobalOf(*animation);
  EXPECT_EQ(global.mGlobalCTFlag, 1);
  const u32 n = global.mGlobalCT.GetTableSize();
  ASSERT_GE(n, 2u);
  EXPECT_EQ(global.mBackgroundIndex, n - 1);
  EXPECT_EQ(Pack(global.mGlobalCT.GetTableColor(n - 1)), Pack(background));
  const QvGIFDisposal disposals[] = {kGIFDisposalLeave, kGIFDisposalBackground, kGIFDisposalLeave};
  for (u32 i = 0; i < animation->GetCount(); ++i) {
    SCOPED_TRACE(i);
    QvGIFFrame& frame = FrameOf(*animation, i);
    EXPECT_EQ(Record(frame)->mDisposal, disposals[i]);
    EXPECT_EQ(Record(frame)->mLocalCTFlag, 0);
    EXPECT_EQ(Record(frame)->mHasGraphicControl, 1);
    // The frame's own table is the global table, cut after the highest entry the frame shows.
    const QvColorTable& own = *frame.GetImagePtr()->GetColorTablePtr();
    ASSERT_LE(own.GetTableSize(), n);
    for (u32 e = 0; e < own.GetTableSize(); ++e)
      EXPECT_EQ(Pack(own.GetTableColor(e)), Pack(global.mGlobalCT.GetTableColor(e))) << "entry " << e;
  }
}

TEST_F(QvGIFOptimizeTest, AnEmptyAnimationGetsATableOfTheBackgroundOnly) {
  auto animation = MakeAnimation(3, 3, {});
  GlobalOf(*animation).mGlobalCT = QvColorTable(256);
  QvGIFOptimize::Optimize(animation.get(), {7, 8, 9}, 0);
  const QvGIFGlobalInfo& global = GlobalOf(*animation);
  ASSERT_EQ(global.mGlobalCT.GetTableSize(), 1u);
  EXPECT_EQ(Pack(global.mGlobalCT.GetTableColor(0)), Pack(QvRGBColor{7, 8, 9}));
  EXPECT_EQ(global.mBackgroundIndex, 0);
}

TEST_F(QvGIFOptimizeTest, LevelsLimitTheColoursOfEachFrame) {
  QvColorTable many(256);
  for (u32 i = 0; i < 256; ++i) many.SetTableColor(i, u8(i), u8(i * 7), u8(255 - i));
  Bytes pixels(256);
  for (u32 i = 0; i < 256; ++i) pixels[i] = u8(i);
  const struct { u32 level, tableMax, frameMax; } levels[] = {{0, 256, 256}, {1, 128, 120}, {2, 64, 60}};
  for (const auto& l : levels) {
    SCOPED_TRACE(l.level);
    auto animation = MakeAnimation(16, 16, {{16, 16, 0, 0, pixels, ""}}, many);
    QvGIFOptimize::Optimize(animation.get(), {1, 2, 3}, l.level);
    EXPECT_LE(GlobalOf(*animation).mGlobalCT.GetTableSize(), l.tableMax);
    const Bytes out = Pixels(FrameOf(*animation, 0));
    EXPECT_LE(std::set<u8>(out.begin(), out.end()).size(), l.frameMax);
    EXPECT_GT(std::set<u8>(out.begin(), out.end()).size(), l.frameMax / 2);
  }
}

TEST_F(QvGIFOptimizeTest, OtherLevelsAreRefusedBeforeAnythingChanges) {
  auto animation = MakeAnimation(4, 1, {{4, 1, 0, 0, {1, 2, 3, 4}, ""}});
  for (u32 level : {3u, 255u}) {
    try {
      QvGIFOptimize::Optimize(animation.get(), {0, 0, 0}, level);
      ADD_FAILURE() << level;
    } catch (const QvErrorCode& e) {
      EXPECT_EQ(e.GetErrorCode(), kQvErrParam);
    }
  }
  EXPECT_EQ(Record(FrameOf(*animation, 0))->mLocalCTFlag, 1);
  EXPECT_EQ(GlobalOf(*animation).mGlobalCTFlag, 0);
}

TEST_F(QvGIFOptimizeTest, ADitheredFrameOfEqualSizeIsKept) {
  QvColorTable greys(3);
  greys.SetTableColor(0, 100, 100, 100);
  greys.SetTableColor(1, 104, 100, 100);
  greys.SetTableColor(2, 96, 100, 100);
  Bytes pixels(6 * 3, 0);
  const u8 middle[6] = {2, 0, 1, 0, 0, 0};
  std::copy(middle, middle + 6, pixels.begin() + 6);
  auto animation = MakeAnimation(6, 3, {{6, 3, 0, 0, pixels, ""}}, greys);
  QvGIFFrame& frame = FrameOf(*animation, 0);

  QvGIFFrame dithered(frame);
  QvPostDither(dithered.GetImagePtr());
  ASSERT_NE(Pixels(dithered), pixels);
  const QvFileLocation nowhere;
  ASSERT_EQ(QvGIFOptimize::WriteGIFImage(nowhere, &frame, nullptr, 0, nullptr),
            QvGIFOptimize::WriteGIFImage(nowhere, &dithered, nullptr, 0, nullptr));

  QvGIFOptimize::PostDither(animation.get());
  EXPECT_EQ(Pixels(FrameOf(*animation, 0)), Pixels(dithered));
}

// The post-dither keeps a dithered frame exactly when its one-frame file is no larger than the
// frame's own: frames that the exchanges shrink, grow or leave alone, with a free table entry, with a
// full table of 64 (one entry then gives way), and with tables that grow by one.
TEST_F(QvGIFOptimizeTest, PostDitherKeepsWhatIsNoLarger) {
  QvColorTable greys(64);
  for (u32 i = 0; i < 64; ++i) greys.SetTableColor(i, u8(100 + i), u8(100 + i), u8(100 + i));
  std::mt19937 random(9);
  std::vector<FrameSpec> specs;
  for (u32 k = 0; k < 24; ++k) {
    const u32 w = 8 + random() % 40, h = 3 + random() % 20;
    // Stripes a b a of close colours are what the post-dither breaks up; noise of 2 to 64 values.
    const u32 values = k % 4 == 3 ? 64 : 2 + k % 5;
    Bytes pixels(size_t(w) * h);
    for (size_t i = 0; i < pixels.size(); ++i)
      pixels[i] = u8(k % 2 ? (i % w % 2 ? random() % values : 0) : random() % values);
    if (values == 64)
      for (u32 v = 0; v < 64 && v < pixels.size(); ++v) pixels[v] = u8(v);  // every entry used
    specs.push_back({w, h, 0, 0, pixels, ""});
  }
  auto animation = MakeAnimation(60, 30, specs, greys);
  std::vector<Bytes> expected;
  u32 kept = 0, refused = 0;
  const QvFileLocation nowhere;
  for (u32 i = 0; i < specs.size(); ++i) {
    QvGIFFrame& frame = FrameOf(*animation, i);
    QvGIFFrame dithered(frame);
    QvPostDither(dithered.GetImagePtr());
    const bool keep = QvGIFOptimize::WriteGIFImage(nowhere, &dithered, nullptr, 0, nullptr) <=
                      QvGIFOptimize::WriteGIFImage(nowhere, &frame, nullptr, 0, nullptr);
    const bool changed = Pixels(dithered) != Pixels(frame);
    kept += changed && keep;
    refused += changed && !keep;
    expected.push_back(keep ? Pixels(dithered) : Pixels(frame));
  }
  ASSERT_GT(kept, 0u);
  ASSERT_GT(refused, 0u);
  QvGIFOptimize::PostDither(animation.get());
  for (u32 i = 0; i < specs.size(); ++i) EXPECT_EQ(Pixels(FrameOf(*animation, i)), expected[i]) << i;
}

TEST_F(QvGIFOptimizeTest, CountedSizeEqualsTheFileOnDisk) {
  QvColorTable table = Ramp(40);
  Bytes pixels(30 * 20);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = u8((i * 7 + i / 30) % 40);
  for (const bool transparent : {false, true})
    for (const bool interlaced : {false, true}) {
      SCOPED_TRACE(testing::Message() << transparent << interlaced);
      auto frame = MakeFrame({30, 20, 3, 4, pixels, transparent ? "0110" : ""}, table, {9, 8, 7});
      Record(*frame)->mInterlaceFlag = interlaced;
      const QvGIFComment comment(5, reinterpret_cast<const u8*>("hello"));
      u32 entries = 0;
      const u32 counted = QvGIFOptimize::WriteGIFImage(QvFileLocation(), frame.get(), &comment, 0, &entries);
      std::filesystem::remove(PathOf("one.gif"));
      const u32 written = QvGIFOptimize::WriteGIFImage(readertest::LocationOfPath(PathOf("one.gif")), frame.get(),
                                                       &comment, 1, nullptr);
      EXPECT_EQ(counted, written);
      EXPECT_EQ(ReadFile("one.gif").size(), written);
      EXPECT_EQ(entries, 41u);

      const giftest::FileValues back = giftest::ReadGIF(PathOf("one.gif"));
      ASSERT_EQ(back.code, 0u);
      EXPECT_EQ(back.width, 30u);
      EXPECT_EQ(back.height, 20u);
      ASSERT_EQ(back.frames.size(), 1u);
      EXPECT_EQ(back.frames[0].record.mLeft, 0);
      EXPECT_EQ(back.comments, std::vector<std::string>{"hello"});
      const QvGIFGlobalInfo& g = *back.global;
      EXPECT_EQ(Pack(g.mGlobalCT.GetTableColor(g.mBackgroundIndex)), Pack(QvRGBColor{9, 8, 7}));
      // The frame given is left as it was.
      EXPECT_EQ(Pixels(*frame), pixels);
      EXPECT_EQ(Record(*frame)->mLeft, 3);
    }
}

TEST_F(QvGIFOptimizeTest, ExportPlaysLikeTheDocument) {
  // 0 black, 1 red, 2 green, 3 blue, 4 white.
  struct Case {
    const char* what;
    u32 w, h;
    std::vector<FrameSpec> frames;
  };
  const Bytes redSquare(16, 1);
  Bytes ring(16, 2);
  ring[5] = ring[6] = ring[9] = ring[10] = 4;
  const std::vector<Case> cases = {
      {"leave in place",
       6,
       6,
       {{6, 6, 0, 0, Bytes(36, 3), ""}, {4, 4, 1, 1, redSquare, ""}, {4, 4, 1, 1, ring, ""}, {4, 4, 2, 2, ring, ""}}},
      {"disposal 2 clears its whole rectangle",
       6,
       6,
       {{6, 6, 0, 0, Bytes(36, 3), "", kGIFDisposalLeave},
        {4, 4, 1, 1, ring, "1000000000000001", kGIFDisposalBackground},
        {4, 4, 1, 1, ring, "1111000000000000"},
        {6, 6, 0, 0, Bytes(36, 3), "", kGIFDisposalLeave}}},
      {"disposal 3 brings back what lay under it",
       6,
       6,
       {{6, 6, 0, 0, Bytes(36, 3), ""},
        {4, 4, 1, 1, redSquare, "0000011001100000", kGIFDisposalPrevious},
        {4, 4, 1, 1, redSquare, ""},
        {4, 4, 2, 2, Bytes(16, 3), "", kGIFDisposalPrevious},
        {6, 6, 0, 0, Bytes(36, 3), ""}}},
      {"transparency of the document over an empty screen",
       5,
       5,
       {{5, 5, 0, 0, Bytes(25, 0), "1111111111000001111111111"},
        {5, 5, 0, 0, Bytes(25, 0), "0000011111111110000000000"},
        {5, 5, 0, 0, Bytes(25, 4), "1111100000000000000011111"}}},
      {"frames reaching past the screen",
       4,
       4,
       {{4, 4, 0, 0, Bytes(16, 2), ""}, {4, 4, 2, 2, Bytes(16, 2), ""}, {4, 4, 3, 1, redSquare, ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectSamePlayback(c.frames, c.w, c.h);
  }
}

TEST_F(QvGIFOptimizeTest, FramesAreCodedInTheBitsTheirOwnColoursNeed) {
  // 40 colours in the first frame make a global table of 64 entries; the later frames show a few.
  QvColorTable ramp = Ramp(40);
  for (u32 i = 0; i < 40; ++i) ramp.SetTableColor(i, u8(i % 4 * 80), u8(i / 4 % 4 * 80), u8(i / 16 * 120));
  Bytes all(64);
  for (u32 i = 0; i < 64; ++i) all[i] = u8(i % 40);
  Bytes few(16);
  for (u32 i = 0; i < 16; ++i) few[i] = u8(i % 3);
  auto copy =
      MakeAnimation(8, 8, {{8, 8, 0, 0, all, ""}, {4, 4, 0, 0, few, ""}, {4, 4, 4, 4, few, "1000000000000001"}}, ramp);
  const giftest::FileValues file = Export(*copy, {1, 2, 3});
  ASSERT_EQ(file.code, 0u);
  ASSERT_EQ(file.frames.size(), 3u);
  u8 smallest = 8;
  for (const auto& f : file.frames) {
    // The code size covers the indices written, the transparent one included, and no more.
    u32 highest = 0;
    for (u8 p : f.pixels) highest = std::max<u32>(highest, p);
    u8 needed = 2;
    while ((1u << needed) <= highest) ++needed;
    EXPECT_EQ(f.record.mLZWMinCodeSize, needed);
    smallest = std::min(smallest, f.record.mLZWMinCodeSize);
  }
  EXPECT_EQ(file.frames[0].record.mLZWMinCodeSize, 6);
  EXPECT_LT(smallest, 6);
}

TEST_F(QvGIFOptimizeTest, TransparencyThatWouldEnlargeAFrameIsTakenBack) {
  // The first frame scatters runs of four of colour 1 among other colours; the second repaints the
  // whole screen in colour 1. Hiding the repeated runs would cut its one long run into pieces.
  Bytes scattered(32 * 32);
  for (u32 p = 0; p < scattered.size(); ++p) scattered[p] = (p / 4) % 3 == 0 ? 1 : u8(2 + (p * 7 / 4) % 3);
  const std::vector<FrameSpec> specs = {{32, 32, 0, 0, scattered, ""}, {32, 32, 0, 0, Bytes(32 * 32, 1), ""}};

  auto stepByStep = MakeAnimation(32, 32, specs);
  QvGIFOptimize::AddTranspareny(stepByStep.get());
  ASSERT_TRUE(FrameOf(*stepByStep, 1).GetTransparencyFlag()) << "the frame repeats runs of four";

  auto animation = MakeAnimation(32, 32, specs);
  QvGIFOptimize::Optimize(animation.get(), {0, 0, 0}, 0);
  QvGIFFrame& second = FrameOf(*animation, 1);
  EXPECT_FALSE(second.GetTransparencyFlag());
  EXPECT_EQ(MaskBits(second), std::string(32 * 32, '0'));
  EXPECT_EQ(second.GetWidth(), 32u);
  ExpectSamePlayback(specs, 32, 32);
}

TEST_F(QvGIFOptimizeTest, PostDitherNeverMovesAPixelAcrossTheMask) {
  QvColorTable greys(3);
  greys.SetTableColor(0, 100, 100, 100);
  greys.SetTableColor(1, 104, 100, 100);
  greys.SetTableColor(2, 96, 100, 100);
  // Row 1 reads 2, 0, 1, 0: the dither would exchange the lone 1 with the 0 before it.
  Bytes pixels(6 * 3, 0);
  const u8 middle[6] = {2, 0, 1, 0, 0, 0};
  std::copy(middle, middle + 6, pixels.begin() + 6);
  for (const char* mask : {"000000"
                           "001000"
                           "000000",
                           "000000"
                           "010000"
                           "000000"}) {
    SCOPED_TRACE(mask);
    auto animation = MakeAnimation(6, 3, {{6, 3, 0, 0, pixels, mask}}, greys);
    QvGIFFrame unmasked(FrameOf(*animation, 0));
    QvPostDither(unmasked.GetImagePtr());
    ASSERT_NE(Pixels(unmasked), pixels) << "the dither would move the pixel";

    QvGIFOptimize::PostDither(animation.get());
    EXPECT_EQ(Pixels(FrameOf(*animation, 0)), pixels);
    EXPECT_EQ(MaskBits(FrameOf(*animation, 0)), mask);
  }
}

// A real animation read from its file as a document holds it, and its export read back: played frame
// by frame they agree on every pixel within the shared palette's colour error (the largest distance
// from a document colour to its nearest entry), or show the colour of a row neighbour that the
// post-dither exchanged it with. A ghost or a missing clear shows a colour from elsewhere.
// A document read from the file at path, each frame on the document's background colour.
void ReadDocument(const std::string& path, QvRGBColor background, QvAnimation& document) {
  QvGIFFile file(readertest::LocationOfPath(path));
  file.Open(QvFile::kRead, 1, 0);
  document.SetGlobalSize(file.GetGlobalWidth(), file.GetGlobalHeight());
  document.SetFormatInfoPtr(file.GetGlobalInfo());
  for (u32 i = 0, n = file.GetNumberOfFrames(); i < n; ++i) {
    std::unique_ptr<QvImage> image(file.ReadNextFrame());
    auto frame = std::make_unique<QvGIFFrame>(static_cast<QvIndexedImage*>(image.get()));
    frame->SetBackgroundColor(background);
    document.Append(frame.get(), 0);
    frame.release();
  }
  file.Close();
}

// The background colour a document read from the file at path is exported on: its table's background
// entry.
QvRGBColor DocumentBackground(const std::string& path) {
  const giftest::FileValues document = giftest::ReadGIF(path);
  EXPECT_EQ(document.code, 0u);
  if (document.code != 0) return QvGIFFrame::kDefaultBackground;
  const QvGIFGlobalInfo& g = *document.global;
  return g.mGlobalCTFlag && g.mBackgroundIndex < g.mGlobalCT.GetTableSize()
             ? g.mGlobalCT.GetTableColor(g.mBackgroundIndex)
             : QvGIFFrame::kDefaultBackground;
}

TEST_F(QvGIFOptimizeTest, ARealAnimationExportsAsItPlays) {
  const std::string path = std::string(KINO_TEST_DATA) + "/gif/muybridge.gif";
  const giftest::FileValues document = giftest::ReadGIF(path);
  ASSERT_EQ(document.code, 0u);
  const QvGIFGlobalInfo& dg = *document.global;
  const QvRGBColor background = dg.mGlobalCT.GetTableColor(dg.mBackgroundIndex);
  const u32 w = document.width, h = document.height;
  const std::vector<Screen> expected = Play(w, h, LayersOf(document), Pack(background));

  auto distance = [](int a, int b) {
    int d = 0;
    for (int shift : {0, 8, 16}) d = std::max(d, std::abs((a >> shift & 0xFF) - (b >> shift & 0xFF)));
    return d;
  };
  // Its 233 colours fit the table of level 0, which keeps them all; level 1 reduces them to 127.
  for (u32 level : {0u, 1u}) {
    SCOPED_TRACE(testing::Message() << "level " << level);
    QvAnimation copy;
    ReadDocument(path, background, copy);
    const giftest::FileValues exported = Export(copy, background, level);
    ASSERT_EQ(exported.code, 0u);
    const QvGIFGlobalInfo& eg = *exported.global;
    const std::vector<Screen> shown =
        Play(w, h, LayersOf(exported), Pack(eg.mGlobalCT.GetTableColor(eg.mBackgroundIndex)));
    ASSERT_EQ(shown.size(), expected.size());
    if (level == 0) {
      for (size_t f = 0; f < shown.size(); ++f) EXPECT_EQ(shown[f], expected[f]) << "after frame " << f;
      // No larger than the document written as it stands (which the input's own coder, leaving out
      // the leading clear code, makes a byte a frame smaller).
      const u64 exportedSize = ReadFile("export.gif").size();
      QvAnimation plain;
      ReadDocument(path, background, plain);
      ASSERT_EQ(Write(plain, "document.gif").code, 0u);
      EXPECT_LE(exportedSize, std::filesystem::file_size(PathOf("document.gif")));
      continue;
    }

    int paletteError = 0;
    for (const Screen& screen : expected)
      for (int c : screen) {
        int nearest = 0, best = -1;
        for (u32 e = 0; e < eg.mGlobalCT.GetTableSize(); ++e) {
          const int p = Pack(eg.mGlobalCT.GetTableColor(e));
          int squared = 0;
          for (int shift : {0, 8, 16})
            squared += ((c >> shift & 0xFF) - (p >> shift & 0xFF)) * ((c >> shift & 0xFF) - (p >> shift & 0xFF));
          if (best < 0 || squared < best) best = squared, nearest = p;
        }
        paletteError = std::max(paletteError, distance(c, nearest));
      }
    EXPECT_LE(paletteError, 8) << "five bits per channel in the shared palette";
    for (size_t f = 0; f < shown.size(); ++f) {
      u32 off = 0;
      for (size_t p = 0; p < shown[f].size(); ++p) {
        const int e = shown[f][p];
        const bool near = distance(expected[f][p], e) <= paletteError ||
                          (p % w > 0 && distance(expected[f][p - 1], e) <= paletteError) ||
                          (p % w + 1 < w && distance(expected[f][p + 1], e) <= paletteError);
        if (!near) ++off;
      }
      EXPECT_EQ(off, 0u) << "after frame " << f;
    }
    // The reduced export is smaller than the file it came from.
    EXPECT_LT(ReadFile("export.gif").size(), std::filesystem::file_size(path));
  }
}

// Colours a step or two apart: what a palette built by merging folds together.
// The shared table is ordered for the frames that follow the first: colours they change the screen to
// lie low, so they are coded in the few bits their own colours need, however late the first frame
// meets those colours; the export still plays exactly.
TEST_F(QvGIFOptimizeTest, TheColoursLaterFramesChangeToComeFirstInTheTable) {
  QvColorTable ramp = Ramp(40);
  for (u32 i = 0; i < 40; ++i) ramp.SetTableColor(i, u8(i % 4 * 80), u8(i / 4 % 4 * 80), u8(i / 16 * 120));
  Bytes all(64);
  for (u32 i = 0; i < 64; ++i) all[i] = u8(i % 40);
  // Four later frames, each a 4 x 4 patch of the last four colours the first frame shows.
  std::vector<FrameSpec> specs = {{8, 8, 0, 0, all, ""}};
  for (u32 f = 0; f < 4; ++f) {
    Bytes patch(16);
    for (u32 i = 0; i < 16; ++i) patch[i] = u8(36 + (i + f) % 4);
    specs.push_back({4, 4, f % 2 * 4, f / 2 * 4, patch, ""});
  }
  const giftest::FileValues file =
      ExpectExportPlaysExactly([&] { return MakeAnimation(8, 8, specs, ramp, {1, 2, 3}); }, {1, 2, 3});
  ASSERT_EQ(file.frames.size(), 5u);
  EXPECT_EQ(file.frames[0].record.mLZWMinCodeSize, 6);
  for (u32 f = 1; f < 5; ++f) EXPECT_LE(file.frames[f].record.mLZWMinCodeSize, 3) << "frame " << f;
}

QvColorTable NearColours(u32 first, u32 count) {
  QvColorTable table(count);
  for (u32 i = 0; i < count; ++i) table.SetTableColor(i, u8(first + i), u8((first + i) / 2), u8(100 + (first + i) % 3));
  return table;
}

TEST_F(QvGIFOptimizeTest, ColoursThatFitAreExportedExactly) {
  struct Case {
    const char* what;
    std::vector<QvColorTable> tables;  // one per frame
    QvRGBColor background;
    u8 backgroundIndex;  // of the exported global table
  };
  const QvRGBColor seventeen = NearColours(17, 1).GetTableColor(0);
  const Case cases[] = {
      {"255 colours, the background apart", {NearColours(0, 255), NearColours(0, 255)}, {1, 200, 3}, 255},
      {"256 colours, the background one of them", {NearColours(0, 256), NearColours(0, 256)}, seventeen, 255},
      {"two frames' own tables that fit together", {NearColours(0, 150), NearColours(100, 150)}, {1, 200, 3}, 250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Neighbouring pixels a step apart, in a different order in each frame, so nothing repeats.
    const giftest::FileValues file = ExpectExportPlaysExactly(
        [&] {
          auto animation = std::make_unique<QvAnimation>();
          animation->SetGlobalSize(16, 16);
          animation->SetFormatInfoPtr(new QvGIFGlobalInfo);
          for (u32 f = 0; f < c.tables.size(); ++f) {
            const u32 n = c.tables[f].GetTableSize();
            Bytes pixels(256);
            for (u32 p = 0; p < 256; ++p) pixels[p] = u8((p * (6 * f + 1) + f) % n);
            auto frame = MakeFrame({16, 16, 0, 0, pixels, ""}, c.tables[f], c.background);
            animation->Append(frame.get(), 0);
            frame.release();
          }
          return animation;
        },
        c.background);
    if (!file.global) continue;
    EXPECT_EQ(file.global->mBackgroundIndex, c.backgroundIndex);
    EXPECT_EQ(Pack(file.global->mGlobalCT.GetTableColor(c.backgroundIndex)), Pack(c.background));
  }
}

TEST_F(QvGIFOptimizeTest, TooManyColoursStillShareOneReducedTable) {
  // 256 colours and a background not among them: the table is reduced and the export still plays
  // close to the document.
  auto animation = MakeAnimation(16, 16,
                                 {{16, 16, 0, 0,
                                   [] {
                                     Bytes all(256);
                                     for (u32 i = 0; i < 256; ++i) all[i] = u8(i);
                                     return all;
                                   }(),
                                   ""}},
                                 NearColours(0, 256), {1, 200, 3});
  QvGIFOptimize::Optimize(animation.get(), {1, 200, 3}, 0);
  const QvGIFGlobalInfo& global = GlobalOf(*animation);
  EXPECT_LE(global.mGlobalCT.GetTableSize(), 256u);
  EXPECT_EQ(Pack(global.mGlobalCT.GetTableColor(global.mBackgroundIndex)), Pack(QvRGBColor{1, 200, 3}));
}

TEST_F(QvGIFOptimizeTest, AnExportIsNeverLargerThanTheDocumentWrittenAsItIs) {
  // Six whole frames on the document's own table of four colours, each cleared or put back before
  // the next: nothing repeats for the optimiser to hide, and the background entry it adds would cost
  // the table a bit.
  struct Case {
    const char* what;
    QvGIFDisposal disposal;
    bool staleTable;  // the global table no longer holds the colours the frames show
  };
  const Case cases[] = {
      {"disposal 2", kGIFDisposalBackground, false},
      {"disposal 3", kGIFDisposalPrevious, false},
      {"a global table the frames no longer show, which the file must not be left with", kGIFDisposalBackground, true},
  };
  const QvRGBColor background{0, 0, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto make = [&] {
      QvColorTable four = Primaries();
      four.SetTableSize(4);
      std::vector<FrameSpec> specs;
      for (u32 f = 0; f < 6; ++f) {
        Bytes pixels(16);
        for (u32 p = 0; p < 16; ++p) pixels[p] = u8((p + f) % 4);
        specs.push_back({4, 4, 0, 0, pixels, "", c.disposal});
      }
      auto animation = MakeAnimation(4, 4, specs, four, background);
      if (c.staleTable) four.SetTableColor(2, 255, 255, 255);
      GlobalOf(*animation).mGlobalCTFlag = 1;
      GlobalOf(*animation).mGlobalCT = four;
      GlobalOf(*animation).mBackgroundIndex = 0;
      for (u32 f = 0; f < 6; ++f) {
        Record(FrameOf(*animation, f))->mLocalCTFlag = 0;
        Record(FrameOf(*animation, f))->mHasGraphicControl = 1;
      }
      return animation;
    };
    auto document = make();
    ASSERT_EQ(Write(*document, "document.gif").code, 0u);
    const u64 written = std::filesystem::file_size(PathOf("document.gif"));
    ExpectExportPlaysExactly(make, background);
    const std::string kept = ReadFile("export.gif");
    if (!c.staleTable) {
      EXPECT_LE(kept.size(), written);
    }
    // A caller that gives the document back itself gets the same file, and is asked for it only
    // when the document is the smaller, once the optimised frames are gone.
    auto copy = make();
    u32 asked = 0;
    QvGIFOptimize::Optimize(copy.get(), background, 0, [&] {
      ++asked;
      EXPECT_EQ(copy->GetCount(), 0u) << "the optimised frames are freed first";
      return make();
    });
    EXPECT_EQ(asked, c.staleTable ? 0u : 1u);
    ASSERT_EQ(Write(*copy, "given-back.gif").code, 0u);
    EXPECT_EQ(ReadFile("given-back.gif"), kept);
    if (c.staleTable) continue;
    // A document given back that is not the one handed in is refused rather than exported.
    for (const bool none : {true, false}) {
      auto other = make();
      try {
        QvGIFOptimize::Optimize(other.get(), background, 0, [&]() -> std::unique_ptr<QvAnimation> {
          if (none) return nullptr;
          auto shorter = make();
          shorter->Delete(0);
          return shorter;
        });
        ADD_FAILURE() << (none ? "nothing given back" : "a frame short") << " was taken";
      } catch (const QvErrorCode& e) {
        EXPECT_EQ(e.GetErrorCode(), kQvErrInternal);
      }
    }
  }
}

}  // namespace

// Speed work on the optimiser must leave its files as they are: the exports of the test animations at
// every level, byte for byte, as a checksum (64-bit FNV-1a) and a length, whether the optimiser keeps
// its own copy of the document or is handed a way to have it back.
TEST_F(QvGIFOptimizeTest, ExportedBytesStayTheSame) {
  struct Case {
    const char* file;
    u32 level;
    u64 length;
    u64 checksum;
  };
  const Case cases[] = {
      // Level 0 keeps muybridge's 233 colours: optimised it comes to the length of the document
      // written as it stands, and the optimised file is kept.
      {"muybridge.gif", 0, 9841, 0x26920c727c30e528ull},
      {"muybridge.gif", 1, 4949, 0x36326ba0b27a1a74ull},
      {"muybridge.gif", 2, 4949, 0x36326ba0b27a1a74ull},
      // Its colours fit at every level, with a table of 32 for them and the background entry; at level 0
      // the order they are met in codes the frames in as few bits as any, and is kept.
      {"probe-animation.gif", 0, 199, 0x92117203e3c3e33cull},
      {"probe-animation.gif", 1, 199, 0x92117203e3c3e33cull},
      {"probe-animation.gif", 2, 199, 0x92117203e3c3e33cull},
  };
  for (const Case& c : cases) {
    for (const bool givenBack : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.file << " level " << c.level << (givenBack ? ", given back" : ""));
      const std::string path = std::string(KINO_TEST_DATA) + "/gif/" + c.file;
      const QvRGBColor background = DocumentBackground(path);
      QvAnimation copy;
      ReadDocument(path, background, copy);
      if (givenBack) {
        QvGIFOptimize::Optimize(&copy, background, c.level, [&] {
          auto document = std::make_unique<QvAnimation>();
          ReadDocument(path, background, *document);
          return document;
        });
        ASSERT_EQ(Write(copy, "export.gif").code, 0u);
      } else {
        ASSERT_EQ(Export(copy, background, c.level).code, 0u);
      }
      const std::string bytes = ReadFile("export.gif");
      u64 checksum = 0xcbf29ce484222325ull;
      for (const char b : bytes) checksum = (checksum ^ u8(b)) * 0x100000001b3ull;
      EXPECT_EQ(bytes.size(), c.length);
      EXPECT_EQ(checksum, c.checksum);
    }
  }
}

// The export command writes each frame as soon as it is made, from the document, which it leaves as it
// is; Optimize makes the same frames in the animation's place. Both give the same file byte for byte,
// the document written as it stands included where that is the smaller (muybridge at level 0).
TEST_F(QvGIFOptimizeTest, AnExportWrittenFrameByFrameIsTheOptimisedAnimation) {
  const std::vector<FrameSpec> specs = {
      {6, 4, 0, 0, Bytes(24, 1), ""},
      {4, 2, 1, 1, {2, 2, 1, 1, 3, 1, 1, 2}, "00000110", kGIFDisposalBackground},
      {6, 4, 0, 0, Bytes(24, 2), "111111000000000000111111", kGIFDisposalPrevious},
      {5, 3, 2, 2, Bytes(15, 4), "100000000000001"},
  };
  struct Case {
    const char* file;  // from the test data, or null for the animation of specs
    u32 level;
  };
  const Case cases[] = {{"muybridge.gif", 0}, {"muybridge.gif", 1}, {"probe-animation.gif", 0}, {nullptr, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.file ? c.file : "made here") << " level " << c.level);
    const std::string path = c.file ? std::string(KINO_TEST_DATA) + "/gif/" + c.file : std::string();
    const QvRGBColor background = c.file ? DocumentBackground(path) : QvRGBColor{255, 0, 255};
    auto read = [&] {
      if (!c.file) return MakeAnimation(6, 4, specs, Primaries(), background);
      auto document = std::make_unique<QvAnimation>();
      ReadDocument(path, background, *document);
      return document;
    };
    auto document = read();
    const u32 count = document->GetCount();
    std::filesystem::remove(PathOf("streamed.gif"));
    QvGIFFile file(readertest::LocationOfPath(PathOf("streamed.gif")));
    file.Create();
    std::vector<u32> reported;
    QvGIFOptimize::Export(document.get(), background, c.level, file, [&](u32 done) { reported.push_back(done); });
    ASSERT_EQ(reported.size(), count);
    EXPECT_EQ(reported.back(), count);

    auto copy = read();
    QvGIFOptimize::Optimize(copy.get(), background, c.level);
    ASSERT_EQ(Write(*copy, "in-place.gif").code, 0u);
    EXPECT_EQ(ReadFile("streamed.gif"), ReadFile("in-place.gif"));

    auto again = read();
    ASSERT_EQ(document->GetCount(), again->GetCount());
    for (u32 i = 0; i < count; ++i) {
      EXPECT_EQ(Pixels(FrameOf(*document, i)), Pixels(FrameOf(*again, i))) << "frame " << i;
      EXPECT_EQ(MaskBits(FrameOf(*document, i)), MaskBits(FrameOf(*again, i))) << "frame " << i;
      EXPECT_EQ(Record(FrameOf(*document, i))->mLeft, Record(FrameOf(*again, i))->mLeft);
      EXPECT_EQ(Record(FrameOf(*document, i))->mDisposal, Record(FrameOf(*again, i))->mDisposal);
    }
  }
  ExpectSamePlayback(specs, 6, 4);
}

// Pixels that repeat the screen follow the strings the coder already has: a run goes on in its colour
// after a run of it, and transparent after transparent pixels; the pixels that must show their colour
// or stay hidden are never marked.
TEST(QvGIFTransparentChoiceTest, RepeatedPixelsFollowTheStringsBeforeThem) {
  struct Case {
    const char* what;
    Bytes pixels;
    std::string kinds;   // O shows its colour, E either, H hidden
    std::string marked;  // 1 where Choose makes an E pixel transparent
  };
  const Case cases[] = {
      {"a run goes on in its colour", Bytes(8, 1), "OOOOEEEE", "00000000"},
      {"transparent pixels go on transparent", Bytes(8, 1), "HHHHEEEE", "00001111"},
      {"only either pixels are marked", {1, 2, 1, 2, 1, 2}, "OHOHOH", "000000"},
      {"a run between two of its colour", {3, 3, 3, 3, 3, 3, 3, 3, 3, 3}, "OOOOOEEOOO", "0000000000"},
  };
  for (const Case& c : cases) {
    for (const bool preferHidden : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.what << (preferHidden ? ", preferring transparency" : ""));
      QvGIFPixelKinds kinds;
      kinds.Reset(c.kinds.size());
      for (size_t p = 0; p < c.kinds.size(); ++p)
        kinds.Set(p, c.kinds[p] == 'O'   ? QvGIFPixelKinds::kOpaque
                     : c.kinds[p] == 'E' ? QvGIFPixelKinds::kEither
                                         : QvGIFPixelKinds::kHidden);
      QvGIFTransparentChoice choice;
      choice.Choose(c.pixels.data(), kinds, 2, preferHidden);
      std::string marked;
      for (size_t p = 0; p < c.kinds.size(); ++p) {
        const QvGIFPixelKinds::Kind kind = kinds.Get(p);
        marked += kind == QvGIFPixelKinds::kChosenHidden ? '1' : '0';
        EXPECT_EQ(kind == QvGIFPixelKinds::kOpaque ? 'O' : kind == QvGIFPixelKinds::kHidden ? 'H' : 'E', c.kinds[p]);
      }
      EXPECT_EQ(marked, c.marked);
    }
  }
}

// The choice follows the writer's string table exactly: the writer codes the chosen pixels in the
// strings the choice counted, for random frames of every kind of pixel, long enough for the table to
// fill, be kept full and start again, with either preference.
TEST(QvGIFTransparentChoiceTest, TheWriterCodesTheStringsTheChoiceFollowed) {
  std::mt19937 random(7);
  for (int round = 0; round < 24; ++round) {
    SCOPED_TRACE(round);
    // The first two rounds are long and varied enough to fill the table: the first in short strings,
    // which clear it; the second repeats one stretch of runs over and over, so that its strings grow
    // long and the full table is kept.
    const u32 count = round == 0 ? 60000 : round == 1 ? 90000 : 1 + random() % 40000;
    const u32 colours = round < 2 ? 6 : 1 + random() % 6;
    const u32 period = round == 1 ? 997 : count;
    std::vector<u8> pixels(count);
    QvGIFPixelKinds kinds;
    kinds.Reset(count);
    u8 colour = 0;
    for (u32 p = 0; p < count; ++p) {
      if (p >= period) {
        pixels[p] = pixels[p - period];
        kinds.Set(p, kinds.Get(p - period));
        continue;
      }
      if (random() % (round == 1 ? 40 : 5) == 0) colour = u8(random() % colours);
      pixels[p] = colour;
      const u32 k = random() % 10;
      kinds.Set(p, k < 5 ? QvGIFPixelKinds::kEither : k < 9 ? QvGIFPixelKinds::kOpaque : QvGIFPixelKinds::kHidden);
    }
    std::vector<QvGIFPixelKinds::Kind> before(count);
    for (u32 p = 0; p < count; ++p) before[p] = kinds.Get(p);
    QvGIFTransparentChoice choice;
    const u32 strings = choice.Choose(pixels.data(), kinds, 3, round % 2 == 0);
    // The pixels as written, transparent ones at index 7.
    std::vector<u8> written(count);
    for (u32 p = 0; p < count; ++p) {
      const QvGIFPixelKinds::Kind kind = kinds.Get(p);
      if (kind == QvGIFPixelKinds::kChosenHidden) {
        EXPECT_EQ(before[p], QvGIFPixelKinds::kEither) << p;
      } else {
        EXPECT_EQ(kind, before[p]) << p;
      }
      written[p] = kinds.Hidden(p) ? 7 : pixels[p];
    }
    QvGIFEncode e{};
    e.mTableBits = QvGIFEncodeTableBits(count);
    std::vector<u32> table(QvGIFEncodeTableWords(e.mTableBits));
    e.mTable = table.data();
    QvGIFFile::InitEncoder(&e, 3, count);
    e.mPrefix = -1;
    // Codes since the last clear past the table's 4086 strings: the full table was kept.
    u32 codes = 0, clears = 0, sinceClear = 0, kept = 0;
    QvGIFEncodeRows(&e, written.data(), count, 1, count, [&](u32 code, u32) {
      if (code == 8) {
        ++clears, sinceClear = 0;
      } else {
        ++codes, kept += ++sinceClear > 4096 - 10;
      }
    });
    // The last string is still held by the coder.
    EXPECT_EQ(codes + 1, strings);
    if (round == 0) {
      EXPECT_GT(clears, 0u) << "the table fills and is cleared";
    }
    if (round == 1) {
      EXPECT_GT(kept, 0u) << "the table fills and is kept";
    }
  }
}
