/*
 * Drives QvGIFFile's writer through the fixture's Write helper. It checks the exact bytes of the
 * header, loop block, comments, graphic control, image descriptor, colour tables and LZW data.
 * Files are then read back with ReadGIF to compare pixels and records. MakeImage builds the
 * images, and RecordFor and PlainGlobal describe them through the file's own default-record
 * makers. The tests call Create, SetGlobalSize, SetGlobalInfo, SetNumberOfFrames, Open, then
 * WriteNextFrame once per frame and Close. Counting mode makes the same calls without a file and
 * must report the same length.
 */
#include <gtest/gtest.h>

#include "qvcode2/gif/GIFTestSupport.h"

using namespace giftest;

namespace {

// Table entry i is (10+i, 20+i, 30+i), cut to u8. Pixels come from a row-major vector of width x
// height and may exceed the table, which PixelsPastTheTableRoundTrip relies on.
std::unique_ptr<QvIndexedImage> MakeImage(u32 width, u32 height, u32 entries, const std::vector<u8>& pixels) {
  QvColorTable table(entries);
  for (u32 i = 0; i < entries; ++i) table.SetTableColor(i, u8(10 + i), u8(20 + i), u8(30 + i));
  auto image = std::make_unique<QvIndexedImage>(width, height, &table, QvDefaultRowBytesProc, nullptr, 1);
  // The pixel buffer is written only while this lock is held.
  QvImageLock lock(*image);
  // Rows are stepped by GetRowBytes, which need not equal the width. The u64 product keeps the
  // offset of a large image from overflowing.
  for (u32 y = 0; y < height; ++y)
    for (u32 x = 0; x < width; ++x) lock.Pixels()[u64(y) * image->GetRowBytes() + x] = pixels[size_t(y) * width + x];
  return image;
}

// A frame record as the writer's callers make them: at 0,0, the image's size and palette.
std::unique_ptr<QvGIFFrameInfo> RecordFor(const QvIndexedImage& image) {
  QvGIFFile file;
  // const_cast is used because GetDefaultFrameInfo takes a non-const image. The static_cast relies
  // on the GIF file producing a QvGIFFrameInfo, which the record tests check with dynamic_cast.
  return std::unique_ptr<QvGIFFrameInfo>(
      static_cast<QvGIFFrameInfo*>(file.GetDefaultFrameInfo(const_cast<QvIndexedImage*>(&image))));
}

std::unique_ptr<QvGIFGlobalInfo> PlainGlobal() {
  QvGIFFile file;
  // The default global record has version 0, no global table and no looping. Files written with it
  // start with "GIF87a" and carry no loop block.
  return std::unique_ptr<QvGIFGlobalInfo>(static_cast<QvGIFGlobalInfo*>(file.GetDefaultGlobalInfo()));
}

class QvGIFWriter : public readertest::ReaderTest {
 protected:
  struct Frame {
    QvIndexedImage* image;
    QvGIFFrameInfo* record;
  };

