// Saving, Save As, closing and quitting with unsaved changes, and the optimised export, on real
// documents and files. Failures are made to order: this test program brings its own pwrite, open and
// fdatasync, which do the real thing unless a test arms them.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "DocModelTestSupport.h"
#include "RunningAppTest.h"
#include "application/app/KLCommands.h"
#include "application/app/KinoloopMain.h"
#include "application/document/CGIFDoc.h"
#include "platform/framework/LDocument.h"
#include "platform/framework/LPeriodical.h"
#include "platform/framework/LWindow.h"
#include "platform/framework/UNavServicesDialogs.h"
#include "platform/host/Host.h"
#include "platform/toolbox/EventsInternal.h"
#include "platform/toolbox/MacDialogs.h"
#include "platform/toolbox/MacFiles.h"
#include "platform/toolbox/MacFolders.h"
#include "platform/toolbox/MacNavigation.h"
#include "platform/toolbox/MacTemporaryFiles.h"
#include "platform/toolbox/MacWindows.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/GIFPlayback.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/progress/QvProgress.h"
#include "qvcode2/progress/QvProgressTask.h"
#include "support/ChildProcess.h"
#include "support/Corpus.h"
#include "support/NoPermissionOverride.h"

namespace fs = std::filesystem;

namespace {

// Armed failures: pwrite writes at most this many more bytes, then fails with ENOSPC (-1: no limit);
// creating a file in this folder fails with EACCES, as in a folder without write permission (the
// tests run as any user, root included); fdatasync fails with this errno.
long gWriteBudget = -1;
std::string gReadOnlyFolder;
int gFlushFailure = 0;
// Writes to the file of this inode fail once (ENOSPC) after this many more bytes; then they work.
ino_t gFailingInode = 0;
long gFailingInodeBudget = 0;
// This signal is raised once this many more bytes have been written: a signal part-way through a save.
int gSignal = 0;
long gSignalAfter = 0;
// When set, the process kills itself (SIGKILL) just before the step of this number, counting from 1
// every file operation a save makes: each pwrite, ftruncate, fdatasync, fsync, rename and unlink.
long gKillAtStep = 0;

void CountStep() {
  if (gKillAtStep > 0 && --gKillAtStep == 0) ::raise(SIGKILL);
}

}  // namespace

extern "C" int rename(const char* from, const char* to) {
  CountStep();
  return int(::syscall(SYS_renameat, AT_FDCWD, from, AT_FDCWD, to));
}

extern "C" int unlink(const char* path) {
  CountStep();
  return int(::syscall(SYS_unlinkat, AT_FDCWD, path, 0));
}

extern "C" int fsync(int fd) {
  CountStep();
  return int(::syscall(SYS_fsync, fd));
}

extern "C" int ftruncate(int fd, off_t length) {
  CountStep();
  return int(::syscall(SYS_ftruncate, fd, length));
}

extern "C" ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
  CountStep();
  if (gWriteBudget >= 0) {
    if (gWriteBudget == 0) {
      errno = ENOSPC;
      return -1;
    }
    count = std::min<size_t>(count, size_t(gWriteBudget));
    gWriteBudget -= long(count);
  }
  struct stat info;
  if (gFailingInode != 0 && ::fstat(fd, &info) == 0 && info.st_ino == gFailingInode) {
    if (gFailingInodeBudget == 0) {
      gFailingInode = 0;
      errno = ENOSPC;
      return -1;
    }
    count = std::min<size_t>(count, size_t(gFailingInodeBudget));
    gFailingInodeBudget -= long(count);
  }
  const ssize_t written = ssize_t(::syscall(SYS_pwrite64, fd, buffer, count, offset));
  if (gSignal != 0 && (gSignalAfter -= long(count)) <= 0) {
    const int signal = gSignal;
    gSignal = 0;
    ::raise(signal);
  }
  return written;
}

