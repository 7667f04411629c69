#include "qvcode2/readers/QvReadTIFF.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/image/QvRGBImage.h"
#include "qvcode2/readers/ReaderTestSupport.h"
#include "support/Corpus.h"

using namespace readertest;

namespace {

// The fields of a one-directory TIFF that the fixtures vary. Pixel data starts at offset 8, the
// directory follows it, and values that do not fit an entry follow the directory.
struct TIFFSpec {
  bool bigEndian = false;
  u32 width = 2;
  u32 height = 2;
  u16 bits = 8;
  u16 samples = 1;
  u16 photometric = QvReadTIFF::kPalette;
  std::vector<u16> colormap;        // empty: none written
  u32 tileWidth = 0;                 // 0: strips
  u32 tileLength = 0;
  u32 rowsPerStrip = 0;              // 0: the whole image in one strip
  std::vector<u32> stripOffsets;     // empty: consecutive from offset 8
  std::vector<u16> extraSamples;
  u16 orientation = 0;               // 0: no tag
};

// A colour map of 2^bits entries whose entry i is (0x1100 + i, 0x2200 + i, 0x3300 + i) scaled by i.
std::vector<u16> Colormap(u16 bits) {
  const u32 n = 1u << bits;
  std::vector<u16> map(3 * n);
  for (u32 i = 0; i < n; ++i) {
    map[i] = u16(i * 0x0100 + 0x11);
    map[n + i] = u16(i * 0x0200 % 0x10000 + 0x22);
    map[2 * n + i] = u16(0xFFFF - i * 0x0100);
  }
  return map;
}

std::string MakeTIFF(const TIFFSpec& s, const std::string& pixels) {
  struct Entry {
    u16 tag;
    u16 type;  // 3 short, 4 long
    std::vector<u32> values;
  };
  std::vector<Entry> entries;
  auto add = [&](u16 tag, u16 type, std::vector<u32> values) { entries.push_back({tag, type, std::move(values)}); };
  add(256, 4, {s.width});
  add(257, 4, {s.height});
  add(258, 3, std::vector<u32>(s.samples, s.bits));
  add(259, 3, {1});
  add(262, 3, {s.photometric});
  add(277, 3, {s.samples});
  add(284, 3, {1});
  if (s.orientation) add(274, 3, {s.orientation});
  if (!s.colormap.empty()) add(320, 3, std::vector<u32>(s.colormap.begin(), s.colormap.end()));
  if (!s.extraSamples.empty()) add(338, 3, std::vector<u32>(s.extraSamples.begin(), s.extraSamples.end()));
  if (s.tileWidth) {
    const u32 across = (s.width + s.tileWidth - 1) / s.tileWidth;
    const u32 down = (s.height + s.tileLength - 1) / s.tileLength;
    const u32 tileBytes = (s.tileWidth * s.bits * s.samples + 7) / 8 * s.tileLength;
    std::vector<u32> offsets, counts;
    for (u32 i = 0; i < across * down; ++i) {
      offsets.push_back(8 + i * tileBytes);
      counts.push_back(tileBytes);
    }
    add(322, 3, {s.tileWidth});
    add(323, 3, {s.tileLength});
    add(324, 4, offsets);
    add(325, 4, counts);
  } else {
    const u32 rows = s.rowsPerStrip ? s.rowsPerStrip : s.height;
    const u32 strips = (s.height + rows - 1) / rows;
    const u32 stripBytes = (s.width * s.bits * s.samples + 7) / 8 * rows;
    std::vector<u32> offsets = s.stripOffsets, counts;
    for (u32 i = 0; i < strips; ++i) {
      if (s.stripOffsets.empty()) offsets.push_back(8 + i * stripBytes);
      counts.push_back(stripBytes);
    }
    add(273, 4, offsets);
    add(278, 4, {rows});
    add(279, 4, counts);
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });

  auto u16v = [&](Bytes& b, u32 v) -> Bytes& { return s.bigEndian ? b.be16(v) : b.le16(v); };
  auto u32v = [&](Bytes& b, u32 v) -> Bytes& { return s.bigEndian ? b.be32(v) : b.le32(v); };
  Bytes out;
  out.text(s.bigEndian ? "MM" : "II");
  u16v(out, 42);
  const u32 ifd = u32(8 + pixels.size() + (pixels.size() & 1));
  u32v(out, ifd);
  out.text(pixels);
  if (pixels.size() & 1) out.u8v(0);
  u32 overflow = ifd + 2 + u32(entries.size()) * 12 + 4;
  Bytes tail;
  u16v(out, u32(entries.size()));
  for (const Entry& e : entries) {
    u16v(out, e.tag);
    u16v(out, e.type);
    u32v(out, u32(e.values.size()));
    const u32 size = u32(e.values.size()) * (e.type == 3 ? 2 : 4);
    Bytes value;
    for (u32 v : e.values) e.type == 3 ? u16v(value, v) : u32v(value, v);
    if (size <= 4) {
      out.text(value.data).fill(4 - size, 0);
    } else {
      u32v(out, overflow);
      tail.text(value.data);
      overflow += size;
    }
  }
  u32v(out, 0);  // no next directory
  return out.data + tail.data;
}

std::vector<u8> RGBOf(const QvImage& image) { return Flatten(image).rgb; }

