#include "qvcode2/readers/QvReadBMP.h"

#include <gtest/gtest.h>

#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/readers/ReaderTestSupport.h"
#include "support/Corpus.h"

using namespace readertest;

namespace {

// The parts of a Windows bitmap that the fixtures vary.
struct BMPSpec {
  i32 width = 2;
  i32 height = 2;
  u16 bits = 8;
  u32 compression = 0;
  u32 colorsUsed = 0;       // 0: 2^bits entries are written
  u32 paletteWritten = 0;   // entries actually written; 0: as many as colorsUsed implies
  i64 fileSizeField = -1;   // -1: the real length
  i64 offsetField = -1;     // -1: right after the palette
  u16 planes = 1;
  u32 headerSize = 40;
  // Red, green, blue, alpha: inside headers of 52 bytes and more (alpha from 56), after a 40-byte
  // one when afterHeader masks are asked for.
  u32 masks[4] = {0, 0, 0, 0};
  u32 afterHeader = 0;
  u32 profileData = 0;  // V5: the profile's place from the header's start, and its size
  u32 profileSize = 0;
  const char* colorSpace = "BGRs";  // V4 and V5: the colour-space type as stored ("BGRs" is sRGB)
};

// A bitmap file: 14-byte file header, information header of 40 bytes or more (the OS/2 2.x one of
// 64), masks after it when asked, palette entries of blue, green, red, 0 with entry i = (i, 2i, 3i),
// then the pixel bytes as given.
std::string MakeBMP(const BMPSpec& s, const std::string& pixels) {
  const u32 implied = s.bits <= 8 ? (1u << s.bits) : 0;
  const u32 entries = s.paletteWritten ? s.paletteWritten : (s.colorsUsed ? s.colorsUsed : implied);
  Bytes palette;
  for (u32 i = 0; i < s.afterHeader; ++i) palette.le32(s.masks[i]);
  for (u32 i = 0; i < entries; ++i) palette.u8v(3 * i).u8v(2 * i).u8v(i).u8v(0);
  const u32 offset = s.offsetField >= 0 ? u32(s.offsetField) : 14 + s.headerSize + u32(palette.size());
  const u32 length = 14 + s.headerSize + u32(palette.size()) + u32(pixels.size());
  Bytes b;
  b.text("BM")                                                          // signature
      .le32(s.fileSizeField >= 0 ? u32(s.fileSizeField) : length)       // file size
      .le16(0).le16(0)                                                  // reserved
      .le32(offset)                                                     // pixel data offset
      .le32(s.headerSize)                                               // information header size
      .le32(u32(s.width)).le32(u32(s.height))                           // width, height
      .le16(s.planes).le16(s.bits)                                      // planes, bits per pixel
      .le32(s.compression)                                              // compression
      .le32(0).le32(2835).le32(2835)                                    // image size, resolutions
      .le32(s.colorsUsed).le32(0);                                      // colours used, important
  if (s.headerSize == 64) b.fill(24, 0);                                // OS/2 2.x extra fields
  if (s.headerSize >= 52 && s.headerSize != 64) {
    for (u32 i = 0; i < (s.headerSize >= 56 ? 4u : 3u); ++i) b.le32(s.masks[i]);
    if (s.headerSize >= 108) b.text(s.colorSpace).fill(48, 0);          // colour space, end points, gammas
    if (s.headerSize == 124) b.le32(4).le32(s.profileData).le32(s.profileSize).le32(0);
  }
  return b.data + palette.data + pixels;
}

// Rows of bytes, each padded to 4 bytes.
std::string Rows(std::initializer_list<std::string> rows) {
  std::string out;
  for (const std::string& r : rows) out += r + std::string((4 - r.size() % 4) % 4, '\0');
  return out;
}

class QvReadBMPTest : public ReaderTest {};

}  // namespace

TEST_F(QvReadBMPTest, FilterFileLooksAtSignatureAndReservedWords) {
  struct Case {
    std::string bytes;
    bool accepted;
  } const cases[] = {
      {"BM" + B({0, 0, 0, 0, 0, 0, 0, 0}), true},     // 10 bytes, reserved zero, size not checked
      {"BM" + B({0, 0, 0, 0, 0, 0, 0}), false},       // 9 bytes
      {"BM" + B({9, 9, 9, 9, 0, 1, 0, 0}), false},    // first reserved word set
      {"BM" + B({9, 9, 9, 9, 0, 0, 0, 1}), false},    // second reserved word set
      {"MB" + B({0, 0, 0, 0, 0, 0, 0, 0}), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Filters<QvReadBMP>(c.bytes, 5), c.accepted) << c.bytes.size();
  }
}

