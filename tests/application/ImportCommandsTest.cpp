// The document's import and transition commands run as the user runs them: the chooser answered
// with keys, the option dialogs answered, and the frames checked where they land. Each import is
// one undo step that removes exactly its frames; a cancel anywhere leaves the document and the undo
// as they were.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DocTestFrames.h"
#include "ImportFilesSupport.h"
#include "InsertTestSupport.h"
#include "application/actions/CKLImportQuickTime.h"
#include "application/actions/KLMovieSamples.h"
#include "application/actions/KLRunInsertion.h"
#include "application/app/QvHandleError.h"
#include "application/commands/KLImportCommands.h"
#include "application/commands/KLTransitionCommand.h"
#include "lattice_lib/VFile.h"
#include "platform/toolbox/MacNavigation.h"
#include "qvcode2/files/QvFileLocator.h"
#include "qvcode2/image/QvGWorldImage.h"
#include "qvcode2/image/QvImgFmtGlobalInfo.h"
#include "qvcode2/quicktime/QvQuickTime.h"
#include "support/Corpus.h"
#include "support/TestMovies.h"

namespace {

using namespace inserttest;
using Step = DialogAnswers::Step;

class ImportCommandsTest : public InsertTest {
 protected:
  void SetUp() override {
    InsertTest::SetUp();
    mFolder = fs::path(HomeFolder()) / "imports";
    fs::create_directories(mFolder);
    NavSetStartFolderForTesting(mFolder.string());
  }
  void TearDown() override {
    NavSetStartFolderForTesting("");
    InsertTest::TearDown();
  }

  // A GIF file of frames labelled as given (each 4 x 3, filled with its label).
  void WriteGIF(const std::string& name, const std::vector<u8>& labels) {
    auto* doc = new CGIFDoc(mApp.get(), nullptr);
    QvAnimation* animation = doc->GetAnimPtr();
    animation->SetGlobalSize(100, 100);
    for (u8 label : labels) animation->Append(MakeFrame(label, 4, 3, label, 0), 0);
    FSSpec spec{};
    FSSpecFromPath((mFolder / name).c_str(), &spec);
    doc->DoAESave(spec, FourCC("GIFf"));
    Close(doc);
  }
  // A movie of `frames` 33 x 17 frames, one every tenth of a second; what failed, or nothing.
  std::string WriteMovie(const std::string& name, int frames) const {
    movietest::MovieSpec spec;
    spec.pts.clear();
    for (int k = 0; k < frames; ++k) spec.pts.push_back(k);
    return movietest::WriteMovie((mFolder / name).string(), spec);
  }
  QvFileLocation Location(const std::string& name) const { return importtest::LocationOf(mFolder / name); }

  // Chooses the file whose name starts with `typed` in the chooser, then runs `then`.
  static std::vector<Step> Choose(const std::string& typed, std::vector<Step> then = {}) {
    std::vector<Step> steps = {[typed] {
                                 for (char c : typed) Host().PostKey(std::string(1, c));
                               },
                               [] { Return(); }};
    steps.insert(steps.end(), then.begin(), then.end());
    return steps;
  }

  // Sizes of the frames from index `at` on, "w x h" each.
  static std::vector<std::string> Sizes(CGIFDoc* doc, u32 at, u32 count) {
    std::vector<std::string> out;
    for (u32 k = at; k < at + count && k < doc->GetAnimPtr()->GetCount(); ++k) {
      out.push_back(std::to_string(Frame(doc, k).GetWidth()) + "x" + std::to_string(Frame(doc, k).GetHeight()));
    }
    return out;
  }

  // Undo gives back the document as it was, redo the import.
  void ExpectOneUndoStep(CGIFDoc* doc, const std::string& before) {
    const std::string after = State(doc);
    EXPECT_NE(after, before);
    Toggle(doc);
    EXPECT_EQ(State(doc), before) << "undo removes exactly the import";
    Toggle(doc);
    EXPECT_EQ(State(doc), after);
  }

  fs::path mFolder;
};

}  // namespace

TEST_F(ImportCommandsTest, AGIFFileIsInsertedAtTheInsertionPointAsOneStep) {
  WriteGIF("two.gif", {7, 8});
  WriteGIF("empty.gif", {});
  CGIFDoc* doc = MakeDoc(5);
  Select(doc, {1});
  doc->SetModified(false);
  const std::string before = State(doc);
  Answer(Choose("tw"));
  KLImportGIF(*doc, doc->GetAnimPtr()->GetInsertionPoint(), 1, 1, nullptr);
  EXPECT_EQ(Order(doc), "0 1 7 8 2 3 4");
  EXPECT_EQ(Selected(doc), "2 3");
  EXPECT_EQ(UndoText(doc), "Undo Import GIF");
  EXPECT_TRUE(ShownAlerts().empty());
  ExpectOneUndoStep(doc, before);

  // A given file needs no chooser; one without frames inserts nothing and makes no step.
  Toggle(doc);
  doc->PostAction(nullptr);
  QvFileLocation empty = Location("empty.gif");
  KLImportGIF(*doc, 0, 0, 0, &empty);
  EXPECT_EQ(Order(doc), "0 1 2 3 4");
  EXPECT_EQ(UndoText(doc), "Can't Undo");
  QvFileLocation two = Location("two.gif");
  KLImportGIF(*doc, 0, 0, 0, &two);
  EXPECT_EQ(Order(doc), "7 8 0 1 2 3 4");
  Close(doc);
}

