#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "qvcode2/gif/GIFTestSupport.h"
#include "qvcode2/gif/QvGIFFormat.h"
#include "qvcode2/readers/MachineMemoryForTests.h"
#include "qvcode2/base/QvTooLargeLimit.h"
#include "qvcode2/readers/QvReaderGuards.h"

using namespace giftest;

namespace {

class QvGIFReader : public readertest::ReaderTest {
 protected:
  FileValues ReadBytes(const std::string& bytes) {
    WriteFile("in.gif", bytes);
    return ReadGIF(PathOf("in.gif"));
  }
};

std::string OneFrame(const char* version = "89a") {
  ImageSpec s;
  s.width = 2;
  s.height = 2;
  s.localEntries = 4;
  s.pixels = {0, 1, 2, 3};
  return Header(version, 2, 2) + Image(s) + B({0x3B});
}

TEST_F(QvGIFReader, MinimalFileGivesOneFrameAndHeaderValues) {
  const FileValues v = ReadBytes(OneFrame());
  ASSERT_EQ(v.code, 0u);
  EXPECT_EQ(v.width, 2u);
  EXPECT_EQ(v.height, 2u);
  EXPECT_EQ(v.global->mVersion, 1);
  EXPECT_EQ(v.global->mLoopingFlag, 0);
  EXPECT_EQ(v.global->mGlobalCTFlag, 0);
  EXPECT_EQ(v.global->mComments.GetCount(), 0u);
  ASSERT_EQ(v.frames.size(), 1u);
  const FrameValues& f = v.frames[0];
  EXPECT_EQ(f.pixels, (std::vector<u8>{0, 1, 2, 3}));
  EXPECT_EQ(f.record.mLocalCTFlag, 1);
  EXPECT_EQ(f.tableSize, 4u);
  EXPECT_EQ(f.table[3 * 3 + 1], 6);
  EXPECT_EQ(f.record.mHasGraphicControl, 0);
  EXPECT_EQ(f.record.mDisposal, kGIFDisposalNone);
  EXPECT_EQ(f.record.mLZWMinCodeSize, 2);
}

TEST_F(QvGIFReader, HeaderFieldsAndGlobalTable) {
  // Packed byte: table of 8, colour resolution 3, sorted; background 5, aspect 49.
  Bytes b;
  b.text("GIF87a").le16(3).le16(1).u8v(0x80 | 0x20 | 0x08 | 2).u8v(5).u8v(49);
  ImageSpec s;
  s.width = 3;
  s.pixels = {7, 0, 4};
  s.codeSize = 3;
  const FileValues v = ReadBytes(b.data + Table(8) + Image(s) + B({0x3B}));
  ASSERT_EQ(v.code, 0u);
  EXPECT_EQ(v.global->mVersion, 0);
  EXPECT_EQ(v.global->mGlobalCTFlag, 1);
  EXPECT_EQ(v.global->mGlobalCTSizeRead, 8);
  EXPECT_EQ(v.global->mColorResolution, 3);
  EXPECT_EQ(v.global->mSortFlag, 1);
  EXPECT_EQ(v.global->mBackgroundIndex, 5);
  EXPECT_EQ(v.global->mAspectByte, 49);
  ASSERT_EQ(v.frames.size(), 1u);
  // Without a local table the frame gets the global table.
  EXPECT_EQ(v.frames[0].record.mLocalCTFlag, 0);
  EXPECT_EQ(v.frames[0].tableSize, 8u);
  EXPECT_EQ(v.frames[0].pixels, (std::vector<u8>{7, 0, 4}));
}

TEST_F(QvGIFReader, LoopingExtensions) {
  ImageSpec s;
  s.localEntries = 2;
  s.pixels = {1};
  const std::string image = Image(s);
  struct Case {
    const char* name;
    std::string blocks;
    u8 looping;
    u16 count;
  } cases[] = {
      {"plain", Looping(3), 1, 3},
      {"later one wins", Looping(3) + Looping(0), 1, 0},
      // A first sub-block of another size is skipped whole.
      {"other sub-block", B({0x21, 0xFF, 11}) + "NETSCAPE2.0" + B({5, 1, 2, 3, 4, 5, 0}), 0, 0},
      // An extension that ends right after its identifier: the next block is not taken for data.
      {"no sub-block", B({0x21, 0xFF, 11}) + "NETSCAPE2.0" + B({0}), 0, 0},
      {"other application", B({0x21, 0xFF, 11}) + "ANIMEXTS1.0" + B({3, 1, 5, 0, 0}), 0, 0},
      {"identifier of another size", B({0x21, 0xFF, 4, 'N', 'E', 'T', 'S', 3, 1, 5, 0, 0}), 0, 0},
      {"empty application extension", B({0x21, 0xFF, 0}), 0, 0},
  };
  for (const Case& c : cases) {
    const FileValues v = ReadBytes(Header("87a", 1, 1) + c.blocks + image + B({0x3B}));
    ASSERT_EQ(v.code, 0u) << c.name;
    EXPECT_EQ(v.global->mVersion, 0) << c.name;
    EXPECT_EQ(v.global->mLoopingFlag, c.looping) << c.name;
    EXPECT_EQ(v.global->mLoopCount, c.count) << c.name;
    EXPECT_EQ(v.frames.size(), 1u) << c.name;
  }
}

TEST_F(QvGIFReader, CommentsAreJoinedInOrder) {
  ImageSpec s;
  s.localEntries = 2;
  s.pixels = {1};
  const std::string blocks = B({0x21, 0xFE, 0x00}) + B({0x21, 0xFE, 3, 'a', 'b', 'c', 2, 'd', 'e', 0}) + Image(s) +
                             Comment(std::string(600, 'x'));
  const FileValues v = ReadBytes(Header("89a", 1, 1) + blocks + B({0x3B}));
  ASSERT_EQ(v.code, 0u);
  ASSERT_EQ(v.comments.size(), 3u);
  EXPECT_EQ(v.comments[0], "");
  EXPECT_EQ(v.comments[1], "abcde");
  EXPECT_EQ(v.comments[2], std::string(600, 'x'));
}

TEST_F(QvGIFReader, ManyMegabytesOfCommentReadWhole) {
  std::string text(6 << 20, 0);
  for (size_t i = 0; i < text.size(); ++i) text[i] = char(i * 7);
  const FileValues v = ReadBytes(Header("89a", 1, 1) + Comment(text) + B({0x3B}));
  ASSERT_EQ(v.code, 0u);
  ASSERT_EQ(v.comments.size(), 1u);
  EXPECT_TRUE(v.comments[0] == text);
}

TEST_F(QvGIFReader, BlockStartsAndSkippedExtensions) {
  ImageSpec s;
  s.localEntries = 2;
  s.pixels = {1};
  const std::string head = Header("89a", 1, 1);
  const std::string image = Image(s);
  struct Case {
    const char* name;
    std::string body;
    u32 code;
    size_t frames;
  } cases[] = {
      {"stray zero bytes", B({0, 0}) + image + B({0}) + image + B({0, 0, 0x3B}), 0, 2},
      {"label 0x01 skipped", B({0x21, 0x01, 12}) + std::string(12, 'p') + B({2, 'h', 'i', 0}) + image + B({0x3B}), 0, 1},
      {"label 0x99 skipped", B({0x21, 0x99, 0}) + image + B({0x3B}), 0, 1},
      {"byte 0x3A where a block starts", image + B({0x3A, 0x3B}), kQvErrData, 0},
      {"byte 0x22 where a block starts", B({0x22}) + image + B({0x3B}), kQvErrData, 0},
      {"no image at all", B({0x21, 0xFE, 1, 'c', 0, 0x3B}), 0, 0},
      {"nothing after the header", B({0x3B}), 0, 0},
      {"content after the trailer is ignored", image + B({0x3B, 0x99, 0x12}), 0, 1},
  };
  for (const Case& c : cases) {
    const FileValues v = ReadBytes(head + c.body);
    EXPECT_EQ(v.code, c.code) << c.name;
    EXPECT_EQ(v.frames.size(), c.frames) << c.name;
  }
}

TEST_F(QvGIFReader, GraphicControlBelongsToTheNextImage) {
  ImageSpec s;
  s.localEntries = 4;
  s.pixels = {3};
  const std::string image = Image(s);
  const std::string file = Header("89a", 1, 1) + GraphicControl(1, 0, 0, 10, 0) + GraphicControl(2, 1, 1, 77, 3) +
                           Looping(0) + image + image + GraphicControl(3, 0, 1, 5, 1) + B({0x3B});
  const FileValues v = ReadBytes(file);
  ASSERT_EQ(v.code, 0u);
  ASSERT_EQ(v.frames.size(), 2u);
  const QvGIFFrameInfo& first = v.frames[0].record;
  EXPECT_EQ(first.mHasGraphicControl, 1);
  EXPECT_EQ(first.mDisposal, kGIFDisposalBackground);
  EXPECT_EQ(first.mUserInputFlag, 1);
  EXPECT_EQ(first.mTransparencyFlag, 1);
  EXPECT_EQ(first.mDelay, 77);
  EXPECT_EQ(first.mTransparentIndex, 3);
  // The second image has none of its own; the one after it belongs to no image.
  const QvGIFFrameInfo& second = v.frames[1].record;
  EXPECT_EQ(second.mHasGraphicControl, 0);
  EXPECT_EQ(second.mDelay, 0);
  EXPECT_EQ(second.mTransparencyFlag, 0);
}

TEST_F(QvGIFReader, GraphicControlOfAnotherSizeIsRefused) {
  ImageSpec s;
  s.localEntries = 2;
  s.pixels = {0};
  const std::string file =
      Header("89a", 1, 1) + B({0x21, 0xF9, 5, 0, 0, 0, 0, 0, 0}) + Image(s) + B({0x3B});
  EXPECT_EQ(ReadBytes(file).code, kQvErrData);
}

TEST_F(QvGIFReader, ScreenGrowsToHoldEveryFrame) {
  // Frames placed partly or wholly off the logical screen open with the screen grown to hold them;
  // empty frames and frames that would need a side past 65535 are refused when read.
  struct Case {
    u16 screenWidth, screenHeight, left, top, width, height;
    u32 code;
    u32 grownWidth, grownHeight;
  } cases[] = {
      {100, 10, 90, 0, 10, 1, 0, 100, 10},
      {100, 10, 95, 0, 10, 1, 0, 105, 10},
      {100, 10, 100, 0, 1, 1, 0, 101, 10},
      {10, 100, 0, 95, 1, 10, 0, 10, 105},
      {2, 2, 2, 2, 2, 2, 0, 4, 4},
      {0, 0, 3, 1, 2, 2, 0, 5, 3},
      {65534, 1, 65534, 0, 1, 1, 0, 65535, 1},
      {10, 10, 0, 0, 0, 1, kQvErrData, 10, 10},
      {10, 10, 0, 0, 1, 0, kQvErrData, 10, 10},
      // Past 65535, however the sum is taken.
      {65535, 1, 65535, 0, 2, 1, kQvErrData, 65535, 1},
      {65535, 1, 65534, 0, 0xFFFF, 1, kQvErrData, 65535, 1},
      {1, 1, 0, 0xFFFF, 1, 1, kQvErrData, 1, 1},
  };
  for (const Case& c : cases) {
    ImageSpec s;
    s.left = c.left;
    s.top = c.top;
    s.width = c.width;
    s.height = c.height;
    s.localEntries = 2;
    s.pixels.assign(size_t(c.width) * c.height, 1);
    const std::string file = Header("89a", c.screenWidth, c.screenHeight) + Image(s) + B({0x3B});
    SCOPED_TRACE(testing::Message() << c.left << "," << c.top << " " << c.width << "x" << c.height);
    WriteFile("in.gif", file);
    QvGIFFile gif(readertest::LocationOfPath(PathOf("in.gif")));
    gif.Open(QvFile::kRead, 1, 0);
    EXPECT_EQ(gif.GetGlobalWidth(), c.grownWidth);
    EXPECT_EQ(gif.GetGlobalHeight(), c.grownHeight);
    gif.Close();
    const FileValues v = ReadBytes(file);
    EXPECT_EQ(v.code, c.code);
    if (v.code == 0) {
      EXPECT_EQ(v.frames.size(), 1u);
    }
  }
}

TEST_F(QvGIFReader, GrownScreenHoldsEveryFrameOfAnAnimation) {
  // The screen grows to the furthest edge of any frame.
  ImageSpec a;
  a.width = 2;
  a.height = 1;
  a.localEntries = 2;
  a.pixels = {1, 0};
  ImageSpec b = a;
  b.left = 7;
  ImageSpec c = a;
  c.top = 9;
  const FileValues v = ReadBytes(Header("89a", 4, 4) + Image(a) + Image(b) + Image(c) + B({0x3B}));
  ASSERT_EQ(v.code, 0u);
  EXPECT_EQ(v.width, 9u);
  EXPECT_EQ(v.height, 10u);
  ASSERT_EQ(v.frames.size(), 3u);
  for (const FrameValues& f : v.frames) {
    EXPECT_LE(u32(f.record.mLeft) + f.record.mWidth, v.width);
    EXPECT_LE(u32(f.record.mTop) + f.record.mHeight, v.height);
  }
}

TEST_F(QvGIFReader, HugeFrameIsRefusedBeforeAllocating) {
  // A 65535 x 65535 frame is more than the readers' limit: refused as too large, without decoding.
  ImageSpec s;
  s.width = s.height = 65535;
  s.localEntries = 2;
  s.pixels = {1};
  EXPECT_EQ(ReadBytes(Header("89a", 65535, 65535) + Image(s) + B({0x3B})).code, kQvErrTooLarge);
}

// A frame within the limit but far larger than its data could ever fill is refused before it is made.
// Frames up to 1 Mi pixels are made whatever their data holds (a stream that ends early leaves the
// rest at 0). (The fuzzers' finds of this kind, on their own and as documents, are in
// bench/huge_inputs.cpp.)
TEST_F(QvGIFReader, AFrameItsDataCannotFillIsRefusedBeforeItIsMade) {
  ImageSpec s;
  s.localEntries = 2;
  s.pixels = {1};
  for (u16 side : {8000, 4096, 1025}) {
    s.width = s.height = side;
    EXPECT_EQ(ReadBytes(Header("89a", side, side) + Image(s) + B({0x3B})).code, kQvErrEndOfFile) << side;
  }
  s.width = s.height = 1024;
  const FileValues small = ReadBytes(Header("89a", 1024, 1024) + Image(s) + B({0x3B}));
  ASSERT_EQ(small.code, 0u);
  ASSERT_EQ(small.frames.size(), 1u);
  EXPECT_EQ(small.frames[0].pixels[0], 1);
  EXPECT_EQ(small.frames[0].pixels.back(), 0);
  for (const char* seed : {"gif_reader/finds-gif_reader-slow.gif", "gif_reader/finds-gif_reader-slow-unbacked-frame.gif",
                           "image_dispatch/finds-oom-giant-gif-frame.gif",
                           "image_dispatch/finds-oom-unbacked-gif-frame.gif"}) {
    std::ifstream in(std::string(KINO_TEST_DATA) + "/fuzz/" + seed, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(bytes.empty()) << seed;
    EXPECT_EQ(ReadBytes(bytes).code, kQvErrEndOfFile) << seed;
  }
}

// A frame its data can fill counts against the read's whole budget, which follows the machine; one
// larger than its data can fill stays within what a read may take for claims, whatever the machine.
// (The frames the read made before are stood for by what they charged.)
TEST_F(QvGIFReader, AFrameItsDataFillsMayTakeTheMachinesShareAndNoOtherMay) {
  const StMachineMemory restore;  // the machine's own after
  ImageSpec backed;
  backed.width = backed.height = 64;
  backed.localEntries = 4;
  backed.pixels.assign(64 * 64, 0);
  for (size_t i = 0; i < backed.pixels.size(); ++i) backed.pixels[i] = u8(i % 3);
  const std::string filled = Header("89a", 64, 64) + Image(backed) + B({0x3B});
  ImageSpec unbacked;
  unbacked.width = unbacked.height = 1024;
  unbacked.localEntries = 2;
  unbacked.pixels = {1};
  const std::string claimed = Header("89a", 1024, 1024) + Image(unbacked) + B({0x3B});
  struct Case {
    u64 machine;
    bool fits;  // the backed frame after 1 GiB less 1,000 bytes of backed frames
  } const cases[] = {{2 * kGiB, false}, {24 * kGiB, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.machine);
    QvSetMachineMemory(c.machine);
    {
      const QvReadBudget read;
      QvChargeBackedReadBytes(kQvMaxReaderBytes - 1000);
      const FileValues v = ReadBytes(filled);
      EXPECT_EQ(v.code, c.fits ? 0u : u32(kQvErrTooLarge));
      if (c.fits) {
        ASSERT_EQ(v.frames.size(), 1u);
        EXPECT_EQ(v.frames[0].pixels, backed.pixels);
      }
    }
    {
      const QvReadBudget read;
      QvChargeReadBytes(kQvMaxReaderBytes - 1000);
      EXPECT_EQ(ReadBytes(claimed).code, u32(kQvErrTooLarge));
      // The same read still takes a frame its data fills on a machine that has room for it.
      EXPECT_EQ(ReadBytes(filled).code, c.fits ? 0u : u32(kQvErrTooLarge));
    }
  }
}

TEST_F(QvGIFReader, WhatAStreamThatEndsEarlyLeavesIsZero) {
  // Frames are made without clearing: the pixels the data reaches come from it, the rest (from the
  // middle of a row on, and whole rows of later passes) are 0. Several frames in one file, so that
  // a later one's memory may have held an earlier one's pixels.
  struct Case {
    bool interlaced;
    u32 stored;  // pixels the data holds, in stored order
  };
  const u16 w = 5, h = 9;
  for (const Case c : {Case{false, 0}, Case{false, 12}, Case{false, 15}, Case{true, 12}, Case{true, 10}, Case{true, 30}}) {
    SCOPED_TRACE(testing::Message() << (c.interlaced ? "interlaced, " : "") << c.stored << " pixels");
    ImageSpec full;
    full.width = w;
    full.height = h;
    full.localEntries = 8;
    full.codeSize = 3;
    full.pixels.assign(size_t(w) * h, 7);
    ImageSpec cut = full;
    cut.interlaced = c.interlaced;
    cut.pixels.clear();
    for (u32 i = 0; i < c.stored; ++i) cut.pixels.push_back(u8(1 + i % 6));
    const FileValues v = ReadBytes(Header("89a", w, h) + Image(full) + Image(cut) + Image(cut) + B({0x3B}));
    ASSERT_EQ(v.code, 0u);
    ASSERT_EQ(v.frames.size(), 3u);
    // The rows in the order the data fills them.
    std::vector<u32> order;
    QvGIFEachPass(h, c.interlaced, [&](u32 first, u32 rows, u32 step) {
      for (u32 r = 0; r < rows; ++r) order.push_back(first + r * step);
    });
    std::vector<u8> expected(size_t(w) * h, 0);
    for (u32 i = 0; i < c.stored; ++i) expected[size_t(order[i / w]) * w + i % w] = u8(1 + i % 6);
    EXPECT_EQ(v.frames[1].pixels, expected);
    EXPECT_EQ(v.frames[2].pixels, expected);
  }
}

TEST_F(QvGIFReader, FramesOfEveryCodeSizeInOneFileKeepTheirPixels) {
  // The decoder's tables serve every frame of a read: a frame with fewer pixel codes than the one
  // before it overwrites the entries past its own, and one with more must find them as one-pixel
  // strings again. Every frame uses all of its pixel codes, and each defines longer strings.
  const u8 sizes[] = {8, 2, 5, 8, 3, 11, 2, 8};
  const u16 w = 16, h = 20;
  std::string file = Header("89a", w, h);
  std::vector<std::vector<u8>> expected;
  for (size_t f = 0; f < std::size(sizes); ++f) {
    ImageSpec s;
    s.width = w;
    s.height = h;
    s.localEntries = 1u << std::min<u8>(sizes[f], 8);
    s.codeSize = sizes[f];
    for (u32 i = 0; i < u32(w) * h; ++i) s.pixels.push_back(u8((i * 7 + f) % s.localEntries));
    expected.push_back(s.pixels);
    file += Image(s);
  }
  const FileValues v = ReadBytes(file + B({0x3B}));
  ASSERT_EQ(v.code, 0u);
  ASSERT_EQ(v.frames.size(), std::size(sizes));
  for (size_t f = 0; f < std::size(sizes); ++f) EXPECT_EQ(v.frames[f].pixels, expected[f]) << "frame " << f;
}

TEST_F(QvGIFReader, InterlacedRowsFollowThePasses) {
  for (u16 height : {1, 2, 3, 4, 5, 8, 9, 17}) {
    // Row y holds the value y; stored in pass order.
    std::vector<u8> stored;
    for (u32 start : {0u, 4u, 2u, 1u}) {
      const u32 step = start == 0 || start == 4 ? 8 : start == 2 ? 4 : 2;
      for (u32 y = start; y < height; y += step) stored.insert(stored.end(), 2, u8(y));
    }
    ImageSpec s;
    s.width = 2;
    s.height = height;
    s.interlaced = true;
    s.localEntries = 32;
    s.codeSize = 5;
    s.pixels = stored;
    const FileValues v = ReadBytes(Header("89a", 2, height) + Image(s) + B({0x3B}));
    ASSERT_EQ(v.code, 0u) << height;
    std::vector<u8> expected;
    for (u32 y = 0; y < height; ++y) expected.insert(expected.end(), 2, u8(y));
    EXPECT_EQ(v.frames[0].pixels, expected) << height;
    EXPECT_EQ(v.frames[0].record.mInterlaceFlag, 1);
  }
}

TEST_F(QvGIFReader, PixelsPastTheTableAreKept) {
  // A 2-entry table with code size 3 and index 6; and a frame with no table anywhere.
  ImageSpec s;
  s.width = 2;
  s.localEntries = 2;
  s.codeSize = 3;
  s.pixels = {6, 1};
  ImageSpec bare;
  bare.pixels = {3};
  const FileValues v = ReadBytes(Header("89a", 2, 1) + Image(s) + Image(bare) + B({0x3B}));
  ASSERT_EQ(v.code, 0u);
  EXPECT_EQ(v.frames[0].pixels, (std::vector<u8>{6, 1}));
  EXPECT_EQ(v.frames[1].tableSize, 0u);
  EXPECT_EQ(v.frames[1].pixels, (std::vector<u8>{3}));
}

TEST_F(QvGIFReader, BadImageDataIsRefused) {
  for (u8 codeSize : {12, 255}) {
    ImageSpec s;
    s.localEntries = 2;
    s.pixels = {1};
    std::string image = Image(s);
    image[1 + 9 + 6] = char(codeSize);
    EXPECT_EQ(ReadBytes(Header("89a", 1, 1) + image + B({0x3B})).code, kQvErrData) << int(codeSize);
  }
}

TEST_F(QvGIFReader, FramesAreReachedByPositionInAnyOrder) {
  std::string file = Header("89a", 1, 1);
  for (u8 i = 0; i < 3; ++i) {
    ImageSpec s;
    s.localEntries = 4;
    s.pixels = {i};
    file += GraphicControl(0, 0, 0, u16(10 * i), 0) + Image(s);
  }
  WriteFile("in.gif", file + B({0x3B}));
  QvGIFFile gif(readertest::LocationOfPath(PathOf("in.gif")));
  gif.Open(QvFile::kRead, 1, 0);
  EXPECT_EQ(gif.GetFrameCount(), 3);
  for (u32 index : {2u, 0u, 1u, 2u}) {
    std::unique_ptr<QvIndexedImage> image(static_cast<QvIndexedImage*>(gif.ReadFrameAtIndex(index)));
    EXPECT_EQ(IndicesOf(*image), std::vector<u8>{u8(index)});
    EXPECT_EQ(static_cast<const QvGIFFrameInfo*>(image->GetFormatInfo())->mDelay, 10 * index);
  }
  gif.Close();
  // Opened again, the object reads the file afresh.
  gif.Open(QvFile::kRead, 1, 0);
  EXPECT_EQ(gif.GetNumberOfFrames(), 3u);
  delete gif.ReadNextFrame();
  gif.Close();
}

TEST_F(QvGIFReader, EmptyFileHasNoFrameToRead) {
  WriteFile("in.gif", Header("89a", 4, 4) + B({0x3B}));
  QvGIFFile gif(readertest::LocationOfPath(PathOf("in.gif")));
  gif.Open(QvFile::kRead, 1, 0);
  EXPECT_EQ(gif.GetNumberOfFrames(), 0u);
  u32 code = 0;
  try {
    delete gif.ReadNextFrame();
  } catch (const QvErrorCode& e) {
    code = e.GetErrorCode();
  }
  EXPECT_EQ(code, kQvErrUnhandled);
  gif.Close();
}

TEST_F(QvGIFReader, IsThisFormat) {
  struct Case {
    std::string bytes;
    int answer;  // 1 true, 0 false, -1 raises 18
  } cases[] = {
      {"GIF89a", 1}, {"GIF87a\x01\x02", 1}, {"GIX89a", 0}, {"GIF88a", 0}, {"GIF8", -1}, {"", -1}, {"gif", 0},
  };
  for (const Case& c : cases) {
    WriteFile("probe", c.bytes);
    QvFile file(readertest::LocationOfPath(PathOf("probe")));
    file.Open(QvFile::kRead, 1, 0);
    int answer = 0;
    try {
      answer = QvGIFFile::IsThisFormat(file) ? 1 : 0;
    } catch (const QvErrorCode& e) {
      EXPECT_EQ(e.GetErrorCode(), kQvErrEndOfFile);
      answer = -1;
    }
    file.Close();
    EXPECT_EQ(answer, c.answer) << c.bytes;
  }
}

TEST_F(QvGIFReader, HeaderErrors) {
  EXPECT_EQ(ReadBytes("GIX89a" + Header("89a", 1, 1).substr(6) + B({0x3B})).code, kQvErrFormat);
  EXPECT_EQ(ReadBytes("GIF90a" + Header("89a", 1, 1).substr(6) + B({0x3B})).code, kQvErrVersion);
}

TEST_F(QvGIFReader, TruncatedFiles) {
  // Cut where a block would start, a file lacks only its trailer and opens with the frames before
  // the cut; cut inside a block, it is an end of file.
  ImageSpec a;
  a.width = 3;
  a.height = 2;
  a.localEntries = 4;
  a.pixels = {0, 1, 2, 3, 2, 1};
  ImageSpec b;
  b.left = 1;
  b.width = 2;
  b.height = 3;
  b.interlaced = true;
  b.pixels = {3, 3, 1, 1, 2, 2};
  // The blocks after the header, each with the frame count once it is whole.
  const std::pair<std::string, size_t> blocks[] = {
      {Looping(2), 0}, {Comment("two"), 0},   {GraphicControl(2, 0, 1, 9, 3), 0}, {Image(a), 1},
      {B({0x21, 0x01, 1, 'x', 0}), 1},        {Image(b), 2},  {B({0x3B}), 2},
  };
  std::string file = Header("89a", 3, 3, 4);
  std::map<size_t, size_t> boundaries = {{file.size(), 0}};
  for (const auto& [bytes, frames] : blocks) {
    file += bytes;
    boundaries[file.size()] = frames;
  }
  const FileValues whole = ReadBytes(file);
  ASSERT_EQ(whole.code, 0u);
  // Memory-backed where there is such a folder: every read closes, and a close flushes.
  const std::string path = std::filesystem::is_directory("/dev/shm")
                               ? "/dev/shm/kinoloop-gif-truncated-" + std::to_string(getpid())
                               : PathOf("truncated.gif");
  for (size_t n = 0; n < file.size(); ++n) {
    SCOPED_TRACE(testing::Message() << "cut at " << n);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << file.substr(0, n);
    const FileValues v = ReadGIF(path);
    const auto boundary = boundaries.find(n);
    if (boundary == boundaries.end()) {
      EXPECT_EQ(v.code, kQvErrEndOfFile);
      continue;
    }
    ASSERT_EQ(v.code, 0u);
    ASSERT_EQ(v.frames.size(), boundary->second);
    for (size_t i = 0; i < v.frames.size(); ++i) EXPECT_EQ(v.frames[i].pixels, whole.frames[i].pixels);
  }
  std::remove(path.c_str());
}

}  // namespace
