/*
 * Tests QvAnimation's frame list: where frames are inserted, how selection is walked and changed,
 * who owns frames and the global record, and how Read and Write drive an image file. CountedImage
 * keeps a static count of live instances; SetUp zeroes it and TearDown expects zero, so every test
 * must leave no frame undeleted and none deleted twice. MemoryImageFile serves frames from memory
 * and logs each write call, so a test can compare a whole export as one string. ErrorOf turns a
 * raised QvErrorCode into its number, and most refusals here are 27.
 */
#include "qvcode2/gif/QvAnimation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/gif/QvGIFGlobalInfo.h"
#include "qvcode2/image/ImageTestSupport.h"
#include "qvcode2/image/QvImageFile.h"
#include "qvcode2/image/QvIndexedImage.h"

namespace {

// An image that counts the live ones, so that a test sees each frame deleted exactly once (the
// sanitizer build reports a second delete).
class CountedImage : public QvIndexedImage {
 public:
  // Shared by every instance and reset per test in SetUp; a test that keeps frames of its own must
  // free them before TearDown runs.
  static inline int sLive = 0;
  CountedImage(u32 width, u32 height) : QvIndexedImage(width, height, nullptr, QvDefaultRowBytesProc, nullptr, 1) {
    ++sLive;
  }
  ~CountedImage() override { --sLive; }
};

class QvAnimationTest : public ::testing::Test {
 protected:
  void SetUp() override { CountedImage::sLive = 0; }
  void TearDown() override { EXPECT_EQ(CountedImage::sLive, 0) << "a frame leaked or was never made"; }

