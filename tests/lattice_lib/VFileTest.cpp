#include "lattice_lib/VFile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "qvcode2/files/QvFile.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/image/QvBitmapImage.h"
#include "qvcode2/image/QvGrayscaleImage.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/image/QvImgFmtGlobalInfo.h"
#include "qvcode2/image/QvRGBImage.h"
#include "qvcode2/readers/ReaderTestSupport.h"
#include "support/Corpus.h"

using namespace readertest;

namespace {

const char* ClassOf(const QvImage* image) {
  if (!image) return "null";
  if (dynamic_cast<const QvGIFFrame*>(image)) return "QvGIFFrame";
  if (dynamic_cast<const QvRGBImage*>(image)) return "QvRGBImage";
  if (dynamic_cast<const QvIndexedImage*>(image)) return "QvIndexedImage";
  if (dynamic_cast<const QvGrayscaleImage*>(image)) return "QvGrayscaleImage";
  if (dynamic_cast<const QvBitmapImage*>(image)) return "QvBitmapImage";
  return "QvImage";
}

struct Dispatch {
  std::unique_ptr<QvImage> image;
  std::unique_ptr<QvImgFmtGlobalInfo> global;
  long code = -1;
};

Dispatch Dispatched(const std::string& path) {
  Dispatch out;
  QvImgFmtGlobalInfo* global = nullptr;
  try {
    out.image.reset(ReadImage(LocationOfPath(path), &global));
  } catch (const QvErrorCode& e) {
    out.code = long(e.GetErrorCode());
  }
  out.global.reset(global);
  return out;
}

std::string RawRGB(unsigned width, unsigned height, const std::string& pixels) {
  return Bytes().text("RAW RGB ").be16(width).be16(height).text(pixels).data;
}

class VFileTest : public ReaderTest {
 protected:
  FSSpec SpecOf(const std::string& name) {
    FSSpec spec{};
    FSSpecFromPath(PathOf(name).c_str(), &spec);
    return spec;
  }
  // The chooser's item for a file of the folder.
  bool NavShows(const std::string& name) {
    const FSSpec spec = SpecOf(name);
    AEDesc item{typeNull, nullptr};
    EXPECT_EQ(AECreateDesc(typeFSS, &spec, sizeof spec, &item), noErr);
    const bool shown = LatticeNavFilterItem(&item, false);
    AEDisposeDesc(&item);
    return shown;
  }
  // The older chooser's answer (true hides) for an item of the folder.
  bool OldFilterHides(const std::string& name) {
    PName pname(name);
    CInfoPBRec pb{};
    pb.hFileInfo.ioNamePtr = pname;
    pb.hFileInfo.ioVRefNum = SpecOf(name).vRefNum;
    pb.hFileInfo.ioDirID = mDirID;
    EXPECT_EQ(PBGetCatInfoSync(&pb), noErr);
    return FilterFile(&pb);
  }
};

}  // namespace

TEST_F(VFileTest, DispatchPicksTheReaderByContent) {
  KINO_REQUIRE_CORPUS("png");
  const auto root = corpus::Root();
  struct Case {
    std::filesystem::path file;
    const char* expected;
  } const cases[] = {
      {root / "gif/pygif/4095-codes-clear.gif", "QvGIFFrame"},
      {root / "jpeg/pillow/hopper_gray.jpg", "QvGrayscaleImage"},
      // Exif, APP13 and Adobe segments before any JFIF one, as cameras and editors write them.
      {root / "jpeg/pillow/photoshop-200dpi.jpg", "QvRGBImage"},
      {root / "jpeg/pillow/app13.jpg", "QvRGBImage"},
      {root / "jpeg/pillow/app13-multiple.jpg", "QvRGBImage"},
      {root / "bmp/pillow/g/pal8.bmp", "QvIndexedImage"},
      {root / "pcx/pillow/odd_stride.pcx", "QvIndexedImage"},
      {root / "png/pngsuite/basn2c08.png", "QvRGBImage"},
      {root / "psd/pillow/hopper.psd", "QvRGBImage"},
      {root / "tiff/oiio/cramps.tif", "QvRGBImage"},
      {root / "tga/pillow/1x1_l_bl_raw.tga", "QvGrayscaleImage"},
  };
  for (const Case& c : cases) {
    // The name says GIF whatever the content: only the content counts.
    const std::string liar = "picture.gif";
    std::filesystem::copy_file(c.file, PathOf(liar), std::filesystem::copy_options::overwrite_existing);
    const Dispatch d = Dispatched(PathOf(liar));
    EXPECT_STREQ(ClassOf(d.image.get()), c.expected) << c.file;
    // Only GIF files hand back a global record.
    EXPECT_EQ(d.global != nullptr, std::string(c.expected) == "QvGIFFrame") << c.file;
  }
}