extern "C" int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0) {
    va_list args;
    va_start(args, flags);
    mode = mode_t(va_arg(args, int));
    va_end(args);
    if (!gReadOnlyFolder.empty() && fs::path(path).parent_path() == fs::path(gReadOnlyFolder)) {
      errno = EACCES;
      return -1;
    }
  }
  return int(::syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

extern "C" int fdatasync(int fd) {
  CountStep();
  if (gFlushFailure != 0) {
    errno = gFlushFailure;
    return -1;
  }
  return int(::syscall(SYS_fdatasync, fd));
}

namespace {

// The names in a folder, hidden ones included.
std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string TitleOf(const LDocument& doc) {
  Str255 title;
  doc.GetDescriptor(title);
  return std::string(reinterpret_cast<const char*>(title + 1), title[0]);
}

bool Alive(const LDocument* doc) {
  const auto& list = LDocument::GetDocumentList();
  return std::find(list.begin(), list.end(), doc) != list.end();
}

QvGIFGlobalInfo& GlobalOf(CGIFDoc& doc) { return *static_cast<QvGIFGlobalInfo*>(doc.GetAnimPtr()->GetFormatInfoPtr()); }

// The save-as chooser the tests script: the path it answers (empty: cancel) and whether the user
// agreed to replace; the names it was asked to propose.
std::string gChosen;
bool gReplacing = false;
std::vector<std::string> gProposed;

Boolean ScriptedChooser(ConstStr255Param proposed, OSType, FSSpec& spec, Boolean& replacing, const FSSpec*) {
  gProposed.emplace_back(reinterpret_cast<const char*>(proposed + 1), proposed[0]);
  if (gChosen.empty()) return false;
  const OSErr err = FSSpecFromPath(gChosen.c_str(), &spec);
  if (err != noErr && err != fnfErr) return false;
  replacing = gReplacing;
  return true;
}

// A frame's pixels as a viewer takes them: the palette index, or -1 where the pixel is transparent.
// (Indexes, not colours: some files hold pixels past their table.)
std::vector<int> Shown(const giftest::FrameValues& frame) {
  const QvGIFFrameInfo& r = frame.record;
  std::vector<int> out;
  for (u8 p : frame.pixels) out.push_back(r.mTransparencyFlag && p == r.mTransparentIndex ? -1 : int(p));
  return out;
}

// Everything a save must leave alone: records, tables, pixels and masks.
struct Snapshot {
  std::vector<std::string> frames;
  std::string global;

  static std::string RecordBytes(const QvGIFFrameInfo& r) {
    std::string out;
    for (int v : {int(r.mLeft), int(r.mTop), int(r.mWidth), int(r.mHeight), int(r.mLocalCTFlag), int(r.mInterlaceFlag),
                  int(r.mLZWMinCodeSize), int(r.mHasGraphicControl), int(r.mDelay), int(r.mDisposal),
                  int(r.mTransparencyFlag), int(r.mTransparentIndex)})
      out += std::to_string(v) + ",";
    return out;
  }
  static std::string TableBytes(const QvColorTable& t) {
    return std::string(reinterpret_cast<const char*>(t.GetTablePtr()), size_t(t.GetTableSize()) * 3);
  }

  explicit Snapshot(CGIFDoc& doc) {
    QvAnimation* anim = doc.GetAnimPtr();
    for (u32 i = 0; i < anim->GetCount(); ++i) {
      QvGIFFrame& frame = *static_cast<QvGIFFrame*>(anim->GetFrame(i));
      const Bytes pixels = Pixels(frame);
      frames.push_back(RecordBytes(*Record(frame)) + TableBytes(*frame.GetImagePtr()->GetColorTablePtr()) +
                       std::string(pixels.begin(), pixels.end()) + MaskBits(frame));
    }
    const QvGIFGlobalInfo& g = GlobalOf(doc);
    global = std::to_string(g.mGlobalCTFlag) + "," + std::to_string(g.mBackgroundIndex) + "," +
             std::to_string(g.mLoopingFlag) + "," + std::to_string(g.mLoopCount) + "," + TableBytes(g.mGlobalCT);
  }
  bool operator==(const Snapshot&) const = default;
};

class CGIFDocSaveTest : public RunningAppTest {
 protected:
  void SetUp() override {
    RunningAppTest::SetUp();
    mFolder = fs::path(HomeFolder()) / "gifs";
    fs::create_directory(mFolder);
    LDocument::SetSaveFileChooser(ScriptedChooser);
    gChosen.clear();
    gReplacing = false;
    gProposed.clear();
    for (LDocument* doc : std::vector<LDocument*>(LDocument::GetDocumentList())) delete doc;
    ClearShownAlerts();
  }
  void TearDown() override {
    gWriteBudget = -1;
    gReadOnlyFolder.clear();
    gFlushFailure = 0;
    desk::SetPresentHook(nullptr);
    NavSetStartFolderForTesting("");
    LDocument::SetSaveFileChooser(&UNavServicesDialogs::AskSaveFileForDocument);
    RunningAppTest::TearDown();
  }

  CGIFDoc* Open(const fs::path& path) {
    FSSpec spec;
    EXPECT_EQ(FSSpecFromPath(path.c_str(), &spec), noErr);
    return new CGIFDoc(mApp.get(), &spec);
  }
  CGIFDoc* New() { return new CGIFDoc(mApp.get(), nullptr); }

  // A copy of the test animation in the folder.
  fs::path Fixture(const std::string& name) {
    const fs::path path = mFolder / name;
    fs::copy_file(fs::path(KINO_TEST_DATA) / "gif" / "muybridge.gif", path, fs::copy_options::overwrite_existing);
    return path;
  }

  // Answers each alert as it is drawn: the save questions (401, 402) with the answer given, any other
  // alert (an error report) with Return.
  void AnswerQuestionsWith(LDocument::SaveAnswer answer) {
    desk::SetPresentHook([this, answer, seen = ShownAlerts().size()]() mutable {
      // A test that clears the list starts the count again.
      const bool fresh = ShownAlerts().size() > seen;
      seen = ShownAlerts().size();
      if (!fresh) return;
      const SInt16 id = ShownAlerts().back().alertID;
      if ((id != 401 && id != 402) || answer == LDocument::answer_Save) {
        Desktop().PostSpecialKey(host::kCharReturn);
      } else if (answer == LDocument::answer_Cancel) {
        Desktop().PostSpecialKey(host::kCharEscape);
      } else {
        // "Don't Save", wherever the length of the question put it.
        DialogItemType type = 0;
        Handle handle = nullptr;
        Rect box{};
        GetDialogItem(GetDialogFromWindow(FrontWindow()), 3, &type, &handle, &box);
        ClickInWindow(FrontWindow(), Point{SInt16((box.top + box.bottom) / 2), SInt16((box.left + box.right) / 2)});
      }
    });
  }

  // Clicks item `item` of the front dialog.
  void ClickItem(DialogItemIndex item) {
    DialogItemType type = 0;
    Handle handle = nullptr;
    Rect box{};
    GetDialogItem(GetDialogFromWindow(FrontWindow()), item, &type, &handle, &box);
    ClickInWindow(FrontWindow(), Point{SInt16((box.top + box.bottom) / 2), SInt16((box.left + box.right) / 2)});
  }

  // The texts of the alert shown `index`th, one after another.
  std::string AlertText(size_t index) const {
    std::string all;
    if (index < ShownAlerts().size()) {
      for (const std::string& text : ShownAlerts()[index].texts) all += text + "\n";
    }
    return all;
  }

  size_t AlertsWithID(SInt16 id) const {
    return size_t(std::count_if(ShownAlerts().begin(), ShownAlerts().end(),
                                [id](const ShownAlert& a) { return a.alertID == id; }));
  }

  // Files left in the folder besides those named.
  std::vector<std::string> Leftovers(std::vector<std::string> expected) const {
    std::vector<std::string> extra;
    for (const auto& entry : fs::directory_iterator(mFolder)) {
      const std::string name = entry.path().filename().string();
      if (std::find(expected.begin(), expected.end(), name) == expected.end()) extra.push_back(name);
    }
    return extra;
  }

  fs::path mFolder;
};

// ---- writing

TEST_F(CGIFDocSaveTest, SaveThenReopenGivesTheSameAnimationForEveryCorpusGIF) {
  KINO_REQUIRE_CORPUS("gif");
  int saved = 0;
  for (const auto& entry : fs::recursive_directory_iterator(corpus::Folder("gif"))) {
    if (!entry.is_regular_file() || entry.path().extension() != ".gif") continue;
    const giftest::FileValues original = giftest::ReadGIF(entry.path().string());
    if (original.code != 0) continue;
    SCOPED_TRACE(entry.path().string());
    ClearShownAlerts();
    CGIFDoc* doc = nullptr;
    try {
      doc = Open(entry.path());
    } catch (const QvErrorCode&) {
      // The canvas draws logical screens up to 32752 pixels a side; larger ones are refused for
      // memory when opened (the document's own tests check that).
      EXPECT_TRUE(original.width > 32752 || original.height > 32752) << "a file the reader reads did not open";
      continue;
    }
    const Snapshot before(*doc);
    const QvRGBColor background = *doc->GetBackgroundColor();
    gChosen = (mFolder / "copy.gif").string();
    gReplacing = fs::exists(gChosen);
    FSSpec spec;
    ASSERT_TRUE(doc->AskSaveAs(spec, false));
    EXPECT_TRUE(ShownAlerts().empty());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(TitleOf(*doc), "copy.gif");
    EXPECT_TRUE(Snapshot(*doc) == before) << "the save changed the document";
    delete doc;

    const giftest::FileValues copy = giftest::ReadGIF(gChosen);
    ASSERT_EQ(copy.code, 0u);
    EXPECT_EQ(copy.width, original.width);
    EXPECT_EQ(copy.height, original.height);
    const QvGIFGlobalInfo& a = *original.global;
    const QvGIFGlobalInfo& b = *copy.global;
    EXPECT_EQ(std::tie(b.mVersion, b.mLoopingFlag, b.mLoopCount, b.mAspectByte),
              std::tie(a.mVersion, a.mLoopingFlag, a.mLoopCount, a.mAspectByte));
    if (a.mGlobalCTFlag) {
      EXPECT_TRUE(b.mGlobalCT == a.mGlobalCT);
      // The background index names the document's background colour: the first entry of that colour.
      EXPECT_EQ(Pack(b.mGlobalCT.GetTableColor(b.mBackgroundIndex)), Pack(background));
    } else {
      // A file needs a background entry: a table of the background colour alone.
      ASSERT_EQ(b.mGlobalCTFlag, 1);
      EXPECT_EQ(b.mGlobalCT.GetTableSize(), 2u);
      EXPECT_EQ(Pack(b.mGlobalCT.GetTableColor(0)), Pack(background));
    }
    std::vector<std::string> comments;
    for (const std::string& c : original.comments)
      if (!c.empty()) comments.push_back(c);
    EXPECT_EQ(copy.comments, comments);
    ASSERT_EQ(copy.frames.size(), original.frames.size());
    for (size_t i = 0; i < original.frames.size(); ++i) {
      const QvGIFFrameInfo& r = original.frames[i].record;
      const QvGIFFrameInfo& s = copy.frames[i].record;
      EXPECT_EQ(std::tie(s.mLeft, s.mTop, s.mWidth, s.mHeight, s.mLocalCTFlag, s.mInterlaceFlag, s.mDelay,
                         s.mUserInputFlag, s.mDisposal),
                std::tie(r.mLeft, r.mTop, r.mWidth, r.mHeight, r.mLocalCTFlag, r.mInterlaceFlag, r.mDelay,
                         r.mUserInputFlag, r.mDisposal))
          << "frame " << i;
      EXPECT_EQ(copy.frames[i].table, original.frames[i].table) << "frame " << i;
      // Transparency as shown (a transparent index no pixel uses is not kept).
      EXPECT_EQ(Shown(copy.frames[i]), Shown(original.frames[i])) << "frame " << i;
    }
    ++saved;
  }
  EXPECT_GT(saved, 85);
}

TEST_F(CGIFDocSaveTest, TransparencyAndBackgroundAreResolvedOnCopiesOnly) {
  // A document without a global table and a frame with transparent pixels.
  CGIFDoc* doc = New();
  doc->SetBackgroundColor(QvRGBColor{10, 20, 30});
  QvColorTable palette(2);
  palette.SetTableColor(0, 255, 0, 0);
  palette.SetTableColor(1, 0, 0, 255);
  auto image = MakeIndexed(3, 2, Bytes{0, 1, 0, 1, 0, 1}, palette);
  QvGIFFrame::SetupFormatInfo(image.get());
  auto frame = std::make_unique<QvGIFFrame>(image.get());
  PaintMask(*frame, "100001");
  doc->GetAnimPtr()->Append(frame.release(), 0);
  GlobalOf(*doc).mGlobalCTFlag = 0;
  GlobalOf(*doc).mGlobalCT.SetTableSize(0);
  doc->SetModified(true);
  const Snapshot before(*doc);

  gChosen = (mFolder / "t.gif").string();
  FSSpec spec;
  ASSERT_TRUE(doc->AskSaveAs(spec, true));
  EXPECT_TRUE(ShownAlerts().empty());
  EXPECT_FALSE(doc->IsModified());
  EXPECT_TRUE(doc->IsSpecified());
  EXPECT_EQ(TitleOf(*doc), "t.gif");
  EXPECT_TRUE(Snapshot(*doc) == before);
  EXPECT_EQ(GlobalOf(*doc).mGlobalCTFlag, 0) << "the document again has no global table";

  const giftest::FileValues file = giftest::ReadGIF(gChosen);
  ASSERT_EQ(file.code, 0u);
  ASSERT_EQ(file.global->mGlobalCTFlag, 1);
  EXPECT_EQ(file.global->mGlobalCT.GetTableSize(), 2u);
  EXPECT_EQ(Pack(file.global->mGlobalCT.GetTableColor(0)), Pack(QvRGBColor{10, 20, 30}));
  EXPECT_EQ(file.global->mBackgroundIndex, 0);
  ASSERT_EQ(file.frames.size(), 1u);
  EXPECT_EQ(LayersOf(file)[0].colours, (std::vector<int>{-1, 0x0000FF, 0xFF0000, 0x0000FF, 0xFF0000, -1}));

  // The file has the program's creator and type, and later Saves write to it.
  FInfo info{};
  ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
  EXPECT_EQ(info.fdCreator, FourCC("vUda"));
  EXPECT_EQ(info.fdType, FourCC("GIFf"));
  GlobalOf(*doc).mLoopingFlag = 1;
  GlobalOf(*doc).mLoopCount = 9;
  doc->SetModified(true);
  ASSERT_TRUE(doc->ProcessCommand(cmd_Save, nullptr));
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(giftest::ReadGIF(gChosen).global->mLoopCount, 9);
  EXPECT_EQ(gProposed, (std::vector<std::string>{"Untitled.gif"})) << "Save asked for no name";
  EXPECT_TRUE(Leftovers({"t.gif"}).empty());
}

TEST_F(CGIFDocSaveTest, ADocumentWithoutFramesIsWrittenAsAWholeGIF) {
  CGIFDoc* doc = New();
  ASSERT_EQ(doc->GetAnimPtr()->GetCount(), 0u);
  gChosen = (mFolder / "empty.gif").string();
  FSSpec spec;
  ASSERT_TRUE(doc->AskSaveAs(spec, false));
  // Exported too, beside the file it was saved as.
  TypeKey("a", host::kModControl);
  TypeText("exported.gif");
  Desktop().PostSpecialKey(host::kCharReturn);
  ASSERT_TRUE(doc->ProcessCommand(cmd_KLExport, nullptr));
  delete doc;
  for (const fs::path& path : {fs::path(gChosen), mFolder / "exported.gif"}) {
    SCOPED_TRACE(path.string());
    const std::string bytes = Contents(path);
    ASSERT_GT(bytes.size(), 13u);
    EXPECT_EQ(bytes.substr(0, 6), "GIF89a");
    EXPECT_EQ(bytes.back(), '\x3B');
    CGIFDoc* reopened = Open(path);
    EXPECT_EQ(reopened->GetAnimPtr()->GetCount(), 0u);
    delete reopened;
  }
  EXPECT_TRUE(ShownAlerts().empty());
}

// The name is the document's own: a document without a window is named as a new one, and saves as,
// saves and exports as one with a window does. (Save As had written the file and then failed with
// 27 renaming the window.)
TEST_F(CGIFDocSaveTest, ADocumentWithoutAWindowSavesAsSavesAndExports) {
  auto animation = std::make_unique<QvAnimation>();
  animation->SetGlobalSize(20, 10);
  animation->SetFormatInfoPtr(CGIFDoc::GetDefaultGlobalInfo().Duplicate());
  for (u8 k = 0; k < 2; ++k) animation->Append(docmodel::MakeFrame(k, 4, 3, k, k), 0);
  auto* doc = new CGIFDoc(mApp.get(), std::move(animation));
  docmodel::RecordingObserver observer;
  doc->AddObserver(&observer);
  ASSERT_THROW(doc->GetWindowPtr(), QvErrorCode);
  EXPECT_EQ(TitleOf(*doc), "Untitled");
  doc->SetModified(true);
  observer.Take();

  const fs::path saved = mFolder / "windowless.gif";
  gChosen = saved.string();
  ASSERT_TRUE(doc->ProcessCommand(cmd_SaveAs, nullptr));
  EXPECT_TRUE(ShownAlerts().empty());
  EXPECT_EQ(gProposed, std::vector<std::string>{"Untitled.gif"});
  EXPECT_EQ(TitleOf(*doc), "windowless.gif");
  EXPECT_EQ(observer.Take(), "modified name");
  EXPECT_TRUE(doc->IsSpecified());
  EXPECT_FALSE(doc->IsModified());
  giftest::FileValues file = giftest::ReadGIF(saved.string());
  ASSERT_EQ(file.code, 0u);
  EXPECT_EQ(file.frames.size(), 2u);

  GlobalOf(*doc).mLoopingFlag = 1;
  GlobalOf(*doc).mLoopCount = 6;
  doc->SetModified(true);
  ASSERT_TRUE(doc->ProcessCommand(cmd_Save, nullptr));
  EXPECT_TRUE(ShownAlerts().empty());
  EXPECT_FALSE(doc->IsModified());
  file = giftest::ReadGIF(saved.string());
  ASSERT_EQ(file.code, 0u);
  EXPECT_EQ(file.global->mLoopCount, 6);

  // The export's chooser proposes the document's name and starts beside its file.
  TypeKey("a", host::kModControl);
  TypeText("copy");
  Desktop().PostSpecialKey(host::kCharReturn);
  ASSERT_TRUE(doc->ProcessCommand(cmd_KLExport, nullptr));
  EXPECT_TRUE(ShownAlerts().empty());
  file = giftest::ReadGIF((mFolder / "copy.gif").string());
  ASSERT_EQ(file.code, 0u);
  EXPECT_EQ(file.frames.size(), 2u);
  EXPECT_EQ(TitleOf(*doc), "windowless.gif") << "the export leaves the document's name and file";
  EXPECT_EQ(observer.Take(), "modified modified");
  EXPECT_TRUE(Leftovers({"windowless.gif", "copy.gif"}).empty());
  delete doc;
}

TEST_F(CGIFDocSaveTest, SaveAsOntoAFileKeepsItsPermissionsAndRefusesAFileNotAgreedToBeReplaced) {
  const fs::path own = Fixture("own.gif");
  fs::permissions(own, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  CGIFDoc* doc = Open(own);
  GlobalOf(*doc).mLoopCount = 4;
  doc->SetModified(true);

  // Onto its own file, replacing it.
  gChosen = own.string();
  gReplacing = true;
  FSSpec spec;
  ASSERT_TRUE(doc->AskSaveAs(spec, true));
  EXPECT_TRUE(ShownAlerts().empty());
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(giftest::ReadGIF(own.string()).global->mLoopCount, 4);
  EXPECT_EQ(fs::status(own).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  // An existing file the user did not agree to replace (a save-as event naming it) is refused.
  const fs::path other = Fixture("other.gif");
  const std::string otherBytes = Contents(other);
  GlobalOf(*doc).mLoopCount = 5;
  doc->SetModified(true);
  FSSpec otherSpec;
  ASSERT_EQ(FSSpecFromPath(other.c_str(), &otherSpec), noErr);
  AnswerQuestionsWith(LDocument::answer_Save);
  doc->DoAESave(otherSpec, FourCC("GIFf"));
  ASSERT_EQ(AlertsWithID(300), 1u);
  EXPECT_EQ(Contents(other), otherBytes);
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(TitleOf(*doc), "own.gif");
  EXPECT_TRUE(Leftovers({"own.gif", "other.gif"}).empty());

  // A new document whose Save As fails stays new: no file, no name, still modified.
  CGIFDoc* fresh = New();
  fresh->SetModified(true);
  ClearShownAlerts();
  AnswerQuestionsWith(LDocument::answer_Save);
  gChosen = (mFolder / "fresh.gif").string();
  gReplacing = false;
  gReadOnlyFolder = fs::canonical(mFolder).string();
  ASSERT_TRUE(fresh->AskSaveAs(spec, true));
  gReadOnlyFolder.clear();
  EXPECT_EQ(AlertsWithID(300), 1u);
  EXPECT_FALSE(fresh->IsSpecified());
  EXPECT_TRUE(fresh->IsModified());
  EXPECT_EQ(TitleOf(*fresh), "Untitled");
  EXPECT_FALSE(fs::exists(mFolder / "fresh.gif"));
}

// ---- failures

struct Failure {
  const char* name;
  void (*arm)(const fs::path& folder);
  bool saveAs;  // Save As onto an existing file the user agreed to replace, else a plain Save
  const char* target;
};

const Failure kFailures[] = {
    {"disk full part-way", [](const fs::path&) { gWriteBudget = 1000; }, false, "doc.gif"},
    {"disk full part-way, save as", [](const fs::path&) { gWriteBudget = 1000; }, true, "other.gif"},
    {"flush fails", [](const fs::path&) { gFlushFailure = EIO; }, false, "doc.gif"},
    {"read-only folder", [](const fs::path& folder) { gReadOnlyFolder = fs::canonical(folder).string(); }, false,
     "doc.gif"},
    {"read-only folder, save as", [](const fs::path& folder) { gReadOnlyFolder = fs::canonical(folder).string(); },
     true, "other.gif"},
    {"target is a folder", [](const fs::path& folder) { fs::create_directory(folder / "dir.gif"); }, true, "dir.gif"},
};

TEST_F(CGIFDocSaveTest, AFailedSaveLeavesTheOldFileAndTheDocumentModifiedAndSaysWhy) {
  for (const Failure& failure : kFailures) {
    SCOPED_TRACE(failure.name);
    const fs::path path = Fixture("doc.gif");
    const fs::path other = Fixture("other.gif");
    const std::string docBytes = Contents(path);
    CGIFDoc* doc = Open(path);
    GlobalOf(*doc).mLoopCount = 3;
    doc->SetModified(true);
    const Snapshot before(*doc);
    ClearShownAlerts();
    AnswerQuestionsWith(LDocument::answer_Save);

    failure.arm(mFolder);
    if (failure.saveAs) {
      gChosen = (mFolder / failure.target).string();
      gReplacing = true;
      FSSpec spec;
      EXPECT_TRUE(doc->AskSaveAs(spec, true));
    } else {
      doc->DoSave();
    }
    gWriteBudget = -1;
    gReadOnlyFolder.clear();
    gFlushFailure = 0;

    ASSERT_EQ(ShownAlerts().size(), 1u);
    EXPECT_EQ(ShownAlerts()[0].alertID, 300);
    EXPECT_FALSE(ShownAlerts()[0].texts.empty());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(Snapshot(*doc) == before);
    EXPECT_EQ(Contents(path), docBytes);
    EXPECT_EQ(Contents(other), docBytes);
    EXPECT_EQ(TitleOf(*doc), "doc.gif");
    EXPECT_TRUE(Leftovers({"doc.gif", "other.gif", "dir.gif"}).empty()) << "no temporary file is left";

    // The document still saves to its own file once the trouble is gone.
    doc->DoSave();
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(giftest::ReadGIF(path.string()).global->mLoopCount, 3);
    delete doc;
    fs::remove_all(mFolder / "dir.gif");
  }
}

// ---- what the file is

TEST_F(CGIFDocSaveTest, SaveWritesTheFileALinkNamesAndKeepsTheLink) {
  struct Case {
    const char* what;
    bool swappedWhileOpen;  // the document was opened from a plain file that then became a link
  };
  for (const Case c : {Case{"opened through the link", false}, Case{"swapped for a link while open", true}}) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(mFolder)) fs::remove_all(entry.path());
    ClearShownAlerts();
    fs::create_directory(mFolder / "real");
    const fs::path real = mFolder / "real" / "real.gif";
    const fs::path link = mFolder / "link.gif";
    fs::copy_file(Fixture("tmp.gif"), real);
    fs::rename(mFolder / "tmp.gif", link);
    if (!c.swappedWhileOpen) {
      fs::remove(link);
      fs::create_symlink("real/real.gif", link);
    }
    CGIFDoc* doc = Open(link);
    if (c.swappedWhileOpen) {
      fs::remove(link);
      fs::create_symlink("real/real.gif", link);
    }
    GlobalOf(*doc).mLoopCount = 6;
    doc->SetModified(true);
    // A link put in the file's place after it was opened is followed only once the user agrees.
    desk::SetPresentHook([this] {
      if (ShownAlerts().size() != 1 || ShownAlerts()[0].alertID != 404 || !FrontWindow()) return;
      ClickItem(2);
    });
    doc->DoSave();
    desk::SetPresentHook(nullptr);
    EXPECT_EQ(ShownAlerts().size(), c.swappedWhileOpen ? 1u : 0u);
    EXPECT_EQ(AlertsWithID(404), c.swappedWhileOpen ? 1u : 0u);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), "real/real.gif");
    EXPECT_EQ(giftest::ReadGIF(real.string()).global->mLoopCount, 6);
    EXPECT_TRUE(Leftovers({"link.gif", "real"}).empty());
    EXPECT_EQ(std::distance(fs::directory_iterator(mFolder / "real"), fs::directory_iterator()), 1);
    delete doc;
  }
}