  // Frames named by their width (1, 2, 3, ...) so that order shows in Widths().
  static void AddFrames(QvAnimation& anim, u32 count, u32 firstWidth = 1) {
    // Flag 0 appends unselected; widths run from firstWidth upward, so AddFrames(anim, 3, 4) gives
    // "4 5 6 ".
    for (u32 i = 0; i < count; ++i) anim.Append(new CountedImage(firstWidth + i, 1), 0);
  }
  static std::string Widths(QvAnimation& anim) {
    std::string s;
    for (u32 i = 0; i < anim.GetCount(); ++i) s += std::to_string(anim.GetFrame(i)->GetWidth()) + " ";
    return s;
  }
  static std::string Selected(QvAnimation& anim) {
    std::string s;
    for (u32 i = 0; i < anim.GetCount(); ++i) s += anim.FrameIsSelected(i) ? '1' : '0';
    return s;
  }
  static void SelectPattern(QvAnimation& anim, const std::string& pattern) {
    // A '0' actively deselects, so the pattern fixes the exact state of its first pattern.size()
    // frames; later frames are left as they were.
    for (u32 i = 0; i < pattern.size(); ++i)
      if (pattern[i] == '1') {
        anim.SelectAddFrame(i);
      } else {
        anim.SelectRemoveFrame(i);
      }
  }
};

TEST_F(QvAnimationTest, EmptyAnimation) {
  QvAnimation anim;
  u32 index = 77, width = 9, height = 9;
  QvImage* image = nullptr;
  EXPECT_EQ(anim.GetCount(), 0u);
  EXPECT_EQ(anim.GetInsertionPoint(), 0u);
  EXPECT_EQ(anim.CountSelectedFrames(), 0u);
  EXPECT_FALSE(anim.AnyFramesSelected());
  EXPECT_FALSE(anim.GetFirstSelectedFrame(index, &image));
  // On an empty animation GetCount() - 1 wraps to 0xFFFFFFFF as a u32.
  EXPECT_FALSE(anim.GetNextSelectedFrame(anim.GetCount() - 1, index, &image));
  EXPECT_FALSE(anim.GetFirstDeselectedFrame(index, &image));
  EXPECT_FALSE(anim.GetLastSelectedFrame(index, &image));
  EXPECT_FALSE(anim.GetLastDeselectedFrame(index, &image));
  // Failed lookups leave index untouched, while FindGreatestDimensions below overwrites its 9s
  // with 0.
  EXPECT_EQ(index, 77u);
  anim.FindGreatestDimensions(width, height);
  EXPECT_EQ(width, 0u);
  EXPECT_EQ(height, 0u);
  EXPECT_EQ(anim.GetGlobalWidth(), 0u);
  EXPECT_EQ(anim.GetFormatInfoPtr(), nullptr);
  // A null image argument is refused before the emptiness is looked at.
  EXPECT_EQ(ErrorOf([&] { anim.GetFirstSelectedFrame(index, nullptr); }), 27);
  EXPECT_EQ(ErrorOf([&] { anim.GetLastDeselectedFrame(index, nullptr); }), 27);
  EXPECT_EQ(ErrorOf([&] { anim.GetFrame(0); }), 27);
  EXPECT_EQ(ErrorOf([&] { anim.Delete(0); }), 27);
  EXPECT_EQ(ErrorOf([&] { anim.Cut(0); }), 27);
  EXPECT_EQ(ErrorOf([&] { anim.SelectAddFrame(0); }), 27);
  EXPECT_EQ(ErrorOf([&] { anim.FrameIsSelected(0); }), 27);
}

TEST_F(QvAnimationTest, InsertAtIndexPlacesAndSelects) {
  struct Case {
    u32 index;
    u8 selected;
    std::string widths;
    std::string flags;
  };
  // Each case starts from frames 1 2 3; index 3 equals the count and so appends.
  const Case cases[] = {
      {0, 1, "9 1 2 3 ", "1000"},
      {1, 0, "1 9 2 3 ", "0000"},
      {2, 7, "1 2 9 3 ", "0010"},  // any non-zero flag selects
      {3, 1, "1 2 3 9 ", "0001"},  // the count itself appends
  };
  for (const Case& t : cases) {
    QvAnimation anim;
    AddFrames(anim, 3);
    anim.InsertAtIndex(t.index, new CountedImage(9, 1), t.selected);
    EXPECT_EQ(Widths(anim), t.widths) << t.index;
    EXPECT_EQ(Selected(anim), t.flags) << t.index;
  }
}

TEST_F(QvAnimationTest, RefusedInsertionLeavesTheImageWithTheCaller) {
  QvAnimation anim;
  AddFrames(anim, 2);
  auto* image = new CountedImage(9, 1);
  // Index 3 is past the count of 2 and a null image is refused, so both calls raise 27.
  EXPECT_EQ(ErrorOf([&] { anim.InsertAtIndex(3, image, 1); }), 27);
  EXPECT_EQ(ErrorOf([&] { anim.InsertAtIndex(0, nullptr, 1); }), 27);
  EXPECT_EQ(Widths(anim), "1 2 ");
  // Two frames plus the refused image, which the animation did not delete.
  EXPECT_EQ(CountedImage::sLive, 3);
  delete image;  // still ours: the animation must not have deleted it
}

// A subclass whose elements cannot be made.
class NoElementAnimation : public QvAnimation {
 public:
  // Without an element, Append raises 2 instead of storing the image.
  QvAnimationElement* NewDefaultElement(QvImage*) override { return nullptr; }
};

TEST_F(QvAnimationTest, MissingElementRaises2AndKeepsTheImageWithTheCaller) {
  NoElementAnimation anim;
  // The image is on the stack, so the failed Append must leave it alone rather than delete it.
  CountedImage image(1, 1);
  EXPECT_EQ(ErrorOf([&] { anim.Append(&image, 0); }), 2);
  EXPECT_EQ(anim.GetCount(), 0u);
}

TEST_F(QvAnimationTest, InsertionPoint) {
  struct Case {
    std::string selection;
    u32 point;
  };
  // The point is one past the end of the first run of selected frames, or the count when none is
  // selected: "01011" gives 2 and "00011" gives 5.
  const Case cases[] = {
      {"00000", 5}, {"01100", 3}, {"00011", 5}, {"10100", 1},
      {"11111", 5}, {"10000", 1}, {"00001", 5}, {"01011", 2},
  };
  for (const Case& t : cases) {
    QvAnimation anim;
    AddFrames(anim, 5);
    SelectPattern(anim, t.selection);
    EXPECT_EQ(anim.GetInsertionPoint(), t.point) << t.selection;
  }
}

TEST_F(QvAnimationTest, SelectionWalks) {
  QvAnimation anim;
  AddFrames(anim, 6);
  SelectPattern(anim, "011010");
  EXPECT_EQ(anim.CountSelectedFrames(), 3u);
  EXPECT_TRUE(anim.AnyFramesSelected());

  // The edit actions' walk: first, then next after the one just found.
  auto walk = [&anim](bool selected) {
    std::string visited;
    u32 index = 0;
    QvImage* image = nullptr;
    bool found = selected ? anim.GetFirstSelectedFrame(index, &image) : anim.GetFirstDeselectedFrame(index, &image);
    while (found) {
      EXPECT_EQ(image, anim.GetFrame(index));
      visited += std::to_string(index);
      found = selected ? anim.GetNextSelectedFrame(index, index, &image)
                       : anim.GetNextDeselectedFrame(index, index, &image);
    }
    return visited;
  };
  // Pattern "011010" selects 1, 2 and 4, leaving 0, 3 and 5 deselected.
  EXPECT_EQ(walk(true), "124");
  EXPECT_EQ(walk(false), "035");

  u32 index = 0;
  QvImage* image = nullptr;
  ASSERT_TRUE(anim.GetLastSelectedFrame(index, &image));
  EXPECT_EQ(index, 4u);
  ASSERT_TRUE(anim.GetLastDeselectedFrame(index, &image));
  EXPECT_EQ(index, 5u);
  // The first argument picks selected (1) or deselected (0). Backward from 3 the selected frame 2
  // is found, and backward from 2 the deselected frame 0, since 1 is selected. Nothing lies before
  // 0, nor after 5 or 6.
  ASSERT_TRUE(anim.FindBackwardSelectDeselectFrame(1, 3, index, &image));
  EXPECT_EQ(index, 2u);
  EXPECT_EQ(image, anim.GetFrame(2));
  ASSERT_TRUE(anim.FindBackwardSelectDeselectFrame(0, 2, index, &image));
  EXPECT_EQ(index, 0u);
  EXPECT_FALSE(anim.FindBackwardSelectDeselectFrame(1, 0, index, &image));
  EXPECT_FALSE(anim.FindForwareSelectDeselectFrame(1, 5, index, &image));
  EXPECT_FALSE(anim.FindForwareSelectDeselectFrame(0, 6, index, &image));
  EXPECT_FALSE(anim.GetNextSelectedFrame(anim.GetCount() - 1, index, &image));
  EXPECT_FALSE(anim.GetNextSelectedFrame(0xFFFFFFFF, index, &image));  // never wraps to frame 0

  // SelectFrame leaves only that frame selected, unlike SelectAddFrame.
  anim.SelectFrame(3);
  EXPECT_EQ(Selected(anim), "000100");
  anim.SelectAll();
  EXPECT_EQ(Selected(anim), "111111");
  anim.DeselectAll();
  EXPECT_EQ(Selected(anim), "000000");
  EXPECT_FALSE(anim.GetFirstSelectedFrame(index, &image));
  EXPECT_EQ(ErrorOf([&] { anim.SelectFrame(6); }), 27);
  EXPECT_EQ(ErrorOf([&] { anim.SelectRemoveFrame(6); }), 27);
}

TEST_F(QvAnimationTest, SelectRangePastTheEndSelectsToTheEndThenRaises) {
  QvAnimation anim;
  AddFrames(anim, 5);
  anim.SelectAddFrame(0);
  // Frames 3 and 4 are selected before index 5 raises 27; frame 0's flag is kept.
  EXPECT_EQ(ErrorOf([&] { anim.SelectRangeOfFrames(3, 7); }), 27);
  EXPECT_EQ(Selected(anim), "10011");
  // The range is inclusive and adds to the selection: 1 and 2 fill in "10011".
  anim.SelectRangeOfFrames(1, 2);
  EXPECT_EQ(Selected(anim), "11111");
}

TEST_F(QvAnimationTest, FrameOwnership) {
  auto anim = std::make_unique<QvAnimation>();
  AddFrames(*anim, 4);
  anim->SelectAddFrame(1);
  // The frame of width 1 is deleted; selection flags shift with the frames.
  anim->Delete(0);  // deletes the image
  EXPECT_EQ(CountedImage::sLive, 3);
  EXPECT_EQ(Widths(*anim), "2 3 4 ");

  // Cut hands the frame to the caller, so the live count stays at 3.
  std::unique_ptr<QvImage> cut(anim->Cut(0));  // now ours
  EXPECT_EQ(cut->GetWidth(), 2u);
  EXPECT_EQ(Widths(*anim), "3 4 ");
  EXPECT_EQ(CountedImage::sLive, 3);

  auto* replacement = new CountedImage(8, 1);
  anim->SelectAddFrame(1);
  // Swap returns the old frame to the caller; the selection flag stays at index 1.
  std::unique_ptr<QvImage> old(anim->Swap(1, replacement));
  EXPECT_EQ(old->GetWidth(), 4u);
  EXPECT_EQ(Widths(*anim), "3 8 ");
  EXPECT_TRUE(anim->FrameIsSelected(1));  // the flag belongs to the place
  // A refused swap keeps the frame already there.
  EXPECT_EQ(ErrorOf([&] { anim->Swap(1, nullptr); }), 27);
  EXPECT_EQ(anim->GetFrame(1), replacement);
  auto* spare = new CountedImage(5, 1);
  // Index 2 is past the two frames, so spare is still the test's to delete.
  EXPECT_EQ(ErrorOf([&] { anim->Swap(2, spare); }), 27);
  delete spare;

  // The animation deletes widths 3 and 8; cut and old remain live and are freed when the test
  // ends, before TearDown.
  anim.reset();  // deletes the two frames still held
  EXPECT_EQ(CountedImage::sLive, 2);
}

TEST_F(QvAnimationTest, GlobalRecordOwnership) {
  QvAnimation anim;
  auto* first = new QvGIFGlobalInfo;
  first->mLoopCount = 3;
  anim.SetFormatInfoPtr(first);
  // Setting the held pointer again must not delete it, or the read below would touch freed memory.
  anim.SetFormatInfoPtr(first);  // the record already held: nothing is deleted
  EXPECT_EQ(static_cast<QvGIFGlobalInfo*>(anim.GetFormatInfoPtr())->mLoopCount, 3);

  auto* second = new QvGIFGlobalInfo;
  // Swapping in the record already held hands out nullptr rather than a pointer the caller would
  // then delete.
  EXPECT_EQ(anim.SwapFormatInfoPtr(first), nullptr);  // swapping in the same one hands nothing out
  std::unique_ptr<QvImgFmtGlobalInfo> back(anim.SwapFormatInfoPtr(second));
  EXPECT_EQ(back.get(), first);
  EXPECT_EQ(anim.GetFormatInfoPtr(), second);

  // Release leaves the animation without a record and the caller as owner.
  std::unique_ptr<QvImgFmtGlobalInfo> released(anim.ReleaseFormatInfoPtr());
  EXPECT_EQ(released.get(), second);
  EXPECT_EQ(anim.GetFormatInfoPtr(), nullptr);

  anim.SetFormatInfoPtr(new QvGIFGlobalInfo);
  anim.SetFormatInfoPtr(nullptr);  // deletes the record held
  EXPECT_EQ(anim.GetFormatInfoPtr(), nullptr);
  anim.SetFormatInfoPtr(new QvGIFGlobalInfo);  // the destructor deletes this one
}

TEST_F(QvAnimationTest, UserValueHoldsAnAddressAndSizesAreKept) {
  QvAnimation anim;
  QvRGBColor background{1, 2, 3};
  // The user value is an integer that the test uses to round-trip an address.
  anim.SetUserValue(reinterpret_cast<uintptr_t>(&background));
  EXPECT_EQ(reinterpret_cast<QvRGBColor*>(anim.GetUserValue())->blue, 3);

  // The global size is stored as given, apart from the frames. The greatest dimensions are taken
  // per axis: width 5 from the second frame, height 7 from the first.
  anim.SetGlobalSize(10, 20);
  anim.Append(new CountedImage(3, 7), 0);
  anim.Append(new CountedImage(5, 2), 1);
  u32 width = 0, height = 0;
  anim.FindGreatestDimensions(width, height);
  EXPECT_EQ(width, 5u);
  EXPECT_EQ(height, 7u);
  EXPECT_EQ(anim.GetGlobalWidth(), 10u);
  EXPECT_EQ(anim.GetGlobalHeight(), 20u);
}

// Frames kept in memory; reading hands out copies, writing logs what reaches the file.
class MemoryImageFile : public QvImageFile {
 public:
  // Owned by the file; reading hands out Duplicate copies, so the animation never shares these.
  std::vector<std::unique_ptr<QvIndexedImage>> frames;
  std::string log;

