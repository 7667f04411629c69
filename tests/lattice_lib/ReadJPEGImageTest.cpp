#include "lattice_lib/ReadJPEGImage.h"

#include <gtest/gtest.h>

#include <jerror.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "platform/toolbox/MacFiles.h"
#include "qvcode2/image/QvGrayscaleImage.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/image/QvRGBImage.h"
#include "qvcode2/progress/QvProgressTask.h"
#include "qvcode2/readers/ReaderTestSupport.h"
#include "support/Corpus.h"

using namespace readertest;

namespace {

// What one read of a JPEG file gave.
Outcome ReadJPEG(const std::string& path) {
  Outcome outcome;
  try {
    outcome.image.reset(ReadJPEGImage(LocationOfPath(path), nullptr));
  } catch (const QvErrorCode& e) {
    outcome.code = long(e.GetErrorCode());
  }
  return outcome;
}

size_t OpenDescriptors() {
  return size_t(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

// Runs libjpeg's header read over the data source on a reference number; answers the message code of
// the error that ended it (0 when the header was read) and the number of warnings.
struct HeaderRun {
  int message = 0;
  long warnings = 0;
};
HeaderRun ReadHeaderThroughSource(i16 refNum) {
  static jpeg_decompress_struct cinfo;
  static QvJPEGErrorRecord error;
  static HeaderRun run;
  run = HeaderRun{};
  cinfo.err = QvJPEGInitErrorRecord(error);
  if (setjmp(error.jump)) {
    run.message = error.pub.msg_code;
    run.warnings = error.pub.num_warnings;
    jpeg_destroy_decompress(&cinfo);
    return run;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_fs_src(&cinfo, refNum);
  jpeg_read_header(&cinfo, TRUE);
  jpeg_start_decompress(&cinfo);
  static JSAMPLE row[4096 * 3];
  JSAMPROW rows[1] = {row};
  while (cinfo.output_width <= 4096 && cinfo.output_scanline < cinfo.output_height) jpeg_read_scanlines(&cinfo, rows, 1);
  run.warnings = error.pub.num_warnings;
  jpeg_destroy_decompress(&cinfo);
  return run;
}

// A small RGB picture of smooth gradients.
std::unique_ptr<QvRGBImage> Gradient(u32 width, u32 height) {
  auto image = std::make_unique<QvRGBImage>(width, height, QvDefaultRowBytesProc, nullptr, 1);
  QvImageLock lock(*image);
  for (u32 y = 0; y < height; ++y)
    for (u32 x = 0; x < width; ++x) {
      u8* p = lock.Pixels() + u64(y) * image->GetRowBytes() + 3 * x;
      p[0] = u8(x * 255 / width);
      p[1] = u8(y * 255 / height);
      p[2] = 128;
    }
  return image;
}

// Writes a picture of one level straight through libjpeg: components of the colour space given,
// arithmetic-coded when asked (else with optimised Huffman tables).
void WriteWithLibjpeg(const std::string& path, u32 side, int components, J_COLOR_SPACE space, bool arithmetic) {
  FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(out);
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, out);
  cinfo.image_width = side;
  cinfo.image_height = side;
  cinfo.input_components = components;
  cinfo.in_color_space = space;
  jpeg_set_defaults(&cinfo);
  cinfo.arith_code = arithmetic ? TRUE : FALSE;
  cinfo.optimize_coding = arithmetic ? FALSE : TRUE;
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<JSAMPLE> row(size_t(side) * components, 128);
  JSAMPROW rows[1] = {row.data()};
  for (u32 y = 0; y < side; ++y) jpeg_write_scanlines(&cinfo, rows, 1);
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::fclose(out);
}

class ReadJPEGImageTest : public ReaderTest {
 protected:
  // Every read closes its file and a close flushes, so many small files go to memory where it can.
  std::string ScratchPath(const std::string& name) {
    if (mScratch.empty()) {
      std::string pattern = "/dev/shm/kinoloop-jpeg-XXXXXX";
      mScratch = std::filesystem::is_directory("/dev/shm") && ::mkdtemp(pattern.data()) ? pattern : mPath;
    }
    return mScratch + "/" + name;
  }
  void TearDown() override {
    if (!mScratch.empty() && mScratch != mPath) std::filesystem::remove_all(mScratch);
    ReaderTest::TearDown();
  }
  std::string Write(const QvRealImage& image, const QvJPEGGlobalInfo* settings, const std::string& name = "out.jpg") {
    WriteJPEGImage(LocationOfPath(PathOf(name)), const_cast<QvRealImage*>(&image),
                   const_cast<QvJPEGGlobalInfo*>(settings));
    return PathOf(name);
  }

 private:
  std::string mScratch;
};

}  // namespace

TEST_F(ReadJPEGImageTest, IsJPEGFileWantsStartOfImageAndAMarker) {
  const std::string jfif = B({0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10}) + "JFIF" + B({0, 1, 2});
  struct Case {
    std::string bytes;
    bool accepted;
  } const cases[] = {
      {jfif, true},
      {jfif.substr(0, 4), true},
      {jfif.substr(0, 3), false},
      {B({0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x10}) + "Exif" + B({0, 0}), true},  // APP1 first
      {B({0xFF, 0xD8, 0xFF, 0xED, 0x00, 0x10}), true},                          // APP13 first
      {B({0xFF, 0xD8, 0xFF, 0xEE, 0x00, 0x0E}) + "Adobe", true},                 // APP14 first
      {B({0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43}), true},                          // tables first
      {B({0xFF, 0xD8, 0xFF, 0x00, 0x00, 0x10}), false},                         // a stuffed zero
      {B({0xFF, 0xD8, 0xFF, 0xFF, 0x00, 0x10}), false},
      {B({0xFF, 0xD8, 0xFF, 0x42, 0x00, 0x10}), false},
      {B({0xFF, 0xD8, 0xFE, 0xE0, 0x00, 0x10}), false},
      {B({0xFF, 0xD9, 0xFF, 0xE0, 0x00, 0x10}), false},
  };
  for (const Case& c : cases) {
    WriteFile("probe", c.bytes);
    QvFile file(LocationOfPath(PathOf("probe")));
    file.Open(QvFile::kRead, 1, 0);
    file.SetPosition(0, 2);
    EXPECT_EQ(IsJPEGFile(&file), c.accepted) << c.bytes.size();
    file.Close();
  }
  KINO_REQUIRE_CORPUS("jpeg/pillow");
  const auto folder = corpus::Folder("jpeg/pillow");
  for (auto [name, accepted] : {std::pair{"hopper.jpg", true}, std::pair{"hopper_gray.jpg", true},
                                std::pair{"app13-multiple.jpg", true}, std::pair{"photoshop-200dpi.jpg", true},
                                std::pair{"app13.jpg", true}, std::pair{"pil_sample_cmyk.jpg", true}}) {
    QvFile file(LocationOfPath((folder / name).string()));
    file.Open(QvFile::kRead, 1, 0);
    EXPECT_EQ(IsJPEGFile(&file), accepted) << name;
    file.Close();
  }
}

TEST_F(ReadJPEGImageTest, MessageCodesMapByName) {
  EXPECT_EQ(WkJPEGErrorToQv(JERR_FILE_READ).GetErrorCode(), u32(kQvErrIO));
  EXPECT_EQ(WkJPEGErrorToQv(JERR_FILE_WRITE).GetErrorCode(), u32(kQvErrDiskFull));
  EXPECT_EQ(WkJPEGErrorToQv(JERR_INPUT_EOF).GetErrorCode(), u32(kQvErrEndOfFile));
  EXPECT_EQ(WkJPEGErrorToQv(JERR_OUT_OF_MEMORY).GetErrorCode(), u32(kQvErrMemory));
  EXPECT_EQ(WkJPEGErrorToQv(JERR_NO_BACKING_STORE).GetErrorCode(), u32(kQvErrMemory));
  EXPECT_EQ(WkJPEGErrorToQv(JERR_BAD_J_COLORSPACE).GetErrorCode(), u32(kQvErrUnknown));
  EXPECT_EQ(WkJPEGErrorToQv(JERR_INPUT_EMPTY).GetErrorCode(), u32(kQvErrUnknown));
}

TEST_F(ReadJPEGImageTest, CorpusFiles) {
  KINO_REQUIRE_CORPUS("jpeg/pillow");
  const auto folder = corpus::Folder("jpeg/pillow");
  struct Case {
    const char* file;
    bool grey;
    u32 width, height;
    bool plain;  // one colour throughout
  } const cases[] = {
      {"hopper.jpg", false, 128, 128, false},                // baseline
      {"app13-multiple.jpg", false, 256, 160, false},        // progressive
      {"hopper_gray.jpg", true, 128, 128, false},            // one component
      {"hopper_16bit_qtables.jpg", false, 128, 128, false},  // extended sequential
      {"icc-after-SOF.jpg", true, 10, 10, true},
      {"app13.jpg", false, 4, 4, false},
      {"photoshop-200dpi.jpg", false, 200, 200, false},
      {"truncated_jpeg.jpg", false, 100, 100, false},  // ends mid-scan: what was there, the rest made up
  };
  for (const Case& c : cases) {
    const Outcome out = ReadJPEG((folder / c.file).string());
    ASSERT_TRUE(out.image) << c.file << " raised " << out.code;
    if (c.grey) {
      const auto* grey = dynamic_cast<QvGrayscaleImage*>(out.image.get());
      ASSERT_TRUE(grey) << c.file;
      EXPECT_EQ(grey->GetBlackValue(), 0);
      EXPECT_EQ(grey->GetBackgroundColor(), 0);
    } else {
      EXPECT_TRUE(dynamic_cast<QvRGBImage*>(out.image.get())) << c.file;
    }
    EXPECT_EQ(out.image->GetWidth(), c.width) << c.file;
    EXPECT_EQ(out.image->GetHeight(), c.height) << c.file;
    const std::vector<u8> rgb = Flatten(*out.image).rgb;
    EXPECT_EQ(std::count(rgb.begin(), rgb.end(), rgb.front()) == long(rgb.size()), c.plain) << c.file;
  }
  // Stray bytes between segments are skipped: the same pixels as the intact file.
  const Outcome intact = ReadJPEG((folder / "photoshop-200dpi.jpg").string());
  const Outcome broken = ReadJPEG((folder / "photoshop-200dpi-broken.jpg").string());
  ASSERT_TRUE(intact.image && broken.image) << broken.code;
  EXPECT_EQ(Flatten(*intact.image).rgb, Flatten(*broken.image).rgb);

  // CMYK is refused with a real error and leaves no file open.
  const size_t descriptors = OpenDescriptors();
  EXPECT_EQ(ReadJPEG((folder / "pil_sample_cmyk.jpg").string()).code, long(kQvErrVersion));
  EXPECT_EQ(OpenDescriptors(), descriptors);
}

TEST_F(ReadJPEGImageTest, UnsupportedColourSpacesAreAnError) {
  // Two components: libjpeg has no colour space to convert them to.
  const std::string path = PathOf("two.jpg");
  WriteWithLibjpeg(path, 8, 2, JCS_UNKNOWN, false);
  const size_t descriptors = OpenDescriptors();
  EXPECT_EQ(ReadJPEG(path).code, long(kQvErrVersion));
  EXPECT_EQ(OpenDescriptors(), descriptors);
}

TEST_F(ReadJPEGImageTest, OnlyTheEndOfTheFileIsTolerated) {
  const auto image = Gradient(256, 256);
  QvJPEGGlobalInfo settings;
  DefaultJPEGSettings(settings);
  settings.mQuality = 95;
  const std::string path = Write(*image, &settings);
  const std::string whole = ReadFile("out.jpg");

  // Cut in half: read without error, with libjpeg's warning and a made-up end marker.
  WriteFile("half.jpg", whole.substr(0, whole.size() / 2));
  const Outcome half = ReadJPEG(PathOf("half.jpg"));
  ASSERT_TRUE(half.image) << half.code;
  EXPECT_EQ(half.image->GetWidth(), 256u);
  FSSpec spec{};
  ASSERT_EQ(FSSpecFromPath(PathOf("half.jpg").c_str(), &spec), noErr);
  i16 refNum = 0;
  ASSERT_EQ(FSpOpenDF(&spec, fsRdPerm, &refNum), noErr);
  const HeaderRun cut = ReadHeaderThroughSource(refNum);
  EXPECT_EQ(cut.message, 0);
  EXPECT_GT(cut.warnings, 0);
  FSClose(refNum);

  // Any other read error stops the decoder and reads as an I/O error.
  ASSERT_EQ(FSpOpenDF(&spec, fsRdPerm, &refNum), noErr);
  FSClose(refNum);
  const HeaderRun stale = ReadHeaderThroughSource(refNum);
  EXPECT_EQ(stale.message, JERR_FILE_READ);
  EXPECT_EQ(WkJPEGErrorToQv(stale.message).GetErrorCode(), u32(kQvErrIO));

  // Nothing at all is an empty input, not a picture.
  WriteFile("empty.jpg", "");
  EXPECT_EQ(ReadJPEG(PathOf("empty.jpg")).code, long(kQvErrUnknown));
  EXPECT_EQ(ReadJPEG(PathOf("missing.jpg")).code, long(kQvErrFileNotFound));
}

TEST_F(ReadJPEGImageTest, SizesAreCheckedBeforeAllocating) {
  KINO_REQUIRE_CORPUS("jpeg/pillow");
  std::string bytes = ReadWholeFile(corpus::Folder("jpeg/pillow") / "hopper.jpg");
  const size_t sof = bytes.find(B({0xFF, 0xC0}));
  ASSERT_NE(sof, std::string::npos);
  // 65000 x 65000 colour pixels.
  bytes[sof + 5] = bytes[sof + 7] = char(0xFD);
  bytes[sof + 6] = bytes[sof + 8] = char(0xE8);
  WriteFile("huge.jpg", bytes);
  EXPECT_EQ(ReadJPEG(PathOf("huge.jpg")).code, long(kQvErrTooLarge));
}

TEST_F(ReadJPEGImageTest, TruncatedFilesNeverCrash) {
  KINO_REQUIRE_CORPUS("jpeg/pillow");
  const auto folder = corpus::Folder("jpeg/pillow");
  for (const char* name : {"hopper.jpg", "app13-multiple.jpg", "icc-after-SOF.jpg"}) {
    const std::string bytes = ReadWholeFile(folder / name);
    const size_t step = std::max<size_t>(1, bytes.size() / 400);
    for (size_t n = 0; n < bytes.size(); n += step) {
      const std::string path = ScratchPath("cut.jpg");
      std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes.substr(0, n);
      const Outcome out = ReadJPEG(path);
      if (out.image) {
        EXPECT_GT(out.image->GetWidth(), 0u) << name << " cut at " << n;
      } else {
        EXPECT_GT(out.code, 0) << name << " cut at " << n;
      }
    }
  }
}

TEST_F(ReadJPEGImageTest, WrittenFilesReadBack) {
  const auto rgb = Gradient(40, 24);
  QvJPEGGlobalInfo settings;
  DefaultJPEGSettings(settings);
  EXPECT_EQ(settings.mQuality, 60);
  EXPECT_EQ(settings.mOptimizeCoding, 1);
  EXPECT_EQ(settings.mHDensity, 72u);
  settings.mQuality = 95;
  const std::vector<u8> original = Flatten(*rgb).rgb;
  // Baseline with the settings, then progressive at full colour resolution.
  for (u8 progressive : {0, 1}) {
    settings.mProgressive = progressive;
    settings.mFullResColor = progressive;
    const std::string path = Write(*rgb, &settings);
    QvFile file(LocationOfPath(path));
    file.Open(QvFile::kRead, 1, 0);
    EXPECT_TRUE(IsJPEGFile(&file));
    file.Close();
    const Outcome back = ReadJPEG(path);
    ASSERT_TRUE(back.image) << back.code;
    ASSERT_TRUE(dynamic_cast<QvRGBImage*>(back.image.get()));
    EXPECT_LE(MeanDifference(Flatten(*back.image), Flatten(*rgb)), 12.0) << int(progressive);
  }
  // Grey, with the defaults; an existing file is written over.
  QvGrayscaleImage grey(*rgb, QvDefaultRowBytesProc, nullptr);
  const std::string path = Write(grey, nullptr);
  const Outcome back = ReadJPEG(path);
  ASSERT_TRUE(back.image) << back.code;
  ASSERT_TRUE(dynamic_cast<QvGrayscaleImage*>(back.image.get()));
  EXPECT_LE(MeanDifference(Flatten(*back.image), Flatten(grey)), 12.0);

  // Only 8-bit grey and RGB rows can be compressed.
  QvIndexedImage indexed(4, 4, nullptr, QvDefaultRowBytesProc, nullptr, 1);
  try {
    Write(indexed, nullptr, "indexed.jpg");
    ADD_FAILURE() << "an indexed image was written";
  } catch (const QvErrorCode& e) {
    EXPECT_EQ(e.GetErrorCode(), u32(kQvErrNotSupported));
  }
}

// A write that fails part-way costs nothing: the file it would have replaced is as it was, a file
// that did not exist is not left behind empty, and no temporary file stays in the folder.
TEST_F(ReadJPEGImageTest, AFailedWriteLeavesTheOldFileAsItWas) {
  // Wider than the compressor takes: it fails once the file is open.
  QvRGBImage tooWide(70000, 1, QvDefaultRowBytesProc, nullptr, 1);
  const std::string kept = "not a picture, but somebody's file";
  const std::string existing = PathOf("existing.jpg");
  {
    std::ofstream out(existing, std::ios::binary);
    out << kept;
  }
  const auto namesIn = [&] {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(existing).parent_path()))
      names.insert(entry.path().filename().string());
    return names;
  };
  const std::set<std::string> before = namesIn();
  for (const char* name : {"existing.jpg", "new.jpg"}) {
    u32 code = 0;
    try {
      Write(tooWide, nullptr, name);
    } catch (const QvErrorCode& e) {
      code = e.GetErrorCode();
    }
    EXPECT_NE(code, 0u) << name;
  }
  std::ifstream in(existing, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kept);
  EXPECT_EQ(namesIn(), before);