// As root any owner can be kept by a rename; a file with other names is rewritten in place of all of
// them.
TEST_F(CGIFDocSaveTest, SaveKeepsTheFilesOwnerGroupModeAndOtherNames) {
  if (::geteuid() != 0) GTEST_SKIP() << "a file of another user needs root";
  struct Case {
    const char* what;
    bool otherOwner;  // 65534, group 1
    bool secondName;  // a hard link "second.gif"
  };
  for (const Case c : {Case{"another user's file", true, false}, Case{"a file with a second name", false, true},
                       Case{"another user's file with a second name", true, true}}) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(mFolder)) fs::remove_all(entry.path());
    ClearShownAlerts();
    const fs::path path = Fixture("doc.gif");
    const fs::path second = mFolder / "second.gif";
    if (c.otherOwner) {
      ASSERT_EQ(::chown(path.c_str(), 65534, 1), 0);
    }
    ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
    if (c.secondName) fs::create_hard_link(path, second);
    struct stat before;
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    CGIFDoc* doc = Open(path);
    GlobalOf(*doc).mLoopCount = 8;
    doc->SetModified(true);
    doc->DoSave();
    EXPECT_TRUE(ShownAlerts().empty());
    EXPECT_FALSE(doc->IsModified());
    struct stat after;
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode & 07777, 0604u);
    EXPECT_EQ(giftest::ReadGIF(path.string()).global->mLoopCount, 8);
    if (c.secondName) {
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(Contents(second), Contents(path));
    }
    EXPECT_TRUE(Leftovers({"doc.gif", "second.gif"}).empty());
    delete doc;
  }
}

