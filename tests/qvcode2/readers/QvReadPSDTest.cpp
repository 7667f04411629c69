#include "qvcode2/readers/QvReadPSD.h"

#include <gtest/gtest.h>

#include <cmath>

#include "qvcode2/image/QvBitmapImage.h"
#include "qvcode2/image/QvGrayscaleImage.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/readers/ReaderTestSupport.h"
#include "support/Corpus.h"

using namespace readertest;

namespace {

struct PSDSpec {
  u16 version = 1;
  u16 channels = 3;
  u32 rows = 1;
  u32 columns = 2;
  u16 depth = 8;
  u16 mode = 3;
  std::string colorData;
  std::string resources;
  std::string layers;
  u16 compression = 0;
};

// A document: the 26-byte header, the three length-prefixed sections, the compression word and the
// image data as given.
std::string MakePSD(const PSDSpec& s, const std::string& data) {
  Bytes b;
  b.text("8BPS").be16(s.version)          // signature, version
      .fill(6, 0)                         // reserved
      .be16(s.channels)                   // channels
      .be32(s.rows).be32(s.columns)       // rows, columns
      .be16(s.depth).be16(s.mode)         // depth, colour mode
      .be32(s.colorData.size()).text(s.colorData)
      .be32(s.resources.size()).text(s.resources)
      .be32(s.layers.size()).text(s.layers)
      .be16(s.compression);
  return b.data + data;
}

std::vector<u8> Pixels(const RGBPixels& px) { return px.rgb; }

class QvReadPSDTest : public ReaderTest {};

}  // namespace

TEST_F(QvReadPSDTest, FilterFileBySignatureOrFileType) {
  struct Case {
    std::string bytes;
    const char* type;
    bool accepted;
  } const cases[] = {
      {"8BPS", "TEXT", true},
      {"8BPSxxxx", "????", true},
      {"abcd", "8BIM", true},
      {"abc", "8BIM", false},
      {"abcdefgh", "TEXT", false},
  };
  for (const Case& c : cases) {
    WriteFile("probe", c.bytes);
    FSSpec spec{};
    FSSpecFromPath(PathOf("probe").c_str(), &spec);
    FInfo info{};
    info.fdType = FourCC({c.type[0], c.type[1], c.type[2], c.type[3], 0});
    info.fdCreator = FourCC("????");
    ASSERT_EQ(HSetFInfo(spec.vRefNum, spec.parID, spec.name, &info), noErr);
    QvFile file(LocationOfPath(PathOf("probe")));
    file.Open(QvFile::kRead, 1, 0);
    EXPECT_EQ(QvReadPSD::FilterFile(&file), c.accepted) << c.bytes << " " << c.type;
    EXPECT_TRUE(file.IsOpen());
    file.Close();
  }
}