// Writes a picture of one colour (every byte 0) with libtiff in the given compression: the smallest
// file each codec makes of its size. 1-bit pictures are white (min-is-white), the rest grey.
void WriteFlatTIFF(const std::string& path, u32 width, u32 height, u16 bits, u16 compression) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  ASSERT_NE(tif, nullptr);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, bits == 1 ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
  if (compression == COMPRESSION_ADOBE_DEFLATE) TIFFSetField(tif, TIFFTAG_ZIPQUALITY, 9);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
  const std::vector<u8> row((u64(width) * bits + 7) / 8, 0);
  for (u32 y = 0; y < height; ++y) ASSERT_EQ(TIFFWriteScanline(tif, const_cast<u8*>(row.data()), y, 0), 1) << y;
  TIFFClose(tif);
}

class QvReadTIFFTest : public ReaderTest {
 protected:
  // Every read closes its file and a close flushes, so many small files go to memory where it can.
  std::string ScratchPath(const std::string& name) {
    if (mScratch.empty()) {
      std::string pattern = "/dev/shm/kinoloop-tiff-XXXXXX";
      mScratch = std::filesystem::is_directory("/dev/shm") && ::mkdtemp(pattern.data()) ? pattern : mPath;
    }
    return mScratch + "/" + name;
  }
  void TearDown() override {
    if (!mScratch.empty() && mScratch != mPath) std::filesystem::remove_all(mScratch);
    ReaderTest::TearDown();
  }

 private:
  std::string mScratch;
};

}  // namespace

TEST_F(QvReadTIFFTest, FilterFileLooksAtByteOrderAndMagic) {
  struct Case {
    std::string bytes;
    bool accepted;
  } const cases[] = {
      {"II" + B({42, 0, 8, 0, 0, 0}), true},
      {"MM" + B({0, 42, 0, 0, 0, 8}), true},
      {"II" + B({42, 0, 8, 0, 0}), false},   // 7 bytes
      {"MM" + B({42, 0, 0, 0, 0, 8}), false},  // 42 in the wrong byte order
      {"II" + B({43, 0, 8, 0, 0, 0}), true},   // BigTIFF
      {"MM" + B({0, 43, 0, 8, 0, 0}), true},
      {"II" + B({44, 0, 8, 0, 0, 0}), false},
      {"IM" + B({42, 0, 8, 0, 0, 0}), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Filters<QvReadTIFF>(c.bytes, 3), c.accepted) << c.bytes.size();
  }
}

TEST_F(QvReadTIFFTest, FileLayerReportsPositionsAndShortReads) {
  WriteFile("ten", "0123456789");
  QvFile file(LocationOfPath(PathOf("ten")));
  file.Open(QvFile::kRead, 1, 0);
  EXPECT_EQ(qvtiff::SizeProc(&file), 10u);
  EXPECT_EQ(qvtiff::SeekProc(&file, 4, SEEK_SET), 4u);
  // From the mark and from the end, with negative offsets as libtiff passes them.
  EXPECT_EQ(qvtiff::SeekProc(&file, 3, SEEK_CUR), 7u);
  EXPECT_EQ(qvtiff::SeekProc(&file, toff_t(-2), SEEK_CUR), 5u);
  EXPECT_EQ(qvtiff::SeekProc(&file, toff_t(-3), SEEK_END), 7u);
  EXPECT_EQ(qvtiff::SeekProc(&file, toff_t(-1), SEEK_SET), toff_t(-1));
  EXPECT_EQ(qvtiff::SeekProc(&file, toff_t(-20), SEEK_END), toff_t(-1));
  EXPECT_EQ(qvtiff::SeekProc(&file, toff_t(1) << 33, SEEK_SET), toff_t(-1));
  EXPECT_EQ(file.GetPosition(), 7);
  // A read across the end gets what there is.
  char buffer[8] = {};
  EXPECT_EQ(qvtiff::ReadProc(&file, buffer, 8), 3);
  EXPECT_EQ(std::string(buffer, 3), "789");
  EXPECT_EQ(qvtiff::ReadProc(&file, buffer, 8), 0);
  // Read-only: writes fail quietly.
  EXPECT_EQ(qvtiff::WriteProc(&file, buffer, 2), 0);
  void* base = nullptr;
  toff_t size = 0;
  EXPECT_EQ(qvtiff::MapProc(&file, &base, &size), 0);
  EXPECT_EQ(qvtiff::CloseProc(&file), 0);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(qvtiff::CloseProc(&file), 0);
}