TEST_F(CGIFDocSaveTest, AFailedRewriteOfAFileWithTwoNamesLeavesBothAsTheyWere) {
  const fs::path path = Fixture("doc.gif");
  const fs::path second = mFolder / "second.gif";
  fs::create_hard_link(path, second);
  const std::string bytes = Contents(path);
  CGIFDoc* doc = Open(path);
  GlobalOf(*doc).mLoopCount = 8;
  doc->SetModified(true);
  AnswerQuestionsWith(LDocument::answer_Save);
  struct stat info;
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The disk fills half-way through the rewrite of the file itself (the new contents were complete).
  gFailingInode = info.st_ino;
  gFailingInodeBudget = long(bytes.size() / 2);
  doc->DoSave();
  gFailingInode = 0;
  EXPECT_EQ(AlertsWithID(300), 1u);
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(Contents(path), bytes);
  EXPECT_EQ(Contents(second), bytes);
  EXPECT_TRUE(Leftovers({"doc.gif", "second.gif"}).empty()) << "neither the new file nor the copy is left";

  doc->DoSave();
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(giftest::ReadGIF(second.string()).global->mLoopCount, 8);
}

// A process id that no longer runs: a child that has ended and been waited for.
pid_t EndedProcess() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

// What a save killed part-way through an in-place rewrite leaves: a complete copy aside (noting the
// file it came from), or a partial one still under its temporary name.
TEST_F(CGIFDocSaveTest, OpeningOrSavingBesideACopyAKilledSaveLeftSaysWhereItIs) {
  const fs::path path = Fixture("doc.gif");
  const std::string dead = std::to_string(EndedProcess());
  const std::string earlier = "GIF89a earlier contents";
  auto plant = [&](const std::string& name, const std::string& bytes, const char* copyOf) {
    std::ofstream(mFolder / name, std::ios::binary) << bytes;
    if (copyOf != nullptr) {
      ASSERT_EQ(::setxattr((mFolder / name).c_str(), "user.kinoloop.copy-of", copyOf, std::strlen(copyOf), 0), 0);
    }
  };
  plant(".kinoloop-" + dead + "-3.old", earlier, "doc.gif");
  plant(".kinoloop-" + dead + "-5.old", Contents(path), "doc.gif");  // the file is as it was: nothing lost
  plant(".kinoloop-" + dead + "-6", "partial", nullptr);
  plant(".kinoloop-" + std::to_string(getppid()) + "-7.old", earlier, "doc.gif");  // its process still runs
  AnswerQuestionsWith(LDocument::answer_Save);

  CGIFDoc* doc = Open(path);
  ASSERT_EQ(ShownAlerts().size(), 1u);
  const std::string text = ShownAlerts()[0].texts.empty() ? "" : ShownAlerts()[0].texts[0];
  EXPECT_NE(text.find("\u201Cdoc.gif\u201D"), std::string::npos) << text;
  EXPECT_NE(text.find("\u201Cdoc (kept copy).gif\u201D"), std::string::npos) << text;
  EXPECT_EQ(Contents(mFolder / "doc (kept copy).gif"), earlier);
  std::vector<std::string> hidden = Leftovers({"doc.gif", "doc (kept copy).gif"});
  std::sort(hidden.begin(), hidden.end());
  std::vector<std::string> expected{".kinoloop-" + dead + "-6", ".kinoloop-" + std::to_string(getppid()) + "-7.old"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(hidden, expected) << "the copy that matches the file went; the partial one waits for a save";

  // A save there: the partial copy goes as any temporary file of an ended process; another copy, whose
  // file is not known, is named after the program; the one of a running process stays.
  plant(".kinoloop-" + dead + "-8.old", earlier, nullptr);
  ClearShownAlerts();
  GlobalOf(*doc).mLoopCount = 8;
  doc->SetModified(true);
  doc->DoSave();
  EXPECT_FALSE(doc->IsModified());
  ASSERT_EQ(ShownAlerts().size(), 1u);
  const std::string second = ShownAlerts()[0].texts.empty() ? "" : ShownAlerts()[0].texts[0];
  EXPECT_NE(second.find("\u201CKinoloop kept copy\u201D"), std::string::npos) << second;
  EXPECT_NE(second.find(mFolder.string()), std::string::npos) << second;
  std::vector<std::string> left = Leftovers({"doc.gif"});
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".kinoloop-" + std::to_string(getppid()) + "-7.old", "Kinoloop kept copy",
                                            "doc (kept copy).gif"}));

  // Shown once: the next save says nothing more.
  ClearShownAlerts();
  doc->SetModified(true);
  doc->DoSave();
  EXPECT_TRUE(ShownAlerts().empty());
  delete doc;
}

// A killed in-place save can leave the file damaged beyond reading and its earlier contents whole in
// a copy beside it: the open that fails says why, and then where the copy is.
TEST_F(CGIFDocSaveTest, AFileThatNoLongerOpensNamesTheCopyKeptBesideIt) {
  const fs::path path = Fixture("doc.gif");
  const std::string earlier = Contents(path);
  // The header, screen and table as written, then a block no GIF has.
  std::string damaged = earlier;
  const size_t table = (u8(damaged[10]) & 0x80) != 0 ? 3u * (2u << (u8(damaged[10]) & 7)) : 0;
  damaged.resize(13 + table);
  damaged += std::string(64, '\x99');
  std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
  const fs::path copy = mFolder / (".kinoloop-" + std::to_string(EndedProcess()) + "-4.old");
  std::ofstream(copy, std::ios::binary) << earlier;
  ASSERT_EQ(::setxattr(copy.c_str(), "user.kinoloop.copy-of", "doc.gif", 7, 0), 0);
  AnswerQuestionsWith(LDocument::answer_Save);

  EXPECT_THROW(Open(path), QvErrorCode);
  EXPECT_TRUE(LDocument::GetDocumentList().empty());
  ASSERT_EQ(ShownAlerts().size(), 2u);
  EXPECT_NE(AlertText(0).find("\u201Cdoc.gif\u201D could not be opened: " + std::string(QvErrorString(kQvErrData))),
            std::string::npos)
      << AlertText(0);
  EXPECT_NE(AlertText(1).find("\u201Cdoc (kept copy).gif\u201D"), std::string::npos) << AlertText(1);
  EXPECT_EQ(Contents(mFolder / "doc (kept copy).gif"), earlier);
  EXPECT_EQ(Contents(path), damaged);
  EXPECT_TRUE(Leftovers({"doc.gif", "doc (kept copy).gif"}).empty());

  // Told once: the next try says only why it fails.
  ClearShownAlerts();
  EXPECT_THROW(Open(path), QvErrorCode);
  EXPECT_EQ(ShownAlerts().size(), 1u);
}