TEST_F(ImportCommandsTest, StillImagesOfEveryFormatAreInsertedOneFrameEachAsOneStep) {
  KINO_REQUIRE_CORPUS("");
  const fs::path root = corpus::Folder("");
  const std::vector<fs::path> files = {
      root / "bmp/pillow/g/pal8.bmp", root / "png/pngsuite/basn2c08.png",   root / "jpeg/pillow/hopper.jpg",
      root / "pcx/pillow/pil184.pcx", root / "tga/pillow/1x1_l_bl_raw.tga", root / "tiff/pillow/compression.tif",
      root / "psd/pillow/hopper.psd",
  };
  std::vector<std::string> expected;
  for (const fs::path& file : files) {
    fs::copy_file(file, mFolder / file.filename());
  }
  WriteGIF("frames.gif", {3, 4});
  {
    std::unique_ptr<QvRGBImage> raw(Gradient(5, 4));
    WriteRGBImage(importtest::WriteFileAt(mFolder / "raw.rgb", ""), raw.get());
  }
  // The chooser lists the files by name; each reads as the format detection reads it.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(mFolder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::unique_ptr<QvImage> image(ReadImage(Location(name), nullptr));
    expected.push_back(std::to_string(image->GetWidth()) + "x" + std::to_string(image->GetHeight()));
  }
  SetPref("sldi", 0);
  CGIFDoc* doc = MakeDoc(2);
  doc->SetModified(false);
  const std::string before = State(doc);
  Answer({[] { Host().PostKey("a", host::kModControl); }, [] { Return(); }});
  KLImportMultiple(*doc);
  EXPECT_EQ(doc->GetAnimPtr()->GetCount(), 2 + names.size());
  EXPECT_EQ(Sizes(doc, 2, u32(names.size())), expected);
  EXPECT_EQ(UndoText(doc), "Undo Import Files");
  ExpectOneUndoStep(doc, before);
  Close(doc);
}

