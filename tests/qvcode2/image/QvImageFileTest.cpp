/*
 * Tests how the QvImageFile base class sequences a format's hooks, using RecordingFile, which logs
 * each step and can raise a data error at a named one. A read open logs header then scan, and then
 * a position when there are frames. Each frame read logs position, info and image. Writing puts
 * 'H' at open and 'F' per frame, then 'T' when the announced count is reached, or at close if
 * nothing was written. The fixture's TearDown requires every counted record and image to be gone,
 * so a wrong ownership handoff shows as a leak or a double delete. FileOf writes a one-byte file
 * whose value becomes the global record's tag and the frame count.
 */
#include "qvcode2/image/QvImageFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/toolbox/FileTestFolder.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/files/FileLocationTestSupport.h"
#include "qvcode2/files/QvMacSpecToFileLoc.h"
#include "qvcode2/image/QvImage.h"
#include "qvcode2/image/QvImgFmtGlobalInfo.h"

namespace {

// Returns the code of a thrown QvErrorCode, or 0 when nothing is thrown. Other exceptions pass
// through.
u32 Raised(const std::function<void()>& action) {
  try {
    action();
  } catch (const QvErrorCode& error) {
    return error.GetErrorCode();
  }
  return 0;
}

// Records that count their live copies, so that leaks and double deletes show.
struct FrameRecord : QvImgFmtFrameInfo {
  // Both constructors raise the count and the destructor lowers it. Since Duplicate goes through
  // the copy constructor, copies are counted too.
  static inline int sLive = 0;
  u32 index;
  explicit FrameRecord(u32 i) : index(i) { ++sLive; }
  FrameRecord(const FrameRecord& other) : QvImgFmtFrameInfo(other), index(other.index) { ++sLive; }
  ~FrameRecord() override { --sLive; }
  // Writes four bytes including the terminator, so the caller's buffer must hold them.
  void GetFormatName(char* name) const override { std::strcpy(name, "REC"); }
  QvImgFmtFrameInfo* Duplicate() const override { return new FrameRecord(*this); }
};

struct GlobalRecord : QvImgFmtGlobalInfo {
  static inline int sLive = 0;
  int tag;
  explicit GlobalRecord(int t) : tag(t) { ++sLive; }
  GlobalRecord(const GlobalRecord& other) : QvImgFmtGlobalInfo(other), tag(other.tag) { ++sLive; }
  ~GlobalRecord() override { --sLive; }
  void GetFormatName(char* name) const override { std::strcpy(name, "REC"); }
  QvImgFmtGlobalInfo* Duplicate() const override { return new GlobalRecord(*this); }
};

// Assumes the record is a GlobalRecord, with no check.
int TagOf(const QvImgFmtGlobalInfo* g) { return static_cast<const GlobalRecord*>(g)->tag; }

// An image without pixels; it only carries a number and its record.
class FakeImage : public QvImage {
 public:
  static inline int sLive = 0;
  u32 index;
  // A 1 by 1 plain image. Each override below does nothing or returns null.
  explicit FakeImage(u32 i) : QvImage(1, 1, kQvImageTypePlain), index(i) { ++sLive; }
  ~FakeImage() override { --sLive; }
  QvImage* Duplicate() override { return nullptr; }
  void DrawAsRGB(QvUnsRect32, QvUnsPoint32, u32, u16, u16, u16, u16, void*) const override {}
  QvImage* Get(QvUnsRect32) override { return nullptr; }
  void Set(const QvUnsPoint32&, QvImage*) override {}
  QvImage* Rotate(float, const QvRGBColor&) override { return nullptr; }
  QvImage* Rotate(float) override { return nullptr; }
  QvImage* FlipHoriz() override { return nullptr; }
  QvImage* FlipVert() override { return nullptr; }
  QvImage* Resize(u32, u32) override { return nullptr; }
  void DrawAsRGBMasked(QvImage*, QvUnsRect32, QvUnsPoint32, u32, u16, u16, u16, u16, void*) override {}
  void BlendAsRGBAtRatio(float, QvUnsRect32, QvUnsPoint32, u32, u16, u16, u16, u16, void*) override {}
  void BlendAsRGBAtRatio(float, QvImage*, QvUnsRect32, QvUnsPoint32, u32, u16, u16, u16, u16, void*) override {}
  void MaskRGB(QvUnsRect32, QvUnsPoint32, u32, u16, u16, u16, u16, void*, u32, void*) override {}
  void BlendRGB(float, QvUnsRect32, QvUnsPoint32, u32, u16, u16, u16, u16, void*, u32, void*) override {}
  void BlendRGBMasked(float, QvUnsRect32, QvUnsPoint32, u32, u16, u16, u16, u16, void*, u32, void*) override {}
};

// A format that logs each step. Its files: one byte, the frame count. It writes "H" for the
// header, "F" per frame and "T" for the trailer.
class RecordingFile : public QvImageFile {
 public:
  using QvImageFile::QvImageFile;
  std::vector<std::string> log;
  std::string failAt;  // the step that raises 28