// Another program rewrote the file, replaced it (as a second Kinoloop saving it does) or put a link
// in its place after it was opened: Save asks before writing over it. Cancel leaves the file, the
// link and whatever the link leads to as they are, and the document modified.
TEST_F(CGIFDocSaveTest, SaveAsksBeforeWritingOverAFileChangedSinceItWasOpenedOrSaved) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& path, const fs::path& other)> change;
    bool savesThroughALink;
  };
  const Case cases[] = {
      {"rewritten in place", [](const fs::path& p, const fs::path&) { std::ofstream(p, std::ios::binary) << "GIF89a"; },
       false},
      {"rewritten in place at the same size",
       [](const fs::path& p, const fs::path&) {
         std::string bytes = Contents(p);
         bytes[bytes.size() - 2] ^= 1;
         std::this_thread::sleep_for(std::chrono::milliseconds(20));
         std::ofstream(p, std::ios::binary) << bytes;
       },
       false},
      {"replaced by a rename",
       [](const fs::path& p, const fs::path&) {
         std::ofstream(p.string() + ".new", std::ios::binary) << Contents(p);
         fs::rename(p.string() + ".new", p);
       },
       false},
      {"swapped for a link to another file",
       [](const fs::path& p, const fs::path& other) {
         fs::remove(p);
         fs::create_symlink(other, p);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(mFolder)) fs::remove_all(entry.path());
    const fs::path path = Fixture("doc.gif");
    const fs::path other = Fixture("other.gif");
    CGIFDoc* doc = Open(path);
    GlobalOf(*doc).mLoopCount = 8;
    doc->SetModified(true);
    c.change(path, other);
    const std::string changed = Contents(path);
    const std::string otherBytes = Contents(other);

    // Cancel (the default).
    ClearShownAlerts();
    AnswerQuestionsWith(LDocument::answer_Save);
    doc->DoSave();
    ASSERT_EQ(ShownAlerts().size(), 1u);
    // A link is asked about with the file it leads to, which is what the save would write.
    EXPECT_EQ(ShownAlerts()[0].alertID, c.savesThroughALink ? 404 : 403);
    EXPECT_NE(AlertText(0).find("\u201Cdoc.gif\u201D"), std::string::npos) << AlertText(0);
    EXPECT_EQ(AlertText(0).find("\u201C" + fs::canonical(other).string() + "\u201D") != std::string::npos,
              c.savesThroughALink)
        << AlertText(0);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(Contents(path), changed);
    EXPECT_EQ(Contents(other), otherBytes);
    EXPECT_EQ(fs::is_symlink(path), c.savesThroughALink);
    EXPECT_TRUE(Leftovers({"doc.gif", "other.gif"}).empty());

    // Save Anyway: written, and the next save asks nothing.
    ClearShownAlerts();
    desk::SetPresentHook([this] {
      if (ShownAlerts().size() != 1 || !FrontWindow()) return;
      ClickItem(2);
    });
    doc->DoSave();
    desk::SetPresentHook(nullptr);
    EXPECT_EQ(ShownAlerts().size(), 1u);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(giftest::ReadGIF(path.string()).global->mLoopCount, 8);
    EXPECT_EQ(fs::is_symlink(path), c.savesThroughALink) << "a link stays a link";
    if (c.savesThroughALink) {
      EXPECT_EQ(giftest::ReadGIF(other.string()).global->mLoopCount, 8);
    }

    ClearShownAlerts();
    GlobalOf(*doc).mLoopCount = 7;
    doc->SetModified(true);
    doc->DoSave();
    EXPECT_TRUE(ShownAlerts().empty());
    EXPECT_FALSE(doc->IsModified());
    delete doc;
  }
}

// The file a link names was deleted: nothing is made through the link, and the alert says why.
TEST_F(CGIFDocSaveTest, SavingThroughALinkWhoseFileIsGoneSaysSo) {
  const fs::path real = Fixture("real.gif");
  const fs::path link = mFolder / "link.gif";
  fs::create_symlink("real.gif", link);
  CGIFDoc* doc = Open(link);
  fs::remove(real);
  GlobalOf(*doc).mLoopCount = 8;
  doc->SetModified(true);
  AnswerQuestionsWith(LDocument::answer_Save);
  doc->DoSave();
  ASSERT_EQ(ShownAlerts().size(), 1u);
  EXPECT_EQ(ShownAlerts()[0].alertID, 300);
  std::string all;
  for (const std::string& text : ShownAlerts()[0].texts) all += text + "\n";
  EXPECT_NE(all.find("could not be saved because its name is a link to a file that no longer exists"),
            std::string::npos)
      << all;
  EXPECT_TRUE(doc->IsModified());
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_FALSE(fs::exists(real));
  EXPECT_TRUE(Leftovers({"link.gif"}).empty());
  delete doc;
}

// A link in the file's place that leads to a file with a long path: the question names where it leads,
// shortened in the middle to what an alert holds, the file's own name kept whole.
TEST_F(CGIFDocSaveTest, TheQuestionAboutALinkNamesALongPathByItsEnds) {
  fs::path deep = mFolder;
  while (deep.string().size() < 300) deep /= "a folder of many animations";
  fs::create_directories(deep);
  const fs::path other = deep / "the file the link leads to.gif";
  fs::copy_file(Fixture("tmp.gif"), other);
  const fs::path path = Fixture("doc.gif");
  CGIFDoc* doc = Open(path);
  doc->SetModified(true);
  fs::remove(path);
  fs::create_symlink(other, path);
  AnswerQuestionsWith(LDocument::answer_Save);
  doc->DoSave();
  ASSERT_EQ(ShownAlerts().size(), 1u);
  EXPECT_EQ(ShownAlerts()[0].alertID, 404);
  const std::string text = AlertText(0);
  EXPECT_NE(text.find(mFolder.string().substr(0, 20)), std::string::npos) << text;
  EXPECT_NE(text.find("\u2026"), std::string::npos) << text;
  EXPECT_NE(text.find("/the file the link leads to.gif\u201D"), std::string::npos) << text;
  EXPECT_TRUE(doc->IsModified()) << "Cancel is the default";
  delete doc;
}