TEST_F(QvReadPSDTest, ModesAndChannels) {
  // RGB, raw: planes of red, green, blue; a fourth channel is ignored.
  {
    PSDSpec s;
    s.channels = 4;
    const Outcome out = Read<QvReadPSD>(MakePSD(s, B({1, 2, 3, 4, 5, 6, 7, 8})));
    ASSERT_TRUE(out.image) << out.code;
    EXPECT_EQ(Pixels(Flatten(*out.image)), (std::vector<u8>{1, 3, 5, 2, 4, 6}));
  }
  // CMYK: the black plane darkens the others, with no inversion.
  {
    PSDSpec s;
    s.channels = 4;
    s.mode = QvReadPSD::kCMYK;
    const Outcome out = Read<QvReadPSD>(MakePSD(s, B({255, 100, 255, 100, 255, 100, 255, 0})));
    ASSERT_TRUE(out.image) << out.code;
    EXPECT_EQ(Pixels(Flatten(*out.image)), (std::vector<u8>{254, 254, 254, 0, 0, 0}));
  }
  // Greyscale and duotone with an extra alpha channel: channel 0 alone; duotone data is kept.
  for (u16 mode : {u16(QvReadPSD::kGrayscale), u16(QvReadPSD::kDuotone), u16(QvReadPSD::kMultichannel)}) {
    PSDSpec s;
    s.channels = 2;
    s.mode = mode;
    if (mode == QvReadPSD::kDuotone) s.colorData = "duotone!";
    const Outcome out = Read<QvReadPSD>(MakePSD(s, B({10, 20, 99, 99})));
    ASSERT_TRUE(out.image) << mode << " raised " << out.code;
    ASSERT_NE(dynamic_cast<QvGrayscaleImage*>(out.image.get()), nullptr);
    EXPECT_EQ(Pixels(Flatten(*out.image)), (std::vector<u8>{10, 10, 10, 20, 20, 20})) << mode;
  }
  // Indexed: always the file's 256 colours, red plane, then green, then blue.
  {
    PSDSpec s;
    s.channels = 1;
    s.mode = QvReadPSD::kIndexed;
    s.colorData.assign(768, '\0');
    s.colorData[1] = 7;
    s.colorData[256 + 1] = 8;
    s.colorData[512 + 1] = 9;
    const Outcome out = Read<QvReadPSD>(MakePSD(s, B({1, 0})));
    ASSERT_TRUE(out.image) << out.code;
    const QvColorTable* table = static_cast<QvIndexedImage&>(*out.image).GetColorTablePtr();
    EXPECT_EQ(table->GetTableSize(), 256u);
    EXPECT_EQ(Pixels(Flatten(*out.image)), (std::vector<u8>{7, 8, 9, 0, 0, 0}));
  }
  // Bitmap, 1 bit: width 9 reads rows of 2 bytes; a set bit is black.
  {
    PSDSpec s;
    s.channels = 1;
    s.rows = 2;
    s.columns = 9;
    s.depth = 1;
    s.mode = QvReadPSD::kBitmap;
    const Outcome out = Read<QvReadPSD>(MakePSD(s, B({0x80, 0x80, 0x00, 0x00})));
    ASSERT_TRUE(out.image) << out.code;
    const RGBPixels px = Flatten(*out.image);
    EXPECT_EQ(px.At(0, 0)[0], 0);
    EXPECT_EQ(px.At(1, 0)[0], 255);
    EXPECT_EQ(px.At(8, 0)[0], 0);
    EXPECT_EQ(px.At(0, 1)[0], 255);
  }
}

TEST_F(QvReadPSDTest, SectionsAreSkippedByLength) {
  // An RGB document with colour-mode data, resources and a layer section before its pixels.
  PSDSpec s;
  s.colorData = std::string(112, 'c');
  s.resources = std::string(30, 'r');
  s.layers = std::string(9, 'l');
  const Outcome out = Read<QvReadPSD>(MakePSD(s, B({1, 2, 3, 4, 5, 6})));
  ASSERT_TRUE(out.image) << out.code;
  EXPECT_EQ(Pixels(Flatten(*out.image)), (std::vector<u8>{1, 3, 5, 2, 4, 6}));
}

TEST_F(QvReadPSDTest, PackBits) {
  // Row byte counts for each channel's rows, then the packed rows: a literal, a run, and a -128
  // header that writes nothing.
  PSDSpec s;
  s.compression = 1;
  s.columns = 3;
  const std::string data = B({0, 4, 0, 2, 0, 3,      // counts of channels 0, 1, 2
                              2, 1, 2, 3,            // literal 1 2 3
                              0xFE, 4,               // run of three fours
                              0x80, 0xFC, 5});       // skip, then a run of five fives cut to 3
  const Outcome out = Read<QvReadPSD>(MakePSD(s, data));
  ASSERT_TRUE(out.image) << out.code;
  EXPECT_EQ(Pixels(Flatten(*out.image)), (std::vector<u8>{1, 4, 5, 2, 4, 5, 3, 4, 5}));
}