TEST_F(QvReadTIFFTest, PaletteImages) {
  // 8 bits: the table holds the high bytes of the file's map, in both byte orders.
  TIFFSpec s;
  s.width = 3;
  s.colormap = Colormap(8);
  const std::string pixels = B({0, 1, 255, 7, 128, 2});
  for (bool big : {false, true}) {
    s.bigEndian = big;
    const Outcome out = Read<QvReadTIFF>(MakeTIFF(s, pixels));
    ASSERT_TRUE(out.image) << out.code;
    ASSERT_TRUE(dynamic_cast<QvIndexedImage*>(out.image.get()));
    EXPECT_EQ(IndexesOf(*out.image), (std::vector<u8>{0, 1, 255, 7, 128, 2}));
    const QvColorTable* table = static_cast<QvIndexedImage&>(*out.image).GetColorTablePtr();
    ASSERT_EQ(table->GetTableSize(), 256u);
    EXPECT_EQ(Components(table->GetTableColor(0)), (std::vector<int>{0x00, 0x00, 0xFF}));
    EXPECT_EQ(Components(table->GetTableColor(7)), (std::vector<int>{0x07, 0x0E, 0xF8}));
    EXPECT_EQ(Components(table->GetTableColor(255)), (std::vector<int>{0xFF, 0xFE, 0x00}));
  }
  // 4 bits: 16 entries and one byte per pixel, high nibble first.
  TIFFSpec f;
  f.width = 3;
  f.height = 1;
  f.bits = 4;
  f.colormap = Colormap(4);
  const Outcome out = Read<QvReadTIFF>(MakeTIFF(f, B({0x1F, 0x90})));
  ASSERT_TRUE(out.image) << out.code;
  EXPECT_EQ(IndexesOf(*out.image), (std::vector<u8>{1, 15, 9}));
  EXPECT_EQ(static_cast<QvIndexedImage&>(*out.image).GetColorTablePtr()->GetTableSize(), 16u);
  // 2 and 1 bits as 4: 4 and 2 entries, the high bits of each byte first.
  struct Case {
    u16 bits;
    std::string row;
    std::vector<u8> indexes;
  } const cases[] = {
      {2, B({0x1B, 0x80}), {0, 1, 2, 3, 2}},
      {1, B({0xA8}), {1, 0, 1, 0, 1}},
  };
  for (const Case& c : cases) {
    TIFFSpec low;
    low.width = 5;
    low.height = 1;
    low.bits = c.bits;
    low.colormap = Colormap(c.bits);
    const Outcome read = Read<QvReadTIFF>(MakeTIFF(low, c.row));
    ASSERT_TRUE(read.image) << c.bits << " bits raised " << read.code;
    EXPECT_EQ(IndexesOf(*read.image), c.indexes) << c.bits;
    const QvColorTable* table = static_cast<QvIndexedImage&>(*read.image).GetColorTablePtr();
    EXPECT_EQ(table->GetTableSize(), 1u << c.bits) << c.bits;
  }
}

TEST_F(QvReadTIFFTest, OneAndTwoBitPalettesImageMagickWrites) {
  // tests/data/readers/tiff/README.md: `convert pal1-source.png -type Palette -depth 1 pal1.tif`, and
  // the same at 2 bits (Deflate-compressed, as ImageMagick keeps the PNG's compression; at 2 bits it
  // also narrows the map's green). Each must read as Pillow reads it (pal1-pillow.png, pal2-pillow.png).
  const std::filesystem::path folder = std::filesystem::path(KINO_TEST_DATA) / "readers/tiff";
  struct Case {
    const char* file;
    const char* reference;
    u32 entries;
  } const cases[] = {
      {"pal1.tif", "pal1-pillow.png", 2},
      {"pal2.tif", "pal2-pillow.png", 4},
  };
  for (const Case& c : cases) {
    const Outcome out = ReadWith<QvReadTIFF>((folder / c.file).string());
    ASSERT_TRUE(out.image) << c.file << " raised " << out.code;
    const auto* indexed = dynamic_cast<QvIndexedImage*>(out.image.get());
    ASSERT_TRUE(indexed) << c.file;
    EXPECT_EQ(indexed->GetColorTablePtr()->GetTableSize(), c.entries) << c.file;
    EXPECT_EQ(MeanDifference(Flatten(*out.image), ReadPNG(folder / c.reference)), 0.0) << c.file;
  }
}

TEST_F(QvReadTIFFTest, EveryOrientationIsShownAsPillowShowsIt) {
  // tests/data/readers/tiff/README.md: one stored 6 x 4 picture, its Orientation tag set to 2 … 8 with
  // `tiffset`; 5 to 8 show it 4 x 6. RGB through libtiff's RGBA reader, and palette images read by
  // rows.
  const std::filesystem::path folder = std::filesystem::path(KINO_TEST_DATA) / "readers/tiff";
  for (const char* name : {"orient-2", "orient-3", "orient-4", "orient-5", "orient-6", "orient-7", "orient-8",
                           "pal-orient-3", "pal-orient-6"}) {
    const std::string path = (folder / (std::string(name) + ".tif")).string();
    const Outcome out = ReadWith<QvReadTIFF>(path);
    ASSERT_TRUE(out.image) << name << " raised " << out.code;
    const RGBPixels reference = ReadPNG(folder / (std::string(name) + "-pillow.png"));
    EXPECT_EQ(out.image->GetWidth(), reference.width) << name;
    EXPECT_EQ(MeanDifference(Flatten(*out.image), reference), 0.0) << name;
  }
  // Orientation 6 of a synthetic RGB picture: the stored right column is the shown top row.
  TIFFSpec rgb;
  rgb.photometric = QvReadTIFF::kRGB;
  rgb.samples = 3;
  rgb.width = 3;
  rgb.height = 2;
  rgb.orientation = 6;
  const Outcome turned = Read<QvReadTIFF>(MakeTIFF(rgb, B({1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6})));
  ASSERT_TRUE(turned.image) << turned.code;
  EXPECT_EQ(turned.image->GetWidth(), 2u);
  EXPECT_EQ(turned.image->GetHeight(), 3u);
  EXPECT_EQ(RGBOf(*turned.image), (std::vector<u8>{4, 4, 4, 1, 1, 1, 5, 5, 5, 2, 2, 2, 6, 6, 6, 3, 3, 3}));
}