// The file was moved or deleted after it was opened or saved: Save says it makes a new file where the
// file was, and makes it only when the user agrees; Cancel leaves nothing and the document modified.
TEST_F(CGIFDocSaveTest, SavingAFileDeletedBehindTheProgramSaysItMakesANewFile) {
  for (const LDocument::SaveAnswer answer : {LDocument::answer_Cancel, LDocument::answer_Save}) {
    const bool saves = answer == LDocument::answer_Save;
    SCOPED_TRACE(saves ? "Save" : "Cancel");
    for (const auto& entry : fs::directory_iterator(mFolder)) fs::remove_all(entry.path());
    ClearShownAlerts();
    const fs::path path = Fixture("doc.gif");
    CGIFDoc* doc = Open(path);
    GlobalOf(*doc).mLoopCount = 8;
    doc->SetModified(true);
    fs::rename(path, mFolder / "moved.gif");
    bool answered = false;
    desk::SetPresentHook([this, saves, &answered] {
      if (answered || ShownAlerts().size() != 1 || !FrontWindow()) return;
      answered = true;
      if (saves) {
        Desktop().PostSpecialKey(host::kCharReturn);
      } else {
        Desktop().PostSpecialKey(host::kCharEscape);
      }
    });
    doc->DoSave();
    desk::SetPresentHook(nullptr);
    ASSERT_EQ(ShownAlerts().size(), 1u);
    EXPECT_EQ(ShownAlerts()[0].alertID, 405);
    const std::string text = AlertText(0);
    EXPECT_NE(text.find("\u201Cdoc.gif\u201D is no longer in the folder \u201C" + mFolder.string() + "\u201D"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("as a new file"), std::string::npos) << text;
    EXPECT_EQ(doc->IsModified(), !saves);
    EXPECT_EQ(fs::exists(path), saves);
    if (saves) {
      EXPECT_EQ(giftest::ReadGIF(path.string()).global->mLoopCount, 8);
      // The new file is the document's file now: the next save asks nothing.
      ClearShownAlerts();
      doc->SetModified(true);
      doc->DoSave();
      EXPECT_TRUE(ShownAlerts().empty());
      EXPECT_FALSE(doc->IsModified());
    }
    EXPECT_TRUE(Leftovers({"doc.gif", "moved.gif"}).empty());
    delete doc;
  }
}

TEST_F(CGIFDocSaveTest, OnlyANewFileGetsTheProgramsCreatorAndType) {
  auto setInfo = [](const fs::path& path, OSType creator, OSType type) {
    FSSpec spec;
    ASSERT_EQ(FSSpecFromPath(path.c_str(), &spec), noErr);
    FInfo info{};
    info.fdCreator = creator;
    info.fdType = type;
    ASSERT_EQ(HSetFInfo(spec.vRefNum, spec.parID, spec.name, &info), noErr);
  };
  auto infoOf = [](const fs::path& path) {
    FSSpec spec;
    FInfo info{};
    EXPECT_EQ(FSSpecFromPath(path.c_str(), &spec), noErr);
    EXPECT_EQ(FSpGetFInfo(&spec, &info), noErr);
    return std::pair(info.fdCreator, info.fdType);
  };
  const fs::path path = Fixture("doc.gif");
  const fs::path other = Fixture("other.gif");
  setInfo(path, FourCC("ABCD"), FourCC("WXYZ"));
  setInfo(other, FourCC("ABCD"), FourCC("WXYZ"));
  CGIFDoc* doc = Open(path);
  doc->SetModified(true);
  doc->DoSave();
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(infoOf(path), std::pair(FourCC("ABCD"), FourCC("WXYZ"))) << "Save keeps what the file had";

  gChosen = other.string();
  gReplacing = true;
  FSSpec spec;
  ASSERT_TRUE(doc->AskSaveAs(spec, false));
  EXPECT_EQ(infoOf(other), std::pair(FourCC("vUda"), FourCC("GIFf"))) << "Save As makes the program's file";
  EXPECT_TRUE(ShownAlerts().empty());
}

TEST_F(CGIFDocSaveTest, AFolderWhereTheFileShouldBeIsRefusedWithAMessageThatSaysSo) {
  struct Case {
    const char* what;
    bool saveAs;         // else a plain Save of the document's file
    const char* target;  // what the save writes to
    const char* setUp;   // "folder": a folder at target; "link": target is a link to a folder
  };
  const Case cases[] = {
      {"the document's file became a folder", false, "doc.gif", "folder"},
      {"the document's file became a link to a folder", false, "doc.gif", "link"},
      {"save as onto a folder", true, "dir.gif", "folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(mFolder)) fs::remove_all(entry.path());
    ClearShownAlerts();
    CGIFDoc* doc = Open(Fixture("doc.gif"));
    doc->SetModified(true);
    const fs::path target = mFolder / c.target;
    fs::remove(target);
    if (std::string(c.setUp) == "folder") {
      fs::create_directory(target);
    } else {
      fs::create_directory(mFolder / "elsewhere");
      fs::create_directory_symlink("elsewhere", target);
    }
    AnswerQuestionsWith(LDocument::answer_Save);
    if (c.saveAs) {
      gChosen = target.string();
      gReplacing = true;
      FSSpec spec;
      EXPECT_TRUE(doc->AskSaveAs(spec, true));
    } else {
      doc->DoSave();
    }
    ASSERT_EQ(AlertsWithID(300), 1u);
    ASSERT_FALSE(ShownAlerts()[0].texts.empty());
    EXPECT_EQ(ShownAlerts()[0].texts[0], QvErrorString(kQvErrIsFolder));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_TRUE(Leftovers({"doc.gif", "dir.gif", "elsewhere"}).empty());
    delete doc;
  }
}

// Runs body in a child process that has become user 65534; its exit status, or -1.
int AsNormalUser(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(100);
    _exit(body());
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Saving, Save As and Export into a folder the user may not write: the alert names the file.
TEST_F(CGIFDocSaveTest, APermissionRefusalNamesTheFile) {
  const fs::path locked = mFolder / "locked";
  fs::create_directory(locked);
  const fs::path path = locked / "doc.gif";
  fs::copy_file(fs::path(KINO_TEST_DATA) / "gif" / "muybridge.gif", path);
  ::chmod(locked.c_str(), 0555);
  CGIFDoc* doc = Open(path);
  AnswerQuestionsWith(LDocument::answer_Save);
  {
    // Root writes in read-only folders; the program is seen as any user sees it.
    const NoPermissionOverride asAUser;
    auto said = [&](const char* name) {
      if (ShownAlerts().size() != 1 || ShownAlerts()[0].texts.empty()) return std::string("no single alert");
      return ShownAlerts()[0].texts[0].find("\u201C" + std::string(name) +
                                            "\u201D could not be saved because you do not have permission") ==
                     std::string::npos
                 ? ShownAlerts()[0].texts[0]
                 : std::string();
    };
    ClearShownAlerts();
    doc->SetModified(true);
    doc->DoSave();
    EXPECT_EQ(said("doc.gif"), "") << "save";
    EXPECT_TRUE(doc->IsModified());

    ClearShownAlerts();
    gChosen = (locked / "copy.gif").string();
    FSSpec spec;
    EXPECT_TRUE(doc->AskSaveAs(spec, false));
    EXPECT_EQ(said("copy.gif"), "") << "save as";

    // The export's chooser starts beside the document's file.
    ClearShownAlerts();
    TypeKey("a", host::kModControl);
    TypeText("exported.gif");
    Desktop().PostSpecialKey(host::kCharReturn);
    EXPECT_TRUE(doc->ProcessCommand(cmd_KLExport, nullptr));
    EXPECT_EQ(said("exported.gif"), "") << "export";
  }
  ::chmod(locked.c_str(), 0755);
  EXPECT_EQ(Contents(path), Contents(fs::path(KINO_TEST_DATA) / "gif" / "muybridge.gif"));
  EXPECT_EQ(std::distance(fs::directory_iterator(locked), fs::directory_iterator()), 1) << "nothing made there";
  delete doc;
}

TEST_F(CGIFDocSaveTest, ANormalUserCannotSaveOverAFileTheyMayNotWriteAndKeepsAnotherUsersOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "becoming another user needs root";
  // A folder every user may write, as a shared folder is.
  std::string shared = (fs::temp_directory_path() / "kinoloop-shared-XXXXXX").string();
  ASSERT_NE(::mkdtemp(shared.data()), nullptr);
  ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
  struct Case {
    const char* what;
    uid_t owner;
    mode_t mode;
    bool saves;
  };
  const Case cases[] = {
      {"the user's own file, write-protected", 65534, 0444, false},
      {"another user's file the user may write", 0, 0666, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path path = fs::path(shared) / "doc.gif";
    fs::copy_file(fs::path(KINO_TEST_DATA) / "gif" / "muybridge.gif", path, fs::copy_options::overwrite_existing);
    ASSERT_EQ(::chown(path.c_str(), c.owner, c.owner), 0);
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    const std::string bytes = Contents(path);
    CGIFDoc* doc = Open(path);
    GlobalOf(*doc).mLoopCount = 5;
    doc->SetModified(true);
    ClearShownAlerts();
    AnswerQuestionsWith(LDocument::answer_Save);
    const int result = AsNormalUser([&] {
      doc->DoSave();
      if (c.saves) return ShownAlerts().empty() && !doc->IsModified() ? 0 : 1;
      if (ShownAlerts().size() != 1 || ShownAlerts()[0].texts.empty()) return 2;
      if (ShownAlerts()[0].texts[0].find("\u201Cdoc.gif\u201D could not be saved because you do not have permission") ==
          std::string::npos) {
        return 3;
      }
      return doc->IsModified() ? 0 : 4;
    });
    EXPECT_EQ(result, 0);
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, c.owner);
    EXPECT_EQ(info.st_mode & 07777, c.mode);
    if (c.saves) {
      EXPECT_EQ(giftest::ReadGIF(path.string()).global->mLoopCount, 5);
    } else {
      EXPECT_EQ(Contents(path), bytes);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(shared), fs::directory_iterator()), 1) << "nothing left beside it";
    delete doc;
  }
  fs::remove_all(shared);
}

// ---- closing and quitting

TEST_F(CGIFDocSaveTest, CloseAndQuitAskOnlyForChangesAndFollowTheAnswer) {
  using Answer = LDocument::SaveAnswer;
  const Answer answers[] = {LDocument::answer_Save, LDocument::answer_DontSave, LDocument::answer_Cancel};
  for (bool quitting : {false, true})
    for (bool modified : {false, true})
      for (bool savedBefore : {false, true})
        for (Answer answer : answers) {
          if (!modified && answer != LDocument::answer_Save) continue;  // nothing is asked
          SCOPED_TRACE(testing::Message() << (quitting ? "quit" : "close") << ", modified " << modified
                                          << ", saved before " << savedBefore << ", answer " << answer);
          for (const auto& entry : fs::directory_iterator(mFolder)) fs::remove_all(entry.path());
          ClearShownAlerts();
          const fs::path path = Fixture("doc.gif");
          const std::string original = Contents(path);
          CGIFDoc* doc = savedBefore ? Open(path) : New();
          GlobalOf(*doc).mLoopingFlag = 1;
          GlobalOf(*doc).mLoopCount = 7;
          doc->SetModified(modified);
          gChosen = (mFolder / "new.gif").string();
          gProposed.clear();
          AnswerQuestionsWith(answer);

          bool quitAllowed = true;
          if (quitting) {
            quitAllowed = doc->AttemptQuitSelf(kAEAsk);
          } else {
            doc->AttemptClose(true);
          }

          const bool asked = modified;
          const bool stays = modified && answer == LDocument::answer_Cancel;
          const bool saves = modified && answer == LDocument::answer_Save;
          EXPECT_EQ(AlertsWithID(quitting ? 401 : 402), asked ? 1u : 0u);
          EXPECT_EQ(ShownAlerts().size(), asked ? 1u : 0u);
          EXPECT_EQ(Alive(doc), stays);
          if (quitting) {
            EXPECT_EQ(quitAllowed, !stays);
          }
          if (stays) {
            EXPECT_TRUE(doc->IsModified());
          }
          EXPECT_EQ(gProposed.size(), saves && !savedBefore ? 1u : 0u) << "the save dialog runs for a new document";
          if (saves && savedBefore) {
            EXPECT_EQ(giftest::ReadGIF(path.string()).global->mLoopCount, 7);
          } else {
            EXPECT_EQ(Contents(path), original);
          }
          EXPECT_EQ(fs::exists(mFolder / "new.gif"), saves && !savedBefore);
          if (saves && !savedBefore) {
            EXPECT_EQ(giftest::ReadGIF(gChosen).global->mLoopCount, 7);
          }
          if (Alive(doc)) delete doc;
        }
}

// The save question names the document as the user knows it: a file by its whole name, also one
// longer than the catalogue name the window's title holds, and a new document by its title.
TEST_F(CGIFDocSaveTest, TheSaveQuestionNamesTheFileByItsWholeName) {
  const std::string longName = "Walk cycle of the horse at full gallop, frames 1 to 24, second try copy.gif";
  ASSERT_GT(longName.size(), 63u);
  struct Case {
    const char* what;
    std::string file;  // empty: a new document
  } const cases[] = {{"a short name", "doc.gif"}, {"a long name", longName}, {"a new document", ""}};
  for (bool quitting : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (quitting ? ", quitting" : ", closing"));
      ClearShownAlerts();
      CGIFDoc* doc = c.file.empty() ? New() : Open(Fixture(c.file));
      Str255 title;
      doc->GetDescriptor(title);
      const std::string expected =
          c.file.empty() ? std::string(reinterpret_cast<const char*>(title + 1), title[0]) : c.file;
      doc->SetModified(true);
      const bool shoot = !quitting && c.file == longName;
      desk::SetPresentHook([&, answered = false]() mutable {
        if (answered || ShownAlerts().empty()) return;
        answered = true;
        if (shoot) SaveScreen("save_question_whole_name");
        Desktop().PostSpecialKey(host::kCharEscape);
      });
      if (quitting) {
        EXPECT_FALSE(doc->AttemptQuitSelf(kAEAsk));
      } else {
        doc->AttemptClose(true);
      }
      desk::SetPresentHook(nullptr);
      ASSERT_EQ(ShownAlerts().size(), 1u);
      EXPECT_EQ(ShownAlerts()[0].alertID, quitting ? 401 : 402);
      std::string texts;
      for (const std::string& text : ShownAlerts()[0].texts) texts += text;
      EXPECT_NE(texts.find("\u201C" + expected + "\u201D"), std::string::npos) << texts;
      ASSERT_TRUE(Alive(doc));
      delete doc;
    }
  }

  // The question before saving over a file changed since it was opened asks by the whole name too.
  ClearShownAlerts();
  const fs::path path = Fixture(longName);
  CGIFDoc* doc = Open(path);
  doc->SetModified(true);
  std::ofstream(path, std::ios::binary) << "GIF89a";
  AnswerQuestionsWith(LDocument::answer_Save);
  doc->DoSave();
  ASSERT_EQ(ShownAlerts().size(), 1u);
  EXPECT_EQ(ShownAlerts()[0].alertID, 403);
  EXPECT_NE(ShownAlerts()[0].texts.at(0).find("\u201C" + longName + "\u201D"), std::string::npos)
      << ShownAlerts()[0].texts[0];
  delete doc;
}