TEST(QvReadPSDUnpack, RunsStopAtTheRowEnd) {
  u8 out[4] = {9, 9, 9, 9};
  const u8 run[] = {0x80, 0xFC, 7};  // skip; run of 5 sevens, cut to 3
  EXPECT_EQ(QvReadPSD::UnpackPSDBits(run, 3, out, 3), 3u);
  EXPECT_EQ(std::vector<u8>(out, out + 4), (std::vector<u8>{7, 7, 7, 9}));
  const u8 literal[] = {3, 1, 2, 3, 4};  // literal of 4, cut to 2, all 4 consumed
  EXPECT_EQ(QvReadPSD::UnpackPSDBits(literal, 5, out, 2), 5u);
  EXPECT_EQ(out[1], 2);
  // Sources that end before the row is full.
  const u8 shortLiteral[] = {3, 1, 2};
  const u8 shortRun[] = {0xFE};
  for (const auto& [source, count] : {std::pair<const u8*, u32>{shortLiteral, 3}, {shortRun, 1}, {run, 1}}) {
    try {
      QvReadPSD::UnpackPSDBits(source, count, out, 4);
      ADD_FAILURE() << "accepted";
    } catch (const QvErrorCode& e) {
      EXPECT_EQ(e.GetErrorCode(), kQvErrData);
    }
  }
}

TEST_F(QvReadPSDTest, DocumentsRefused) {
  const std::string rgb = B({1, 2, 3, 4, 5, 6});
  struct Case {
    const char* what;
    PSDSpec spec;
    std::string data;
    long code;
  };
  std::vector<Case> cases;
  auto add = [&](const char* what, long code, auto change, std::string data = {}) {
    PSDSpec s;
    change(s);
    cases.push_back({what, s, data.empty() ? rgb : data, code});
  };
  add("version 2", kQvErrVersion, [](PSDSpec& s) { s.version = 2; });
  add("16 bits", kQvErrVersion, [](PSDSpec& s) { s.depth = 16; });
  add("32 bits", kQvErrVersion, [](PSDSpec& s) { s.depth = 32; });
  add("Lab", kQvErrVersion, [](PSDSpec& s) { s.mode = QvReadPSD::kLab; });
  add("bitmap mode at 8 bits", kQvErrVersion, [](PSDSpec& s) { s.mode = QvReadPSD::kBitmap; });
  add("no rows", kQvErrData, [](PSDSpec& s) { s.rows = 0; });
  add("no columns", kQvErrData, [](PSDSpec& s) { s.columns = 0; });
  add("too large", kQvErrTooLarge, [](PSDSpec& s) { s.rows = 300000; s.columns = 300000; });
  add("compression 2", kQvErrData, [](PSDSpec& s) { s.compression = 2; });
  add("RGB of two channels", kQvErrData, [](PSDSpec& s) { s.channels = 2; });
  add("CMYK of three channels", kQvErrData, [](PSDSpec& s) { s.mode = QvReadPSD::kCMYK; });
  add("no channels", kQvErrData, [](PSDSpec& s) { s.channels = 0; s.mode = QvReadPSD::kGrayscale; });
  add("indexed palette of 100 bytes", kQvErrData,
      [](PSDSpec& s) { s.mode = QvReadPSD::kIndexed; s.channels = 1; s.colorData.assign(100, 'x'); });
  add("pixels missing", kQvErrEndOfFile, [](PSDSpec&) {}, B({1, 2, 3}));
  add("row count past the row buffer", kQvErrData, [](PSDSpec& s) { s.compression = 1; },
      B({0, 5, 0, 2, 0, 2, 4, 1, 2, 3, 4, 5, 1, 7, 1, 8}));
  add("packed row short of its width", kQvErrData, [](PSDSpec& s) { s.compression = 1; },
      B({0, 2, 0, 2, 0, 2, 0, 1, 1, 7, 1, 8}));
  add("row counts past the end", kQvErrEndOfFile, [](PSDSpec& s) { s.compression = 1; s.channels = 900; },
      B({0, 2}));
  for (const Case& c : cases) EXPECT_EQ(CodeOf<QvReadPSD>(MakePSD(c.spec, c.data)), c.code) << c.what;

  // Section lengths that run past the end of the file.
  std::string bytes = MakePSD(PSDSpec{}, rgb);
  bytes[29] = char(0x7F);  // colour-mode data length
  EXPECT_EQ(CodeOf<QvReadPSD>(bytes), long(kQvErrEndOfFile));
  PSDSpec duotone;
  duotone.mode = QvReadPSD::kDuotone;
  duotone.channels = 1;
  bytes = MakePSD(duotone, rgb);
  bytes[26] = char(0x7F);  // a duotone block of 2 GiB
  EXPECT_EQ(CodeOf<QvReadPSD>(bytes), long(kQvErrEndOfFile));

  // The older layout, recognised only by its file type, has no readable header.
  WriteFile("old", std::string(40, '\0'));
  FSSpec spec{};
  FSSpecFromPath(PathOf("old").c_str(), &spec);
  FInfo info{};
  info.fdType = FourCC("8BIM");
  info.fdCreator = FourCC("8BIM");
  ASSERT_EQ(HSetFInfo(spec.vRefNum, spec.parID, spec.name, &info), noErr);
  EXPECT_EQ(ReadWith<QvReadPSD>(PathOf("old")).code, long(kQvErrVersion));
  // Not a Photoshop document at all.
  EXPECT_EQ(CodeOf<QvReadPSD>("GIF89a and more"), long(kQvErrFormat));
}

