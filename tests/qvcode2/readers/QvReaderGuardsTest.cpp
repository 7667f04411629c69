#include "qvcode2/readers/QvReaderGuards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "qvcode2/readers/MachineMemoryForTests.h"
#include "qvcode2/base/QvTooLargeLimit.h"
#include "qvcode2/image/QvColorTable.h"
#include "qvcode2/readers/ReaderTestSupport.h"

using namespace readertest;

namespace {

long ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const QvErrorCode& e) {
    return long(e.GetErrorCode());
  }
  return -1;
}

// A reader of no format, to reach the shared parts of the base.
class PlainReader : public QvReadImage {
 public:
  QvImage* ReadSingleImageFile() override {
    ReadInfo();
    return nullptr;
  }
  void ReadInfo() override {
    ReadPass pass(*this);
    ReadByte();
    pass.Close();
  }
};

}  // namespace

TEST(QvReaderGuards, ImageSizes) {
  struct Case {
    i64 width, height;
    u32 bits;
    long code;  // -1: accepted
  } const cases[] = {
      {1, 1, 8, -1},
      {0, 5, 8, kQvErrData},
      {5, 0, 24, kQvErrData},
      {-127, 64, 1, kQvErrData},
      {64, -1, 1, kQvErrData},
      {65536, 16384, 8, -1},                  // exactly 1 GiB
      {65536, 16385, 8, kQvErrTooLarge},        // one row more
      {3000000, 2000000, 24, kQvErrTooLarge},   // a header claiming terabytes
      {0xFFFFFFFFLL, 0xFFFFFFFFLL, 24, kQvErrTooLarge},
      {i64(1) << 33, 1, 1, kQvErrTooLarge},
      {(i64(1) << 33) - 7, 1, 1, kQvErrTooLarge},  // 1 bit, but still over 1 GiB of row
  };
  for (const Case& c : cases)
    EXPECT_EQ(ErrorOf([&] { QvCheckImageSize(c.width, c.height, c.bits); }), c.code) << c.width << "x" << c.height;
  EXPECT_EQ(ErrorOf([] { QvCheckImageSize(0, 1, 8, kQvErrFormat); }), long(kQvErrFormat));
  EXPECT_EQ(QvCheckImageSize(9, 2, 1), 4u);
  EXPECT_EQ(QvCheckImageSize(3, 2, 24), 18u);
}

TEST(QvReaderGuards, PalettesArePaddedWithBlack) {
  QvColorTable table(3);
  for (u32 i = 0; i < 3; ++i) table.SetTableColor(i, 200, 100, u8(i));
  QvPadPalette(table, 4);
  ASSERT_EQ(table.GetTableSize(), 16u);
  EXPECT_EQ(table.GetTableColor(2).blue, 2);
  for (u32 i = 3; i < 16; ++i) EXPECT_EQ(Components(table.GetTableColor(i)), (std::vector<int>{0, 0, 0})) << i;

  QvColorTable large(300);
  QvPadPalette(large, 8);
  EXPECT_EQ(large.GetTableSize(), 300u);
  QvColorTable empty;
  QvPadPalette(empty, 1);
  EXPECT_EQ(empty.GetTableSize(), 2u);
}

TEST(QvReaderGuards, WorkBuffersAreBoundedAndCleared) {
  EXPECT_EQ(ErrorOf([] { QvNewWorkBuffer(kQvMaxReaderBytes + 1); }), long(kQvErrTooLarge));
  const auto buffer = QvNewWorkBuffer(64);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(buffer[i], 0);
}

class QvReaderFileGuards : public ReaderTest {};

TEST(QvReaderGuards, OneBudgetPerRead) {
  constexpr u64 kHalf = kQvMaxReaderBytes / 2;
  // Outside a read only each request is held to the cap.
  EXPECT_EQ(QvReadBytesLeft(), kQvMaxReaderBytes);
  QvChargeReadBytes(kHalf + 1);
  QvChargeReadBytes(kHalf + 1);
  {
    const QvReadBudget read;
    // An image and a work buffer that each fit, but not together.
    EXPECT_EQ(QvCheckImageSize(i64(kHalf), 1, 8), kHalf);
    EXPECT_EQ(ErrorOf([] { QvNewWorkBuffer(kHalf + 1); }), long(kQvErrTooLarge));
    EXPECT_EQ(QvReadBytesLeft(), kHalf);
    {
      // A reader run inside the read counts against it.
      const QvReadBudget nested;
      EXPECT_EQ(ErrorOf([] { QvCheckImageSize(i64(kHalf) + 1, 1, 8); }), long(kQvErrTooLarge));
      const QvWorkBuffer buffer = QvNewWorkBuffer(1000);
      EXPECT_EQ(QvReadBytesLeft(), kHalf - 1000);
    }
    // Freed buffers give their bytes back; a refused request took nothing.
    EXPECT_EQ(QvReadBytesLeft(), kHalf);
    EXPECT_FALSE(QvTryChargeReadBytes(kHalf + 1));
    EXPECT_TRUE(QvTryChargeReadBytes(kHalf));
    EXPECT_EQ(QvReadBytesLeft(), 0u);
  }
  // The next read starts afresh, and a buffer kept from the last one gives nothing back to it.
  QvWorkBuffer kept;
  {
    const QvReadBudget first;
    kept = QvNewWorkBuffer(4096);
  }
  const QvReadBudget second;
  QvChargeReadBytes(100);
  kept.reset();
  EXPECT_EQ(QvReadBytesLeft(), kQvMaxReaderBytes - 100);
}

