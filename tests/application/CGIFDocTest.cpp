#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "RunningAppTest.h"
#include "application/app/CKinoloopApp.h"
#include "application/controls/CPicRadioButton.h"
#include "application/controls/CQvFrameView.h"
#include "application/document/CGIFDoc.h"
#include "application/document/KLReadGIFFrames.h"
#include "application/windows/CDocWindow.h"
#include "application/windows/CFramesWindow.h"
#include "application/windows/CPaletteWindow.h"
#include "platform/framework/LControl.h"
#include "platform/toolbox/MacDialogs.h"
#include "platform/toolbox/MacFiles.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/files/QvMacSpecToFileLoc.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/readers/MachineMemoryForTests.h"
#include "qvcode2/readers/QvReaderGuards.h"
#include "qvcode2/gif/QvGIFFile.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/progress/QvProgress.h"
#include "qvcode2/progress/QvProgressTask.h"
#include "support/AppHarness.h"
#include "support/Corpus.h"

namespace fs = std::filesystem;

namespace {

std::string TitleOf(const CGIFDoc& doc) {
  Str255 title;
  doc.GetDescriptor(title);
  return std::string(reinterpret_cast<const char*>(title + 1), title[0]);
}

Rect BoundsOf(CGIFDoc& doc) {
  Rect bounds;
  doc.GetWindowPtr()->GetGlobalBounds(bounds);
  return bounds;
}

// Hears the document's broadcasts.
class Recorder : public LListener {
 public:
  void ListenToMessage(MessageT message, void* param) override {
    if (message == msg_KLSetDocument) documents.push_back(static_cast<CGIFDoc*>(param));
    if (message == msg_KLSetFrame) {
      auto* record = static_cast<KLSetFrameRecord*>(param);
      frames.push_back(*record->frameIndex);
      senders.push_back(record->sender);
    }
  }
  std::vector<CGIFDoc*> documents;
  std::vector<u32> frames;
  std::vector<u32> senders;
};

class CGIFDocTest : public RunningAppTest {
 protected:
  // As the application does with every new document: its floating windows listen to it.
  CGIFDoc* Make(FSSpec* spec = nullptr) {
    auto* doc = new CGIFDoc(mApp.get(), spec);
    doc->AddListener(CKinoloopApp::GetFramesWindow());
    doc->AddListener(CKinoloopApp::GetPaletteWindow());
    return doc;
  }
  // As activating a document window does.
  void Show(CGIFDoc* doc) { CKinoloopApp::GetFramesWindow()->ListenToMessage(msg_KLSetDocument, doc); }
  // Opens the file with the indicator showing the read, expecting the document to refuse it (having
  // reported why, it throws the quiet code).
  void ExpectRefused(FSSpec* spec, QvProgressIndicator& indicator) {
    QvProgressTask task(&indicator);
    QvProgressTask* saved = QvProgress::GetProgressTask();
    QvProgress::SetProgressTask(&task);
    try {
      Make(spec);
      ADD_FAILURE() << "the document was made";
    } catch (const QvErrorCode& error) {
      EXPECT_EQ(error.GetErrorCode(), 0u);
    }
    QvProgress::SetProgressTask(saved);
  }
};

TEST_F(CGIFDocTest, ANewDocumentIsEmptyWithTheDefaultsAndAFirstFreeTitle) {
  const u32 before = CGIFDoc::GetDocCount();
  CGIFDoc* first = Make();
  CGIFDoc* second = Make();
  EXPECT_EQ(TitleOf(*first), "Untitled");
  EXPECT_EQ(TitleOf(*second), "Untitled 1");
  EXPECT_EQ(CGIFDoc::GetDocCount(), before + 2);

  QvAnimation* anim = first->GetAnimPtr();
  EXPECT_EQ(anim->GetGlobalWidth(), 150u);
  EXPECT_EQ(anim->GetGlobalHeight(), 150u);
  EXPECT_EQ(anim->GetCount(), 0u);
  ASSERT_NE(dynamic_cast<QvGIFGlobalInfo*>(anim->GetFormatInfoPtr()), nullptr);
  EXPECT_EQ(anim->GetUserValue(), reinterpret_cast<uintptr_t>(first->GetBackgroundColor()));
  const QvRGBColor& fallback = CGIFDoc::GetDefaultBackgroundColor();
  EXPECT_EQ(first->GetFrameViewPtr()->GetBackgroundColor().blue, fallback.blue);
  EXPECT_EQ(first->GetFrameViewPtr()->GetAnimation(), anim);
  EXPECT_FALSE(first->IsSpecified());
  auto* slider = dynamic_cast<CDocWindow&>(*first->GetWindowPtr()).GetFrameSlider();
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->GetMaxValue(), 0);