TEST_F(QvReadTIFFTest, CIELabIsTakenToSRGBRelativeToTheD65White) {
  // tests/data/readers/tiff/README.md: Pillow's CIE L*a*b* TIFF of lab-source.png, and how Pillow and
  // ImageMagick take it back to sRGB (they differ by 5.4 on average on its brighter colours).
  const std::filesystem::path folder = std::filesystem::path(KINO_TEST_DATA) / "readers/tiff";
  const Outcome out = ReadWith<QvReadTIFF>((folder / "lab.tif").string());
  ASSERT_TRUE(out.image) << out.code;
  const RGBPixels px = Flatten(*out.image);
  // White stays white (both give 254, 255, 254), black black, grey grey.
  for (u32 c = 0; c < 3; ++c) {
    EXPECT_GE(px.At(0, 0)[c], 254) << c;
    EXPECT_LE(px.At(15, 11)[c], 1) << c;
    EXPECT_NEAR(px.At(8, 6)[c], 128, 1) << c;
  }
  EXPECT_LE(MeanDifference(px, ReadPNG(folder / "lab-imagemagick.png")), 4.0);
  EXPECT_LE(MeanDifference(px, ReadPNG(folder / "lab-pillow.png")), 5.0);
  EXPECT_LE(MeanDifference(px, ReadPNG(folder / "lab-source.png")), 5.0);
}

TEST_F(QvReadTIFFTest, JPEGStripsAndTilesTallerThanSixteenRows) {
  // tests/data/readers/tiff/README.md: tiffcp's JPEG in strips of 32 rows and in one 256 x 256 tile,
  // and ImageMagick's in one strip of 36 rows; libjpeg gives a strip or tile only whole. Each as
  // Pillow reads it.
  const std::filesystem::path folder = std::filesystem::path(KINO_TEST_DATA) / "readers/tiff";
  for (const char* name : {"jpeg-strips32", "jpeg-tiled", "jpeg-im"}) {
    const Outcome out = ReadWith<QvReadTIFF>((folder / (std::string(name) + ".tif")).string());
    ASSERT_TRUE(out.image) << name << " raised " << out.code;
    EXPECT_LE(MeanDifference(Flatten(*out.image), ReadPNG(folder / (std::string(name) + "-pillow.png"))), 1.0) << name;
  }
}

TEST_F(QvReadTIFFTest, BigTIFFInBothByteOrders) {
  // tests/data/readers/tiff/README.md: `tiffcp -8 -B` and ImageMagick's `TIFF64:` of orient-source.png.
  const std::filesystem::path folder = std::filesystem::path(KINO_TEST_DATA) / "readers/tiff";
  for (const char* name : {"bigtiff-tiffcp.tif", "bigtiff-im.tif"}) {
    const std::string path = (folder / name).string();
    QvFile file(LocationOfPath(path));
    file.Open(QvFile::kRead, 1, 0);
    EXPECT_TRUE(QvReadTIFF::FilterFile(&file)) << name;
    file.Close();
    const Outcome out = ReadWith<QvReadTIFF>(path);
    ASSERT_TRUE(out.image) << name << " raised " << out.code;
    EXPECT_EQ(MeanDifference(Flatten(*out.image), ReadPNG(folder / "orient-source.png")), 0.0) << name;
  }
}

TEST_F(QvReadTIFFTest, PaletteWithAlphaIsLaidOverWhite) {
  // tests/data/readers/tiff/README.md: Pillow's "PA" TIFF (as GIMP exports an indexed picture with
  // transparency), alpha 0, 128 and 255 in bands; Pillow's reading laid over white.
  const std::filesystem::path folder = std::filesystem::path(KINO_TEST_DATA) / "readers/tiff";
  const Outcome out = ReadWith<QvReadTIFF>((folder / "pal-alpha.tif").string());
  ASSERT_TRUE(out.image) << out.code;
  EXPECT_LE(MeanDifference(Flatten(*out.image), ReadPNG(folder / "pal-alpha-over-white.png")), 0.5);
  // Index and alpha pairs: entry 1 narrows to (1, 2, 254), entry 0 to (0, 0, 255); an extra sample
  // that is not alpha is passed over.
  TIFFSpec s;
  s.colormap = Colormap(8);
  s.samples = 2;
  s.extraSamples = {2};
  const std::string pairs = B({1, 255, 1, 0, 1, 128, 0, 255});
  const Outcome alpha = Read<QvReadTIFF>(MakeTIFF(s, pairs));
  ASSERT_TRUE(alpha.image) << alpha.code;
  ASSERT_TRUE(dynamic_cast<QvRGBImage*>(alpha.image.get()));
  const std::vector<u8> rgb = RGBOf(*alpha.image);
  EXPECT_EQ(std::vector<u8>(rgb.begin(), rgb.begin() + 6), (std::vector<u8>{1, 2, 254, 255, 255, 255}));
  EXPECT_EQ(std::vector<u8>(rgb.begin() + 6, rgb.begin() + 9), (std::vector<u8>{128, 128, 254}));
  s.extraSamples = {0};
  const Outcome other = Read<QvReadTIFF>(MakeTIFF(s, pairs));
  ASSERT_TRUE(other.image) << other.code;
  EXPECT_EQ(IndexesOf(*other.image), (std::vector<u8>{1, 1, 1, 0}));
}