TEST_F(QvReadBMPTest, UncompressedDepths) {
  // 1 bit, black and white: bytes 0 or 1 and a two-entry table, rows stored bottom-up.
  {
    BMPSpec s;
    s.width = 3;
    s.bits = 1;
    s.colorsUsed = 2;
    std::string bytes = MakeBMP(s, Rows({B({0xA0}), B({0x40})}));
    // Entry 1 becomes white.
    bytes[14 + 40 + 4] = bytes[14 + 40 + 5] = bytes[14 + 40 + 6] = char(255);
    const Outcome out = Read<QvReadBMP>(bytes);
    ASSERT_TRUE(out.image) << out.code;
    EXPECT_EQ(IndexesOf(*out.image), (std::vector<u8>{0, 1, 0, 1, 0, 1}));
    const QvColorTable* table = static_cast<QvIndexedImage&>(*out.image).GetColorTablePtr();
    ASSERT_EQ(table->GetTableSize(), 2u);
    EXPECT_EQ(Components(table->GetTableColor(0)), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(Components(table->GetTableColor(1)), (std::vector<int>{255, 255, 255}));
  }
  // 4 bits: nibbles high first; a palette of 3 entries is padded to 16 with black.
  {
    BMPSpec s;
    s.width = 3;
    s.height = 1;
    s.bits = 4;
    s.colorsUsed = 3;
    const Outcome out = Read<QvReadBMP>(MakeBMP(s, Rows({B({0x12, 0x00})})));
    ASSERT_TRUE(out.image) << out.code;
    EXPECT_EQ(IndexesOf(*out.image), (std::vector<u8>{1, 2, 0}));
    const QvColorTable* table = static_cast<QvIndexedImage&>(*out.image).GetColorTablePtr();
    ASSERT_EQ(table->GetTableSize(), 16u);
    EXPECT_EQ(Components(table->GetTableColor(2)), (std::vector<int>{2, 4, 6}));
    EXPECT_EQ(Components(table->GetTableColor(15)), (std::vector<int>{0, 0, 0}));
  }
  // 24 bits: the first stored pixel is the bottom-left one, blue first.
  {
    BMPSpec s;
    s.bits = 24;
    const Outcome out = Read<QvReadBMP>(MakeBMP(s, Rows({B({10, 20, 30, 1, 2, 3}), B({4, 5, 6, 7, 8, 9})})));
    ASSERT_TRUE(out.image) << out.code;
    const RGBPixels px = Flatten(*out.image);
    EXPECT_EQ(std::vector<u8>(px.At(0, 1), px.At(0, 1) + 3), (std::vector<u8>{30, 20, 10}));
    EXPECT_EQ(std::vector<u8>(px.At(1, 0), px.At(1, 0) + 3), (std::vector<u8>{9, 8, 7}));
  }
}

TEST_F(QvReadBMPTest, RowLayoutFromTheHeader) {
  const std::string pixels = Rows({B({1, 2}), B({3, 4})});
  // A file-size field of 0 takes the file's length for the row size.
  {
    BMPSpec s;
    s.fileSizeField = 0;
    const Outcome out = Read<QvReadBMP>(MakeBMP(s, pixels));
    ASSERT_TRUE(out.image) << out.code;
    EXPECT_EQ(IndexesOf(*out.image), (std::vector<u8>{3, 4, 1, 2}));
  }
  // A negative height stores the rows top-down.
  {
    BMPSpec s;
    s.height = -2;
    const Outcome out = Read<QvReadBMP>(MakeBMP(s, pixels));
    ASSERT_TRUE(out.image) << out.code;
    EXPECT_EQ(out.image->GetHeight(), 2u);
    EXPECT_EQ(IndexesOf(*out.image), (std::vector<u8>{1, 2, 3, 4}));
  }
  // Rows wider than the standard stride (8 bytes here) are followed through the file size.
  {
    BMPSpec s;
    const Outcome out = Read<QvReadBMP>(MakeBMP(s, B({1, 2, 0, 0, 9, 9, 9, 9, 3, 4, 0, 0, 9, 9, 9, 9})));
    ASSERT_TRUE(out.image) << out.code;
    EXPECT_EQ(IndexesOf(*out.image), (std::vector<u8>{3, 4, 1, 2}));
  }
  // More than 256 colours declared: 256 are read, the pixels start at the offset.
  {
    BMPSpec s;
    s.colorsUsed = 1000;
    s.paletteWritten = 300;
    const Outcome out = Read<QvReadBMP>(MakeBMP(s, Rows({B({255, 1}), B({2, 3})})));
    ASSERT_TRUE(out.image) << out.code;
    const QvColorTable* table = static_cast<QvIndexedImage&>(*out.image).GetColorTablePtr();
    EXPECT_EQ(table->GetTableSize(), 256u);
    EXPECT_EQ(IndexesOf(*out.image), (std::vector<u8>{2, 3, 255, 1}));
  }
  // The OS/2 2.x header's extra fields are skipped.
  {
    BMPSpec s;
    s.headerSize = 64;
    const Outcome out = Read<QvReadBMP>(MakeBMP(s, pixels));
    ASSERT_TRUE(out.image) << out.code;
    EXPECT_EQ(IndexesOf(*out.image), (std::vector<u8>{3, 4, 1, 2}));
  }
}

TEST_F(QvReadBMPTest, LongerHeadersReadAsTheFortyByteOne) {
  // The 52 and 56-byte headers, V4 (108) and V5 (124): the palette follows the header and the
  // pixels are laid out as after a 40-byte one; masks and colour space change nothing at 8 bits.
  const std::string pixels = Rows({B({1, 2}), B({3, 4})});
  for (u32 size : {40u, 52u, 56u, 108u, 124u}) {
    BMPSpec s;
    s.headerSize = size;
    s.masks[0] = 0xFF0000, s.masks[1] = 0xFF00, s.masks[2] = 0xFF, s.masks[3] = 0xFF000000;
    const Outcome out = Read<QvReadBMP>(MakeBMP(s, pixels));
    ASSERT_TRUE(out.image) << size << " raised " << out.code;
    EXPECT_EQ(IndexesOf(*out.image), (std::vector<u8>{3, 4, 1, 2})) << size;
    const QvColorTable* table = static_cast<QvIndexedImage&>(*out.image).GetColorTablePtr();
    EXPECT_EQ(Components(table->GetTableColor(4)), (std::vector<int>{4, 8, 12})) << size;
  }
  // 24 bits without bit fields: a V5 header's masks are not applied.
  BMPSpec s;
  s.bits = 24;
  s.headerSize = 124;
  s.masks[0] = 0xFF, s.masks[1] = 0xFF00, s.masks[2] = 0xFF0000;
  const Outcome out = Read<QvReadBMP>(MakeBMP(s, Rows({B({10, 20, 30, 1, 2, 3}), B({4, 5, 6, 7, 8, 9})})));
  ASSERT_TRUE(out.image) << out.code;
  const RGBPixels px = Flatten(*out.image);
  EXPECT_EQ(std::vector<u8>(px.At(0, 1), px.At(0, 1) + 3), (std::vector<u8>{30, 20, 10}));
}

TEST_F(QvReadBMPTest, SixteenAndThirtyTwoBitPixelsSplitByTheirMasks) {
  struct Case {
    const char* what;
    BMPSpec spec;
    std::string pixels;                  // one row of two pixels
    std::vector<u8> rgb;                 // the two pixels read
  };
  std::vector<Case> cases;
  auto add = [&](const char* what, std::string pixels, std::vector<u8> rgb, auto change) {
    BMPSpec s;
    s.height = 1;
    change(s);
    cases.push_back({what, s, pixels, rgb});
  };
  // 5-5-5, the top bit unused; 5 bits widen to 0..255 (16 of 31 is 132).
  add("16 bits without bit fields", B({0x00, 0xFC, 0x10, 0x80}), {255, 0, 0, 0, 0, 132},
      [](BMPSpec& s) { s.bits = 16; });
  add("5-6-5 bit fields after a 40-byte header", B({0xE0, 0x07, 0x20, 0xF8}), {0, 255, 0, 255, 4, 0},
      [](BMPSpec& s) {
        s.bits = 16, s.compression = 3, s.afterHeader = 3;
        s.masks[0] = 0xF800, s.masks[1] = 0x07E0, s.masks[2] = 0x001F;
      });
  add("2-3-1 bit fields", B({0x30, 0x00, 0x0F, 0x00}), {255, 0, 0, 0, 255, 255}, [](BMPSpec& s) {
    s.bits = 16, s.compression = 3, s.afterHeader = 3;
    s.masks[0] = 0x30, s.masks[1] = 0x0E, s.masks[2] = 0x01;
  });
  // Blue, green, red and a fourth byte that is not alpha without bit fields.
  add("32 bits without bit fields", B({1, 2, 3, 0x80, 4, 5, 6, 0xFF}), {3, 2, 1, 6, 5, 4},
      [](BMPSpec& s) { s.bits = 32; });
  add("32-bit bit fields in unusual places", B({0x20, 0x01, 0x30, 0x10, 0, 0, 0, 0}), {0x10, 0x12, 0x30, 0, 0, 0},
      [](BMPSpec& s) {
        s.bits = 32, s.compression = 3, s.afterHeader = 3;
        s.masks[0] = 0xFF000000, s.masks[1] = 0x00000FF0, s.masks[2] = 0x00FF0000;
      });
  // 11-11-10: the high 8 bits of each.
  add("11-11-10 bit fields", B({0xFF, 0x03, 0, 0, 0, 0, 0xE0, 0xFF}), {0, 0, 255, 255, 0, 0}, [](BMPSpec& s) {
    s.bits = 32, s.compression = 3, s.afterHeader = 3;
    s.masks[0] = 0xFFE00000, s.masks[1] = 0x001FFC00, s.masks[2] = 0x000003FF;
  });
  add("bit fields inside a 52-byte header", B({1, 2, 3, 0, 4, 5, 6, 0}), {3, 2, 1, 6, 5, 4}, [](BMPSpec& s) {
    s.bits = 32, s.compression = 3, s.headerSize = 52;
    s.masks[0] = 0xFF0000, s.masks[1] = 0xFF00, s.masks[2] = 0xFF;
  });
  // Alpha: 0 is white, 255 the colour, between them a blend over white.
  add("alpha of a V5 header", B({0, 0, 0, 0, 0, 0, 200, 128}), {255, 255, 255, 227, 127, 127}, [](BMPSpec& s) {
    s.bits = 32, s.compression = 3, s.headerSize = 124;
    s.masks[0] = 0xFF0000, s.masks[1] = 0xFF00, s.masks[2] = 0xFF, s.masks[3] = 0xFF000000;
  });
  add("alpha bit fields after a 40-byte header", B({0x00, 0xF0, 0x0F, 0x00}), {0, 0, 0, 255, 255, 255},
      [](BMPSpec& s) {
        s.bits = 16, s.compression = 6, s.afterHeader = 4;
        s.masks[0] = 0x0F00, s.masks[1] = 0x00F0, s.masks[2] = 0x000F, s.masks[3] = 0xF000;
      });
  // A writer that declares an alpha mask and leaves every pixel's alpha 0 means no transparency.
  add("alpha 0 everywhere", B({1, 2, 3, 0, 4, 5, 6, 0}), {3, 2, 1, 6, 5, 4}, [](BMPSpec& s) {
    s.bits = 32, s.compression = 3, s.headerSize = 56;
    s.masks[0] = 0xFF0000, s.masks[1] = 0xFF00, s.masks[2] = 0xFF, s.masks[3] = 0xFF000000;
  });
  for (const Case& c : cases) {
    const Outcome out = Read<QvReadBMP>(MakeBMP(c.spec, Rows({c.pixels})));
    ASSERT_TRUE(out.image) << c.what << " raised " << out.code;
    EXPECT_EQ(Flatten(*out.image).rgb, c.rgb) << c.what;
  }
}

TEST_F(QvReadBMPTest, RowsOfMaskedPixelsFollowTheLayoutRules) {
  // Top-down, bottom-up and a V5 profile stored after the pixels, which the file size counts.
  const std::string rows = Rows({B({1, 2, 3, 4, 5, 6}), B({7, 8, 9, 10, 11, 12})});
  const std::vector<u8> stored = {9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4};  // bottom-up: second row on top
  BMPSpec s;
  s.bits = 24;
  s.height = -2;
  Outcome out = Read<QvReadBMP>(MakeBMP(s, rows));
  ASSERT_TRUE(out.image) << out.code;
  EXPECT_EQ(Flatten(*out.image).rgb, (std::vector<u8>{3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}));

  s = BMPSpec{};
  s.bits = 24;
  s.headerSize = 124;
  s.colorSpace = "DEBM";                    // "MBED", an embedded profile
  s.profileData = 124 + u32(rows.size());  // right after the pixels
  s.profileSize = 20;
  out = Read<QvReadBMP>(MakeBMP(s, rows + std::string(20, 'p')));
  ASSERT_TRUE(out.image) << out.code;
  EXPECT_EQ(Flatten(*out.image).rgb, stored);
  // Profile fields and masks that an sRGB header without bit fields does not use (what some writers
  // leave there): the profile would end the pixels inside the first row.
  {
    BMPSpec unused = s;
    unused.colorSpace = "BGRs";
    unused.profileData = 124 + 4;
    unused.profileSize = 3000;
    unused.masks[0] = 0xF800, unused.masks[1] = 0x7E0, unused.masks[2] = 0x1F, unused.masks[3] = 0x12345678;
    const Outcome v5 = Read<QvReadBMP>(MakeBMP(unused, rows));
    ASSERT_TRUE(v5.image) << v5.code;
    EXPECT_EQ(Flatten(*v5.image).rgb, stored);
  }
  // A profile before the pixels ends nothing.
  s.profileData = 0;
  s.profileSize = 4;
  out = Read<QvReadBMP>(MakeBMP(s, rows));
  ASSERT_TRUE(out.image) << out.code;
  EXPECT_EQ(Flatten(*out.image).rgb, stored);

  // 2 bits a pixel, four to a byte, high pair first.
  s = BMPSpec{};
  s.width = 5;
  s.height = 1;
  s.bits = 2;
  out = Read<QvReadBMP>(MakeBMP(s, Rows({B({0x1B, 0x80})})));
  ASSERT_TRUE(out.image) << out.code;
  EXPECT_EQ(IndexesOf(*out.image), (std::vector<u8>{0, 1, 2, 3, 2}));
  EXPECT_EQ(static_cast<QvIndexedImage&>(*out.image).GetColorTablePtr()->GetTableSize(), 4u);
}

TEST_F(QvReadBMPTest, FilesOfTheUsualToolsReadAsTheyDo) {
  // tests/data/readers/bmp/README.md says how each was made from source.png or source-alpha.png;
  // beside each is the picture Pillow reads from it, alpha laid over white. Pillow refuses the
  // 4-4-4-4 file (and ImageMagick widens its own 4-bit channels short of 255), so that one is held to
  // its source over white, within what 4 bits a channel keep.
  const std::filesystem::path folder = std::filesystem::path(KINO_TEST_DATA) / "readers/bmp";
  struct Case {
    const char* file;
    u32 header;
    u16 bits;
    u16 compression;
  } const cases[] = {
      {"im-v5-24", 124, 24, 0},     {"im-v5-pal4", 124, 4, 0},   {"im-v5-565", 124, 16, 3},
      {"im-v5-32-alpha", 124, 32, 3}, {"im-v5-4444-alpha", 124, 16, 3}, {"ffmpeg-565", 40, 16, 3},
      {"ffmpeg-555", 40, 16, 0},    {"ffmpeg-bgra", 40, 32, 0},  {"pillow-rgba", 40, 32, 0},
  };
  for (const Case& c : cases) {
    const std::string path = (folder / (std::string(c.file) + ".bmp")).string();
    const std::string bytes = ReadWholeFile(path);
    ASSERT_GT(bytes.size(), 54u) << c.file;
    EXPECT_EQ(u8(bytes[14]), c.header) << c.file;
    const Outcome out = ReadWith<QvReadBMP>(path);
    ASSERT_TRUE(out.image) << c.file << " raised " << out.code;
    QvReadBMP reader;
    reader.SetLocation(LocationOfPath(path));
    reader.ReadInfo();
    EXPECT_EQ(reader.GetBitsPerPixel(), c.bits) << c.file;
    EXPECT_EQ(reader.GetCompression(), c.compression) << c.file;
    const bool fourBits = std::string(c.file) == "im-v5-4444-alpha";
    const RGBPixels reference =
        ReadPNG(folder / (fourBits ? std::string("source-alpha-over-white.png") : std::string(c.file) + ".png"));
    // Rounding only: 5 and 6-bit channels widen to within 1 of Pillow's values.
    EXPECT_LE(MeanDifference(Flatten(*out.image), reference), fourBits ? 20.0 : 1.5) << c.file;
  }
  // The 24 and 32-bit files give their source exactly.
  for (const char* file : {"im-v5-24.bmp", "ffmpeg-bgra.bmp", "pillow-rgba.bmp"}) {
    const Outcome out = ReadWith<QvReadBMP>((folder / file).string());
    ASSERT_TRUE(out.image) << file;
    EXPECT_EQ(MeanDifference(Flatten(*out.image), ReadPNG(folder / "source.png")), 0.0) << file;
  }
}

TEST_F(QvReadBMPTest, HeadersRefused) {
  const std::string pixels = Rows({B({1, 2}), B({3, 4})});
  struct Case {
    const char* what;
    BMPSpec spec;
    long code;
  };
  std::vector<Case> cases;
  auto add = [&](const char* what, long code, auto change) {
    BMPSpec s;
    change(s);
    cases.push_back({what, s, code});
  };
  add("bit fields at 8 bits", kQvErrVersion, [](BMPSpec& s) { s.compression = 3; s.afterHeader = 3; });
  add("bit fields at 24 bits", kQvErrVersion, [](BMPSpec& s) {
    s.bits = 24, s.compression = 3, s.afterHeader = 3, s.masks[0] = 0xFF0000;
  });
  add("JPEG data", kQvErrVersion, [](BMPSpec& s) { s.bits = 24; s.compression = 4; s.headerSize = 124; });
  add("PNG data", kQvErrVersion, [](BMPSpec& s) { s.bits = 24; s.compression = 5; s.headerSize = 124; });
  add("OS/2 Huffman", kQvErrVersion, [](BMPSpec& s) { s.bits = 1; s.compression = 3; s.headerSize = 64; });
  add("OS/2 RLE24", kQvErrVersion, [](BMPSpec& s) { s.bits = 24; s.compression = 4; s.headerSize = 64; });
  add("3 bits", kQvErrVersion, [](BMPSpec& s) { s.bits = 3; });
  add("a mask of two runs", kQvErrData, [](BMPSpec& s) {
    s.bits = 16, s.compression = 3, s.afterHeader = 3, s.masks[0] = 0xF00F, s.masks[1] = 0xF0, s.masks[2] = 0xF00;
  });
  add("a mask past 16 bits", kQvErrData, [](BMPSpec& s) {
    s.bits = 16, s.compression = 3, s.afterHeader = 3, s.masks[0] = 0x1F0000, s.masks[1] = 0x7E0, s.masks[2] = 0x1F;
  });
  add("masks cut off by the end of the file", kQvErrEndOfFile, [](BMPSpec& s) {
    s.bits = 32, s.compression = 6, s.afterHeader = 0, s.fileSizeField = 0, s.offsetField = 54;
  });
  add("two planes", kQvErrVersion, [](BMPSpec& s) { s.planes = 2; });
  add("RLE8 at 4 bits", kQvErrVersion, [](BMPSpec& s) { s.bits = 4; s.compression = 1; });
  add("RLE4 at 8 bits", kQvErrVersion, [](BMPSpec& s) { s.compression = 2; });
  add("RLE top-down", kQvErrVersion, [](BMPSpec& s) { s.compression = 1; s.height = -2; });
  add("header of 100 bytes", kQvErrVersion, [](BMPSpec& s) { s.headerSize = 100; });
  add("zero width", kQvErrData, [](BMPSpec& s) { s.width = 0; });
  add("zero height", kQvErrData, [](BMPSpec& s) { s.height = 0; });
  add("negative width", kQvErrData, [](BMPSpec& s) { s.width = -2; });
  add("most negative height", kQvErrTooLarge, [](BMPSpec& s) { s.height = INT32_MIN; });
  add("huge", kQvErrTooLarge, [](BMPSpec& s) { s.width = 3000000; s.height = 2000000; s.bits = 24; });
  add("rows shorter than the stride", kQvErrData, [](BMPSpec& s) { s.fileSizeField = 14 + 40 + 1024 + 6; });
  add("offset past the end", kQvErrData, [](BMPSpec& s) { s.offsetField = 5000; });
  add("offset past the file size", kQvErrData, [](BMPSpec& s) { s.offsetField = 1080; s.fileSizeField = 1079; });
  add("file size past the end", kQvErrEndOfFile, [](BMPSpec& s) { s.fileSizeField = 100000; });
  for (const Case& c : cases) EXPECT_EQ(CodeOf<QvReadBMP>(MakeBMP(c.spec, pixels)), c.code) << c.what;

  // A pixel naming an entry past the palette the file gives.
  BMPSpec s;
  s.colorsUsed = 4;
  EXPECT_EQ(CodeOf<QvReadBMP>(MakeBMP(s, Rows({B({3, 4}), B({0, 1})}))), long(kQvErrData));
  // An unknown header size.
  std::string bytes = MakeBMP(BMPSpec{}, pixels);
  bytes[14] = 66;
  EXPECT_EQ(CodeOf<QvReadBMP>(bytes), long(kQvErrVersion));
}

TEST_F(QvReadBMPTest, RLE8RunsAndLiteralsAreCutAtTheRowsEnd) {
  BMPSpec s;
  s.width = 5;
  s.height = 3;
  s.compression = 1;
  // Rows coded to their padded length of 8, as writers do: the pixels past the fifth are dropped,
  // runs and literals that start past it too, and each row starts at its own first pixel after its
  // end of line.
  const std::string stream = B({0, 4, 1, 2, 3, 4,            // bottom: literal 1 2 3 4
                                4, 7,                         // four sevens, three past the end
                                0, 0,                         // end of line
                                0, 3, 11, 12, 13, 0,          // middle: literal of 3 and its pad
                                2, 14, 3, 15,                 // 14 14, then 15 15 15 past the end
                                0, 3, 16, 17, 18, 0,          // a literal wholly past the end
                                0, 0,                         // end of line
                                9, 9,                         // top: nine nines
                                0, 1});                       // end of bitmap
  const Outcome out = Read<QvReadBMP>(MakeBMP(s, stream));
  ASSERT_TRUE(out.image) << out.code;
  EXPECT_EQ(IndexesOf(*out.image), (std::vector<u8>{9, 9, 9, 9, 9,          // top
                                                    11, 12, 13, 14, 14,     // middle
                                                    1, 2, 3, 4, 7}));       // bottom
}

TEST_F(QvReadBMPTest, ImageMagicksRunLengthPaletteFilesOfEveryWidth) {
  // tests/data/readers/bmp/README.md: `convert rle-N-source.png -type palette -compress RLE
  // BMP3:rle-N.bmp`. ImageMagick codes each row to its length padded to 4 pixels; Pillow reads all
  // three as their source.
  const std::filesystem::path folder = std::filesystem::path(KINO_TEST_DATA) / "readers/bmp";
  for (const char* name : {"rle-7", "rle-13", "rle-101"}) {
    const std::string path = (folder / (std::string(name) + ".bmp")).string();
    const Outcome out = ReadWith<QvReadBMP>(path);
    ASSERT_TRUE(out.image) << name << " raised " << out.code;
    QvReadBMP reader;
    reader.SetLocation(LocationOfPath(path));
    reader.ReadInfo();
    EXPECT_EQ(reader.GetCompression(), QvReadBMP::kRLE8) << name;
    EXPECT_EQ(MeanDifference(Flatten(*out.image), ReadPNG(folder / (std::string(name) + "-source.png"))), 0.0) << name;
  }
}

TEST_F(QvReadBMPTest, RLEDeltasAndEarlyEnds) {
  BMPSpec s;
  s.width = 4;
  s.height = 3;
  s.compression = 1;
  // Bottom row: 1, then a delta of one column and one row; the middle row goes on at column 2.
  const Outcome out = Read<QvReadBMP>(MakeBMP(s, B({1, 5, 0, 2, 1, 1, 2, 6, 0, 0, 0, 1})));
  ASSERT_TRUE(out.image) << out.code;
  // A stream that ends with its end-of-bitmap leaves the rows not reached blank.
  EXPECT_EQ(IndexesOf(*out.image), (std::vector<u8>{0, 0, 0, 0,  //
                                                    5, 0, 6, 6,  //
                                                    5, 0, 0, 0}));
  // Rows promised but not in the stream.
  EXPECT_EQ(CodeOf<QvReadBMP>(MakeBMP(s, B({4, 5, 0, 0}))), long(kQvErrEndOfFile));
}

TEST_F(QvReadBMPTest, RLE4) {
  BMPSpec s;
  s.width = 5;
  s.height = 2;
  s.bits = 4;
  s.compression = 2;
  // Bottom row: a run of 2 alternating 1 and 2, a literal of 3 from two bytes (no pad byte), an
  // end of line. Top row: a literal of 5 from three bytes and a pad byte, then the end of bitmap.
  const Outcome out = Read<QvReadBMP>(
      MakeBMP(s, B({2, 0x12, 0, 3, 0x34, 0x50, 0, 0, 0, 5, 0x56, 0x78, 0x90, 0, 0, 1})));
  ASSERT_TRUE(out.image) << out.code;
  EXPECT_EQ(IndexesOf(*out.image), (std::vector<u8>{5, 6, 7, 8, 9, 1, 2, 3, 4, 5}));

  // Runs and literals that pass the row's end are cut there, as at 8 bits.
  const Outcome cut = Read<QvReadBMP>(MakeBMP(s, B({6, 0x12, 0, 0, 0, 7, 0x34, 0x56, 0x78, 0x9A, 0, 0, 0, 1})));
  ASSERT_TRUE(cut.image) << cut.code;
  EXPECT_EQ(IndexesOf(*cut.image), (std::vector<u8>{3, 4, 5, 6, 7, 1, 2, 1, 2, 1}));
}

TEST_F(QvReadBMPTest, TruncatedFilesFail) {
  BMPSpec plain;
  plain.width = 5;
  plain.height = 3;
  EXPECT_EQ(SweepPrefixes<QvReadBMP>(MakeBMP(plain, Rows({B({1, 2, 3, 4, 5}), B({1, 2, 3, 4, 5}),
                                                          B({1, 2, 3, 4, 5})}))), 0u);
  KINO_REQUIRE_CORPUS("bmp/pillow/g");
  for (const char* name : {"pal1.bmp", "pal4rle.bmp", "pal8rle.bmp", "pal8os2.bmp"}) {
    const std::string bytes = ReadWholeFile(corpus::Folder("bmp/pillow/g") / name);
    // Only the final end-of-bitmap escape may be missing.
    EXPECT_LE(SweepPrefixes<QvReadBMP>(bytes), 2u) << name;
  }
}

TEST_F(QvReadBMPTest, CorpusGoodFiles) {
  KINO_REQUIRE_CORPUS("bmp/pillow/g");
  const auto g = corpus::Folder("bmp/pillow/g");
  const auto html = corpus::Folder("bmp/pillow/html");
  struct Case {
    const char* file;
    const char* reference;  // null: refused with code
    long code;
  } const cases[] = {
      {"pal1.bmp", "pal1.png", 0},
      {"pal1bg.bmp", "pal1bg.png", 0},
      {"pal1wb.bmp", "pal1.png", 0},
      {"pal4.bmp", "pal4.png", 0},
      {"pal4rle.bmp", "pal4.png", 0},
      {"pal8.bmp", "pal8.png", 0},
      {"pal8-0.bmp", "pal8.png", 0},
      {"pal8rle.bmp", "pal8.png", 0},
      {"pal8topdown.bmp", "pal8.png", 0},
      {"pal8os2.bmp", "pal8.png", 0},
      {"pal8w124.bmp", "pal8w124.png", 0},
      {"pal8w125.bmp", "pal8w125.png", 0},
      {"pal8w126.bmp", "pal8w126.png", 0},
      {"pal8nonsquare.bmp", "pal8nonsquare-e.png", 0},
      {"rgb24.bmp", "rgb24.png", 0},
      {"rgb24pal.bmp", "rgb24.png", 0},
      // V4 and V5 headers, 16 and 32 bits, bit fields.
      {"pal8v4.bmp", "pal8.png", 0},
      {"pal8v5.bmp", "pal8.png", 0},
      {"rgb16.bmp", "rgb16.png", 0},
      {"rgb16-565.bmp", "rgb16-565.png", 0},
      {"rgb16-565pal.bmp", "rgb16-565.png", 0},
      {"rgb32.bmp", "rgb24.png", 0},
      {"rgb32bf.bmp", "rgb24.png", 0},
  };
  // Every good file is in the table.
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(g)) files += entry.path().extension() == ".bmp";
  EXPECT_EQ(files, std::size(cases));
  for (const Case& c : cases) {
    const Outcome out = ReadWith<QvReadBMP>((g / c.file).string());
    if (!c.reference) {
      EXPECT_EQ(out.code, c.code) << c.file;
      continue;
    }
    ASSERT_TRUE(out.image) << c.file << " raised " << out.code;
    const RGBPixels reference = ReadPNG(html / c.reference);
    ASSERT_FALSE(reference.rgb.empty()) << c.reference;
    EXPECT_LE(MeanDifference(Flatten(*out.image), reference), 5.0) << c.file;
  }
}