  const Rect a = BoundsOf(*first), b = BoundsOf(*second);
  EXPECT_EQ(a.left, 72);
  EXPECT_EQ(a.top, 42);
  EXPECT_EQ(b.left - a.left, 16);
  EXPECT_EQ(b.top - a.top, 16);
  EXPECT_GE(a.right - a.left, 166);
  EXPECT_GE(a.bottom - a.top, 166);
  delete second;
  CGIFDoc* third = Make();
  EXPECT_EQ(TitleOf(*third), "Untitled 1") << "a freed title is used again";
  EXPECT_EQ(BoundsOf(*third).left, b.left) << "a freed place is used again";
}

// A GIF of one frame (black, of one pixel's data) on a logical screen. A frame too large for the data
// of one pixel to back (past 1 Mi pixels the readers refuse such a claim) gets sub-blocks after the
// end of its data, which are skipped but make its data as long as a real frame's of that size could be.
FSSpec WriteScreenGIF(const fs::path& path, u16 width, u16 height, u16 frameWidth = 1, u16 frameHeight = 1) {
  const unsigned char gif[] = {'G',
                               'I',
                               'F',
                               '8',
                               '9',
                               'a',
                               u8(width),
                               u8(width >> 8),
                               u8(height),
                               u8(height >> 8),
                               0x80,
                               0,
                               0,
                               0,
                               0,
                               0,
                               255,
                               255,
                               255,
                               0x2c,
                               0,
                               0,
                               0,
                               0,
                               u8(frameWidth),
                               u8(frameWidth >> 8),
                               u8(frameHeight),
                               u8(frameHeight >> 8),
                               0x00,
                               0x02,
                               0x02,
                               0x44,
                               0x01};
  std::string bytes(reinterpret_cast<const char*>(gif), sizeof gif);
  const u64 pixels = u64(frameWidth) * frameHeight;
  if (pixels > (u64(1) << 20)) {
    for (u64 filler = pixels / 1000; filler > 0; filler -= std::min<u64>(filler, 255)) {
      bytes += char(255) + std::string(255, '\0');
    }
  }
  bytes += std::string("\0;", 2);
  std::ofstream(path, std::ios::binary) << bytes;
  FSSpec spec{};
  EXPECT_EQ(FSSpecFromPath(path.c_str(), &spec), noErr);
  return spec;
}

TEST_F(CGIFDocTest, TheWindowStaysOnTheScreenForALargeLogicalScreen) {
  // The window is cut to the screen, not wrapped.
  FSSpec spec = WriteScreenGIF(fs::path(HomeFolder()) / "large.gif", 4000, 3000);
  CGIFDoc* large = Make(&spec);
  const Rect bounds = BoundsOf(*large);
  EXPECT_GT(bounds.right, bounds.left);
  EXPECT_GT(bounds.bottom, bounds.top);
  EXPECT_LE(bounds.right, qd.screenBits.bounds.right);
  EXPECT_LE(bounds.bottom, qd.screenBits.bounds.bottom);
  EXPECT_EQ(TitleOf(*large), "large.gif");
}