TEST_F(CGIFDocSaveTest, ASaveThatDoesNotHappenStopsTheCloseOrQuitThatAskedForIt) {
  struct Case {
    const char* name;
    bool quitting;
    bool savedBefore;  // else the save dialog is cancelled
  };
  for (const Case& c : {Case{"close, disk full", false, true}, Case{"quit, disk full", true, true},
                        Case{"close, dialog cancelled", false, false}, Case{"quit, dialog cancelled", true, false}}) {
    SCOPED_TRACE(c.name);
    ClearShownAlerts();
    const fs::path path = Fixture("doc.gif");
    const std::string original = Contents(path);
    CGIFDoc* doc = c.savedBefore ? Open(path) : New();
    GlobalOf(*doc).mLoopCount = 7;
    doc->SetModified(true);
    gChosen.clear();
    AnswerQuestionsWith(LDocument::answer_Save);
    if (c.savedBefore) gWriteBudget = 100;
    if (c.quitting) {
      EXPECT_FALSE(doc->AttemptQuitSelf(kAEYes));
    } else {
      doc->AttemptClose(true);
    }
    gWriteBudget = -1;
    EXPECT_TRUE(Alive(doc));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(Contents(path), original);
    EXPECT_EQ(AlertsWithID(300), c.savedBefore ? 1u : 0u) << "the failed save says why";
    delete doc;
  }
}

// ---- export

TEST_F(CGIFDocSaveTest, ExportWritesAnOptimisedCopyThatLoopsAndPlaysAsTheDocumentAndLeavesTheDocumentAlone) {
  const fs::path path = Fixture("muybridge.gif");
  const std::string original = Contents(path);
  CGIFDoc* doc = Open(path);
  GlobalOf(*doc).mLoopingFlag = 1;
  GlobalOf(*doc).mLoopCount = 3;
  doc->SetModified(true);
  const Snapshot before(*doc);
  const std::set<std::string> files = Names(mFolder);

  // Cancelled: nothing is written and nothing is said.
  Desktop().PostSpecialKey(host::kCharEscape);
  ASSERT_TRUE(doc->ProcessCommand(cmd_KLExport, nullptr));
  EXPECT_EQ(Names(mFolder), files);
  EXPECT_TRUE(ShownAlerts().empty());

  // The chooser starts beside the document's file.
  const fs::path exported = mFolder / "exported.gif";
  TypeKey("a", host::kModControl);
  TypeText("exported.gif");
  Desktop().PostSpecialKey(host::kCharReturn);
  ASSERT_TRUE(doc->ProcessCommand(cmd_KLExport, nullptr));
  EXPECT_TRUE(ShownAlerts().empty());
  const giftest::FileValues file = giftest::ReadGIF(exported.string());
  ASSERT_EQ(file.code, 0u);
  EXPECT_EQ(file.width, doc->GetAnimPtr()->GetGlobalWidth());
  EXPECT_EQ(file.height, doc->GetAnimPtr()->GetGlobalHeight());
  EXPECT_EQ(file.global->mLoopingFlag, 1);
  EXPECT_EQ(file.global->mLoopCount, 3);
  const QvAnimation& anim = *doc->GetAnimPtr();
  const std::vector<Screen> expected = Play(anim.GetGlobalWidth(), anim.GetGlobalHeight(), LayersOf(*doc->GetAnimPtr()),
                                            Pack(*doc->GetBackgroundColor()));
  const QvGIFGlobalInfo& g = *file.global;
  const std::vector<Screen> shown =
      Play(file.width, file.height, LayersOf(file), Pack(g.mGlobalCT.GetTableColor(g.mBackgroundIndex)));
  ASSERT_EQ(shown.size(), expected.size());
  for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], expected[i]) << "after frame " << i;
  FSSpec exportedSpec;
  ASSERT_EQ(FSSpecFromPath(exported.c_str(), &exportedSpec), noErr);
  FInfo info{};
  ASSERT_EQ(FSpGetFInfo(&exportedSpec, &info), noErr);
  EXPECT_EQ(info.fdCreator, FourCC("vUda"));
  EXPECT_EQ(info.fdType, FourCC("GIFf"));

  // The document keeps its file, title, changes and flag.
  EXPECT_TRUE(Snapshot(*doc) == before);
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(TitleOf(*doc), "muybridge.gif");
  EXPECT_EQ(Contents(path), original);
  doc->DoSave();
  EXPECT_EQ(giftest::ReadGIF(path.string()).global->mLoopCount, 3) << "Save still writes the document's own file";
  EXPECT_LE(fs::file_size(exported), fs::file_size(path)) << "the export is optimised";
}

// Export Optimised over the document's own file, the Replace agreed in the chooser: the export is the
// program's own write, so a later Save writes without asking. Another document of the same file still
// asks, as its file is no longer what it opened.
TEST_F(CGIFDocSaveTest, AnExportOverTheDocumentsOwnFileIsNotTakenForAnotherProgramsChange) {
  struct Case {
    const char* what;
    bool throughALink;  // the document was opened through a link; the export names the file itself
  };
  for (const Case c : {Case{"the document's own name", false}, Case{"the file the document's link names", true}}) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(mFolder)) fs::remove_all(entry.path());
    ClearShownAlerts();
    const fs::path path = Fixture("doc.gif");
    fs::path opened = path;
    if (c.throughALink) {
      opened = mFolder / "link.gif";
      fs::create_symlink("doc.gif", opened);
    }
    CGIFDoc* doc = Open(opened);
    CGIFDoc* other = Open(opened);
    GlobalOf(*doc).mLoopCount = 8;
    doc->SetModified(true);
    // The chooser starts beside the document's file; its Replace question is answered Replace.
    bool replaced = false;
    desk::SetPresentHook([this, &replaced] {
      if (replaced || FrontWindow() == nullptr || GetWindowKind(FrontWindow()) != dialogKind) return;
      DialogItemType type = 0;
      Handle item = nullptr;
      Rect box{};
      GetDialogItem(GetDialogFromWindow(FrontWindow()), 3, &type, &item, &box);
      if ((type & 0x7F) != kStaticTextDialogItem || item == nullptr) return;
      Str255 text{};
      GetDialogItemText(item, text);
      if (std::string(reinterpret_cast<const char*>(text + 1), text[0]).find("already exists") == std::string::npos) {
        return;
      }
      replaced = true;
      ClickItem(2);
    });
    TypeKey("a", host::kModControl);
    TypeText("doc.gif");
    Desktop().PostSpecialKey(host::kCharReturn);
    ASSERT_TRUE(doc->ProcessCommand(cmd_KLExport, nullptr));
    desk::SetPresentHook(nullptr);
    ASSERT_TRUE(replaced);
    EXPECT_TRUE(ShownAlerts().empty());
    EXPECT_EQ(giftest::ReadGIF(path.string()).global->mLoopCount, 8) << "the export was written";
    EXPECT_TRUE(doc->IsModified()) << "an export leaves the document's flag";

    doc->DoSave();
    EXPECT_TRUE(ShownAlerts().empty()) << AlertText(0);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(fs::is_symlink(opened), c.throughALink);

    AnswerQuestionsWith(LDocument::answer_Save);
    other->SetModified(true);
    other->DoSave();
    EXPECT_EQ(AlertsWithID(403), 1u);
    EXPECT_TRUE(other->IsModified()) << "Cancel is the default";
    desk::SetPresentHook(nullptr);
    delete other;
    delete doc;
  }
}

// The export speaks of "Optimised", as its menu item does: in the chooser's message and in the
// progress of the write.
TEST_F(CGIFDocSaveTest, TheExportSpellsOptimisedAsItsMenuItemDoes) {
  CGIFDoc* doc = Open(Fixture("muybridge.gif"));
  std::string message;
  desk::SetPresentHook([this, &message] {
    DialogRef chooser = FrontWindow() != nullptr ? GetDialogFromWindow(FrontWindow()) : nullptr;
    if (chooser == nullptr || !message.empty()) return;
    DialogItemType type = 0;
    Handle item = nullptr;
    Rect box{};
    GetDialogItem(chooser, 3, &type, &item, &box);
    Str255 text{0};
    if (item != nullptr) GetDialogItemText(item, text);
    message.assign(reinterpret_cast<const char*>(text + 1), text[0]);
    SaveScreen("nav_export");
  });
  struct RunTexts : QvProgressIndicator {
    void TaskStart(QvProgressTask* task) override { texts.push_back(task->GetDescStr()); }
    void TaskReset(QvProgressTask*) override {}
    void TaskDone(QvProgressTask*) override {}
    bool TaskUpdate(QvProgressTask*) override { return false; }
    void TaskAbort(QvProgressTask*, QvErrorCode) override {}
    std::vector<std::string> texts;
  } indicator;
  QvProgressTask task(&indicator);
  QvProgressTask* saved = QvProgress::GetProgressTask();
  QvProgress::SetProgressTask(&task);
  // The chooser starts beside the document's file.
  TypeKey("a", host::kModControl);
  TypeText("exported.gif");
  Desktop().PostSpecialKey(host::kCharReturn);
  ASSERT_TRUE(doc->ProcessCommand(cmd_KLExport, nullptr));
  QvProgress::SetProgressTask(saved);
  desk::SetPresentHook(nullptr);
  EXPECT_EQ(message, "Export Optimised GIF image to:");
  EXPECT_NE(std::find(indicator.texts.begin(), indicator.texts.end(), "Exporting Optimised GIF file..."),
            indicator.texts.end());
  EXPECT_TRUE(fs::exists(mFolder / "exported.gif"));
  EXPECT_TRUE(ShownAlerts().empty());
}

