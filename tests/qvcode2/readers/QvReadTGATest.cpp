#include "qvcode2/readers/QvReadTGA.h"

#include <gtest/gtest.h>

#include "qvcode2/image/QvGrayscaleImage.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/image/QvRGBImage.h"
#include "qvcode2/readers/ReaderTestSupport.h"
#include "support/Corpus.h"

using namespace readertest;

namespace {

struct TGASpec {
  u8 idLength = 0;
  u8 mapType = 0;
  u8 imageType = 2;
  u16 mapFirst = 0;
  u16 mapLength = 0;
  u8 mapEntrySize = 0;
  u16 width = 2;
  u16 height = 2;
  u8 depth = 24;
  u8 descriptor = 0;
};

// The 18-byte header, an identification field of idLength bytes, then the rest as given (colour map
// and pixels).
std::string MakeTGA(const TGASpec& s, const std::string& rest) {
  Bytes b;
  b.u8v(s.idLength).u8v(s.mapType).u8v(s.imageType).le16(s.mapFirst).le16(s.mapLength).u8v(s.mapEntrySize);
  b.le16(0).le16(0).le16(s.width).le16(s.height).u8v(s.depth).u8v(s.descriptor);
  b.fill(s.idLength, 'i');
  return b.data + rest;
}

// The first channel of every pixel, top row first.
std::vector<u8> Reds(const QvImage& image) {
  const RGBPixels px = Flatten(image);
  std::vector<u8> out;
  for (size_t i = 0; i < px.rgb.size(); i += 3) out.push_back(px.rgb[i]);
  return out;
}

class QvReadTGATest : public ReaderTest {};

}  // namespace

TEST_F(QvReadTGATest, FilterFileChecksTheHeaderThroughTheProbeFile) {
  struct Case {
    const char* what;
    bool accepted;
    TGASpec spec;
  };
  std::vector<Case> cases;
  auto add = [&](const char* what, bool accepted, auto change) {
    TGASpec s;
    change(s);
    cases.push_back({what, accepted, s});
  };
  add("true colour", true, [](TGASpec&) {});
  add("colour-mapped run-length", true, [](TGASpec& s) { s.imageType = 9; s.mapType = 1; s.mapEntrySize = 24; s.depth = 8; });
  add("grey", true, [](TGASpec& s) { s.imageType = 3; s.depth = 8; });
  add("map type 2", false, [](TGASpec& s) { s.mapType = 2; });
  add("image type 0", false, [](TGASpec& s) { s.imageType = 0; });
  add("image type 4", false, [](TGASpec& s) { s.imageType = 4; });
  add("entry size 8", false, [](TGASpec& s) { s.mapEntrySize = 8; });
  add("depth 12", false, [](TGASpec& s) { s.depth = 12; });
  for (const Case& c : cases) {
    WriteFile("probe", MakeTGA(c.spec, std::string(12, '\0')));
    QvFile file(LocationOfPath(PathOf("probe")));
    file.Open(QvFile::kRead, 1, 0);
    EXPECT_EQ(QvReadTGA::FilterFile(&file), c.accepted) << c.what;
    // The probe file is still open and usable: the test borrowed its reference number.
    ASSERT_TRUE(file.IsOpen());
    file.SetPosition(0, 2);
    EXPECT_EQ(file.ReadByte(), c.spec.imageType) << c.what;
    file.Close();
  }
  WriteFile("probe", std::string(17, '\0'));
  QvFile file(LocationOfPath(PathOf("probe")));
  file.Open(QvFile::kRead, 1, 0);
  EXPECT_FALSE(QvReadTGA::FilterFile(&file));
  file.Close();
}