  // Writes the frames with the global record and screen given; answers the file's bytes, or the
  // code raised (the bytes then hold what reached the file).
  std::string Write(u32 width, u32 height, std::unique_ptr<QvGIFGlobalInfo> global, const std::vector<Frame>& frames,
                    u32* code = nullptr) {
    // The old output is removed first, so a refused write cannot leave an earlier run's bytes
    // behind.
    QvGIFFile file(readertest::LocationOfPath(PathOf("out.gif")));
    std::filesystem::remove(PathOf("out.gif"));
    file.Create();
    file.SetGlobalSize(width, height);
    // release() passes ownership of the record to the file.
    file.SetGlobalInfo(global.release());
    file.SetNumberOfFrames(u32(frames.size()));
    file.Open(QvFile::kWrite, 1, 0);
    try {
      for (const Frame& f : frames) file.WriteNextFrame(f.image, f.record);
    } catch (const QvErrorCode& e) {
      // Without a code pointer the error is rethrown so the test fails. With one, writing stops at
      // the refused frame and the file is still closed.
      if (!code) throw;
      *code = e.GetErrorCode();
    }
    file.Close();
    return ReadFile("out.gif");
  }
};

TEST_F(QvGIFWriter, HeaderBytes) {
  auto global = PlainGlobal();
  global->mVersion = 0;
  global->mLoopingFlag = 1;
  global->mLoopCount = 3;
  global->mGlobalCTFlag = 1;
  global->mColorResolution = 8;
  global->mBackgroundIndex = 2;
  global->mAspectByte = 7;
  global->mGlobalCT.SetTableSize(3);
  global->mGlobalCT.SetTableColor(2, 1, 2, 3);
  global->AppendComment(new QvGIFComment(2, reinterpret_cast<const u8*>("hi")));
  global->AppendComment(new QvGIFComment(0, nullptr));
  const std::string bytes = Write(0x0102, 5, std::move(global), {});
  // Width 0x0102 goes out little-endian as 02 01. The packed byte is 0x80 for the global table,
  // 0x70 for colour resolution 8 stored as 7, and 1 because 3 entries need depth 2, stored as 1.
  // The table is padded to 4 entries, and the loop sub-block is 1 followed by count 3 as 3,0. The
  // empty second comment adds no bytes.
  const std::string expected = "GIF87a" + B({0x02, 0x01, 5, 0, 0x80 | 0x70 | 1, 2, 7}) +
                               B({0, 0, 0, 0, 0, 0, 1, 2, 3, 0, 0, 0}) + B({0x21, 0xFF, 0x0B}) + "NETSCAPE2.0" +
                               B({3, 1, 3, 0, 0}) + B({0x21, 0xFE, 2, 'h', 'i', 0}) + B({0x3B});
  EXPECT_EQ(bytes, expected);
}

TEST_F(QvGIFWriter, GlobalFlagWithAnEmptyTableWritesNoTable) {
  QvGIFFile file(readertest::LocationOfPath(PathOf("out.gif")));
  file.Create();
  auto* global = PlainGlobal().release();
  global->mVersion = 1;
  global->mGlobalCTFlag = 1;
  global->mColorResolution = 8;
  file.SetGlobalInfo(global);
  file.SetGlobalSize(1, 1);
  file.Open(QvFile::kWrite, 1, 0);
  // The unique_ptr owns the record that GetGlobalInfo hands back.
  std::unique_ptr<QvGIFGlobalInfo> after(static_cast<QvGIFGlobalInfo*>(file.GetGlobalInfo()));
  file.Close();
  // Version 1 gives "GIF89a". With no table to write, the packed byte is 0, so both the global
  // flag and the colour resolution are dropped.
  EXPECT_EQ(ReadFile("out.gif"), "GIF89a" + B({1, 0, 1, 0, 0, 0, 0, 0x3B}));
  // The record was changed when the header went out; the copy taken after opening predates it.
  EXPECT_EQ(after->mGlobalCTFlag, 1);
}

TEST_F(QvGIFWriter, FrameBytes) {
  auto image = MakeImage(1, 1, 2, {0});
  auto record = RecordFor(*image);
  const std::string bytes = Write(1, 1, PlainGlobal(), {{image.get(), record.get()}});
  // 0x80 marks a 2-entry local table (size field 0). The data starts with code size 2, then a
  // 2-byte sub-block. With 3-bit codes, clear (4), pixel 0 and end (5) pack low bit first into 4 +
  // 0 + (5 << 6) = 0x144, which is 0x44 0x01.
  const std::string expected = "GIF87a" + B({1, 0, 1, 0, 0, 0, 0}) + B({0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x80}) +
                               B({10, 20, 30, 11, 21, 31}) + B({2, 2, 0x44, 0x01, 0}) + B({0x3B});
  EXPECT_EQ(bytes, expected);
  // The written code size is 2; the record keeps the table's depth.
  EXPECT_EQ(record->mLZWMinCodeSize, 1);
}

TEST_F(QvGIFWriter, GraphicControlAndLocalTablePadding) {
  auto image = MakeImage(2, 1, 5, {4, 0});
  auto record = RecordFor(*image);
  record->mHasGraphicControl = 1;
  record->mDisposal = kGIFDisposalPrevious;
  record->mUserInputFlag = 1;
  record->mDelay = 0x0203;
  record->mInterlaceFlag = 1;
  record->mSortFlag = 1;
  record->mLeft = 1;
  const std::string bytes = Write(3, 1, PlainGlobal(), {{image.get(), record.get()}});
  const std::string head = "GIF87a" + B({3, 0, 1, 0, 0, 0, 0});
  // This keeps the reads below inside the file: 8 bytes of graphic control, 10 of descriptor and
  // 24 of table.
  ASSERT_GT(bytes.size(), head.size() + 8 + 10 + 24);
  // The packed byte is 3 << 2 for disposal previous plus 2 for user input, with no transparency
  // bit. Then come delay 0x0203 little-endian as 3,2, transparent index 0 and the block end.
  EXPECT_EQ(bytes.substr(head.size(), 8), B({0x21, 0xF9, 4, 3 << 2 | 2, 3, 2, 0, 0}));
  // Left 1, width 2, height 1. The packed byte adds local table, interlace and sort, and 2 because
  // a 5-entry table is padded to 8.
  EXPECT_EQ(bytes.substr(head.size() + 8, 10), B({0x2C, 1, 0, 0, 0, 2, 0, 1, 0, 0x80 | 0x40 | 0x20 | 2}));
  // Five entries and three black ones.
  EXPECT_EQ(bytes.substr(head.size() + 18 + 12, 12), B({14, 24, 34, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(bytes[head.size() + 18 + 24], 3);  // code size
  // Here the table depth and the written code size agree at 3, unlike the 1-versus-2 case in
  // FrameBytes.
  EXPECT_EQ(record->mLZWMinCodeSize, 3);
}

TEST_F(QvGIFWriter, LongCommentsGoOutInFullSubBlocks) {
  auto global = PlainGlobal();
  const std::string text(300, 'c');
  global->AppendComment(new QvGIFComment(300, reinterpret_cast<const u8*>(text.data())));
  const std::string bytes = Write(1, 1, std::move(global), {});
  // Offset 13 skips the 6-byte signature and the 7-byte screen descriptor. The 300 bytes split
  // into a 255-byte sub-block and a 45-byte one.
  EXPECT_EQ(bytes.substr(13), B({0x21, 0xFE, 255}) + std::string(255, 'c') + B({45}) + std::string(45, 'c') +
                                  B({0, 0x3B}));
}

TEST_F(QvGIFWriter, TransparencyWithoutGraphicControlIsKept) {
  auto image = MakeImage(2, 1, 4, {3, 1});
  auto record = RecordFor(*image);
  record->mHasGraphicControl = 0;
  record->mTransparencyFlag = 1;
  record->mTransparentIndex = 3;
  // The writer adds a graphic control block to carry the transparent index, working from its own
  // copy of the record.
  Write(2, 1, PlainGlobal(), {{image.get(), record.get()}});
  EXPECT_EQ(record->mHasGraphicControl, 0);  // the caller's record is left as it was
  const FileValues v = ReadGIF(PathOf("out.gif"));
  ASSERT_EQ(v.code, 0u);
  // Read back, the block is present with transparency set at index 3.
  EXPECT_EQ(v.frames[0].record.mHasGraphicControl, 1);
  EXPECT_EQ(v.frames[0].record.mTransparencyFlag, 1);
  EXPECT_EQ(v.frames[0].record.mTransparentIndex, 3);
}

TEST_F(QvGIFWriter, RefusedFramesWriteNothing) {
  auto image = MakeImage(2, 2, 2, {0, 1, 1, 0});
  auto good = RecordFor(*image);
  auto wrongSize = RecordFor(*image);
  // Width 3 against an image only 2 wide.
  wrongSize->mWidth = 3;
  auto emptyLocal = RecordFor(*image);
  // The local flag from RecordFor stays 1 while the table is emptied.
  emptyLocal->mLocalCT.SetTableSize(0);
  struct Case {
    const char* name;
    QvGIFFrameInfo* record;
    u32 code;
  } cases[] = {{"size differs", wrongSize.get(), kQvErrUnhandled}, {"empty local table", emptyLocal.get(), kQvErrParam}};
  for (const Case& c : cases) {
    u32 code = 0;
    const std::string bytes = Write(2, 2, PlainGlobal(), {{image.get(), good.get()}, {image.get(), c.record}}, &code);
    EXPECT_EQ(code, c.code) << c.name;
    // The first frame is whole and nothing of the second follows it.
    const std::string first = Write(2, 2, PlainGlobal(), {{image.get(), good.get()}});
    // The result equals the one-frame file minus its trailer byte. Nothing of the refused frame is
    // written, and no trailer follows the error.
    EXPECT_EQ(bytes, first.substr(0, first.size() - 1)) << c.name;
  }
}

TEST_F(QvGIFWriter, ScreenLargerThanTheFieldsIsRefused) {
  // 65536 and 70000 each exceed the 16-bit screen fields.
  for (auto [w, h] : {std::pair<u32, u32>{65536, 1}, {1, 70000}}) {
    QvGIFFile file(readertest::LocationOfPath(PathOf("big.gif")));
    std::filesystem::remove(PathOf("big.gif"));
    file.Create();
    file.SetGlobalSize(w, h);
    file.SetNumberOfFrames(1);
    file.Open(QvFile::kWrite, 1, 0);
    auto image = MakeImage(1, 1, 2, {1});
    u32 code = 0;
    try {
      file.WriteNextFrame(image.get());
    } catch (const QvErrorCode& e) {
      code = e.GetErrorCode();
    }
    EXPECT_EQ(code, kQvErrParam);
    // The refusal comes at the first frame, before any byte, header included, reaches the file.
    EXPECT_EQ(file.GetLength(), 0u);
    file.Close();
  }
}

TEST_F(QvGIFWriter, PixelsPastTheTableRoundTrip) {
  // A 2-entry table with values up to 9, and an image with an empty table.
  auto wide = MakeImage(3, 1, 2, {9, 1, 0});
  auto wideRecord = RecordFor(*wide);
  auto bare = MakeImage(2, 1, 1, {5, 0});
  bare->GetColorTablePtr()->SetTableSize(0);
  // This record is built from wide's, then given bare's width and no local flag, because
  // GetDefaultFrameInfo refuses an image with an empty table.
  auto bareRecord = RecordFor(*wide);
  bareRecord->mWidth = 2;
  bareRecord->mLocalCTFlag = 0;
  Write(3, 1, PlainGlobal(), {{wide.get(), wideRecord.get()}, {bare.get(), bareRecord.get()}});
  // Code size follows the largest pixel rather than the table. 9 needs 4 bits though the 2-entry
  // table has depth 1, and pixel 5 with no table needs 3.
  EXPECT_EQ(wideRecord->mLZWMinCodeSize, 4);
  EXPECT_EQ(bareRecord->mLZWMinCodeSize, 3);
  const FileValues v = ReadGIF(PathOf("out.gif"));
  ASSERT_EQ(v.code, 0u);
  EXPECT_EQ(v.frames[0].pixels, (std::vector<u8>{9, 1, 0}));
  EXPECT_EQ(v.frames[1].pixels, (std::vector<u8>{5, 0}));
  // The second frame reads back with no table at all.
  EXPECT_EQ(v.frames[1].tableSize, 0u);
}

TEST_F(QvGIFWriter, InterlacedFramesReadBackTheSame) {
  // The heights range from a single row, through partial interlace passes, to several whole groups
  // of 8 rows.
  for (u32 h : {1u, 2u, 5u, 11u, 40u}) {
    std::vector<u8> pixels(3 * h);
    // (i * 37) % 16 keeps every value within the 16-entry table.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = u8((i * 37) % 16);
    auto image = MakeImage(3, h, 16, pixels);
    auto record = RecordFor(*image);
    record->mInterlaceFlag = 1;
    Write(3, h, PlainGlobal(), {{image.get(), record.get()}});
    const FileValues v = ReadGIF(PathOf("out.gif"));
    ASSERT_EQ(v.code, 0u) << h;
    EXPECT_EQ(v.frames[0].pixels, pixels) << h;
  }
}

TEST_F(QvGIFWriter, CountingModeCountsTheFileExactly) {
  std::vector<u8> pixels(64 * 48);
  // (i * i) % 251 stays below 251 and gives varied data for the LZW coder.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = u8((i * i) % 251);
  auto image = MakeImage(64, 48, 256, pixels);
  auto record = RecordFor(*image);
  auto global = PlainGlobal();
  global->mLoopingFlag = 1;
  // The same image and record are written twice, so the file holds two identical frames.
  const std::string bytes = Write(64, 48, std::move(global), {{image.get(), record.get()}, {image.get(), record.get()}});

  QvGIFFile counter;
  counter.SetGlobalSize(64, 48);
  counter.SetNumberOfFrames(2);
  auto countedGlobal = PlainGlobal();
  countedGlobal->mLoopingFlag = 1;
  counter.SetGlobalInfo(countedGlobal.release());
  // kCount runs the writer without a file. GetLength must match the real file byte for byte, loop
  // block and both frames included.
  counter.Open(QvFile::kCount, 1, 0);
  counter.WriteNextFrame(image.get(), record.get());
  counter.WriteNextFrame(image.get(), record.get());
  EXPECT_EQ(counter.GetLength(), bytes.size());
  counter.Close();
}

// Frames are gathered across the run and go out in large pieces: a run far larger than one piece, and
// frames that each fill several, still read back whole and in order, and take the bytes counted.
TEST_F(QvGIFWriter, RunsLargerThanTheOutputBufferReadBackWhole) {
  std::vector<std::unique_ptr<QvIndexedImage>> images;
  std::vector<std::unique_ptr<QvGIFFrameInfo>> records;
  std::vector<Frame> frames;
  std::vector<std::vector<u8>> expected;
  u32 seed = 12345;
  for (u32 f = 0; f < 7; ++f) {
    // Odd frames are 300 x 290 and even ones 17 x 11, so large and small frames alternate.
    const u32 w = f % 2 ? 300 : 17, h = f % 2 ? 290 : 11;
    std::vector<u8> pixels(size_t(w) * h);
    // A linear congruential sequence, taking the top byte of each state, gives repeatable noisy
    // pixels across the 256 entries.
    for (u8& p : pixels) p = u8((seed = seed * 1103515245u + 12345u) >> 24);
    images.push_back(MakeImage(w, h, 256, pixels));
    records.push_back(RecordFor(*images.back()));
    frames.push_back({images.back().get(), records.back().get()});
    expected.push_back(std::move(pixels));
  }
  const std::string bytes = Write(300, 290, PlainGlobal(), frames);
  // Over 3 x 65536 bytes in all, mostly from the three 87000-pixel frames.
  ASSERT_GT(bytes.size(), 3u * 65536);

  const FileValues v = ReadGIF(PathOf("out.gif"));
  ASSERT_EQ(v.code, 0u);
  ASSERT_EQ(v.frames.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(v.frames[i].pixels, expected[i]) << i;

  QvGIFFile counter;
  counter.SetGlobalSize(300, 290);
  counter.SetNumberOfFrames(u32(frames.size()));
  counter.SetGlobalInfo(PlainGlobal().release());
  counter.Open(QvFile::kCount, 1, 0);
  for (const Frame& f : frames) counter.WriteNextFrame(f.image, f.record);
  EXPECT_EQ(counter.GetLength(), bytes.size());
  counter.Close();
}

TEST_F(QvGIFWriter, EmptyAnimationRoundTrips) {
  const std::string bytes = Write(7, 9, PlainGlobal(), {});
  // With no frames the file is just the 13-byte header and the trailer, yet reading it back still
  // gives the screen size.
  EXPECT_EQ(bytes, "GIF87a" + B({7, 0, 9, 0, 0, 0, 0, 0x3B}));
  const FileValues v = ReadGIF(PathOf("out.gif"));
  EXPECT_EQ(v.code, 0u);
  EXPECT_EQ(v.width, 7u);
  EXPECT_EQ(v.height, 9u);
  EXPECT_TRUE(v.frames.empty());
}

}  // namespace