TEST_F(CGIFDocSaveTest, AFailedExportLeavesNothingAndIsReported) {
  CGIFDoc* doc = Open(Fixture("muybridge.gif"));
  const std::set<std::string> files = Names(mFolder);
  AnswerQuestionsWith(LDocument::answer_Save);
  gWriteBudget = 500;
  TypeKey("a", host::kModControl);
  TypeText("exported.gif");
  Desktop().PostSpecialKey(host::kCharReturn);
  ASSERT_TRUE(doc->ProcessCommand(cmd_KLExport, nullptr));
  gWriteBudget = -1;
  EXPECT_EQ(AlertsWithID(300), 1u);
  EXPECT_EQ(Names(mFolder), files) << "neither the file nor a temporary one is left";
  EXPECT_FALSE(doc->IsModified());
}

// ---- the program told to end by a signal

// In the program's own process: on the first pass that finds the document open, it is changed and
// saved. With afterBytes 0 or more the signal comes part-way through that save, else once it is done.
// With killAtStep set, the program kills itself just before that step of the save (gKillAtStep).
class SaveOnFirstPass : public LPeriodical {
 public:
  SaveOnFirstPass(int signal, long afterBytes, long killAtStep)
      : mSignal(signal), mAfterBytes(afterBytes), mKillAtStep(killAtStep) {
    StartRepeating();
  }
  void SpendTime(const EventRecord&) override {
    if (mDone || LDocument::GetDocumentList().empty()) return;
    mDone = true;
    auto* doc = dynamic_cast<CGIFDoc*>(LDocument::GetDocumentList().front());
    if (doc == nullptr) _exit(90);
    GlobalOf(*doc).mLoopCount = 9;
    doc->SetModified(true);
    if (mAfterBytes >= 0) {
      gSignal = mSignal;
      gSignalAfter = mAfterBytes;
    }
    gKillAtStep = mKillAtStep;
    doc->DoSave();
    gKillAtStep = 0;
    if (mAfterBytes < 0) ::raise(mSignal);
  }

 private:
  int mSignal;
  long mAfterBytes;
  long mKillAtStep;
  bool mDone = false;
};

// The program as its entry point runs it, in a child process on a headless desktop, with the file on
// its command line. Answers the child's wait status, or -1 when it had not ended after two minutes
// (it is killed then).
int RunProgramSaving(const fs::path& home, const fs::path& file, int signal, long afterBytes, long killAtStep = 0) {
  const pid_t pid = fork();
  if (pid == 0) {
    host::StartHeadless(640, 480);
    SetHomeFolderForTesting(home.c_str());
    SaveOnFirstPass saver(signal, afterBytes, killAtStep);
    const std::string path = file.string();
    const char* argv[] = {"kinoloop", path.c_str()};
    _exit(KinoloopMain(2, argv));
  }
  return WaitForChild(pid, std::chrono::minutes(2));
}

class SaveSignalsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string home = (fs::temp_directory_path() / "kinoloop-signals-XXXXXX").string();
    ASSERT_NE(::mkdtemp(home.data()), nullptr);
    mHome = home;
    fs::create_directory(mHome / "gifs");
    mFile = mHome / "gifs" / "doc.gif";
    fs::copy_file(fs::path(KINO_TEST_DATA) / "gif" / "muybridge.gif", mFile);
    mOriginal = Contents(mFile);
  }
  void TearDown() override { fs::remove_all(mHome); }

  std::vector<std::string> FolderNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(mFile.parent_path())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path mHome;
  fs::path mFile;
  std::string mOriginal;
};

TEST_F(SaveSignalsTest, ATerminationSignalEndsTheProgramAsQuitWithoutSavingAndLeavesNoTemporaryFile) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    // Part-way through the save: the save does not happen, and nothing of it is left.
    const int status = RunProgramSaving(mHome, mFile, signal, 3000);
    ASSERT_NE(status, -1) << "the program did not end";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    EXPECT_EQ(Contents(mFile), mOriginal);
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"doc.gif"});
  }
  // The signal comes once the save is done: the program ends the same way, and the saved file stays.
  const int status = RunProgramSaving(mHome, mFile, SIGTERM, -1);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
  EXPECT_EQ(giftest::ReadGIF(mFile.string()).global->mLoopCount, 9);
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"doc.gif"});
}

TEST_F(SaveSignalsTest, ASaveRemovesWhatAKilledProgramLeftInItsFolder) {
  // Nothing can run on SIGKILL: the temporary file stays...
  const int killed = RunProgramSaving(mHome, mFile, SIGKILL, 3000);
  ASSERT_TRUE(WIFSIGNALED(killed) && WTERMSIG(killed) == SIGKILL) << "wait status " << killed;
  EXPECT_EQ(Contents(mFile), mOriginal);
  const std::vector<std::string> left = FolderNames();
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].rfind(".kinoloop-", 0), 0u) << left[0];
  EXPECT_GT(fs::file_size(mFile.parent_path() / left[0]), 0u);
  // ...until the next save in that folder.
  const int status = RunProgramSaving(mHome, mFile, SIGTERM, -1);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"doc.gif"});
  EXPECT_EQ(giftest::ReadGIF(mFile.string()).global->mLoopCount, 9);
}

// A file with a second name is rewritten in place, so a kill part-way through the rewrite damages it
// under both names. At every step of such a save, killed there: the old contents are whole somewhere —
// in the file, or in a complete copy aside, never only in a partial one — and the next look at the
// folder shows that copy to the user under a name they see; what a killed save left half-made goes with
// the next save.
TEST_F(SaveSignalsTest, AKillAtAnyStepOfAnInPlaceSaveLeavesTheOldContentsWholeWhereTheUserIsShown) {
  // A comment of 300 KB before the trailer, which the document keeps: the file and what a save writes
  // take several writes each, so that kills fall between them.
  ASSERT_EQ(mOriginal.back(), ';');
  std::string comment = "\x21\xFE";
  for (int block = 0; block < 1200; ++block) comment += char(255) + std::string(255, char('a' + block % 26));
  comment += '\0';
  mOriginal.insert(mOriginal.size() - 1, comment);
  std::ofstream(mFile, std::ios::binary | std::ios::trunc) << mOriginal;
  const fs::path second = mFile.parent_path() / "second.gif";
  fs::create_hard_link(mFile, second);
  struct stat linked;
  ASSERT_EQ(::stat(mFile.c_str(), &linked), 0);
  // Puts the old contents back into the one file both names share, and nothing else in the folder.
  auto reset = [&] {
    for (const std::string& name : FolderNames()) {
      if (name != "doc.gif" && name != "second.gif") fs::remove(mFile.parent_path() / name);
    }
    std::ofstream(mFile, std::ios::binary | std::ios::trunc) << mOriginal;
  };
  auto spec = [&] {
    FSSpec out{};
    EXPECT_EQ(FSSpecFromPath(mFile.c_str(), &out), noErr);
    return out;
  };

  // What the save writes, from one that is left to finish.
  ASSERT_EQ(RunProgramSaving(mHome, mFile, SIGTERM, -1), 0);
  const std::string saved = Contents(mFile);
  ASSERT_NE(saved, mOriginal);

  int completed = 0;
  int damaged = 0;
  int keptShown = 0;
  for (long step = 1; step < 500; ++step) {
    SCOPED_TRACE("killed before step " + std::to_string(step));
    reset();
    const int status = RunProgramSaving(mHome, mFile, SIGTERM, -1, step);
    ASSERT_NE(status, -1) << "the program did not end";
    if (WIFEXITED(status)) {
      // The save ran to its end before that step came: every step has been tried.
      ASSERT_EQ(WEXITSTATUS(status), 0);
      EXPECT_EQ(Contents(mFile), saved);
      EXPECT_EQ(FolderNames(), (std::vector<std::string>{"doc.gif", "second.gif"}));
      completed = int(step);
      break;
    }
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "wait status " << status;
    struct stat now;
    ASSERT_EQ(::stat(second.c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, linked.st_ino) << "the second name still names the file";
    EXPECT_EQ(now.st_nlink, 2u);

    const std::string contents = Contents(mFile);
    const bool whole = contents == mOriginal || contents == saved;
    std::vector<std::string> copies;
    for (const std::string& name : FolderNames()) {
      if (name.ends_with(".old")) {
        copies.push_back(name);
        EXPECT_EQ(Contents(mFile.parent_path() / name), mOriginal) << name << ": a copy aside is whole or absent";
      }
    }
    if (!whole) {
      ++damaged;
      EXPECT_EQ(copies.size(), 1u) << "a damaged file has its copy aside";
    }

    // The next open or save there: a copy the file still matches goes; another is shown.
    const FSSpec doc = spec();
    const std::vector<KeptCopy> shown = RecoverKeptCopies(&doc);
    if (copies.empty() || contents == mOriginal) {
      EXPECT_TRUE(shown.empty());
    } else {
      ++keptShown;
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].original, "doc.gif");
      EXPECT_EQ(shown[0].path, (mFile.parent_path() / "doc (kept copy).gif").string());
      EXPECT_EQ(Contents(shown[0].path), mOriginal);
      fs::remove(shown[0].path);
    }
    // Left now: at most the killed process's temporary files, which the next save removes.
    std::vector<std::string> left = FolderNames();
    if (left.size() > 2) {
      for (const std::string& name : left) {
        if (name != "doc.gif" && name != "second.gif") {
          EXPECT_FALSE(name.ends_with(".old")) << name;
        }
      }
      std::ofstream(mFile, std::ios::binary | std::ios::trunc) << mOriginal;
      const int next = RunProgramSaving(mHome, mFile, SIGTERM, -1);
      EXPECT_TRUE(WIFEXITED(next) && WEXITSTATUS(next) == 0) << "wait status " << next;
      EXPECT_EQ(FolderNames(), (std::vector<std::string>{"doc.gif", "second.gif"}));
    }
  }
  RecordProperty("steps", completed);
  RecordProperty("damaged", damaged);
  RecordProperty("shown", keptShown);
  EXPECT_GT(completed, 10) << "a save takes that many steps at least";
  EXPECT_GT(damaged, 0) << "some steps fall inside the rewrite";
  EXPECT_GE(keptShown, damaged);
}

}  // namespace