TEST_F(QvReadTGATest, RowOrderChannelOrderAndMirroring) {
  // Rows of two 24-bit pixels, blue first; stored bottom-up unless descriptor bit 5 is set.
  const std::string pixels = B({10, 20, 30, 11, 21, 31,    // first stored row
                                40, 50, 60, 41, 51, 61});  // second stored row
  struct Case {
    u8 descriptor;
    std::vector<u8> reds;
  } const cases[] = {
      {0x00, {60, 61, 30, 31}},  // bottom-up: the last stored row is the top row
      {0x20, {30, 31, 60, 61}},  // top-down: as stored
      {0x10, {61, 60, 31, 30}},  // bottom-up and right to left
      {0x30, {31, 30, 61, 60}},
  };
  for (const Case& c : cases) {
    TGASpec s;
    s.descriptor = c.descriptor;
    const Outcome out = Read<QvReadTGA>(MakeTGA(s, pixels));
    ASSERT_TRUE(out.image) << out.code;
    ASSERT_NE(dynamic_cast<QvRGBImage*>(out.image.get()), nullptr);
    EXPECT_EQ(Reds(*out.image), c.reds) << int(c.descriptor);
  }
  // The whole first stored pixel, once placed: blue and red swapped into place.
  TGASpec s;
  s.descriptor = 0x20;
  const Outcome out = Read<QvReadTGA>(MakeTGA(s, pixels));
  ASSERT_TRUE(out.image);
  const RGBPixels px = Flatten(*out.image);
  EXPECT_EQ(std::vector<u8>(px.At(0, 0), px.At(0, 0) + 3), (std::vector<u8>{30, 20, 10}));
}

TEST_F(QvReadTGATest, PixelFormats) {
  // 32 bits: alpha dropped. 16 bits: 0x7FFF is white, 0x0421 is (8, 8, 8), bit 15 ignored.
  {
    TGASpec s;
    s.width = 1;
    s.height = 1;
    s.depth = 32;
    const Outcome out = Read<QvReadTGA>(MakeTGA(s, B({1, 2, 3, 0})));
    ASSERT_TRUE(out.image) << out.code;
    EXPECT_EQ(Flatten(*out.image).rgb, (std::vector<u8>{3, 2, 1}));
  }
  for (u8 depth : {15, 16}) {
    TGASpec s;
    s.width = 3;
    s.height = 1;
    s.depth = depth;
    const Outcome out = Read<QvReadTGA>(MakeTGA(s, B({0xFF, 0x7F, 0x21, 0x04, 0x00, 0xFC})));
    ASSERT_TRUE(out.image) << out.code;
    EXPECT_EQ(Flatten(*out.image).rgb, (std::vector<u8>{255, 255, 255, 8, 8, 8, 255, 0, 0}));
  }
  // Grey.
  {
    TGASpec s;
    s.imageType = 3;
    s.depth = 8;
    s.descriptor = 0x20;
    const Outcome out = Read<QvReadTGA>(MakeTGA(s, B({0, 100, 200, 255})));
    ASSERT_TRUE(out.image) << out.code;
    ASSERT_NE(dynamic_cast<QvGrayscaleImage*>(out.image.get()), nullptr);
    EXPECT_EQ(Reds(*out.image), (std::vector<u8>{0, 100, 200, 255}));
  }
}