  // Logs before throwing, so the failing step still shows in the log.
  void Step(const std::string& step) {
    log.push_back(step);
    if (step == failAt) QV_THROW(kQvErrData);
  }

  void ReadGlobalHeader() override {
    Step("header");
    // The record's tag is the file's single byte, and the global size is fixed at 40 by 30.
    SetGlobalInfo(new GlobalRecord(int(ReadByte())));
    SetGlobalSize(40, 30);
  }
  void ScanForFrames() override {
    Step("scan");
    // The frame count is the tag that the header read.
    mFrameCount = u32(TagOf(mGlobalInfo));
  }
  void PositionAtFrame(u32 index) override {
    Step("position " + std::to_string(index));
    mCurrentFrame = index;
    // Clears the flag so the next frame's info is read afresh.
    mFrameInfoRead = 0;
  }
  QvImgFmtFrameInfo* ReadFrameInfo() override {
    Step("info " + std::to_string(mCurrentFrame));
    mFrameInfoRead = 1;
    return new FrameRecord(mCurrentFrame);
  }
  QvImage* ReadFrameImage() override {
    Step("image " + std::to_string(mCurrentFrame));
    auto* image = new FakeImage(mCurrentFrame);
    // The image carries its own FrameRecord, separate from the one ReadFrameInfo returned, and
    // each must be freed by whoever gets it.
    image->SetFormatInfo(new FrameRecord(mCurrentFrame));
    return image;
  }
  void WriteGlobalHeader() override {
    Step("write header");
    WriteByte('H');
  }
  void WriteFrame(QvImage*, QvImgFmtFrameInfo* record) override {
    Step("write frame");
    // The base class must always pass a record, either the caller's or the default.
    EXPECT_NE(record, nullptr);
    WriteByte('F');
  }
  void WriteGlobalTrailer() override {
    Step("write trailer");
    WriteByte('T');
  }
  QvImgFmtGlobalInfo* GetDefaultGlobalInfo() override { return new GlobalRecord(-1); }
  QvImgFmtFrameInfo* GetDefaultFrameInfo(QvImage*) override { return new FrameRecord(99); }
  // Logs instead of freeing, so a test can see that Close called it.
  void FreeSettingsMemory() override { log.push_back("free"); }
};

class QvImageFileTest : public FileTestFolder {
 protected:
  // Checks the counters before the folder is torn down.
  void TearDown() override {
    EXPECT_EQ(FrameRecord::sLive, 0);
    EXPECT_EQ(GlobalRecord::sLive, 0);
    EXPECT_EQ(FakeImage::sLive, 0);
    FileTestFolder::TearDown();
  }
  QvFileLocation LocationOf(const std::string& name) {
    return LocationInFolder(mDirID, name, FourCC("vUda"), FourCC("GIFf"));
  }
  // A file announcing count frames.
  QvFileLocation FileOf(u8 count) {
    // Writes a one-byte file whose value is the frame count.
    WriteFile("in", std::string(1, char(count)));
    return LocationOf("in");
  }
};

}  // namespace

TEST_F(QvImageFileTest, HeaderAndTrailerPlacement) {
  struct Case {
    u32 announced, written;
    const char* contents;
  };
  const Case cases[] = {
      {2, 2, "HFFT"},
      {2, 3, "HFFTFT"},  // a frame past the count brings a second trailer
      {0, 1, "HFT"},     // the count is reached at once
      {0, 0, "HT"},      // nothing written: closing completes an empty file
      {3, 1, "HF"},      // fewer frames than announced: no trailer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.written << " of " << c.announced);
    RecordingFile file(LocationOf("out"));
    file.Create();
    file.SetNumberOfFrames(c.announced);
    file.SetGlobalSize(8, 6);
    // Opening for write writes the header 'H'.
    file.Open(QvFile::kWrite, 1, 0);
    for (u32 i = 0; i < c.written; ++i) {
      FakeImage image(i);
      FrameRecord record(i);
      file.WriteNextFrame(&image, &record);
    }
    file.Close();
    EXPECT_EQ(ReadFile("out"), c.contents);
    // Close keeps the global size set before open.
    EXPECT_EQ(file.GetGlobalWidth(), 8u);  // kept by Close
    // Deletes the file so the next case's Create starts from no file.
    file.Delete();
  }
}