  // A good write still replaces it.
  const std::string path = Write(*Gradient(8, 8), nullptr, "existing.jpg");
  EXPECT_TRUE(ReadJPEG(path).image);
  EXPECT_EQ(namesIn(), before);
}

TEST_F(ReadJPEGImageTest, ImageAndDecoderShareOneBudget) {
  // A progressive grey file whose frame header is made to claim 20000 x 20000: the 400 MB image and
  // the 800 MB of coefficients libjpeg keeps for such a file each fit in a read's budget, but not
  // together.
  QvGrayscaleImage grey(*Gradient(16, 16), QvDefaultRowBytesProc, nullptr);
  QvJPEGGlobalInfo settings;
  DefaultJPEGSettings(settings);
  settings.mProgressive = 1;
  std::string bytes = ReadWholeFile(Write(grey, &settings));
  const size_t frame = bytes.find(B({0xFF, 0xC2}));
  ASSERT_NE(frame, std::string::npos);
  bytes.replace(frame + 5, 4, B({0x4E, 0x20, 0x4E, 0x20}));
  // Long enough to hold a bit for each of its 6.25 million blocks, so that only the budget can
  // refuse it.
  bytes.append(800000, '\0');
  WriteFile("claims.jpg", bytes);
  EXPECT_EQ(ReadJPEG(PathOf("claims.jpg")).code, long(kQvErrTooLarge));
}