// A read's whole budget follows the machine: half its memory, never less than 1 GiB. Only what the
// file's data backs (pixels it can fill) may use more than 1 GiB; every other charge is held to 1 GiB
// whatever the machine, and a refusal names the limit it passed.
TEST(QvReaderGuards, TheWholeBudgetFollowsTheMachineForWhatTheDataBacks) {
  const StMachineMemory restore;  // the machine's own after
  struct Case {
    u64 machine;
    u64 whole;
    const char* named;  // the refusal of a backed charge past the whole budget
  } const cases[] = {
      {24 * kGiB, 12 * kGiB, "more than 12 GB of memory"},
      {3 * kGiB, 3 * kGiB / 2, "more than 1.5 GB of memory"},
      {kGiB, kGiB, "more than 1 GB of memory"},
      {kGiB / 4, kGiB, "more than 1 GB of memory"},  // never less than 1 GiB
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.machine);
    QvSetMachineMemory(c.machine);
    EXPECT_EQ(QvMachineMemory(), c.machine);
    EXPECT_EQ(QvReadBudgetBytes(), c.whole);
    const QvReadBudget read;
    // Claims the data does not back stay within 1 GiB.
    EXPECT_EQ(QvReadBytesLeft(), kQvMaxReaderBytes);
    EXPECT_EQ(ErrorOf([] { QvCheckImageSize(65536, 16385, 8); }), long(kQvErrTooLarge));
    EXPECT_NE(std::string(QvErrorString(kQvErrTooLarge)).find("more than 1 GB of memory"), std::string::npos);
    // Pixels the data backs fill the whole budget, and no more.
    EXPECT_EQ(QvCheckBackedImageSize(65536, 16384, 8), kGiB);
    if (c.whole > kGiB) QvChargeBackedReadBytes(c.whole - kGiB - 100);
    EXPECT_EQ(ErrorOf([] { QvChargeBackedReadBytes(101); }), long(kQvErrTooLarge));
    EXPECT_NE(std::string(QvErrorString(kQvErrTooLarge)).find(c.named), std::string::npos)
        << QvErrorString(kQvErrTooLarge);
    // What is left of the whole holds the rest too.
    EXPECT_EQ(QvReadBytesLeft(), c.whole > kGiB ? 100u : 0u);
    EXPECT_EQ(ErrorOf([] { QvChargeReadBytes(101); }), long(kQvErrTooLarge));
  }
  // Without a figure set, the machine's own memory.
  QvSetMachineMemory(0);
  EXPECT_GT(QvMachineMemory(), 0u);
  EXPECT_GE(QvReadBudgetBytes(), kQvMaxReaderBytes);
}

TEST_F(QvReaderFileGuards, ReadsAndSeeksStayInsideTheFile) {
  WriteFile("ten", std::string(10, 'x'));
  QvFile file(LocationOfPath(PathOf("ten")));
  file.Open(QvFile::kRead, 1, 0);
  EXPECT_EQ(ErrorOf([&] { QvCheckFileHolds(file, 4, 6); }), -1);
  EXPECT_EQ(ErrorOf([&] { QvCheckFileHolds(file, 4, 7); }), long(kQvErrEndOfFile));
  EXPECT_EQ(ErrorOf([&] { QvCheckFileHolds(file, 1, ~u64(0)); }), long(kQvErrEndOfFile));
  QvSkipBytes(file, 4);
  EXPECT_EQ(file.GetPosition(), 4);
  EXPECT_EQ(ErrorOf([&] { QvSkipBytes(file, 0xFFFFFFF0u); }), long(kQvErrEndOfFile));
  EXPECT_EQ(file.GetPosition(), 4);  // a refused skip leaves the mark alone
  QvSkipBytes(file, 6);
  EXPECT_EQ(file.GetPosition(), 10);
  file.Close();
}

TEST_F(QvReaderFileGuards, ReaderPassesCloseTheirFile) {
  // Removed after the format test: the file error comes back and nothing stays open.
  EXPECT_EQ(ReadWith<PlainReader>(PathOf("missing")).code, long(kQvErrFileNotFound));
  // An empty file fails inside the pass, which still closes it.
  EXPECT_EQ(CodeOf<PlainReader>(""), long(kQvErrEndOfFile));
}

TEST(QvReadImage, InterleaveRow8BitWritesOnlyItsChannel) {
  PlainReader reader;
  const u8 source[] = {7, 9};
  u8 destination[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  reader.InterleaveRow8Bit(2, 3, source, destination, 2);
  const u8 expected[8] = {1, 1, 7, 1, 1, 9, 1, 1};
  EXPECT_TRUE(std::equal(destination, destination + 8, expected));
}
