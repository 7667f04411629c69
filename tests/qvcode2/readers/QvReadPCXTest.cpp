#include "qvcode2/readers/QvReadPCX.h"

#include <gtest/gtest.h>

#include "qvcode2/image/QvBitmapImage.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/image/QvRGBImage.h"
#include "qvcode2/readers/ReaderTestSupport.h"
#include "support/Corpus.h"

using namespace readertest;

namespace {

// The header fields the fixtures vary.
struct PCXSpec {
  u8 version = 5;
  u8 bits = 8;
  u8 planes = 1;
  u16 xMin = 0, yMin = 0, xMax = 1, yMax = 1;
  u16 bytesPerLine = 2;
  u16 paletteInfo = 1;
};

// A 128-byte header (16-entry table: entry i = (i, 2i, 3i)), the coded pixel data, and when given the
// trailing 256-entry table (entry i = (255 - i, i, 7)) with its marker.
std::string MakePCX(const PCXSpec& s, const std::string& data, bool trailingTable = false) {
  Bytes b;
  b.u8v(10).u8v(s.version).u8v(1).u8v(s.bits);
  b.le16(s.xMin).le16(s.yMin).le16(s.xMax).le16(s.yMax).le16(72).le16(72);
  for (int i = 0; i < 16; ++i) b.u8v(i).u8v(2 * i).u8v(3 * i);
  b.u8v(0).u8v(s.planes).le16(s.bytesPerLine).le16(s.paletteInfo).le16(0).le16(0).fill(54, 0);
  b.text(data);
  if (trailingTable) {
    b.u8v(12);
    for (int i = 0; i < 256; ++i) b.u8v(255 - i).u8v(i).u8v(7);
  }
  return b.data;
}

// Bytes as coded data: each byte alone, those with both top bits set as a run of one.
std::string Coded(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out += (b & 0xC0) == 0xC0 ? B({0xC1, b}) : B({b});
  return out;
}

class QvReadPCXTest : public ReaderTest {};

}  // namespace

TEST_F(QvReadPCXTest, FilterFileNeedsAFullHeaderWithManufacturerAndVersion) {
  struct Case {
    std::string bytes;
    bool accepted;
  } const cases[] = {
      {B({10, 5}) + std::string(126, '\0'), true},
      {B({10, 0}) + std::string(126, '\0'), true},
      {B({10, 6}) + std::string(126, '\0'), false},
      {B({11, 5}) + std::string(126, '\0'), false},
      {B({10, 5}) + std::string(125, '\0'), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Filters<QvReadPCX>(c.bytes), c.accepted) << c.bytes.size() << " " << int(c.bytes[1]);
  }
}

TEST_F(QvReadPCXTest, RunsAndLiteralsCarryAcrossLinesAndPlanes) {
  // A window of (0, 0)-(9, 4) is 10 x 5; every line here is one run of ten.
  {
    PCXSpec s;
    s.xMax = 9;
    s.yMax = 4;
    s.bytesPerLine = 10;
    s.version = 3;
    std::string data;
    for (int y = 0; y < 5; ++y) data += B({0xCA, y});
    const Outcome out = Read<QvReadPCX>(MakePCX(s, data));
    ASSERT_TRUE(out.image) << out.code;
    EXPECT_EQ(out.image->GetWidth(), 10u);
    EXPECT_EQ(out.image->GetHeight(), 5u);
    EXPECT_EQ(IndexesOf(*out.image)[45], 4);
  }
  // 0xC2 0x07 is two 7s, 0xC0 0x55 is nothing and 0x3F is itself; a run of five 1s that starts one
  // byte before the end of the red plane's line ends it and fills the green one.
  {
    PCXSpec s;
    s.planes = 3;
    s.xMax = 2;
    s.yMax = 0;
    s.bytesPerLine = 3;
    const std::string data = B({0xC2, 0x07, 0xC0, 0x55, 0xC4, 0x01,  // red 7 7 1, green 1 1 1
                                0x3F, 0xC2, 0x09});                 // blue 3F 9 9
    const Outcome out = Read<QvReadPCX>(MakePCX(s, data));
    ASSERT_TRUE(out.image) << out.code;
    const RGBPixels px = Flatten(*out.image);
    EXPECT_EQ(px.rgb, (std::vector<u8>{7, 1, 0x3F, 7, 1, 9, 1, 1, 9}));
  }
}