TEST_F(ReadJPEGImageTest, AFileTooShortForThePictureItClaimsIsRefusedBeforeItIsMade) {
  // 252 bytes whose progressive frame claims 15716 x 22274 colour pixels: refused as a file that
  // ends early, not decoded from nothing for seconds into a gigabyte.
  EXPECT_EQ(ReadJPEG(std::string(KINO_TEST_DATA) + "/fuzz/jpeg_reader/finds-jpeg_reader-oom.jpg").code,
            long(kQvErrEndOfFile));
  // A baseline file made to claim 8000 x 8000: 96 MB fit the budget, but 1.5 million blocks need
  // more bits than the file has.
  KINO_REQUIRE_CORPUS("jpeg/pillow");
  std::string bytes = ReadWholeFile(corpus::Folder("jpeg/pillow") / "hopper.jpg");
  const size_t sof = bytes.find(B({0xFF, 0xC0}));
  ASSERT_NE(sof, std::string::npos);
  bytes.replace(sof + 5, 4, B({0x1F, 0x40, 0x1F, 0x40}));
  WriteFile("claims.jpg", bytes);
  EXPECT_EQ(ReadJPEG(PathOf("claims.jpg")).code, long(kQvErrEndOfFile));

  // Pictures of one level, the smallest files of their size, still open: Huffman-coded (baseline
  // and progressive, optimised tables) and arithmetic-coded, whose floor is far below a bit a block.
  QvGrayscaleImage flat(2048, 2048, 0, 0, QvDefaultRowBytesProc, nullptr, 1);
  QvJPEGGlobalInfo settings;
  DefaultJPEGSettings(settings);
  for (u8 progressive : {0, 1}) {
    settings.mProgressive = progressive;
    const Outcome out = ReadJPEG(Write(flat, &settings));
    ASSERT_TRUE(out.image) << int(progressive) << " raised " << out.code;
    EXPECT_EQ(out.image->GetWidth(), 2048u);
  }
  const std::string arithmetic = PathOf("arithmetic.jpg");
  WriteWithLibjpeg(arithmetic, 4096, 1, JCS_GRAYSCALE, true);
  ASSERT_LT(std::filesystem::file_size(arithmetic), 4096u * 4096 / 64 / 8) << "below a bit a block";
  const Outcome out = ReadJPEG(arithmetic);
  ASSERT_TRUE(out.image) << out.code;
  EXPECT_EQ(out.image->GetHeight(), 4096u);
}