TEST_F(QvReadBMPTest, CorpusQuestionableVariantsOfTheHeadersAndMasks) {
  KINO_REQUIRE_CORPUS("bmp/pillow/q");
  const auto q = corpus::Folder("bmp/pillow/q");
  const RGBPixels rgb24 = ReadPNG(corpus::Folder("bmp/pillow/html") / "rgb24.png");
  ASSERT_FALSE(rgb24.rgb.empty());
  // The picture of rgb24.png through other headers and masks: 52 and 56-byte headers, 11-11-10 and
  // XBGR bit fields, a fourth byte that is not alpha, a V5 profile after the pixels or linked.
  for (const char* file : {"rgb32h52.bmp", "rgb32-111110.bmp", "rgb32bf-xbgr.bmp", "rgb32fakealpha.bmp",
                           "rgb24prof.bmp", "rgb24lprof.bmp", "rgb24largepal.bmp"}) {
    const Outcome out = ReadWith<QvReadBMP>((q / file).string());
    ASSERT_TRUE(out.image) << file << " raised " << out.code;
    EXPECT_LE(MeanDifference(Flatten(*out.image), rgb24), 5.0) << file;
  }
  // One picture with alpha in three headers: the same pixels from each.
  const Outcome v5 = ReadWith<QvReadBMP>((q / "rgba32.bmp").string());
  ASSERT_TRUE(v5.image) << v5.code;
  for (const char* file : {"rgba32h56.bmp", "rgba32abf.bmp"}) {
    const Outcome out = ReadWith<QvReadBMP>((q / file).string());
    ASSERT_TRUE(out.image) << file << " raised " << out.code;
    EXPECT_EQ(Flatten(*out.image).rgb, Flatten(*v5.image).rgb) << file;
  }
  // 2 bits a pixel: four entries.
  const Outcome pal2 = ReadWith<QvReadBMP>((q / "pal2.bmp").string());
  ASSERT_TRUE(pal2.image) << pal2.code;
  EXPECT_EQ(static_cast<QvIndexedImage&>(*pal2.image).GetColorTablePtr()->GetTableSize(), 4u);
  // Still refused: JPEG and PNG data inside a bitmap, and the 16-byte OS/2 header.
  for (const char* file : {"rgb24jpeg.bmp", "rgb24png.bmp", "pal8os2v2-16.bmp"})
    EXPECT_EQ(ReadWith<QvReadBMP>((q / file).string()).code, long(kQvErrVersion)) << file;
}