TEST_F(QvImageFileTest, WriteOpenKeepsSettingsAndMakesADefaultRecord) {
  RecordingFile file(LocationOf("out"));
  file.Create();
  file.SetGlobalInfo(new GlobalRecord(5));
  file.SetNumberOfFrames(1);
  file.Open(QvFile::kWrite, 1, 0);
  // A write open keeps the frame count and the record set before it.
  EXPECT_EQ(file.GetNumberOfFrames(), 1u);
  // GetGlobalInfo hands out a copy, which the caller owns.
  std::unique_ptr<QvImgFmtGlobalInfo> copy(file.GetGlobalInfo());
  EXPECT_EQ(TagOf(copy.get()), 5);
  FakeImage image(0);
  file.WriteNextFrame(&image);  // with the format's default record, deleted afterwards
  file.Close();
  EXPECT_EQ(ReadFile("out"), "HFT");
  // After Close no global record is held, so asking raises kQvErrInternal.
  EXPECT_EQ(Raised([&] { delete file.GetGlobalInfo(); }), kQvErrInternal);

  // Without a record set, the write open makes the default one.
  file.Open(QvFile::kWrite, 1, 0);
  copy.reset(file.GetGlobalInfo());
  EXPECT_EQ(TagOf(copy.get()), -1);
  // The default record is deleted when the frame fails too.
  file.failAt = "write frame";
  // A fresh count of 1 lets the failing frame be attempted. The default record made for it must
  // still be freed, which TearDown checks.
  file.SetNumberOfFrames(1);
  EXPECT_EQ(Raised([&] { file.WriteNextFrame(&image); }), kQvErrData);
  file.Close();
}

TEST_F(QvImageFileTest, ReadsFramesInTurnAndStopsAfterTheLast) {
  RecordingFile file(FileOf(2));
  file.Open(QvFile::kRead, 1, 0);
  EXPECT_EQ(file.GetNumberOfFrames(), 2u);
  EXPECT_EQ(file.GetGlobalWidth(), 40u);
  EXPECT_EQ(file.GetGlobalHeight(), 30u);
  // Each read returns a new image that the caller owns.
  std::unique_ptr<QvImage> first(file.ReadNextFrame());
  std::unique_ptr<QvImage> second(file.ReadNextFrame());
  EXPECT_EQ(static_cast<FakeImage*>(first.get())->index, 0u);
  EXPECT_EQ(static_cast<FakeImage*>(second.get())->index, 1u);
  const std::vector<std::string> expected = {"header", "scan",    "position 0", "info 0",
                                             "image 0", "position 1", "info 1",     "image 1"};
  EXPECT_EQ(file.log, expected);
  // Past the last frame: an error, and nothing is read.
  EXPECT_EQ(Raised([&] { delete file.ReadNextFrame(); }), kQvErrUnhandled);
  EXPECT_EQ(Raised([&] { delete file.ReadFrameAtIndex(2); }), kQvErrUnhandled);
  EXPECT_EQ(file.log, expected);
  // Any frame can still be read by index.
  std::unique_ptr<QvImage> again(file.ReadFrameAtIndex(0));
  EXPECT_EQ(static_cast<FakeImage*>(again.get())->index, 0u);
  file.Close();
  // Close frees the settings and resets the frame count to 0, but keeps the global size.
  EXPECT_EQ(file.log.back(), "free");
  EXPECT_EQ(file.GetNumberOfFrames(), 0u);
  EXPECT_EQ(file.GetGlobalWidth(), 40u);
}

TEST_F(QvImageFileTest, AFileWithoutFramesOpensEmpty) {
  RecordingFile file(FileOf(0));
  file.Open(QvFile::kRead, 1, 0);
  EXPECT_EQ(file.GetNumberOfFrames(), 0u);
  // With zero frames the open logs no position step.
  EXPECT_EQ(file.log, (std::vector<std::string>{"header", "scan"}));
  EXPECT_EQ(Raised([&] { delete file.ReadNextFrame(); }), kQvErrUnhandled);
  EXPECT_EQ(Raised([&] { delete file.ReadFrameAtIndex(0); }), kQvErrUnhandled);
  file.Close();
}