TEST_F(ReadJPEGImageTest, CompressionReportsProgressAndStopsOnCancel) {
  struct Indicator : QvProgressIndicator {
    u32 cancelAt = 0;
    u32 updates = 0;
    bool ended = false;
    bool aborted = false;
    void TaskStart(QvProgressTask*) override {}
    void TaskReset(QvProgressTask*) override {}
    bool TaskUpdate(QvProgressTask* task) override {
      ++updates;
      return cancelAt && task->GetAmountCompleted() >= cancelAt;
    }
    void TaskDone(QvProgressTask*) override { ended = true; }
    void TaskAbort(QvProgressTask*, QvErrorCode) override { aborted = true; }
  };
  const auto rgb = Gradient(16, 20);
  QvJPEGGlobalInfo settings;
  DefaultJPEGSettings(settings);
  QvImageLock lock(*rgb);
  FSSpec spec{};
  ASSERT_EQ(FSSpecFromPath(PathOf("p.jpg").c_str(), &spec), fnfErr);
  ASSERT_EQ(FSpCreate(&spec, FourCC("????"), FourCC("JPEG"), 0), noErr);
  i16 refNum = 0;
  ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &refNum), noErr);

  Indicator all;
  EXPECT_EQ(CompressImage(lock.Pixels(), rgb->GetRowBytes(), 16, 20, 0, settings, refNum, &all).GetErrorCode(), 0u);
  EXPECT_EQ(all.updates, 20u);
  EXPECT_TRUE(all.ended);

  Indicator stop;
  stop.cancelAt = 5;
  EXPECT_EQ(CompressImage(lock.Pixels(), rgb->GetRowBytes(), 16, 20, 0, settings, refNum, &stop).GetErrorCode(),
            u32(kQvErrCancelled));
  EXPECT_EQ(stop.updates, 5u);
  FSClose(refNum);

  // Writing to a file that is no longer open is libjpeg's write error.
  Indicator failed;
  EXPECT_EQ(CompressImage(lock.Pixels(), rgb->GetRowBytes(), 16, 20, 0, settings, refNum, &failed).GetErrorCode(),
            u32(kQvErrDiskFull));
  EXPECT_TRUE(failed.aborted);
}