TEST_F(QvReadPCXTest, ResultClassAndTableByLayout) {
  // Version 5, 8 bits, 1 plane: the 256 colours at the end of the file.
  PCXSpec s;
  const std::string pixels = B({0, 1, 2, 0xC1, 255});
  {
    const Outcome out = Read<QvReadPCX>(MakePCX(s, pixels, true));
    ASSERT_TRUE(out.image) << out.code;
    const QvColorTable* table = static_cast<QvIndexedImage&>(*out.image).GetColorTablePtr();
    ASSERT_EQ(table->GetTableSize(), 256u);
    EXPECT_EQ(Components(table->GetTableColor(2)), (std::vector<int>{253, 2, 7}));
    EXPECT_EQ(IndexesOf(*out.image), (std::vector<u8>{0, 1, 2, 255}));
  }
  // Version 3 of the same layout, and a version-5 file too short to hold the trailing table: the
  // header's 16 colours, padded with black so that every 8-bit index has one.
  for (u8 version : {3, 5}) {
    s.version = version;
    const Outcome out = Read<QvReadPCX>(MakePCX(s, pixels));
    ASSERT_TRUE(out.image) << out.code;
    const QvColorTable* table = static_cast<QvIndexedImage&>(*out.image).GetColorTablePtr();
    ASSERT_EQ(table->GetTableSize(), 256u);
    EXPECT_EQ(Components(table->GetTableColor(2)), (std::vector<int>{2, 4, 6}));
    EXPECT_EQ(Components(table->GetTableColor(255)), (std::vector<int>{0, 0, 0}));
  }
  // The trailing table belongs to 8 x 1 files only: an RGB file's last bytes are its pixels.
  {
    PCXSpec rgb;
    rgb.planes = 3;
    rgb.xMax = 255;
    rgb.yMax = 0;
    rgb.bytesPerLine = 256;
    std::string data;
    for (int plane = 0; plane < 3; ++plane)
      for (int i = 0; i < 256; ++i) data += (i & 0xC0) == 0xC0 ? B({0xC1, i}) : B({i});
    const Outcome out = Read<QvReadPCX>(MakePCX(rgb, data));
    ASSERT_TRUE(out.image) << out.code;
    const RGBPixels px = Flatten(*out.image);
    EXPECT_EQ(std::vector<u8>(px.At(200, 0), px.At(200, 0) + 3), (std::vector<u8>{200, 200, 200}));
  }
  // 1 bit with palette information 1: a bitmap whose 0 bits are black.
  {
    PCXSpec bits;
    bits.bits = 1;
    bits.xMax = 9;
    bits.yMax = 0;
    const Outcome out = Read<QvReadPCX>(MakePCX(bits, B({0x3F, 0x80})));
    ASSERT_TRUE(out.image) << out.code;
    ASSERT_NE(dynamic_cast<QvBitmapImage*>(out.image.get()), nullptr);
    EXPECT_EQ(static_cast<QvBitmapImage&>(*out.image).GetBitmapBlackValue(), 0);
    const RGBPixels px = Flatten(*out.image);
    std::vector<u8> grey;
    for (u32 x = 0; x < 10; ++x) grey.push_back(px.At(x, 0)[0]);
    EXPECT_EQ(grey, (std::vector<u8>{0, 0, 255, 255, 255, 255, 255, 255, 255, 0}));
  }
  // 1 bit with palette information 2 (grey scale): indexes 0 and 1 over the header's table.
  {
    PCXSpec bits;
    bits.bits = 1;
    bits.paletteInfo = 2;
    bits.xMax = 9;
    bits.yMax = 0;
    const Outcome out = Read<QvReadPCX>(MakePCX(bits, B({0x3F, 0x80})));
    ASSERT_TRUE(out.image) << out.code;
    ASSERT_NE(dynamic_cast<QvIndexedImage*>(out.image.get()), nullptr);
    EXPECT_EQ(IndexesOf(*out.image), (std::vector<u8>{0, 0, 1, 1, 1, 1, 1, 1, 1, 0}));
  }
}