  void Load(u32 width, u32 height, const std::vector<u32>& frameWidths) {
    for (u32 w : frameWidths) frames.emplace_back(new QvIndexedImage(w, 1, nullptr, QvDefaultRowBytesProc, nullptr, 1));
    // ScanForFrames does nothing here, so the frame count is set directly.
    mFrameCount = u32(frames.size());
    SetGlobalSize(width, height);
    auto* global = new QvGIFGlobalInfo;
    global->mLoopCount = 5;
    // Loop count 5 lets the test check that Read copies this record.
    SetGlobalInfo(global);
  }

  void ScanForFrames() override {}
  void ReadGlobalHeader() override {}
  void WriteGlobalHeader() override { log += "H "; }
  void WriteFrame(QvImage* image, QvImgFmtFrameInfo* record) override {
    EXPECT_NE(dynamic_cast<QvGIFFrameInfo*>(record), nullptr);
    log += std::to_string(image->GetWidth()) + " ";
  }
  void WriteGlobalTrailer() override { log += "T"; }
  QvImgFmtFrameInfo* ReadFrameInfo() override { return new QvGIFFrameInfo; }
  // mCurrentFrame is set by PositionAtFrame; at() throws when it is out of range.
  QvImage* ReadFrameImage() override { return frames.at(mCurrentFrame)->Duplicate(); }
  void PositionAtFrame(u32 index) override {
    log += "P" + std::to_string(index) + " ";
    mCurrentFrame = index;
  }
  QvImgFmtGlobalInfo* GetDefaultGlobalInfo() override { return new QvGIFGlobalInfo; }
  QvImgFmtFrameInfo* GetDefaultFrameInfo(QvImage*) override { return new QvGIFFrameInfo; }
};

TEST_F(QvAnimationTest, ReadTakesEveryFrameTheScreenAndACopyOfTheRecord) {
  MemoryImageFile file;
  file.Load(40, 30, {4, 5, 6});
  QvAnimation anim;
  anim.Read(&file);
  EXPECT_EQ(anim.GetCount(), 3u);
  EXPECT_EQ(Widths(anim), "4 5 6 ");
  EXPECT_EQ(anim.CountSelectedFrames(), 0u);
  EXPECT_EQ(anim.GetGlobalWidth(), 40u);
  EXPECT_EQ(anim.GetGlobalHeight(), 30u);
  auto* global = dynamic_cast<QvGIFGlobalInfo*>(anim.GetFormatInfoPtr());
  ASSERT_NE(global, nullptr);
  EXPECT_EQ(global->mLoopCount, 5);
  // Dropping the file's record must leave the animation's copy readable.
  file.SetGlobalInfo(nullptr);  // the animation holds its own copy
  EXPECT_EQ(global->mLoopCount, 5);
}

TEST_F(QvAnimationTest, FailedInsertionOfAReadFrameDeletesIt) {
  MemoryImageFile file;
  file.Load(10, 10, {4});
  QvAnimation anim;
  // Positions the file so frame 0 is read; index 1 is past the empty animation's count.
  file.PositionAtFrame(0);
  // Past the count: the frame read is deleted (the sanitizer build reports a leak otherwise).
  EXPECT_EQ(ErrorOf([&] { anim.ReadFrameIntoIndex(&file, 1); }), 27);
  EXPECT_EQ(anim.GetCount(), 0u);
}

TEST_F(QvAnimationTest, WriteSendsEveryFrameWithTheFormatsDefaultRecord) {
  QvAnimation anim;
  anim.SetGlobalSize(40, 30);
  AddFrames(anim, 3, 4);
  MemoryImageFile file;
  // With no global record, Write raises 27 before any header reaches the file.
  EXPECT_EQ(ErrorOf([&] { anim.Write(&file); }), 27);  // no global record to write
  EXPECT_EQ(file.log, "");

  auto* global = new QvGIFGlobalInfo;
  global->mLoopCount = 9;
  anim.SetFormatInfoPtr(global);
  EXPECT_EQ(anim.Write(&file), 3u);
  // Header, then every frame in order, then the trailer, each frame with a GIF frame record.
  EXPECT_EQ(file.log, "H 4 5 6 T");
  EXPECT_EQ(file.GetGlobalWidth(), 40u);
  EXPECT_EQ(file.GetGlobalHeight(), 30u);
  EXPECT_EQ(file.GetNumberOfFrames(), 3u);
  // Wrapped so that the record handed out here is deleted at the end of the test.
  std::unique_ptr<QvImgFmtGlobalInfo> written(file.GetGlobalInfo());
  EXPECT_EQ(static_cast<QvGIFGlobalInfo*>(written.get())->mLoopCount, 9);
  EXPECT_EQ(anim.GetFormatInfoPtr(), global);  // the file got a copy
}

}  // namespace