TEST_F(CGIFDocTest, ALogicalScreenTooLargeToDrawIsReportedOnceAndLeavesNothing) {
  // 65535 × 65535 would need a 16 GiB canvas: refused for memory, not wrapped to a small one.
  FSSpec spec = WriteScreenGIF(fs::path(HomeFolder()) / "huge.gif", 65535, 65535);
  const u32 before = CGIFDoc::GetDocCount();
  try {
    Make(&spec);
    ADD_FAILURE() << "the document was made";
  } catch (const QvErrorCode& error) {
    EXPECT_EQ(error.GetErrorCode(), 0u) << "reported, then the quiet code";
  }
  ASSERT_EQ(ShownAlerts().size(), 1u);
  ASSERT_FALSE(ShownAlerts()[0].texts.empty());
  EXPECT_EQ(ShownAlerts()[0].texts[0], "\u201Chuge.gif\u201D could not be opened: " + std::string(QvErrorString(kQvErrTooLarge)));
  EXPECT_EQ(CGIFDoc::GetDocCount(), before);
  EXPECT_EQ(FindWindowByTitle(LStr255("huge.gif")), nullptr);
}

// Hears the progress of a read: which frames were reported.
class RecordingIndicator : public QvProgressIndicator {
 public:
  void TaskStart(QvProgressTask*) override {}
  void TaskReset(QvProgressTask*) override {}
  void TaskDone(QvProgressTask*) override {}
  bool TaskUpdate(QvProgressTask* task) override {
    updates.push_back(task->GetAmountCompleted());
    return false;
  }
  void TaskAbort(QvProgressTask*, QvErrorCode) override {}
  std::vector<u32> updates;
};