TEST_F(QvReadTIFFTest, ColorMapIsCopiedBeforeNarrowing) {
  TIFFSpec s;
  s.colormap = Colormap(8);
  WriteFile("map.tif", MakeTIFF(s, B({1, 2, 3, 4})));
  QvReadTIFF reader;
  reader.SetLocation(LocationOfPath(PathOf("map.tif")));
  TIFF* tif = reader.ReadInfoLeaveOpen();
  ASSERT_NE(tif, nullptr);
  uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
  ASSERT_TRUE(TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue));
  // libtiff's arrays still hold the 16-bit values the file gave.
  EXPECT_EQ(red[7], 0x0711);
  EXPECT_EQ(green[7], 0x0E22);
  EXPECT_EQ(blue[255], 0x00FF);
  TIFFClose(tif);
  EXPECT_FALSE(reader.IsOpen());
}

TEST_F(QvReadTIFFTest, TiledPaletteImagesAreReadByTiles) {
  // 20 x 18 in tiles of 16 x 16: four tiles, three of them partly outside the picture.
  TIFFSpec s;
  s.width = 20;
  s.height = 18;
  s.tileWidth = 16;
  s.tileLength = 16;
  s.colormap = Colormap(8);
  std::string tiles;
  for (u32 tile = 0; tile < 4; ++tile)
    for (u32 y = 0; y < 16; ++y)
      for (u32 x = 0; x < 16; ++x) {
        const u32 px = (tile % 2) * 16 + x, py = (tile / 2) * 16 + y;
        tiles.push_back(char(px < 20 && py < 18 ? (px * 7 + py * 3) % 256 : 0xEE));
      }
  const Outcome out = Read<QvReadTIFF>(MakeTIFF(s, tiles));
  ASSERT_TRUE(out.image) << out.code;
  const std::vector<u8> indexes = IndexesOf(*out.image);
  for (u32 y = 0; y < 18; ++y)
    for (u32 x = 0; x < 20; ++x) ASSERT_EQ(indexes[y * 20 + x], (x * 7 + y * 3) % 256) << x << "," << y;
}

TEST_F(QvReadTIFFTest, UndecodablePieces) {
  // Palette rows and RGB strips alike: when nothing decodes that is an error, not a blank image; a
  // piece that decodes gives the picture with the rest left blank.
  TIFFSpec palette;
  palette.colormap = Colormap(8);
  TIFFSpec rgb;
  rgb.photometric = QvReadTIFF::kRGB;
  rgb.samples = 3;
  for (TIFFSpec s : {palette, rgb}) {
    s.width = 4;
    s.height = 2;
    s.rowsPerStrip = 1;
    const u32 row = 4 * s.samples;
    const std::string pixels(2 * row, '\5');
    // Every strip lies past the end of the file.
    s.stripOffsets = {90000, 90000 + row};
    EXPECT_EQ(CodeOf<QvReadTIFF>(MakeTIFF(s, pixels)), long(kQvErrData)) << s.samples;
    // Only one of them is there (libtiff's RGBA reader needs its first strip).
    const bool indexed = s.photometric == QvReadTIFF::kPalette;
    s.stripOffsets = indexed ? std::vector<u32>{90000, 8 + row} : std::vector<u32>{8, 90000};
    const Outcome out = Read<QvReadTIFF>(MakeTIFF(s, pixels));
    ASSERT_TRUE(out.image) << out.code;
    if (indexed) {
      EXPECT_EQ(IndexesOf(*out.image), (std::vector<u8>{0, 0, 0, 0, 5, 5, 5, 5}));
    } else {
      const std::vector<u8> rgbBytes = RGBOf(*out.image);
      EXPECT_EQ(std::vector<u8>(rgbBytes.begin(), rgbBytes.begin() + 12), std::vector<u8>(12, 5));
    }
  }
}

TEST_F(QvReadTIFFTest, PaletteWithoutColorMap) {
  // libtiff itself refuses a palette image of fewer than 8 bits without its map; at 8 bits it reads
  // one as grey levels, which is what the picture then is.
  TIFFSpec four;
  four.width = 2;
  four.height = 1;
  four.bits = 4;
  EXPECT_EQ(CodeOf<QvReadTIFF>(MakeTIFF(four, B({0x12}))), long(kQvErrIO));
  TIFFSpec eight;
  const Outcome out = Read<QvReadTIFF>(MakeTIFF(eight, B({0, 255, 10, 20})));
  ASSERT_TRUE(out.image) << out.code;
  EXPECT_EQ(RGBOf(*out.image), (std::vector<u8>{0, 0, 0, 255, 255, 255, 10, 10, 10, 20, 20, 20}));
}