TEST_F(QvReadPSDTest, AClaimTheFileCannotHoldIsRefusedBeforeTheImageIsMade) {
  // 163 bytes claiming one CMYK row of 268 million columns in PackBits rows of a few bytes.
  EXPECT_EQ(ReadWith<QvReadPSD>(std::string(KINO_TEST_DATA) + "/fuzz/psd_reader/finds-psd_reader-oom.psd").code,
            long(kQvErrData));

  // The composite's rows are held against the file before the caller is asked to make the image.
  struct Case {
    const char* what;
    u16 compression;
    u32 rows, rowBytes;
    std::string data;  // from the position given, counts first when packed
    long code;
  } const cases[] = {
      {"raw rows past the end", 0, 20000, 20000, std::string(6, '\1'), kQvErrEndOfFile},
      {"packed rows past the end", 1, 2, 256, B({0, 4, 0, 4, 0x81, 7, 0x81, 7}), kQvErrEndOfFile},
      {"a packed row stored in fewer bytes than PackBits can", 1, 1, 1000, B({0, 2, 0x81, 7}), kQvErrData},
      // The fewest bytes PackBits can store rows of 256 in: two runs of 128 each.
      {"packed rows at PackBits' best", 1, 2, 256, B({0, 4, 0, 4, 0x81, 7, 0x81, 7, 0x81, 9, 0x81, 9}), 0},
  };
  for (const Case& c : cases) {
    WriteFile("planes", c.data);
    QvFile file(LocationOfPath(PathOf("planes")));
    file.Open(QvFile::kRead, 1, 0);
    bool made = false;
    u64 rowsRead = 0;
    long code = 0;
    try {
      QvReadPSD::ReadCompositePlanes(file, 0, c.compression, 1, c.rows, c.rowBytes, 1, [&] { made = true; },
                                     [&](u16, u32, const u8* row) { rowsRead += row[0] == row[c.rowBytes - 1]; });
    } catch (const QvErrorCode& e) {
      code = long(e.GetErrorCode());
    }
    file.Close();
    EXPECT_EQ(code, c.code) << c.what;
    EXPECT_EQ(made, c.code == 0) << c.what;
    EXPECT_EQ(rowsRead, c.code == 0 ? c.rows : 0u) << c.what;
  }
}

TEST_F(QvReadPSDTest, TruncatedFilesFail) {
  PSDSpec packed;
  packed.compression = 1;
  packed.columns = 3;
  packed.resources = "resource";
  EXPECT_EQ(SweepPrefixes<QvReadPSD>(MakePSD(packed, B({0, 4, 0, 2, 0, 3, 2, 1, 2, 3, 0xFE, 4, 0x80, 0xFC, 5}))),
            0u);
  KINO_REQUIRE_CORPUS("psd/pillow");
  // The alpha channel at the end is not read, so prefixes without it still give the composite.
  SweepPrefixes<QvReadPSD>(ReadWholeFile(corpus::Folder("psd/pillow") / "rgba.psd"));
}