TEST_F(QvReadBMPTest, CorpusQuestionableAndBadFiles) {
  KINO_REQUIRE_CORPUS("bmp/pillow/q");
  // Questionable files: an image or an error, never a crash, and never a half-made image.
  for (const auto& entry : std::filesystem::directory_iterator(corpus::Folder("bmp/pillow/q"))) {
    const Outcome out = ReadWith<QvReadBMP>(entry.path().string());
    if (out.image) {
      EXPECT_GT(out.image->GetWidth(), 0u) << entry.path();
    } else {
      EXPECT_GT(out.code, 0) << entry.path();
    }
  }
  // Bad files fail; the few whose only fault is a field this reader never uses still decode.
  struct Case {
    const char* file;
    long code;  // -1: decodes
  } const cases[] = {
      {"badbitcount.bmp", kQvErrVersion},
      {"badbitssize.bmp", -1},  // image-size field, unused
      {"baddens1.bmp", -1},     // resolution, unused
      {"baddens2.bmp", -1},
      {"badfilesize.bmp", kQvErrEndOfFile},
      {"badheadersize.bmp", kQvErrVersion},
      {"badpalettesize.bmp", -1},  // 256 of the claimed colours are read
      {"badplanes.bmp", kQvErrVersion},
      {"badrle.bmp", -1},  // its runs pass row ends, where they are cut
      {"badwidth.bmp", kQvErrData},
      {"pal8badindex.bmp", kQvErrData},
      {"reallybig.bmp", kQvErrTooLarge},
      {"rletopdown.bmp", kQvErrVersion},
      {"shortfile.bmp", kQvErrEndOfFile},
  };
  for (const Case& c : cases) {
    const Outcome out = ReadWith<QvReadBMP>((corpus::Folder("bmp/pillow/b") / c.file).string());
    EXPECT_EQ(out.code, c.code) << c.file;
  }
}