TEST_F(VFileTest, CMYKJPEGIsRefusedAsJPEG) {
  KINO_REQUIRE_CORPUS("jpeg/pillow");
  EXPECT_EQ(Dispatched((corpus::Root() / "jpeg/pillow/pil_sample_cmyk.jpg").string()).code, kQvErrVersion);
}

TEST_F(VFileTest, FilesNoReaderAccepts) {
  WriteFile("text", "just some words, nothing more\n");
  WriteFile("short", "abcd");
  WriteFile("gif-short", "GIF8");
  WriteFile("raw-tag-only", "RAW RG");
  EXPECT_STREQ(ClassOf(Dispatched(PathOf("text")).image.get()), "null");
  EXPECT_EQ(Dispatched(PathOf("text")).code, -1);
  // Fewer than 8 bytes cannot be told from a PNG header: the test reads past the end.
  EXPECT_EQ(Dispatched(PathOf("short")).code, kQvErrEndOfFile);
  EXPECT_EQ(Dispatched(PathOf("gif-short")).code, kQvErrEndOfFile);
  EXPECT_EQ(Dispatched(PathOf("raw-tag-only")).code, kQvErrEndOfFile);
  EXPECT_EQ(Dispatched(PathOf("missing")).code, kQvErrFileNotFound);
}

TEST_F(VFileTest, EarlierTestWins) {
  // A GIF header followed by bytes a Targa test might like is read, and refused, as GIF.
  WriteFile("gif", "GIF89a" + std::string(40, '\0'));
  const Dispatch d = Dispatched(PathOf("gif"));
  EXPECT_EQ(d.image, nullptr);
  EXPECT_NE(d.code, -1);
  EXPECT_EQ(d.global, nullptr);
}

TEST_F(VFileTest, RawRGBFiles) {
  WriteFile("two", RawRGB(2, 1, B({1, 2, 3, 4, 5, 6})));
  EXPECT_EQ(ReadWholeFile(PathOf("two")).size(), 18u);
  const Dispatch d = Dispatched(PathOf("two"));
  ASSERT_STREQ(ClassOf(d.image.get()), "QvRGBImage");
  EXPECT_EQ(Flatten(*d.image).rgb, (std::vector<u8>{1, 2, 3, 4, 5, 6}));

  // Written back it is the same file.
  const u32 length = WriteRGBImage(LocationOfPath(PathOf("copy")), static_cast<QvRealImage*>(d.image.get()));
  EXPECT_EQ(length, 18u);
  EXPECT_EQ(ReadFile("copy"), ReadFile("two"));
  // Writing over an existing file replaces it.
  WriteFile("copy", std::string(100, 'x'));
  EXPECT_EQ(WriteRGBImage(LocationOfPath(PathOf("copy")), static_cast<QvRealImage*>(d.image.get())), 18u);
  EXPECT_EQ(ReadFile("copy"), ReadFile("two"));

  struct Case {
    const char* what;
    std::string bytes;
    long code;
  } const cases[] = {
      {"zero width", RawRGB(0, 5, ""), kQvErrData},
      {"zero height", RawRGB(5, 0, ""), kQvErrData},
      {"pixels missing", RawRGB(65535, 65535, B({1, 2, 3})), kQvErrEndOfFile},
      {"header cut", "RAW RGB \1", kQvErrEndOfFile},
  };
  for (const Case& c : cases) {
    WriteFile("bad", c.bytes);
    long code = 0;
    try {
      std::unique_ptr<QvImage> image(ReadRGBImage(LocationOfPath(PathOf("bad"))));
    } catch (const QvErrorCode& e) {
      code = long(e.GetErrorCode());
    }
    EXPECT_EQ(code, c.code) << c.what;
  }
}