TEST_F(QvImageFileTest, GlobalRecordOwnership) {
  RecordingFile file(FileOf(1));
  // Before any open there is no record to copy.
  EXPECT_EQ(Raised([&] { delete file.GetGlobalInfo(); }), kQvErrInternal);

  // A record set before a read open is replaced by the header's, not leaked.
  file.SetGlobalInfo(new GlobalRecord(7));
  file.Open(QvFile::kRead, 1, 0);
  // The header's record replaced tag 7 and deleted it, so only one is alive.
  EXPECT_EQ(GlobalRecord::sLive, 1);
  std::unique_ptr<QvImgFmtGlobalInfo> copy(file.GetGlobalInfo());
  EXPECT_EQ(TagOf(copy.get()), 1);
  // The handed-out copy is a second live record.
  EXPECT_EQ(GlobalRecord::sLive, 2);
  copy.reset();
  file.Close();
  // Close deletes the record the file held.
  EXPECT_EQ(GlobalRecord::sLive, 0);

  // Reopening reads the header and scans again.
  file.log.clear();
  file.Open(QvFile::kRead, 1, 0);
  // With one frame the open also positions at frame 0.
  EXPECT_EQ(file.log, (std::vector<std::string>{"header", "scan", "position 0"}));
  file.Close();

  // Closing what is not open raises 15 and keeps the record.
  file.SetGlobalInfo(new GlobalRecord(3));
  // Closing a file that is not open raises kQvErrNotOpen and leaves the record set just before.
  EXPECT_EQ(Raised([&] { file.Close(); }), kQvErrNotOpen);
  copy.reset(file.GetGlobalInfo());
  EXPECT_EQ(TagOf(copy.get()), 3);
}

TEST_F(QvImageFileTest, FailedReadOpenLeavesTheFileOpen) {
  RecordingFile file(FileOf(2));
  file.failAt = "scan";
  // The scan fails after the open succeeded, so the file stays open and must be closed.
  EXPECT_EQ(Raised([&] { file.Open(QvFile::kRead, 1, 0); }), kQvErrData);
  EXPECT_TRUE(file.IsOpen());
  file.Close();
}

TEST_F(QvImageFileTest, ReadSingleImageFile) {
  RecordingFile file;
  // Starts from a non-null placeholder so the test can see it get overwritten.
  QvImgFmtGlobalInfo* global = reinterpret_cast<QvImgFmtGlobalInfo*>(1);
  // Hands out frame 0 and the global record with tag 3, and leaves the file closed.
  std::unique_ptr<QvImage> image(file.ReadSingeImageFile(FileOf(3), &global));
  std::unique_ptr<QvImgFmtGlobalInfo> owned(global);
  ASSERT_NE(image, nullptr);
  ASSERT_NE(global, nullptr);
  EXPECT_EQ(TagOf(global), 3);
  auto* record = dynamic_cast<FrameRecord*>(image->GetFormatInfo());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->index, 0u);
  EXPECT_FALSE(file.IsOpen());
  image.reset();
  owned.reset();

  // Without a place for the global record.
  image.reset(file.ReadSingeImageFile(FileOf(1), nullptr));
  EXPECT_NE(image, nullptr);
  image.reset();

  // Failures hand out nothing and close the file.
  struct Case {
    u8 frames;
    const char* failAt;
    u32 code;
  };
  // A failure in the frame's info or image raises kQvErrData. Zero frames raise kQvErrUnhandled.
  const Case cases[] = {{1, "image 0", kQvErrData}, {1, "info 0", kQvErrData}, {0, "", kQvErrUnhandled}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failAt);
    file.failAt = c.failAt;
    global = reinterpret_cast<QvImgFmtGlobalInfo*>(1);
    EXPECT_EQ(Raised([&] { delete file.ReadSingeImageFile(FileOf(c.frames), &global); }), c.code);
    // Each failure sets the global record pointer to null and leaves the file closed.
    EXPECT_EQ(global, nullptr);
    EXPECT_FALSE(file.IsOpen());
  }
  // A missing file: the open's own error.
  file.failAt.clear();
  // The open's own kQvErrFileNotFound comes through unchanged.
  EXPECT_EQ(Raised([&] { delete file.ReadSingeImageFile(LocationOf("missing"), &global); }), kQvErrFileNotFound);
  EXPECT_EQ(global, nullptr);
}