TEST_F(QvReadTGATest, ColourMaps) {
  // First index 16 and 16 entries of 24 bits: entries 0 to 15 are black, and the table is padded
  // with black so that every 8-bit index has a colour. An identification field comes first.
  {
    TGASpec s;
    s.idLength = 5;
    s.imageType = 1;
    s.mapType = 1;
    s.mapFirst = 16;
    s.mapLength = 16;
    s.mapEntrySize = 24;
    s.depth = 8;
    s.descriptor = 0x20;
    Bytes map;
    for (int i = 0; i < 16; ++i) map.u8v(i).u8v(100).u8v(200);
    const Outcome out = Read<QvReadTGA>(MakeTGA(s, map.data + B({16, 31, 0, 200})));
    ASSERT_TRUE(out.image) << out.code;
    EXPECT_EQ(IndexesOf(*out.image), (std::vector<u8>{16, 31, 0, 200}));
    const QvColorTable* table = static_cast<QvIndexedImage&>(*out.image).GetColorTablePtr();
    ASSERT_EQ(table->GetTableSize(), 256u);
    EXPECT_EQ(Components(table->GetTableColor(15)), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(Components(table->GetTableColor(17)), (std::vector<int>{200, 100, 1}));
    EXPECT_EQ(Components(table->GetTableColor(200)), (std::vector<int>{0, 0, 0}));
  }
  // 300 entries of 16 bits: 256 are kept, and the pixels start after all 300.
  {
    TGASpec s;
    s.imageType = 1;
    s.mapType = 1;
    s.mapLength = 300;
    s.mapEntrySize = 16;
    s.depth = 8;
    s.width = 1;
    s.height = 1;
    Bytes map;
    for (int i = 0; i < 300; ++i) map.le16(i == 255 ? 0x7FFF : 0);
    const Outcome out = Read<QvReadTGA>(MakeTGA(s, map.data + B({255})));
    ASSERT_TRUE(out.image) << out.code;
    EXPECT_EQ(static_cast<QvIndexedImage&>(*out.image).GetColorTablePtr()->GetTableSize(), 256u);
    EXPECT_EQ(Flatten(*out.image).rgb, (std::vector<u8>{255, 255, 255}));
  }
  // A true-colour file's map is skipped.
  {
    TGASpec s;
    s.mapType = 1;
    s.mapLength = 2;
    s.mapEntrySize = 32;
    s.width = 1;
    s.height = 1;
    const Outcome out = Read<QvReadTGA>(MakeTGA(s, std::string(8, '\x55') + B({1, 2, 3})));
    ASSERT_TRUE(out.image) << out.code;
    EXPECT_EQ(Flatten(*out.image).rgb, (std::vector<u8>{3, 2, 1}));
  }
}

TEST_F(QvReadTGATest, RunLengthPackets) {
  // 3 x 2 grey, top-down: a run packet 0x83 of four 7s (the last one starts the second row), then a
  // raw packet 0x01 of the next two stored pixels.
  TGASpec s;
  s.imageType = 11;
  s.depth = 8;
  s.width = 3;
  s.height = 2;
  s.descriptor = 0x20;
  const Outcome out = Read<QvReadTGA>(MakeTGA(s, B({0x83, 7, 0x01, 8, 9})));
  ASSERT_TRUE(out.image) << out.code;
  EXPECT_EQ(Reds(*out.image), (std::vector<u8>{7, 7, 7, 7, 8, 9}));
  // 24 bits: a run of two pixels and a raw packet of two.
  TGASpec rgb;
  rgb.imageType = 10;
  rgb.descriptor = 0x20;
  const Outcome colour = Read<QvReadTGA>(MakeTGA(rgb, B({0x81, 1, 2, 3, 0x01, 4, 5, 6, 7, 8, 9})));
  ASSERT_TRUE(colour.image) << colour.code;
  EXPECT_EQ(Flatten(*colour.image).rgb, (std::vector<u8>{3, 2, 1, 3, 2, 1, 6, 5, 4, 9, 8, 7}));
}

TEST_F(QvReadTGATest, Refused) {
  struct Case {
    const char* what;
    long code;
    TGASpec spec;
    std::string rest;
  };
  std::vector<Case> cases;
  auto add = [&](const char* what, long code, const std::string& rest, auto change) {
    TGASpec s;
    change(s);
    cases.push_back({what, code, s, rest});
  };
  const std::string twelve(12, '\1');
  add("image type 4", kQvErrVersion, twelve, [](TGASpec& s) { s.imageType = 4; });
  add("16-bit colour-mapped", kQvErrVersion, twelve,
      [](TGASpec& s) { s.imageType = 1; s.mapType = 1; s.mapLength = 1; s.mapEntrySize = 24; s.depth = 16; });
  add("16-bit grey", kQvErrVersion, twelve, [](TGASpec& s) { s.imageType = 3; s.depth = 16; });
  add("8-bit true colour", kQvErrVersion, twelve, [](TGASpec& s) { s.depth = 8; });
  add("map entries of 8 bits", kQvErrVersion, twelve,
      [](TGASpec& s) { s.imageType = 1; s.mapType = 1; s.mapLength = 1; s.mapEntrySize = 8; s.depth = 8; });
  add("colour-mapped without a map", kQvErrData, twelve, [](TGASpec& s) { s.imageType = 1; s.depth = 8; });
  add("run-length colour-mapped without a map", kQvErrData, twelve, [](TGASpec& s) { s.imageType = 9; s.depth = 8; });
  add("zero width", kQvErrData, twelve, [](TGASpec& s) { s.width = 0; });
  add("map past the end", kQvErrEndOfFile, twelve,
      [](TGASpec& s) { s.imageType = 1; s.mapType = 1; s.mapLength = 100; s.mapEntrySize = 24; s.depth = 8; });
  add("identification past the end", kQvErrEndOfFile, "", [](TGASpec& s) { s.idLength = 5; });
  add("rows past the end", kQvErrEndOfFile, std::string(11, '\1'), [](TGASpec&) {});
  add("huge rows past the end", kQvErrEndOfFile, twelve, [](TGASpec& s) { s.width = 30000; s.height = 10000; });
  add("packets past the end", kQvErrEndOfFile, B({0x82, 1, 2, 3}), [](TGASpec& s) { s.imageType = 10; });
  add("inside a packet", kQvErrEndOfFile, B({0x02, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0x80, 1, 2}),
      [](TGASpec& s) { s.imageType = 10; });
  for (const Case& c : cases) EXPECT_EQ(CodeOf<QvReadTGA>(MakeTGA(c.spec, c.rest)), c.code) << c.what;
}

TEST_F(QvReadTGATest, PacketDataCutShortAcrossAWindowRefill) {
  // 256 x 256 grey in raw packets of 128 pixels after one of 68, so that a packet's data starts 60
  // bytes before the end of the first window and the file ends 10 bytes into the second: the refill
  // brings fewer bytes than the packet still needs.
  TGASpec s;
  s.imageType = 11;
  s.depth = 8;
  s.width = 256;
  s.height = 256;
  std::string data = B({67}) + std::string(68, '\3');
  for (u32 pixels = 68; pixels < 256u * 256u; pixels += 128) data += B({127}) + std::string(128, '\4');
  const size_t straddle = QvReadTGA::kWindowSize - 60;
  ASSERT_EQ((straddle - 70) % 129, 0u);  // a packet's first data byte
  const std::string whole = MakeTGA(s, data);
  EXPECT_TRUE(Read<QvReadTGA>(whole).image);
  EXPECT_EQ(CodeOf<QvReadTGA>(MakeTGA(s, data.substr(0, QvReadTGA::kWindowSize + 10))), long(kQvErrEndOfFile));
}

TEST_F(QvReadTGATest, TruncatedFilesFail) {
  TGASpec rle;
  rle.imageType = 9;
  rle.mapType = 1;
  rle.mapLength = 2;
  rle.mapEntrySize = 24;
  rle.depth = 8;
  rle.width = 3;
  rle.height = 2;
  EXPECT_EQ(SweepPrefixes<QvReadTGA>(MakeTGA(rle, B({1, 2, 3, 4, 5, 6, 0x83, 1, 0x01, 0, 1}))), 0u);
  TGASpec raw;
  raw.depth = 16;
  EXPECT_EQ(SweepPrefixes<QvReadTGA>(MakeTGA(raw, B({1, 2, 3, 4, 5, 6, 7, 8}))), 0u);
}

TEST_F(QvReadTGATest, CorpusMatchesReferences) {
  KINO_REQUIRE_CORPUS("tga/pillow");
  const auto folder = corpus::Folder("tga/pillow");
  size_t read = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".tga") continue;
    // {size}_{mode}_{origin}_{compression}.tga against {size}_{mode}.png
    const std::string stem = name.substr(0, name.find('_', name.find('_') + 1));
    const Outcome out = ReadWith<QvReadTGA>(entry.path().string());
    if (stem.ends_with("_la")) {
      // Grey with alpha (16 bits) is not a layout this reader takes.
      EXPECT_EQ(out.code, long(kQvErrVersion)) << name;
      continue;
    }
    ASSERT_TRUE(out.image) << name << " raised " << out.code;
    const RGBPixels reference = ReadPNG(folder / (stem + ".png"));
    ASSERT_FALSE(reference.rgb.empty()) << stem;
    EXPECT_EQ(MeanDifference(Flatten(*out.image), reference), 0.0) << name;
    ++read;
  }
  EXPECT_EQ(read, 20u);
}

TEST_F(QvReadTGATest, CorpusRawAndRunLengthTwinsAgree) {
  KINO_REQUIRE_CORPUS("tga/oiio");
  const auto folder = corpus::Folder("tga/oiio");
  for (const char* kind : {"BW8", "CM8", "TC16", "TC24", "TC32"}) {
    const Outcome raw = ReadWith<QvReadTGA>((folder / (std::string("U") + kind + ".TGA")).string());
    const Outcome rle = ReadWith<QvReadTGA>((folder / (std::string("C") + kind + ".TGA")).string());
    ASSERT_TRUE(raw.image && rle.image) << kind << " " << raw.code << " " << rle.code;
    EXPECT_EQ(raw.image->GetWidth(), 128u);
    EXPECT_EQ(Flatten(*raw.image).rgb, Flatten(*rle.image).rgb) << kind;
  }
  const Outcome grill = ReadWith<QvReadTGA>((folder / "round_grill.tga").string());
  ASSERT_TRUE(grill.image) << grill.code;
  EXPECT_EQ(grill.image->GetWidth(), 256u);
}