TEST_F(CGIFDocTest, AScreenWhoseCanvasPassesTheDocumentsMemoryIsRefusedBeforeAFrameIsRead) {
  // The canvas's offscreen takes 4 bytes for every pixel of the logical screen; past what one read
  // may take for what the file's data does not back, 1 GiB, the file is refused for memory at once,
  // before its frames are read, however much memory the machine has.
  const StMachineMemory machine(64 * kGiB);
  std::string muybridge;
  {
    std::ifstream in(std::string(KINO_TEST_DATA) + "/gif/muybridge.gif", std::ios::binary);
    muybridge.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(muybridge.size(), 10u);
  muybridge.replace(6, 4, std::string{0x00, 0x40, char(0xF0), 0x7F});  // 16384 x 32752: 2.1 GB of canvas
  const fs::path patched = fs::path(HomeFolder()) / "muybridge-tall.gif";
  std::ofstream(patched, std::ios::binary) << muybridge;
  const fs::path found = std::string(KINO_TEST_DATA) + "/fuzz/gif_reader/finds-gif_reader-slow.gif";  // 14338 x 24889
  for (const fs::path& path : {patched, found}) {
    SCOPED_TRACE(path.string());
    FSSpec spec;
    ASSERT_EQ(FSSpecFromPath(path.c_str(), &spec), noErr);
    RecordingIndicator indicator;
    ClearShownAlerts();
    const u32 before = CGIFDoc::GetDocCount();
    ExpectRefused(&spec, indicator);
    EXPECT_TRUE(indicator.updates.empty()) << "a frame was read";
    ASSERT_EQ(ShownAlerts().size(), 1u);
    ASSERT_FALSE(ShownAlerts()[0].texts.empty());
    EXPECT_EQ(ShownAlerts()[0].texts[0],
              "\u201C" + path.filename().string() + "\u201D could not be opened: " + std::string(QvErrorString(kQvErrTooLarge)));
    EXPECT_EQ(CGIFDoc::GetDocCount(), before);
    EXPECT_EQ(FindWindowByTitle(LStr255(path.filename().c_str())), nullptr);
  }
}

TEST_F(CGIFDocTest, TheCanvasAndTheFramesShareTheDocumentsMemory) {
  // A 15000 x 15000 screen (901 MB of canvas) and one frame filling it (225 MB of pixels, which the
  // frame keeps as read, and its mask): each fits what a read may take, all of it together does not,
  // on a machine of 2 GiB (half of it, 1 GiB, for the read).
  const StMachineMemory machine(2 * kGiB);
  FSSpec spec = WriteScreenGIF(fs::path(HomeFolder()) / "full.gif", 15000, 15000, 15000, 15000);
  const u32 before = CGIFDoc::GetDocCount();
  EXPECT_THROW(Make(&spec), QvErrorCode);
  ASSERT_EQ(ShownAlerts().size(), 1u);
  ASSERT_FALSE(ShownAlerts()[0].texts.empty());
  EXPECT_EQ(ShownAlerts()[0].texts[0], "\u201Cfull.gif\u201D could not be opened: " + std::string(QvErrorString(kQvErrTooLarge)));
  EXPECT_EQ(CGIFDoc::GetDocCount(), before);
  // A frame filling a smaller screen opens.
  ClearShownAlerts();
  FSSpec smaller = WriteScreenGIF(fs::path(HomeFolder()) / "smaller.gif", 6000, 6000, 6000, 6000);
  CGIFDoc* doc = Make(&smaller);
  EXPECT_TRUE(ShownAlerts().empty());
  EXPECT_EQ(doc->GetAnimPtr()->GetCount(), 1u);
}

TEST_F(CGIFDocTest, AWindowWithoutAPaneIsReportedOnceAndLeavesNothing) {
  OpenResources(KINO_BROKENDOC_RSRC);
  const u32 before = CGIFDoc::GetDocCount();
  const size_t documents = LDocument::GetDocumentList().size();
  try {
    Make();
    FAIL() << "the document was made";
  } catch (const QvErrorCode& error) {
    EXPECT_EQ(error.GetErrorCode(), 0u);
  }
  EXPECT_EQ(ShownAlerts().size(), 1u);
  EXPECT_EQ(CGIFDoc::GetDocCount(), before);
  EXPECT_EQ(LDocument::GetDocumentList().size(), documents);
  EXPECT_EQ(FindWindowByTitle(LStr255("Untitled")), nullptr);
}

// Answers cancel at the given update and keeps what the run showed.
class CancellingIndicator : public QvProgressIndicator {
 public:
  explicit CancellingIndicator(u32 cancelAt) : mCancelAt(cancelAt) {}
  void TaskStart(QvProgressTask* task) override {
    text = task->GetDescStr();
    total = task->GetTotalAmount();
  }
  void TaskReset(QvProgressTask*) override {}
  void TaskDone(QvProgressTask*) override {}
  bool TaskUpdate(QvProgressTask* task) override {
    updates.push_back(task->GetAmountCompleted());
    return task->GetAmountCompleted() >= mCancelAt;
  }
  void TaskAbort(QvProgressTask*, QvErrorCode) override {}
  std::string text;
  u32 total = 0;
  std::vector<u32> updates;

 private:
  u32 mCancelAt;
};

TEST_F(CGIFDocTest, CancellingTheReadLeavesNoDocumentAndShowsNoAlert) {
  KINO_REQUIRE_CORPUS("gif/peterdn");
  const fs::path path = corpus::Folder("gif/peterdn") / "gifs" / "animated_loop.gif";
  FSSpec spec;
  ASSERT_EQ(FSSpecFromPath(path.c_str(), &spec), noErr);
  CancellingIndicator indicator(2);
  const u32 before = CGIFDoc::GetDocCount();
  ExpectRefused(&spec, indicator);
  EXPECT_EQ(indicator.text, "Reading GIF file...");
  EXPECT_GT(indicator.total, 2u);
  EXPECT_EQ(indicator.updates, (std::vector<u32>{1, 2}));
  EXPECT_TRUE(ShownAlerts().empty());
  EXPECT_EQ(CGIFDoc::GetDocCount(), before);
  EXPECT_EQ(FindWindowByTitle(LStr255("animated_loop.gif")), nullptr);
}

// A read of more frames than a progress run counts (65,535) fills the bar once: the total stops at
// what a run counts and the steps are scaled to it, so the bar never runs back.
TEST_F(CGIFDocTest, TheProgressOfAReadOfMoreFramesThanARunCountsFillsTheBarOnce) {
  constexpr u32 kFrames = 70000;
  // A 1 x 1 screen with a 2-entry global table, then kFrames 1 x 1 images of index 0.
  std::string gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff", 19);
  const std::string frame("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00", 15);
  for (u32 i = 0; i < kFrames; ++i) gif += frame;
  gif += '\x3b';
  const fs::path path = fs::path(HomeFolder()) / "many.gif";
  FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(std::fwrite(gif.data(), 1, gif.size(), out), gif.size());
  std::fclose(out);
  FSSpec spec;
  ASSERT_EQ(FSSpecFromPath(path.c_str(), &spec), noErr);
  QvGIFFile file(QvMacSpecToFileLoc(spec, FourCC("????"), FourCC("????"), -1).GetLocation());
  file.Open(QvFile::kRead, 1, 0);
  ASSERT_EQ(file.GetNumberOfFrames(), kFrames);

  CancellingIndicator indicator(0xFFFFFFFF);
  QvProgressTask task(&indicator);
  QvProgressTask* saved = QvProgress::GetProgressTask();
  QvProgress::SetProgressTask(&task);
  u32 read = 0;
  KLReadGIFFrames(file, "Reading GIF file...", [&read](QvGIFFrame* frame) {
    delete frame;
    ++read;
  });
  QvProgress::SetProgressTask(saved);
  file.Close();
  EXPECT_EQ(read, kFrames);
  EXPECT_EQ(indicator.total, 65535u);
  ASSERT_EQ(indicator.updates.size(), size_t(kFrames));
  EXPECT_TRUE(std::is_sorted(indicator.updates.begin(), indicator.updates.end())) << "the bar never runs back";
  EXPECT_EQ(indicator.updates.back(), 65535u);
  EXPECT_LE(indicator.updates.front(), 1u);
}

TEST_F(CGIFDocTest, AFrameItsDataCannotFillIsReportedOnceAndLeavesNothing) {
  // One frame claiming 14358 × 65337 pixels from a few bytes of data: refused before it is made.
  const std::string path = std::string(KINO_TEST_DATA) + "/fuzz/image_dispatch/finds-oom-giant-gif-frame.gif";
  FSSpec spec;
  ASSERT_EQ(FSSpecFromPath(path.c_str(), &spec), noErr);
  const u32 before = CGIFDoc::GetDocCount();
  EXPECT_THROW(Make(&spec), QvErrorCode);
  EXPECT_EQ(ShownAlerts().size(), 1u);
  EXPECT_EQ(CGIFDoc::GetDocCount(), before);
}

// 160,000 frames of one pixel each, in 4 MB: what the program keeps for each frame (its objects and
// records, its row in the frames window) is counted before the first frame is read, so the file is
// refused as too large at once rather than opened after minutes and gigabytes. (Time and memory of
// such files, opened and refused, are in bench/huge_inputs.cpp.)
TEST_F(CGIFDocTest, AFileOfVeryManyTinyFramesIsRefusedAsTooLargeBeforeAFrameIsRead) {
  // What the program keeps for a frame is far more than the frame's bytes in the file: it counts
  // against the 1 GiB of what the data does not back, whatever the machine.
  const StMachineMemory machine(64 * kGiB);
  std::string bytes = std::string("GIF89a\x01\0\x01\0\xF7\0\0", 13) + std::string(768, '\0');
  // A graphic control, a one-pixel image, and its data: clear, 0, end in 9-bit codes.
  const std::string frame = std::string("\x21\xF9\x04\0\x01\0\0\0", 8) + std::string("\x2C\0\0\0\0\x01\0\x01\0\0", 10) +
                            std::string("\x08\x04\x00\x01\x04\x04\x00", 7);
  for (int i = 0; i < 160000; ++i) bytes += frame;
  bytes += ';';
  const fs::path path = fs::path(HomeFolder()) / "many.gif";
  std::ofstream(path, std::ios::binary) << bytes;
  FSSpec spec;
  ASSERT_EQ(FSSpecFromPath(path.c_str(), &spec), noErr);
  RecordingIndicator indicator;
  const u32 before = CGIFDoc::GetDocCount();
  ExpectRefused(&spec, indicator);
  EXPECT_TRUE(indicator.updates.empty()) << "a frame was read";
  ASSERT_EQ(ShownAlerts().size(), 1u);
  ASSERT_FALSE(ShownAlerts()[0].texts.empty());
  EXPECT_EQ(ShownAlerts()[0].texts[0],
            "\u201Cmany.gif\u201D could not be opened: " + std::string(QvErrorString(kQvErrTooLarge)));
  EXPECT_EQ(CGIFDoc::GetDocCount(), before);
}

// Reads a file as the document should have it, or answers the reader's error code.
struct Expected {
  bool ok = false;
  u32 error = 0;
  u32 width = 0, height = 0;
  std::vector<std::unique_ptr<QvImage>> frames;
  std::unique_ptr<QvGIFGlobalInfo> global;
};

Expected ReadDirectly(const fs::path& path) {
  Expected expected;
  FSSpec spec;
  FSSpecFromPath(path.c_str(), &spec);
  QvGIFFile file(QvMacSpecToFileLoc(spec, FourCC("????"), FourCC("????"), -1).GetLocation());
  try {
    file.Open(QvFile::kRead, 1, 0);
    expected.width = file.GetGlobalWidth();
    expected.height = file.GetGlobalHeight();
    for (u32 i = 0, n = file.GetNumberOfFrames(); i < n; ++i) expected.frames.emplace_back(file.ReadNextFrame());
    expected.global.reset(static_cast<QvGIFGlobalInfo*>(file.GetGlobalInfo()));
    file.Close();
    expected.ok = true;
  } catch (const QvErrorCode& error) {
    QvCloseQuietly(file);
    expected.error = error.GetErrorCode();
  }
  return expected;
}

TEST_F(CGIFDocTest, EveryCorpusGIFOpensWithItsFramesOrReportsTheReadersErrorOnce) {
  KINO_REQUIRE_CORPUS("gif");
  int opened = 0, refused = 0;
  for (const auto& entry : fs::recursive_directory_iterator(corpus::Folder("gif"))) {
    if (!entry.is_regular_file() || entry.path().extension() != ".gif") continue;
    SCOPED_TRACE(entry.path().string());
    const Expected expected = ReadDirectly(entry.path());
    FSSpec spec;
    ASSERT_EQ(FSSpecFromPath(entry.path().c_str(), &spec), noErr);
    ClearShownAlerts();
    const u32 docsBefore = CGIFDoc::GetDocCount();
    const size_t windowsBefore = LDocument::GetDocumentList().size();
    CGIFDoc* doc = nullptr;
    try {
      doc = Make(&spec);
    } catch (const QvErrorCode& error) {
      // The canvas draws logical screens up to 32752 pixels a side (its offscreen's bounds are 16
      // bits, rounded up to 16); a larger one the reader reads is refused for memory.
      const bool tooLargeToDraw = expected.ok && (expected.width > 32752 || expected.height > 32752);
      EXPECT_TRUE(!expected.ok || tooLargeToDraw) << "the document failed on a file the reader reads";
      EXPECT_EQ(error.GetErrorCode(), 0u) << "construction reports and throws the quiet code";
      ASSERT_EQ(ShownAlerts().size(), expected.error == 0 && !tooLargeToDraw ? 0u : 1u);
      EXPECT_EQ(CGIFDoc::GetDocCount(), docsBefore);
      EXPECT_EQ(LDocument::GetDocumentList().size(), windowsBefore);
      EXPECT_EQ(FindWindowByTitle(LStr255(entry.path().filename().c_str())), nullptr) << "no window is left";
      ++refused;
      continue;
    }
    ASSERT_TRUE(expected.ok) << "the document opened a file the reader refuses";
    EXPECT_TRUE(ShownAlerts().empty());
    EXPECT_TRUE(doc->IsSpecified());
    QvAnimation* anim = doc->GetAnimPtr();
    EXPECT_EQ(anim->GetGlobalWidth(), expected.width);
    EXPECT_EQ(anim->GetGlobalHeight(), expected.height);
    ASSERT_EQ(anim->GetCount(), expected.frames.size());
    for (u32 i = 0; i < anim->GetCount(); ++i) {
      auto* frame = dynamic_cast<QvGIFFrame*>(anim->GetFrame(i));
      ASSERT_NE(frame, nullptr);
      auto* want = static_cast<QvIndexedImage*>(expected.frames[i].get());
      EXPECT_EQ(frame->GetWidth(), want->GetWidth());
      EXPECT_EQ(frame->GetHeight(), want->GetHeight());
      auto* record = dynamic_cast<QvGIFFrameInfo*>(frame->GetFormatInfo());
      auto* wantRecord = dynamic_cast<QvGIFFrameInfo*>(want->GetFormatInfo());
      ASSERT_NE(record, nullptr);
      ASSERT_NE(wantRecord, nullptr);
      EXPECT_EQ(record->mLocalCTFlag, wantRecord->mLocalCTFlag);
      EXPECT_EQ(record->mDelay, wantRecord->mDelay);
      EXPECT_EQ(record->mLeft, wantRecord->mLeft);
      EXPECT_TRUE(*frame->GetImagePtr()->GetColorTablePtr() == *want->GetColorTablePtr());
    }
    auto* global = dynamic_cast<QvGIFGlobalInfo*>(anim->GetFormatInfoPtr());
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(global->mGlobalCTFlag, expected.global->mGlobalCTFlag);
    EXPECT_TRUE(global->mGlobalCT == expected.global->mGlobalCT);
    // The background comes from the global table only when its index lies inside it.
    QvRGBColor want = CGIFDoc::GetDefaultBackgroundColor();
    if (global->mGlobalCTFlag && global->mBackgroundIndex < global->mGlobalCT.GetTableSize()) {
      want = global->mGlobalCT.GetTableColor(global->mBackgroundIndex);
    }
    const QvRGBColor* got = doc->GetBackgroundColor();
    EXPECT_EQ(got->red, want.red);
    EXPECT_EQ(got->green, want.green);
    EXPECT_EQ(got->blue, want.blue);
    EXPECT_EQ(TitleOf(*doc), entry.path().filename().string());
    delete doc;
    ++opened;
  }
  EXPECT_GT(opened, 0);
  EXPECT_GT(refused, 0);
}

TEST_F(CGIFDocTest, ClosingInAnyOrderLeavesTheFloatingWindowsOnALiveDocumentOrNone) {
  const std::vector<std::vector<int>> orders = {{0, 1, 2}, {2, 1, 0}, {1, 0, 2}, {1, 2, 0}};
  for (const auto& order : orders) {
    for (int shown = 0; shown < 3; ++shown) {
      SCOPED_TRACE("shown " + std::to_string(shown) + ", first closed " + std::to_string(order[0]));
      std::vector<CGIFDoc*> docs = {Make(), Make(), Make()};
      std::set<CGIFDoc*> live(docs.begin(), docs.end());
      Show(docs[shown]);
      for (int index : order) {
        delete docs[index];
        live.erase(docs[index]);
        CGIFDoc* now = CKinoloopApp::GetCurrentDocPtr();
        if (live.empty()) {
          EXPECT_EQ(now, nullptr);
        } else {
          EXPECT_EQ(live.count(now), 1u) << "the frames window shows a live document";
        }
      }
    }
  }
}

TEST_F(CGIFDocTest, StateChangesReachTheCanvasTheButtonsAndTheListeners) {
  CGIFDoc* doc = Make();
  Recorder recorder;
  doc->AddListener(&recorder);
  CQvFrameView* canvas = doc->GetFrameViewPtr();
  auto& window = dynamic_cast<CDocWindow&>(*doc->GetWindowPtr());
  // Onion-skin modes: 0 none, 1 over the next frame, 2 over the previous one.
  auto button = [&](u8 mode) { return window.GetOnionButton(mode)->GetValue(); };
  EXPECT_EQ(button(0), 1);

  doc->SetOnionSkinningMode(2);
  EXPECT_EQ(canvas->GetOnionSkinningMode(), 2);
  EXPECT_EQ(button(2), 1);
  EXPECT_EQ(button(0), 0);
  doc->SetOnionSkinningMode(1);
  EXPECT_EQ(button(1), 1);
  EXPECT_EQ(button(2), 0);

  // Three frames, the current one the third.
  QvAnimation* anim = doc->GetAnimPtr();
  for (int i = 0; i < 3; ++i) anim->Append(new QvGIFFrame(4, 4), 0);
  CDocWindow::Of(*doc).FrameCountChanged(*doc);
  auto* slider = dynamic_cast<CDocWindow&>(*doc->GetWindowPtr()).GetFrameSlider();
  EXPECT_EQ(slider->GetMaxValue(), 2);
  doc->AskForFrame(2);
  EXPECT_EQ(doc->GetCurrentFrame(), 2u);
  EXPECT_EQ(canvas->GetCurrentFrame(), 2u) << "the canvas shows the frame the document holds";
  doc->BroadcastCurrentFrame();
  ASSERT_EQ(recorder.frames.size(), 1u);
  EXPECT_EQ(recorder.frames[0], 2u);
  EXPECT_EQ(recorder.senders[0], FourCC("CGfD"));

  const QvRGBColor red{200, 0, 0};
  doc->SetBackgroundColor(red);
  EXPECT_EQ(canvas->GetBackgroundColor().red, 200);
  EXPECT_EQ(dynamic_cast<QvGIFFrame*>(anim->GetFrame(1))->GetBackgroundColor().red, 200);

  // Without a global table the background becomes a two-entry table; with one, the nearest entry,
  // the lower index on a tie.
  auto* global = dynamic_cast<QvGIFGlobalInfo*>(anim->GetFormatInfoPtr());
  global->mGlobalCTFlag = 0;
  doc->ResolveBackgroundToIndex(anim);
  EXPECT_EQ(global->mGlobalCTFlag, 1);
  EXPECT_EQ(global->mGlobalCT.GetTableSize(), 2u);
  EXPECT_EQ(doc->GetBackgroundIndex(), 0);
  global->mGlobalCT.SetTableSize(4);
  global->mGlobalCT.SetTableColor(0, QvRGBColor{0, 0, 0});
  global->mGlobalCT.SetTableColor(1, QvRGBColor{190, 0, 0});
  global->mGlobalCT.SetTableColor(2, QvRGBColor{210, 0, 0});
  global->mGlobalCT.SetTableColor(3, QvRGBColor{200, 1, 0});
  doc->ResolveBackgroundToIndex(anim);
  EXPECT_EQ(doc->GetBackgroundIndex(), 3);
  global->mGlobalCT.SetTableColor(3, QvRGBColor{0, 0, 0});
  doc->ResolveBackgroundToIndex(anim);
  EXPECT_EQ(doc->GetBackgroundIndex(), 1);

  for (u32 i = 0; i < 3; ++i) dynamic_cast<QvGIFFrameInfo*>(anim->GetFrame(i)->GetFormatInfo())->mLocalCTFlag = 1;
  EXPECT_FALSE(doc->GlobalIsUsed());
  dynamic_cast<QvGIFFrameInfo*>(anim->GetFrame(1)->GetFormatInfo())->mLocalCTFlag = 0;
  EXPECT_TRUE(doc->GlobalIsUsed());
  doc->SetModified(true);
  EXPECT_TRUE(doc->IsModified());

  // The default colour changes new documents only.
  const QvRGBColor saved = CGIFDoc::GetDefaultBackgroundColor();
  CGIFDoc::SetDefaultBackgroundColor({1, 2, 3});
  EXPECT_EQ(canvas->GetBackgroundColor().red, 200);
  CGIFDoc* next = Make();
  EXPECT_EQ(next->GetBackgroundColor()->blue, 3);
  CGIFDoc::SetDefaultBackgroundColor(saved);
}

}  // namespace