// A run-length bitmap larger than a small image (16 Mi pixels) must have data that could describe every
// pixel in runs (255 pixels in two bytes); one whose data could not is refused before the image is
// made. A smaller one may leave rows to the ends of line and of bitmap.
// (Peak memory and time of such files are in bench/huge_inputs.cpp.)
TEST_F(QvReadBMPTest, ALargeRunLengthImageItsDataCouldNotDescribeIsRefusedBeforeItIsMade) {
  BMPSpec huge;
  huge.width = 30000;
  huge.height = 30000;
  huge.compression = 1;
  for (const std::string& stream : {B({0, 1}), B({0, 0}), B({}), B({255, 7, 0, 0, 0, 2, 9, 200, 0, 1})}) {
    EXPECT_EQ(CodeOf<QvReadBMP>(MakeBMP(huge, stream)), long(kQvErrEndOfFile)) << stream.size();
  }
  BMPSpec four = huge;
  four.bits = 4;
  four.compression = 2;
  EXPECT_EQ(CodeOf<QvReadBMP>(MakeBMP(four, B({0, 1}))), long(kQvErrEndOfFile));

  // Just over that size, 4100 x 4100: every row in runs of 255 reads; the same rows ended after their
  // first run by an end of line are refused.
  BMPSpec large;
  large.width = 4100;
  large.height = 4100;
  large.compression = 1;
  std::string full;
  std::string sparse;
  for (int row = 0; row < 4100; ++row) {
    for (int run = 0; run < 16; ++run) full += B({255, u8(row % 7)});
    full += B({20, u8(row % 7), 0, 0});
    sparse += B({255, 3, 0, 0});
  }
  const Outcome read = Read<QvReadBMP>(MakeBMP(large, full));
  ASSERT_TRUE(read.image) << read.code;
  const std::vector<u8> pixels = IndexesOf(*read.image);
  EXPECT_EQ(pixels.front(), 4099 % 7);  // the top row is the last in the file
  EXPECT_EQ(pixels.back(), 0);
  EXPECT_EQ(CodeOf<QvReadBMP>(MakeBMP(large, sparse)), long(kQvErrEndOfFile));
  // At 4096 x 4096 the rows may end early, and the bitmap too.
  BMPSpec small = large;
  small.width = small.height = 4096;
  ASSERT_TRUE(Read<QvReadBMP>(MakeBMP(small, B({255, 3, 0, 1}))).image);
}