TEST_F(ImportCommandsTest, PhotoshopLayersAreInsertedAsTheDialogSays) {
  using importtest::PSDLayer;
  fs::path file = mFolder / "layers.psd";
  std::ofstream(file, std::ios::binary) << importtest::PSDDocument(
      6, 4,
      {PSDLayer(0, 0, 6, 4, "RRRRRR/RRRRRR/RRRRRR/RRRRRR"), PSDLayer(1, 1, 4, 3, "GGG/GGG", "990/990"),
       PSDLayer(4, 2, 8, 6, "BBBB/BBBB/BBBB/BBBB")});
  struct Case {
    const char* what;
    std::vector<Step> dialog;
    std::string second;
  };
  const Case cases[] = {
      {"cumulative", {[] { Return(); }}, "GGR/GGR"},
      {"one by one", {[] { DialogAnswers::Click(4); }, [] { Return(); }}, "GGW/GGW"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CGIFDoc* doc = MakeDoc(3);
    doc->SetBackgroundColor({255, 255, 255});
    doc->SetModified(false);
    const std::string before = State(doc);
    Answer(Choose("lay", c.dialog));
    KLImportPICS(*doc);
    ASSERT_EQ(doc->GetAnimPtr()->GetCount(), 6u);
    EXPECT_EQ(PlacesOf(*doc).back(), std::make_pair(4, 2));
    EXPECT_EQ(importtest::Letters(*Shown(&Frame(doc, 4))), c.second);
    EXPECT_EQ(UndoText(doc), "Undo Import Photoshop Layers");
    ExpectOneUndoStep(doc, before);
    Close(doc);
  }
}

TEST_F(ImportCommandsTest, TheLogicalScreenGrowsToHoldEveryLayerWhereItLies) {
  using importtest::PSDLayer;
  std::string ten(10, 'R');
  std::string square;
  for (int y = 0; y < 10; ++y) square += (y ? "/" : "") + ten;
  std::ofstream(mFolder / "wide.psd", std::ios::binary)
      << importtest::PSDDocument(120, 10, {PSDLayer(0, 0, 10, 10, square), PSDLayer(110, 0, 120, 10, square)});
  CGIFDoc* doc = MakeDoc(1);
  const std::string before = State(doc);
  Answer(Choose("wide", {[] { Return(); }}));
  KLImportPICS(*doc);
  EXPECT_EQ(doc->GetAnimPtr()->GetGlobalWidth(), 120u) << "the second layer's right edge, not its width";
  EXPECT_EQ(doc->GetAnimPtr()->GetGlobalHeight(), 100u);
  EXPECT_EQ(PlacesOf(*doc), (Places{{0, 0}, {0, 0}, {110, 0}}));
  ExpectOneUndoStep(doc, before);
  Close(doc);
}

TEST_F(ImportCommandsTest, AMovieIsSampledAsTheDialogSays) {
  ASSERT_EQ(WriteMovie("ten.mkv", 10), "");
  struct Case {
    const char* what;
    std::vector<Step> dialog;
    std::vector<std::string> sizes;
  };
  const Case cases[] = {
      {"four samples", {[] { SetText(13, "4"), Return(); }}, {"33x17", "33x17", "33x17", "33x17"}},
      {"every third frame at half size",
       {[] { SetText(9, "50"), DialogAnswers::Click(12); }, [] { Return(); }},
       {"16x8", "16x8", "16x8"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CGIFDoc* doc = MakeDoc(2);
    doc->SetModified(false);
    const std::string before = State(doc);
    Answer(Choose("ten", c.dialog));
    KLImportQuickTime(*doc);
    EXPECT_EQ(Sizes(doc, 2, 10), c.sizes);
    EXPECT_EQ(UndoText(doc), "Undo Import Movie");
    EXPECT_TRUE(ShownAlerts().empty());
    ExpectOneUndoStep(doc, before);
    Close(doc);
  }
}

// A movie box scaled to nothing gives pictures without pixels. They never become frames, whatever
// let the scale through: the import is reported as bad data and leaves no frame and no undo step.
TEST_F(ImportCommandsTest, AMovieScaledToNothingInsertsNoEmptyFrames) {
  ASSERT_EQ(WriteMovie("two.mkv", 2), "");
  for (bool global : {false, true}) {
    SCOPED_TRACE(global ? "one global palette" : "a palette per frame");
    SetPref("pal1", global ? 0 : 1);
    CGIFDoc* doc = MakeDoc(2);
    doc->SetModified(false);
    const std::string before = State(doc);
    QvQuickTime movie;
    movie.MovieFromFile(Location("two.mkv"));
    movie.SetVisualDimensions(QvQTScaleMovieSize({33, 17}, 1));
    AnswerAlerts(global ? "" : "alert_movie_without_pixels");
    ClearShownAlerts();
    KLRunInsertion(*doc, new CKLImportQuickTime(movie.OrphanMovie(), kQvQTSpreadSamples, 2,
                                                CQvKLAction::kActionStringsID, CKLImportQuickTime::kItem, doc));
    desk::SetPresentHook(nullptr);
    EXPECT_EQ(State(doc), before);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(UndoText(doc), "Can't Undo");
    ASSERT_EQ(ShownAlerts().size(), 1u);
    ASSERT_GE(ShownAlerts()[0].texts.size(), 2u);
    EXPECT_EQ(ShownAlerts()[0].texts[1], "Error 28 Mac Error #0");
    Close(doc);
  }
}

TEST_F(ImportCommandsTest, AMovieOnOneAdjustedGlobalPaletteShowsItsPictures) {
  SetPref("pal1", 0);
  ASSERT_EQ(WriteMovie("ten.mkv", 10), "");
  CGIFDoc* doc = MakeDoc(2);
  const std::string before = State(doc);
  Answer(Choose("ten", {[] { SetText(13, "4"), Return(); }}));
  KLImportQuickTime(*doc);
  ASSERT_EQ(doc->GetAnimPtr()->GetCount(), 6u);
  EXPECT_EQ(Global(doc).mGlobalCTFlag, 1);
  // The pictures the import took, fetched again from the movie.
  QvQuickTime movie;
  movie.MovieFromFile(Location("ten.mkv"));
  KLMovieSamples samples(movie, kQvQTSpreadSamples, 4);
  for (u32 i = 0; i < 4; ++i) {
    EXPECT_EQ(Record(doc, 2 + i).mLocalCTFlag, 0) << i;
    std::unique_ptr<QvRGBImage> picture(samples.GetMovieImage(i));
    EXPECT_GT(Psnr(*Shown(&Frame(doc, 2 + i)), *picture), 25.0) << i;
  }
  ExpectOneUndoStep(doc, before);
  Close(doc);
}

// On one adjusted global palette the movie import remaps the document's frames under its own text,
// and a cancel there leaves everything as it was.
TEST_F(ImportCommandsTest, AMovieImportCancelledWhileRequantizingLeavesTheDocument) {
  SetPref("pal1", 0);
  ASSERT_EQ(WriteMovie("five.mkv", 5), "");
  CGIFDoc* doc = MakeDoc(3);
  doc->SetModified(false);
  const std::string before = State(doc);
  CancellingIndicator indicator("Requantizing...");
  ProgressScope scope(&indicator);
  ClearShownAlerts();
  Answer(Choose("five", {[] { SetText(13, "3"), Return(); }}));
  QvRunReportingErrors([&] { KLImportQuickTime(*doc); });
  EXPECT_EQ(State(doc), before);
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(UndoText(doc), "Can't Undo");
  EXPECT_TRUE(ShownAlerts().empty());
  Close(doc);
}

TEST_F(ImportCommandsTest, ACancelAnywhereLeavesTheDocumentAndNoUndoStep) {
  WriteGIF("two.gif", {7, 8});
  std::ofstream(mFolder / "layers.psd", std::ios::binary)
      << importtest::PSDDocument(2, 2, {importtest::PSDLayer(0, 0, 2, 2, "RG/BY")});
  ASSERT_EQ(WriteMovie("five.mkv", 5), "");
  struct Case {
    const char* what;
    std::vector<Step> steps;
    const char* cancelledRun;
    std::function<void(CGIFDoc*)> command;
  };
  const auto gif = [](CGIFDoc* doc) { KLImportGIF(*doc, doc->GetAnimPtr()->GetInsertionPoint(), 1, 1, nullptr); };
  const Case cases[] = {
      {"the GIF chooser", {[] { Escape(); }}, "", gif},
      {"the files chooser", {[] { Escape(); }}, "", [](CGIFDoc* doc) { KLImportMultiple(*doc); }},
      {"the Photoshop chooser", {[] { Escape(); }}, "", [](CGIFDoc* doc) { KLImportPICS(*doc); }},
      {"the movie chooser", {[] { Escape(); }}, "", [](CGIFDoc* doc) { KLImportQuickTime(*doc); }},
      {"the layer dialog", Choose("lay", {[] { Escape(); }}), "", [](CGIFDoc* doc) { KLImportPICS(*doc); }},
      {"the movie dialog", Choose("five", {[] { Escape(); }}), "", [](CGIFDoc* doc) { KLImportQuickTime(*doc); }},
      {"reading the GIF file", Choose("two"), "Importing GIF file...", gif},
      {"the movie's palettes", Choose("five", {[] { SetText(13, "3"), Return(); }}), "Quantizing...",
       [](CGIFDoc* doc) { KLImportQuickTime(*doc); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CGIFDoc* doc = MakeDoc(3);
    doc->SetModified(false);
    const std::string before = State(doc);
    CancellingIndicator indicator(c.cancelledRun);
    ProgressScope scope(&indicator);
    ClearShownAlerts();
    Answer(c.steps);
    // As the command handler runs it: a cancel raised out of the command shows nothing.
    QvRunReportingErrors([&] { c.command(doc); });
    EXPECT_EQ(State(doc), before);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(UndoText(doc), "Can't Undo");
    EXPECT_TRUE(ShownAlerts().empty());
    EXPECT_EQ(UDesktop::GetDeactivateCount(), 0);
    Close(doc);
  }
}

TEST_F(ImportCommandsTest, SmallFilesClaimingHugeImagesAreReportedAndLeaveTheDocument) {
  // The readers refuse what these few hundred bytes claim before making it: one alert with the
  // reader's error, the document as it was and no undo step.
  const std::string finds = std::string(KINO_TEST_DATA) + "/fuzz/";
  for (const char* file : {"jpeg_reader/finds-jpeg_reader-oom.jpg", "tiff_reader/finds-tiff_reader-slow.tif",
                           "psd_reader/finds-psd_reader-oom.psd", "psd_layers/finds-psd_layers-oom.psd"})
    fs::copy_file(finds + file, mFolder / fs::path(file).filename());
  const std::string endOfFile =
      "The file operation could not be performed because of an unexpected end of file error.";
  const std::string dataError = "The operation could not be completed because of a data error.";
  const auto files = [](CGIFDoc* doc) { KLImportMultiple(*doc); };
  const auto layers = [](CGIFDoc* doc) { KLImportPICS(*doc); };
  struct Case {
    const char* typed;
    std::vector<Step> after;
    std::function<void(CGIFDoc*)> command;
    std::string message;
  } const cases[] = {
      {"finds-j", {}, files, endOfFile},
      {"finds-t", {}, files, endOfFile},
      {"finds-psd_r", {}, files, dataError},
      {"finds-psd_l", {[] { Return(); }}, layers, dataError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    CGIFDoc* doc = MakeDoc(3);
    doc->SetModified(false);
    const std::string before = State(doc);
    ClearShownAlerts();
    std::vector<Step> steps = c.after;
    steps.push_back([] { Return(); });  // the alert
    Answer(Choose(c.typed, steps));
    QvRunReportingErrors([&] { c.command(doc); });
    EXPECT_EQ(State(doc), before);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(UndoText(doc), "Can't Undo");
    ASSERT_EQ(ShownAlerts().size(), 1u);
    std::string texts;
    for (const std::string& t : ShownAlerts()[0].texts) texts += t;
    EXPECT_NE(texts.find(c.message), std::string::npos) << texts;
    Close(doc);
  }
}

TEST_F(ImportCommandsTest, ATransitionFillsTheGapBetweenTwoFramesWithTheAskedNumber) {
  CGIFDoc* doc = MakeDoc(4);
  Select(doc, {1, 2});
  doc->SetModified(false);
  const std::string before = State(doc);
  std::unique_ptr<QvGWorldImage> from(doc->RenderFrameAsGWorld(1)), to(doc->RenderFrameAsGWorld(2));
  Answer({[] { Return(); }, [] { SetText(2, "5"), Return(); }});
  KLDoTransition(*doc);
  ASSERT_EQ(doc->GetAnimPtr()->GetCount(), 9u);
  EXPECT_EQ(Selected(doc), "2 3 4 5 6");
  EXPECT_EQ(UndoText(doc), "Undo Transition");
  // The new frames cover the screen and run from the first frame's picture towards the second's.
  std::unique_ptr<QvRGBImage> first(Shown(&Frame(doc, 2))), last(Shown(&Frame(doc, 6)));
  std::unique_ptr<QvRGBImage> fromRGB(Shown(from.get())), toRGB(Shown(to.get()));
  EXPECT_GT(Psnr(*first, *fromRGB), 30.0);
  EXPECT_GT(Psnr(*last, *toRGB), Psnr(*last, *fromRGB));
  ExpectOneUndoStep(doc, before);

  // Cancelling the effect dialog or the count changes nothing.
  Toggle(doc);
  doc->PostAction(nullptr);
  Select(doc, {1, 2});
  for (const std::vector<Step>& steps :
       std::vector<std::vector<Step>>{{[] { Escape(); }}, {[] { Return(); }, [] { Escape(); }}}) {
    Answer(steps);
    KLDoTransition(*doc);
    EXPECT_EQ(State(doc), before);
    EXPECT_EQ(UndoText(doc), "Can't Undo");
  }
  Close(doc);
}

// ---- files from the usual Linux tools (tests/data/import/README.md says how each was made)

namespace {

const fs::path kToolFiles = fs::path(KINO_TEST_DATA) / "import";

// The picture of a file as the format detection reads it, in RGB.
std::unique_ptr<QvRGBImage> FilePicture(const fs::path& path) {
  std::unique_ptr<QvImage> image(ReadImage(importtest::LocationOf(path), nullptr));
  return image ? inserttest::Shown(image.get()) : nullptr;
}

std::string ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Whether two pictures have the same size and every pixel the same colour.
bool SamePixels(const QvRGBImage& a, const QvRGBImage& b) {
  return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() && inserttest::Psnr(a, b) == 99.0;
}

}  // namespace

TEST_F(ImportCommandsTest, ATargaIsInsertedAsItsOriginSays) {
  // Both files are 24 bits with origin bottom-left (descriptor 0). Pillow stores seq.png's rows from
  // the bottom up, as that origin says: the frame is seq.png. ImageMagick 6.9.11 (`convert seq.png
  // seq.tga`) stores them from the top down under the same origin, so every reader that follows the
  // header (Pillow, GIMP, ImageMagick's own -auto-orient, which made seq-tga-auto-oriented.png) shows
  // it upside down: the frame is that picture, exactly as the reader reads it, no step of the import
  // flipping it again.
  struct Case {
    const char* file;
    const char* typed;
    const char* picture;
  } const cases[] = {
      {"seq-pillow.tga", "seq-p", "seq.png"},
      {"seq.tga", "seq.t", "seq-tga-auto-oriented.png"},
  };
  for (const Case& c : cases) fs::copy_file(kToolFiles / c.file, mFolder / c.file);
  for (const Case& c : cases) {
    const std::unique_ptr<QvRGBImage> expected = FilePicture(kToolFiles / c.picture);
    ASSERT_TRUE(expected) << c.picture;
    EXPECT_TRUE(SamePixels(*FilePicture(kToolFiles / c.file), *expected)) << c.file << " as the reader reads it";
    for (bool global : {false, true}) {
      SCOPED_TRACE(std::string(c.file) + (global ? ", one global palette" : ", a palette per frame"));
      SetPref("pal1", global ? 0 : 1);
      CGIFDoc* doc = MakeDoc(2);
      Answer(Choose(c.typed));
      KLImportMultiple(*doc);
      ASSERT_EQ(doc->GetAnimPtr()->GetCount(), 3u);
      EXPECT_TRUE(SamePixels(*Shown(&Frame(doc, 2)), *expected));
      EXPECT_TRUE(ShownAlerts().empty());
      Close(doc);
    }
  }
}

TEST_F(ImportCommandsTest, FilesOfTheUsualToolsAreImportedAsTheirReferencesShowThem) {
  // tests/data/readers/*/README.md: ImageMagick's run-length palette BMP 101 pixels wide, a TIFF whose
  // orientation (6) turns it, a BigTIFF and ppmtopcx's 4-plane PCX; each is imported as the picture
  // Pillow, ImageMagick or netpbm give (none has more than 256 colours, so a frame keeps them all).
  const fs::path readers = fs::path(KINO_TEST_DATA) / "readers";
  struct Case {
    fs::path file;
    fs::path picture;
  } const cases[] = {
      {readers / "bmp/rle-101.bmp", readers / "bmp/rle-101-source.png"},
      {readers / "tiff/orient-6.tif", readers / "tiff/orient-6-pillow.png"},
      {readers / "tiff/bigtiff-im.tif", readers / "tiff/orient-source.png"},
      {readers / "pcx/planes-13.pcx", readers / "pcx/c13.png"},
  };
  SetPref("pal1", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.filename().string());
    fs::copy_file(c.file, mFolder / c.file.filename());
    CGIFDoc* doc = MakeDoc(1);
    Answer(Choose(c.file.filename().string()));
    KLImportMultiple(*doc);
    EXPECT_TRUE(ShownAlerts().empty());
    ASSERT_EQ(doc->GetAnimPtr()->GetCount(), 2u);
    const std::unique_ptr<QvRGBImage> expected = FilePicture(c.picture);
    ASSERT_TRUE(expected);
    EXPECT_TRUE(SamePixels(*Shown(&Frame(doc, 1)), *expected));
    fs::remove(mFolder / c.file.filename());
    Close(doc);
  }
}

// A new document's 150 x 150 screen holds nothing: its first import proposes the size of the
// frames, smaller as well as larger, and takes it when the size dialog is not asked for. A screen
// that holds frames only grows.
TEST_F(ImportCommandsTest, TheFirstImportIntoAnEmptyDocumentProposesTheFramesSize) {
  for (const char* file : {"wide.png", "tall.png"}) fs::copy_file(kToolFiles / file, mFolder / file);
  struct Case {
    const char* what;
    u32 frames;
    const char* typed;
    bool ask;
    std::string proposed;  // "width x height" in the dialog's fields; empty: no dialog
    u32 width, height;
  } const cases[] = {
      {"320 x 100 into a new document", 0, "wid", true, "320 x 100", 320, 100},
      {"60 x 200 into a new document", 0, "tal", true, "60 x 200", 60, 200},
      {"320 x 100 into a new document, not asked", 0, "wid", false, "", 320, 100},
      {"320 x 100 beside frames", 2, "wid", true, "320 x 150", 320, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetPref("sldi", c.ask ? 1 : 0);
    auto* doc = new CGIFDoc(mApp.get(), nullptr);
    QvAnimation* animation = doc->GetAnimPtr();
    ASSERT_EQ(animation->GetGlobalWidth(), 150u);
    ASSERT_EQ(animation->GetGlobalHeight(), 150u);
    for (u32 k = 0; k < c.frames; ++k) animation->Append(MakeFrame(u8(k), 4, 3, 0, 0), 0);
    doc->GetFrameViewPtr()->SetAnimation(animation);
    Show(doc);
    doc->SetModified(false);
    const std::string before = State(doc);
    std::string proposed;
    std::vector<Step> then;
    if (c.ask) {
      then.push_back([&] {
        proposed = Text(22) + " x " + Text(23);
        if (&c == &cases[0]) SaveScreen("logical_size_first_import");
        Return();
      });
    }
    Answer(Choose(c.typed, then));
    KLImportMultiple(*doc);
    ASSERT_EQ(animation->GetCount(), c.frames + 1);
    EXPECT_EQ(proposed, c.proposed);
    EXPECT_EQ(animation->GetGlobalWidth(), c.width);
    EXPECT_EQ(animation->GetGlobalHeight(), c.height);
    EXPECT_TRUE(ShownAlerts().empty());
    ExpectOneUndoStep(doc, before);
    Close(doc);
  }
}

TEST_F(ImportCommandsTest, ColoursThatFitThePaletteAskedForAreKeptExactly) {
  // Twelve frames of 15 colours each, 24 in all, written by Pillow as RGB PNGs.
  std::vector<std::unique_ptr<QvRGBImage>> sources;
  for (int k = 0; k < 12; ++k) {
    const std::string name = "colours-" + std::string(k < 10 ? "0" : "") + std::to_string(k) + ".png";
    fs::copy_file(kToolFiles / name, mFolder / name);
    sources.push_back(FilePicture(kToolFiles / name));
    ASSERT_TRUE(sources.back()) << name;
  }
  for (bool global : {true, false}) {
    SCOPED_TRACE(global ? "one global palette, 256 colours" : "a palette per frame, 256 colours");
    SetPref("pal1", global ? 0 : 1);
    CGIFDoc* doc = MakeDoc(2);
    Answer({[] { Host().PostKey("a", host::kModControl); }, [] { Return(); }});
    KLImportMultiple(*doc);
    ASSERT_EQ(doc->GetAnimPtr()->GetCount(), 14u);
    for (u32 k = 0; k < 12; ++k) {
      EXPECT_TRUE(SamePixels(*Shown(&Frame(doc, 2 + k)), *sources[k])) << k;
      EXPECT_EQ(Record(doc, 2 + k).mLocalCTFlag, global ? 0 : 1) << k;
    }
    // The document's own frames keep their colours too, on the new global palette.
    EXPECT_EQ(Order(doc).substr(0, 3), "0 1");
    Close(doc);
  }
  // Exactly 256 colours in one picture, reduced to 256: every colour stays.
  fs::copy_file(kToolFiles / "colours-256.png", mFolder / "colours-256.png");
  const std::unique_ptr<QvRGBImage> full = FilePicture(kToolFiles / "colours-256.png");
  for (bool global : {true, false}) {
    SCOPED_TRACE(global ? "256 colours on one global palette" : "256 colours on a palette of its own");
    SetPref("pal1", global ? 0 : 1);
    CGIFDoc* doc = MakeDoc(0);
    Answer(Choose("colours-2"));
    KLImportMultiple(*doc);
    ASSERT_EQ(doc->GetAnimPtr()->GetCount(), 1u);
    EXPECT_TRUE(SamePixels(*Shown(&Frame(doc, 0)), *full));
    Close(doc);
  }
  // More colours than asked for are still reduced: 16 a frame.
  SetPref("pal1", 1);
  SetPref("bitd", 4);
  CGIFDoc* doc = MakeDoc(0);
  Answer(Choose("colours-2"));
  KLImportMultiple(*doc);
  ASSERT_EQ(doc->GetAnimPtr()->GetCount(), 1u);
  EXPECT_LE(UsedEntries(*Frame(doc, 0).GetImagePtr()), 16u);
  EXPECT_GT(Psnr(*Shown(&Frame(doc, 0)), *full), 15.0);
  Close(doc);
}

TEST_F(ImportCommandsTest, TheLayersImageMagickWritesAreImported) {
  // `convert layer-a.png layer-b.png layer-c.png layered.psd`: the first picture is the composite,
  // the other two are layers whose channels ImageMagick compresses with ZIP.
  fs::copy_file(kToolFiles / "layered.psd", mFolder / "layered.psd");
  for (const char* mode : {"cumulative", "one by one"}) {
    SCOPED_TRACE(mode);
    CGIFDoc* doc = MakeDoc(1);
    doc->SetBackgroundColor({255, 255, 255});
    const std::string before = State(doc);
    std::vector<Step> dialog = {[] { Return(); }};
    if (std::string(mode) == "one by one") dialog.insert(dialog.begin(), [] { DialogAnswers::Click(4); });
    Answer(Choose("layered", dialog));
    KLImportPICS(*doc);
    EXPECT_TRUE(ShownAlerts().empty());
    ASSERT_EQ(doc->GetAnimPtr()->GetCount(), 3u);
    EXPECT_TRUE(SamePixels(*Shown(&Frame(doc, 1)), *FilePicture(kToolFiles / "layer-b.png")));
    EXPECT_TRUE(SamePixels(*Shown(&Frame(doc, 2)), *FilePicture(kToolFiles / "layer-c.png")));
    ExpectOneUndoStep(doc, before);
    Close(doc);
  }
}

TEST_F(ImportCommandsTest, LayersThatCannotBeTakenAreRefusedSayingWhy) {
  // tests/data/import/README.md: layered.psd's pictures written by ImageMagick at 16 bits a channel,
  // in CMYK and in indexed colour. The alert says what stands in the way, and nothing changes.
  struct Case {
    const char* file;
    const char* why;
  } const cases[] = {
      {"layered-16.psd", "its layers are 16 bits a channel; "},
      {"layered-cmyk.psd", "its layers are in CMYK colour; "},
      {"layered-palette.psd", "its layers are in indexed colour; "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    fs::copy_file(kToolFiles / c.file, mFolder / c.file);
    CGIFDoc* doc = MakeDoc(1);
    const std::string before = State(doc);
    ClearShownAlerts();
    // The alert is answered as it shows; the first is kept as a screen.
    AnswerAlerts(&c == cases ? "alert_psd_layers_refused" : "");
    Answer(Choose(std::string(c.file).substr(0, 10), {[] { Return(); }}));
    QvRunReportingErrors([&] { KLImportPICS(*doc); });
    EXPECT_EQ(State(doc), before);
    ASSERT_EQ(ShownAlerts().size(), 1u);
    ASSERT_FALSE(ShownAlerts()[0].texts.empty());
    EXPECT_EQ(ShownAlerts()[0].texts[0], "\u201C" + std::string(c.file) + "\u201D could not be imported: " + c.why +
                                             "layers are taken only from 8-bit grey and RGB documents.");
    desk::SetPresentHook(nullptr);
    fs::remove(mFolder / c.file);
    Close(doc);
  }
}

TEST_F(ImportCommandsTest, SampledMovieFramesPlayAsLongAsTheMovie) {
  // `ffmpeg -f lavfi -i testsrc=duration=3:size=32x24:rate=10 -c:v mpeg4 three-seconds.mp4`: 30
  // frames, 3.00 s.
  fs::copy_file(kToolFiles / "three-seconds.mp4", mFolder / "three-seconds.mp4");
  struct Case {
    const char* what;
    std::vector<Step> dialog;
    std::vector<u16> delays;
  };
  const Case cases[] = {
      {"ten samples", {[] { SetText(13, "10"), Return(); }}, std::vector<u16>(10, 30)},
      // 300 hundredths in seven shares: each ends where its end rounds to (43, 86, 129, 171, ...), so
      // they still add up to 300.
      {"seven samples", {[] { SetText(13, "7"), Return(); }}, {43, 43, 43, 42, 43, 43, 43}},
      {"every third frame", {[] { DialogAnswers::Click(12); }, [] { Return(); }}, std::vector<u16>(10, 30)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CGIFDoc* doc = MakeDoc(1);
    Answer(Choose("three", c.dialog));
    KLImportQuickTime(*doc);
    ASSERT_EQ(doc->GetAnimPtr()->GetCount(), 1 + c.delays.size());
    std::vector<u16> delays;
    u32 sum = 0;
    for (u32 k = 1; k < doc->GetAnimPtr()->GetCount(); ++k) {
      delays.push_back(Record(doc, k).mDelay);
      sum += Record(doc, k).mDelay;
    }
    EXPECT_EQ(delays, c.delays);
    EXPECT_EQ(sum, 300u) << "the movie's 3.00 s";
    Close(doc);
  }
}

TEST_F(ImportCommandsTest, ARefusedImportOrOpenNamesTheFile) {
  // Each file is damaged past reading; the one alert names it.
  const std::string psd = ReadWholeFile(kToolFiles / "layered.psd");
  std::ofstream(mFolder / "broken.psd", std::ios::binary) << psd.substr(0, 120);
  std::ofstream(mFolder / "broken.bmp", std::ios::binary) << std::string("BM") + std::string(8, '\0') + "\x36";
  std::ofstream(mFolder / "broken.gif", std::ios::binary) << std::string("GIF89a\x10\0\x10\0\x80\0\0", 13);
  // The first 600 bytes of a Matroska movie: its header names a video stream, no frame follows.
  fs::copy_file(kToolFiles / "cut-short.mkv", mFolder / "cut-short.mkv");
  struct Case {
    const char* typed;
    std::vector<Step> after;
    std::function<void(CGIFDoc*)> command;
    const char* name;
  } const cases[] = {
      {"broken.b", {}, [](CGIFDoc* doc) { KLImportMultiple(*doc); }, "broken.bmp"},
      {"broken.p", {[] { Return(); }}, [](CGIFDoc* doc) { KLImportPICS(*doc); }, "broken.psd"},
      {"broken.g", {}, [](CGIFDoc* doc) { KLImportGIF(*doc, 0, 1, 1, nullptr); }, "broken.gif"},
      {"cut", {}, [](CGIFDoc* doc) { KLImportQuickTime(*doc); }, "cut-short.mkv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CGIFDoc* doc = MakeDoc(2);
    const std::string before = State(doc);
    ClearShownAlerts();
    // The alert is answered as it shows; the Photoshop one is kept as a screen.
    AnswerAlerts(std::string(c.name) == "broken.psd" ? "alert_import_names_the_file" : "");
    Answer(Choose(c.typed, c.after));
    QvRunReportingErrors([&] { c.command(doc); });
    desk::SetPresentHook(nullptr);
    EXPECT_EQ(State(doc), before);
    ASSERT_EQ(ShownAlerts().size(), 1u);
    ASSERT_FALSE(ShownAlerts()[0].texts.empty());
    const std::string expected = "\u201C" + std::string(c.name) + "\u201D could not be imported: ";
    EXPECT_EQ(ShownAlerts()[0].texts[0].substr(0, expected.size()), expected) << ShownAlerts()[0].texts[0];
    Close(doc);
  }
}