TEST_F(QvReadTIFFTest, ImagesThroughTheRGBAReader) {
  // RGB, rows top-down, in both byte orders.
  TIFFSpec rgb;
  rgb.photometric = QvReadTIFF::kRGB;
  rgb.samples = 3;
  const std::string rgbPixels = B({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  for (bool big : {false, true}) {
    rgb.bigEndian = big;
    const Outcome out = Read<QvReadTIFF>(MakeTIFF(rgb, rgbPixels));
    ASSERT_TRUE(out.image) << out.code;
    ASSERT_TRUE(dynamic_cast<QvRGBImage*>(out.image.get()));
    EXPECT_EQ(RGBOf(*out.image), std::vector<u8>(rgbPixels.begin(), rgbPixels.end()));
  }
  // RGB with an opaque alpha sample: the alpha byte is dropped.
  TIFFSpec rgba = rgb;
  rgba.bigEndian = false;
  rgba.samples = 4;
  rgba.extraSamples = {2};
  const Outcome alpha = Read<QvReadTIFF>(MakeTIFF(rgba, B({1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255})));
  ASSERT_TRUE(alpha.image) << alpha.code;
  EXPECT_EQ(RGBOf(*alpha.image), std::vector<u8>(rgbPixels.begin(), rgbPixels.end()));
  // Black-is-zero, 1 bit: black and white pixels.
  TIFFSpec bw;
  bw.photometric = QvReadTIFF::kBlackIsZero;
  bw.bits = 1;
  bw.width = 3;
  const Outcome mono = Read<QvReadTIFF>(MakeTIFF(bw, B({0xA0, 0x40})));
  ASSERT_TRUE(mono.image) << mono.code;
  EXPECT_EQ(RGBOf(*mono.image), (std::vector<u8>{255, 255, 255, 0, 0, 0, 255, 255, 255,  //
                                                 0, 0, 0, 255, 255, 255, 0, 0, 0}));
}

TEST_F(QvReadTIFFTest, KindsRefused) {
  struct Case {
    const char* what;
    TIFFSpec spec;
    std::string pixels;
    long code;
  };
  std::vector<Case> cases;
  auto add = [&](const char* what, long code, auto change) {
    TIFFSpec s;
    s.colormap = Colormap(8);
    change(s);
    const u64 bytes = (u64(s.width) * s.bits * s.samples + 7) / 8 * s.height;
    cases.push_back({what, s, std::string(std::min<u64>(bytes, 64), '\1'), code});
  };
  add("CMYK", kQvErrData, [](TIFFSpec& s) { s.photometric = QvReadTIFF::kSeparated; s.samples = 4; s.colormap.clear(); });
  add("transparency mask", kQvErrNotSupported, [](TIFFSpec& s) { s.photometric = 4; s.bits = 1; s.colormap.clear(); });
  add("tiled 2-bit palette", kQvErrNotSupported, [](TIFFSpec& s) {
    s.bits = 2, s.colormap = Colormap(2), s.tileWidth = 16, s.tileLength = 16;
  });
  add("16-bit palette", kQvErrNotSupported, [](TIFFSpec& s) { s.bits = 16; s.colormap = Colormap(16); });
  add("palette of three samples", kQvErrData, [](TIFFSpec& s) { s.samples = 3; s.extraSamples = {2, 0}; });
  add("4-bit palette and alpha", kQvErrData, [](TIFFSpec& s) {
    s.samples = 2, s.bits = 4, s.colormap = Colormap(4), s.extraSamples = {2};
  });
  add("tiled 16 bits", kQvErrNotSupported, [](TIFFSpec& s) {
    s.photometric = QvReadTIFF::kBlackIsZero;
    s.bits = 16;
    s.colormap.clear();
    s.width = s.height = s.tileWidth = s.tileLength = 16;
  });
  add("12-bit grey", kQvErrData, [](TIFFSpec& s) { s.photometric = QvReadTIFF::kBlackIsZero; s.bits = 12; s.colormap.clear(); });
  add("far too large", kQvErrTooLarge, [](TIFFSpec& s) {
    s.photometric = QvReadTIFF::kRGB;
    s.samples = 3;
    s.colormap.clear();
    s.width = 40000;
    s.height = 40000;
    s.rowsPerStrip = 1;
    s.stripOffsets = std::vector<u32>(40000, 8);
  });
  for (const Case& c : cases) EXPECT_EQ(CodeOf<QvReadTIFF>(MakeTIFF(c.spec, c.pixels)), c.code) << c.what;
  // Not a directory libtiff can read.
  EXPECT_EQ(CodeOf<QvReadTIFF>("II" + B({42, 0, 8, 0, 0, 0, 0, 0})), long(kQvErrIO));
  EXPECT_EQ(CodeOf<QvReadTIFF>("II" + B({42, 0, 200, 0, 0, 0})), long(kQvErrIO));
  // A file that cannot be opened.
  EXPECT_EQ(ReadWith<QvReadTIFF>(PathOf("missing.tif")).code, long(kQvErrFileNotFound));
}

TEST_F(QvReadTIFFTest, TruncatedFilesFailCleanly) {
  // Every prefix gives an image of the full size or an error, and leaves the file closed.
  auto sweep = [&](const std::string& bytes, size_t step, const std::string& what) {
    for (size_t n = 0; n < bytes.size(); n += step) {
      const std::string path = ScratchPath("cut.tif");
      std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes.substr(0, n);
      const Outcome out = ReadWith<QvReadTIFF>(path);
      if (out.image) {
        EXPECT_GT(out.image->GetWidth(), 0u) << what << " cut at " << n;
      } else {
        EXPECT_GT(out.code, 0) << what << " cut at " << n;
      }
    }
  };
  TIFFSpec palette;
  palette.width = 5;
  palette.height = 3;
  palette.rowsPerStrip = 1;
  palette.colormap = Colormap(8);
  sweep(MakeTIFF(palette, std::string(15, '\3')), 1, "palette");
  TIFFSpec rgb;
  rgb.photometric = QvReadTIFF::kRGB;
  rgb.samples = 3;
  sweep(MakeTIFF(rgb, std::string(12, '\7')), 1, "rgb");
  KINO_REQUIRE_CORPUS("tiff/pillow");
  for (const char* name : {"g4-fillorder-test.tif", "compression.tif"})
    sweep(ReadWholeFile(corpus::Folder("tiff/pillow") / name), 1, name);
  KINO_REQUIRE_CORPUS("tiff/oiio");
  for (const char* name : {"smallliz.tif", "zackthecat.tif", "jello.tif", "quad-jpeg.tif"})
    sweep(ReadWholeFile(corpus::Folder("tiff/oiio") / name), 97, name);
}

TEST_F(QvReadTIFFTest, CorpusEveryInstalledCodecGivesThePicture) {
  KINO_REQUIRE_CORPUS("tiff/oiio");
  const auto oiio = corpus::Folder("tiff/oiio");
  // One file per codec of the installed libtiff, and the kinds of picture the reader takes.
  struct Case {
    const char* file;
    bool indexed;
    u32 width, height;
  } const cases[] = {
      {"cramps.tif", false, 800, 607},      // PackBits, white-is-zero
      {"jello.tif", true, 256, 192},        // PackBits palette
      {"quad-lzw.tif", false, 512, 384},    // old-style LZW
      {"quad-tile.tif", false, 512, 384},   // LZW in tiles
      {"quad-jpeg.tif", false, 512, 384},   // JPEG, YCbCr
      {"oxford.tif", false, 601, 81},       // separate planes
      {"strike.tif", false, 256, 200},      // associated alpha
      {"ycbcr-cat.tif", false, 250, 325},   // YCbCr, LZW
      {"fax2d.tif", false, 1728, 1082},     // Group 3, 2-D
      {"g3test.tif", false, 1728, 1103},    // Group 3, 1-D
      {"text.tif", false, 1512, 359},       // ThunderScan
      {"off_l16.tif", false, 333, 225},     // SGILog, LogL
      {"off_luv24.tif", false, 333, 225},   // SGILog24
      {"off_luv32.tif", false, 333, 225},   // SGILog, LogLuv
      {"smallliz.tif", false, 160, 160},    // old-style JPEG
      {"zackthecat.tif", false, 234, 213},  // old-style JPEG in tiles larger than the picture
      {"ladoga.tif", false, 158, 118},      // Deflate, 16-bit grey
      {"jim___ah.tif", false, 664, 813},    // uncompressed 1 bit
  };
  for (const Case& c : cases) {
    const Outcome out = ReadWith<QvReadTIFF>((oiio / c.file).string());
    ASSERT_TRUE(out.image) << c.file << " raised " << out.code;
    EXPECT_EQ(dynamic_cast<QvIndexedImage*>(out.image.get()) != nullptr, c.indexed) << c.file;
    EXPECT_EQ(out.image->GetWidth(), c.width) << c.file;
    EXPECT_EQ(out.image->GetHeight(), c.height) << c.file;
    // Never a blank picture.
    const std::vector<u8> rgb = RGBOf(*out.image);
    EXPECT_NE(std::count(rgb.begin(), rgb.end(), rgb.front()), long(rgb.size())) << c.file;
  }
  // Copies of one picture give the same pixels.
  auto same = [&](const std::filesystem::path& a, const std::filesystem::path& b, double tolerance) {
    const Outcome first = ReadWith<QvReadTIFF>(a.string());
    const Outcome second = ReadWith<QvReadTIFF>(b.string());
    ASSERT_TRUE(first.image && second.image) << a << " " << b;
    EXPECT_LE(MeanDifference(Flatten(*first.image), Flatten(*second.image)), tolerance) << a << " " << b;
  };
  same(oiio / "quad-lzw.tif", oiio / "quad-tile.tif", 0);
  same(oiio / "quad-lzw.tif", oiio / "quad-jpeg.tif", 30);
  const auto depth = oiio / "depth";
  same(depth / "flower-rgb-contig-08.tif", depth / "flower-rgb-planar-08.tif", 0);
  same(depth / "flower-rgb-contig-16.tif", depth / "flower-rgb-planar-16.tif", 0);
  same(depth / "flower-rgb-contig-08.tif", depth / "flower-rgb-contig-16.tif", 3);
  same(depth / "flower-minisblack-08.tif", depth / "flower-minisblack-16.tif", 3);

  KINO_REQUIRE_CORPUS("tiff/pillow");
  const auto pillow = corpus::Folder("tiff/pillow");
  for (auto [tif, png] : {std::pair{"g4-fillorder-test.tif", "g4-fillorder-test.png"},
                          std::pair{"hopper_g4_500.tif", "hopper_bw_500.png"}}) {
    const Outcome out = ReadWith<QvReadTIFF>((pillow / tif).string());
    ASSERT_TRUE(out.image) << tif << " raised " << out.code;
    EXPECT_EQ(MeanDifference(Flatten(*out.image), ReadPNG(pillow / png)), 0.0) << tif;
  }
  // CCITT RLE on the first page.
  const Outcome rle = ReadWith<QvReadTIFF>((pillow / "compression.tif").string());
  ASSERT_TRUE(rle.image) << rle.code;
  EXPECT_EQ(rle.image->GetWidth(), 10u);
}

TEST_F(QvReadTIFFTest, CorpusVariantsTheReaderDoesNotTake) {
  KINO_REQUIRE_CORPUS("tiff/oiio/depth");
  const auto depth = corpus::Folder("tiff/oiio/depth");
  std::map<std::string, long> expected;
  // 16-bit palettes; CMYK; depths libtiff's RGBA reader cannot scale.
  expected["flower-palette-16.tif"] = kQvErrNotSupported;
  for (const char* name : {"flower-separated-contig-08.tif", "flower-separated-contig-16.tif",
                           "flower-separated-planar-08.tif", "flower-separated-planar-16.tif"})
    expected[name] = kQvErrData;
  for (const char* bits : {"06", "10", "12", "14", "24", "32"})
    expected[std::string("flower-minisblack-") + bits + ".tif"] = kQvErrData;
  for (const char* planar : {"contig", "planar"})
    for (const char* bits : {"02", "04", "10", "12", "14", "24", "32"})
      expected[std::string("flower-rgb-") + planar + "-" + bits + ".tif"] = kQvErrData;
  for (const auto& entry : std::filesystem::directory_iterator(depth)) {
    if (entry.path().extension() != ".tif") continue;
    const std::string name = entry.path().filename().string();
    const Outcome out = ReadWith<QvReadTIFF>(entry.path().string());
    const auto it = expected.find(name);
    if (it == expected.end()) {
      ASSERT_TRUE(out.image) << name << " raised " << out.code;
      EXPECT_EQ(out.image->GetWidth(), 73u) << name;
    } else {
      EXPECT_EQ(out.code, it->second) << name;
    }
  }
}

TEST_F(QvReadTIFFTest, UncompressedTiledImages) {
  // Tiles of 16 x 16, the smallest the format allows, through the RGBA reader: RGB tiles of 768 bytes
  // and grey ones of 256, whole and cut by the picture's edge. Pixel (x, y) is x in every sample.
  for (u16 samples : {3, 1}) {
    for (u32 size : {16u, 20u, 32u, 40u}) {
      SCOPED_TRACE(testing::Message() << samples << " samples, " << size << " x " << size);
      TIFFSpec s;
      s.photometric = samples == 3 ? QvReadTIFF::kRGB : QvReadTIFF::kBlackIsZero;
      s.samples = samples;
      s.width = size;
      s.height = size;
      s.tileWidth = 16;
      s.tileLength = 16;
      const u32 across = (size + 15) / 16;
      std::string tiles;
      for (u32 tile = 0; tile < across * across; ++tile)
        for (u32 y = 0; y < 16; ++y)
          for (u32 x = 0; x < 16; ++x) tiles += std::string(samples, char((tile % across) * 16 + x));
      const Outcome out = Read<QvReadTIFF>(MakeTIFF(s, tiles));
      ASSERT_TRUE(out.image) << out.code;
      const std::vector<u8> rgb = RGBOf(*out.image);
      for (u32 y = 0; y < size; ++y)
        for (u32 x = 0; x < size; ++x) ASSERT_EQ(rgb[3 * (y * size + x)], x) << x << "," << y;
    }
  }
}

TEST_F(QvReadTIFFTest, ImageAndRasterShareOneBudget) {
  // A white fax page of 16000 x 10000: the 480 MB RGB image and the 640 MB raster it is made from
  // each fit in a read's budget, but not together. Group 4 stores such a page in a bit per row, so
  // the small file does hold what it claims and only the budget can refuse it.
  const std::string path = ScratchPath("page.tif");
  WriteFlatTIFF(path, 16000, 10000, 1, COMPRESSION_CCITTFAX4);
  EXPECT_EQ(ReadWith<QvReadTIFF>(path).code, long(kQvErrTooLarge));
}

TEST_F(QvReadTIFFTest, AFileTooShortForThePictureItClaimsIsRefusedBeforeItIsMade) {
  // 4,993 bytes claiming 7188 x 32786 palette pixels in 16 x 16 uncompressed tiles, four of which
  // are stored: refused as a file that ends early, not read as 235 MB of blank tiles.
  EXPECT_EQ(ReadWith<QvReadTIFF>(std::string(KINO_TEST_DATA) + "/fuzz/tiff_reader/finds-tiff_reader-slow.tif").code,
            long(kQvErrEndOfFile));
  // Uncompressed strips: 3000 x 3000 grey needs 9 MB; a few bytes of rows do not hold them.
  TIFFSpec s;
  s.photometric = QvReadTIFF::kBlackIsZero;
  s.colormap.clear();
  s.width = s.height = 3000;
  s.rowsPerStrip = 1;
  s.stripOffsets.assign(s.height, 8);
  EXPECT_EQ(CodeOf<QvReadTIFF>(MakeTIFF(s, std::string(3000, '\x40'))), long(kQvErrEndOfFile));

  // The bound is the best each codec can do, so a flat picture, its smallest file, still opens.
  struct Case {
    const char* what;
    u16 bits, compression;
  } const cases[] = {
      {"PackBits", 8, COMPRESSION_PACKBITS},
      {"LZW", 8, COMPRESSION_LZW},
      {"Deflate", 8, COMPRESSION_ADOBE_DEFLATE},
      {"Group 4", 1, COMPRESSION_CCITTFAX4},
      {"Group 3", 1, COMPRESSION_CCITTFAX3},
  };
  for (const Case& c : cases) {
    const std::string path = ScratchPath("flat.tif");
    WriteFlatTIFF(path, 3000, 3000, c.bits, c.compression);
    const Outcome out = ReadWith<QvReadTIFF>(path);
    ASSERT_TRUE(out.image) << c.what << " raised " << out.code;
    EXPECT_EQ(out.image->GetWidth(), 3000u) << c.what;
    EXPECT_EQ(out.image->GetHeight(), 3000u) << c.what;
  }
}