TEST_F(QvReadPSDTest, Corpus) {
  KINO_REQUIRE_CORPUS("psd/pillow");
  const auto pillow = corpus::Folder("psd/pillow");
  {
    const Outcome out = ReadWith<QvReadPSD>((pillow / "hopper.psd").string());
    ASSERT_TRUE(out.image) << out.code;
    EXPECT_LE(MeanDifference(Flatten(*out.image), ReadPPM(pillow / "reference/hopper.ppm")), 4.8);
  }
  {
    const Outcome out = ReadWith<QvReadPSD>((pillow / "rgba.psd").string());
    ASSERT_TRUE(out.image) << out.code;
    EXPECT_EQ(MeanDifference(Flatten(*out.image), ReadPNG(pillow / "reference/imagedraw_square.png")), 0.0);
  }
  // Everything else: an image or an error, never a crash.
  for (const char* folder : {"psd/pillow", "psd/oiio"}) {
    if (corpus::Folder(folder).empty()) continue;
    for (const auto& entry : std::filesystem::directory_iterator(corpus::Folder(folder))) {
      if (entry.path().extension() != ".psd") continue;
      const Outcome out = ReadWith<QvReadPSD>(entry.path().string());
      if (!out.image) {
        EXPECT_GT(out.code, 0) << entry.path();
      }
    }
  }
  KINO_REQUIRE_CORPUS("psd/oiio");
  const auto oiio = corpus::Folder("psd/oiio");
  struct Case {
    const char* file;
    long code;  // -1: decodes
    u32 width, height;
  } const cases[] = {
      {"psd_rgb_8.psd", -1, 320, 240},
      {"psd_bitmap.psd", -1, 320, 240},
      {"psd_indexed_trans.psd", -1, 320, 240},
      {"psd_rgb_16.psd", kQvErrVersion, 0, 0},
      {"psd_rgb_16_rle.psd", kQvErrVersion, 0, 0},
      {"psd_rgb_32.psd", kQvErrVersion, 0, 0},
  };
  for (const Case& c : cases) {
    const Outcome out = ReadWith<QvReadPSD>((oiio / c.file).string());
    EXPECT_EQ(out.code, c.code) << c.file;
    if (out.image) {
      EXPECT_EQ(out.image->GetWidth(), c.width) << c.file;
      EXPECT_EQ(out.image->GetHeight(), c.height) << c.file;
    }
  }
}

// The 1-bit document is the RGB one dithered: over 8 x 8 blocks its share of white follows the RGB
// picture's brightness (a set bit is black). Read the other way round, every block would be off by
// about half the scale.
TEST_F(QvReadPSDTest, CorpusBitmapDocumentShowsThePictureNotItsNegative) {
  KINO_REQUIRE_CORPUS("psd/oiio");
  const auto oiio = corpus::Folder("psd/oiio");
  const Outcome bitmap = ReadWith<QvReadPSD>((oiio / "psd_bitmap.psd").string());
  const Outcome rgb = ReadWith<QvReadPSD>((oiio / "psd_rgb_8.psd").string());
  ASSERT_TRUE(bitmap.image) << bitmap.code;
  ASSERT_TRUE(rgb.image) << rgb.code;
  ASSERT_NE(dynamic_cast<QvBitmapImage*>(bitmap.image.get()), nullptr);
  const RGBPixels bits = Flatten(*bitmap.image), colours = Flatten(*rgb.image);
  ASSERT_EQ(bits.width, colours.width);
  ASSERT_EQ(bits.height, colours.height);
  double difference = 0;
  u32 blocks = 0;
  for (u32 by = 0; by + 8 <= bits.height; by += 8) {
    for (u32 bx = 0; bx + 8 <= bits.width; bx += 8, ++blocks) {
      double white = 0, brightness = 0;
      for (u32 y = by; y < by + 8; ++y) {
        for (u32 x = bx; x < bx + 8; ++x) {
          white += bits.At(x, y)[0];
          const u8* c = colours.At(x, y);
          brightness += 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
        }
      }
      difference += std::abs(white - brightness) / 64;
    }
  }
  EXPECT_LT(difference / blocks, 32.0);  // about 14 when read right, 131 for the negative
}