TEST_F(QvReadPCXTest, BitPlanesAndPackedPixelsIndexTheHeadersColours) {
  // 10 pixels; the header's entry i is (i, 2i, 3i).
  PCXSpec s;
  s.xMax = 9;
  s.yMax = 0;
  s.bytesPerLine = 2;
  s.bits = 1;
  // Planes give bits 0, 1, 2, 3 of each index: 0xF0 0x00 / 0xCC 0x40 / 0xAA 0x80 / 0x00 0xC0.
  struct Case {
    u8 planes;
    std::string data;
    std::vector<u8> indexes;
    u32 entries;
  } const cases[] = {
      {2, Coded({0xF0, 0x00, 0xCC, 0x40}), {3, 3, 1, 1, 2, 2, 0, 0, 0, 2}, 4},
      {3, Coded({0xF0, 0x00, 0xCC, 0x40, 0xAA, 0x80}), {7, 3, 5, 1, 6, 2, 4, 0, 4, 2}, 8},
      {4, Coded({0xF0, 0x00, 0xCC, 0x40, 0xAA, 0x80, 0x00, 0xC0}), {7, 3, 5, 1, 6, 2, 4, 0, 12, 10}, 16},
  };
  for (const Case& c : cases) {
    s.planes = c.planes;
    const Outcome out = Read<QvReadPCX>(MakePCX(s, c.data));
    ASSERT_TRUE(out.image) << int(c.planes) << " planes raised " << out.code;
    EXPECT_EQ(IndexesOf(*out.image), c.indexes) << int(c.planes) << " planes";
    const QvColorTable* table = static_cast<QvIndexedImage&>(*out.image).GetColorTablePtr();
    EXPECT_EQ(table->GetTableSize(), c.entries);
    EXPECT_EQ(Components(table->GetTableColor(c.entries - 1)), (std::vector<int>{int(c.entries) - 1, 2 * (int(c.entries) - 1), 3 * (int(c.entries) - 1)}));
  }
  // Packed: four 2-bit or two 4-bit pixels a byte, high bits first.
  s.planes = 1;
  s.bits = 2;
  s.bytesPerLine = 4;
  Outcome out = Read<QvReadPCX>(MakePCX(s, Coded({0x1B, 0xE4, 0x80, 0x00})));
  ASSERT_TRUE(out.image) << out.code;
  EXPECT_EQ(IndexesOf(*out.image), (std::vector<u8>{0, 1, 2, 3, 3, 2, 1, 0, 2, 0}));
  s.bits = 4;
  s.bytesPerLine = 6;
  out = Read<QvReadPCX>(MakePCX(s, Coded({0x01, 0x23, 0x45, 0x67, 0x89, 0xF0})));
  ASSERT_TRUE(out.image) << out.code;
  EXPECT_EQ(IndexesOf(*out.image), (std::vector<u8>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(QvReadPCXTest, NetpbmsPlanesAndPackedFilesReadAsImageMagickAndNetpbmReadThem) {
  // tests/data/readers/pcx/README.md: ppmtopcx's default (1 bit in 2, 3 or 4 planes) and -packed (2
  // or 4 bits in one plane) of pictures of 4, 8 and 13 colours; ImageMagick and netpbm give each its
  // source exactly.
  const std::filesystem::path folder = std::filesystem::path(KINO_TEST_DATA) / "readers/pcx";
  struct Case {
    const char* file;
    const char* source;
    u8 bits, planes;
  } const cases[] = {
      {"planes-4.pcx", "c4.png", 1, 2},  {"planes-8.pcx", "c8.png", 1, 3},  {"planes-13.pcx", "c13.png", 1, 4},
      {"packed-4.pcx", "c4.png", 2, 1},  {"packed-8.pcx", "c8.png", 4, 1},  {"packed-13.pcx", "c13.png", 4, 1},
  };
  for (const Case& c : cases) {
    const std::string path = (folder / c.file).string();
    QvReadPCX reader;
    reader.SetLocation(LocationOfPath(path));
    reader.ReadInfo();
    EXPECT_EQ(reader.GetBitsPerPixel(), c.bits) << c.file;
    EXPECT_EQ(reader.GetPlanes(), c.planes) << c.file;
    const Outcome out = ReadWith<QvReadPCX>(path);
    ASSERT_TRUE(out.image) << c.file << " raised " << out.code;
    EXPECT_EQ(MeanDifference(Flatten(*out.image), ReadPNG(folder / c.source)), 0.0) << c.file;
  }
}

TEST_F(QvReadPCXTest, HeadersRefused) {
  struct Case {
    const char* what;
    long code;
    PCXSpec spec;
  };
  std::vector<Case> cases;
  auto add = [&](const char* what, long code, auto change) {
    PCXSpec s;
    change(s);
    cases.push_back({what, code, s});
  };
  add("version 6", kQvErrVersion, [](PCXSpec& s) { s.version = 6; });
  add("x maximum below minimum", kQvErrFormat, [](PCXSpec& s) { s.xMin = 5; s.xMax = 4; });
  add("y maximum below minimum", kQvErrFormat, [](PCXSpec& s) { s.yMin = 1; s.yMax = 0; });
  add("1 bit x 5 planes", kQvErrVersion, [](PCXSpec& s) { s.bits = 1; s.planes = 5; });
  add("2 bits x 2 planes", kQvErrVersion, [](PCXSpec& s) { s.bits = 2; s.planes = 2; });
  add("4 bits x 3 planes", kQvErrVersion, [](PCXSpec& s) { s.bits = 4; s.planes = 3; });
  add("3 bits", kQvErrVersion, [](PCXSpec& s) { s.bits = 3; });
  add("8 bits x 2 planes", kQvErrVersion, [](PCXSpec& s) { s.planes = 2; });
  add("8 bits x 4 planes", kQvErrVersion, [](PCXSpec& s) { s.planes = 4; });
  add("lines shorter than the width", kQvErrData, [](PCXSpec& s) { s.bytesPerLine = 1; });
  add("no bytes per line", kQvErrData, [](PCXSpec& s) { s.bytesPerLine = 0; });
  add("1-bit lines too short", kQvErrData, [](PCXSpec& s) { s.bits = 1; s.xMax = 8; s.bytesPerLine = 1; });
  add("1-bit plane lines too short", kQvErrData, [](PCXSpec& s) { s.bits = 1; s.planes = 3; s.xMax = 8; s.bytesPerLine = 1; });
  add("4-bit lines too short", kQvErrData, [](PCXSpec& s) { s.bits = 4; s.xMax = 4; s.bytesPerLine = 2; });
  add("huge", kQvErrTooLarge, [](PCXSpec& s) { s.planes = 3; s.xMax = s.yMax = 65534; s.bytesPerLine = 65535; });
  const std::string pixels = B({0xC4, 0x01});
  for (const Case& c : cases) EXPECT_EQ(CodeOf<QvReadPCX>(MakePCX(c.spec, pixels)), c.code) << c.what;

  EXPECT_EQ(CodeOf<QvReadPCX>(B({11, 5}) + std::string(126, '\0')), long(kQvErrFormat));
  EXPECT_EQ(CodeOf<QvReadPCX>(B({10, 5}) + std::string(100, '\0')), long(kQvErrFormat));
}

TEST_F(QvReadPCXTest, DataThatEndsEarly) {
  PCXSpec s;
  s.xMax = 3;
  s.yMax = 2;
  s.bytesPerLine = 4;
  // Three lines of four: a run that fills the last line exactly ends the data cleanly.
  EXPECT_TRUE(Read<QvReadPCX>(MakePCX(s, B({0xC8, 1, 0xC4, 2}))).image);
  EXPECT_TRUE(Read<QvReadPCX>(MakePCX(s, B({0xC8, 1, 2, 2, 2, 2}))).image);
  // A run may overshoot the last line; what it leaves is never used.
  EXPECT_TRUE(Read<QvReadPCX>(MakePCX(s, B({0xC8, 1, 0xC9, 2}))).image);
  // Too few bytes, or a run code with no value after it.
  EXPECT_EQ(CodeOf<QvReadPCX>(MakePCX(s, B({0xC8, 1, 0xC3, 2}))), long(kQvErrEndOfFile));
  EXPECT_EQ(CodeOf<QvReadPCX>(MakePCX(s, B({0xC8, 1, 0xC4}))), long(kQvErrEndOfFile));
  EXPECT_EQ(CodeOf<QvReadPCX>(MakePCX(s, "")), long(kQvErrEndOfFile));
  // The trailing table is not pixel data: pixels that stop short of it end early.
  s.xMax = 255;
  s.yMax = 3;
  s.bytesPerLine = 256;
  EXPECT_EQ(CodeOf<QvReadPCX>(MakePCX(s, B({0xFF, 1}), true)), long(kQvErrEndOfFile));

  // Every cut of a small file fails; only the file's own end decodes.
  PCXSpec rgb;
  rgb.planes = 3;
  rgb.xMax = 4;
  rgb.yMax = 2;
  rgb.bytesPerLine = 6;
  std::string data;
  for (int line = 0; line < 9; ++line) data += B({0xC3, line, 9, 0xC2, 8});
  EXPECT_EQ(SweepPrefixes<QvReadPCX>(MakePCX(rgb, data)), 0u);
}

TEST_F(QvReadPCXTest, Corpus) {
  KINO_REQUIRE_CORPUS("pcx/pillow");
  const auto folder = corpus::Folder("pcx/pillow");
  // A 1-bit file whose window starts at (1, 1): every pixel black or white.
  {
    const Outcome out = ReadWith<QvReadPCX>((folder / "pil184.pcx").string());
    ASSERT_TRUE(out.image) << out.code;
    EXPECT_EQ(out.image->GetWidth(), 447u);
    EXPECT_EQ(out.image->GetHeight(), 144u);
    const RGBPixels px = Flatten(*out.image);
    size_t black = 0;
    for (size_t i = 0; i < px.rgb.size(); i += 3) {
      ASSERT_TRUE(px.rgb[i] == 0 || px.rgb[i] == 255) << i;
      black += px.rgb[i] == 0;
    }
    EXPECT_GT(black, 0u);
    EXPECT_LT(black, px.rgb.size() / 3);
  }
  // An odd number of bytes per line.
  {
    const Outcome out = ReadWith<QvReadPCX>((folder / "odd_stride.pcx").string());
    ASSERT_TRUE(out.image) << out.code;
    EXPECT_EQ(out.image->GetWidth(), 371u);
    EXPECT_EQ(out.image->GetHeight(), 150u);
  }
  // 1 bit in 4 planes: index 3 at (0, 0).
  {
    const Outcome out = ReadWith<QvReadPCX>((folder / "p_4_planes.pcx").string());
    ASSERT_TRUE(out.image) << out.code;
    EXPECT_EQ(IndexesOf(*out.image)[0], 3);
  }
  struct Case {
    const char* file;
    long code;
  } const bad[] = {
      {"01r_00.pcx", kQvErrData},        // 12 bytes per line for 88 pixels
      {"pcx_overrun.bin", kQvErrData},   // 52 bytes per line for 447 bits
      {"pcx_overrun2.bin", kQvErrData},  // 2 bytes per plane's line for 256 bits
      {"ossfuzz-4836216264589312.pcx", kQvErrData},
  };
  for (const Case& c : bad) EXPECT_EQ(ReadWith<QvReadPCX>((folder / c.file).string()).code, c.code) << c.file;
}