TEST_F(VFileTest, ChooserFilters) {
  WriteFile("pic.gif", "GIF87a" + std::string(20, '\0'));
  WriteFile("notes.txt", "just some words, nothing more\n");
  WriteFile("tiny", "ab");
  WriteFile("raw", RawRGB(1, 1, B({1, 2, 3})));
  WriteFile(".hidden", RawRGB(1, 1, B({1, 2, 3})));
  std::filesystem::create_directory(PathOf("folder"));
  // A little-endian TIFF header: no test but TIFF's accepts it.
  WriteFile("scan.tif", B({'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0}) + std::string(20, '\0'));
  // BigTIFF (`tiffcp -8 -B`, tests/data/readers/tiff/README.md) is listed and read too.
  WriteFile("scan64.tif", ReadWholeFile(std::filesystem::path(KINO_TEST_DATA) / "readers/tiff/bigtiff-tiffcp.tif"));

  EXPECT_TRUE(NavShows("pic.gif"));
  EXPECT_TRUE(NavShows("raw"));
  EXPECT_TRUE(NavShows("scan.tif"));
  EXPECT_TRUE(NavShows("scan64.tif"));
  EXPECT_STREQ(ClassOf(Dispatched(PathOf("scan64.tif")).image.get()), "QvRGBImage");
  EXPECT_FALSE(NavShows("notes.txt"));
  EXPECT_FALSE(NavShows("tiny"));
  EXPECT_FALSE(NavShows("missing"));

  // Folders and items that are not FSSpec records are always offered.
  EXPECT_TRUE(LatticeNavFilterItem(nullptr, false));
  AEDesc text{typeNull, nullptr};
  ASSERT_EQ(AECreateDesc(typeChar, "abc", 3, &text), noErr);
  EXPECT_TRUE(LatticeNavFilterItem(&text, false));
  AEDisposeDesc(&text);
  const FSSpec folder = SpecOf("folder");
  AEDesc folderItem{typeNull, nullptr};
  ASSERT_EQ(AECreateDesc(typeFSS, &folder, sizeof folder, &folderItem), noErr);
  EXPECT_TRUE(LatticeNavFilterItem(&folderItem, true));
  AEDisposeDesc(&folderItem);
  // An FSSpec cut short is never copied out of its descriptor.
  const FSSpec pic = SpecOf("pic.gif");
  AEDesc cut{typeNull, nullptr};
  ASSERT_EQ(AECreateDesc(typeFSS, &pic, 10, &cut), noErr);
  EXPECT_FALSE(LatticeNavFilterItem(&cut, false));
  AEDisposeDesc(&cut);

  // The older chooser: true hides.
  EXPECT_FALSE(OldFilterHides("pic.gif"));
  EXPECT_FALSE(OldFilterHides("folder"));
  EXPECT_TRUE(OldFilterHides("notes.txt"));
  EXPECT_TRUE(OldFilterHides(".hidden"));
  EXPECT_TRUE(OldFilterHides("scan.tif"));
  QvFile open(LocationOfPath(PathOf("raw")));
  open.Open(QvFile::kRead, 1, 0);
  EXPECT_TRUE(OldFilterHides("raw"));
  open.Close();
  EXPECT_FALSE(OldFilterHides("raw"));
}

// A 36-byte GIF whose one frame claims 14358 × 65337 pixels: the frame's pixels alone would fit in a
// read's memory (and the frame made from them, a copy with a mask, would not), but its few bytes of
// data could never fill it: refused before anything is made. (A frame whose data does back such a
// claim, refused for its copy, is measured in bench/huge_inputs.cpp.)
TEST_F(VFileTest, AGIFFrameItsDataCannotFillIsRefusedBeforeItIsMade) {
  const unsigned char bytes[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x02, 0x00, 0x02, 0x00, 0x00, 0x00,
                                 0x00, 0x00, 0x2c, 0x24, 0x00, 0x00, 0x00, 0x16, 0x38, 0x39, 0xff, 0x00,
                                 0x01, 0x07, 0x00, 0xa0, 0xcd, 0xad, 0xea, 0xbd, 0x55, 0x00, 0x00, 0x00};
  WriteFile("giant-frame.gif", std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
  EXPECT_EQ(Dispatched(PathOf("giant-frame.gif")).code, kQvErrEndOfFile);
}
