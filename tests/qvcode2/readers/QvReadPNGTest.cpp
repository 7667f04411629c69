#include "qvcode2/readers/QvReadPNG.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <set>

#include "qvcode2/image/QvGrayscaleImage.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/image/QvRGBImage.h"
#include "qvcode2/readers/ReaderTestSupport.h"
#include "support/Corpus.h"

using namespace readertest;

namespace {

// A decoding of the file that shares nothing with the reader's: every pixel widened to 16-bit R, G,
// B, A, composited by plain arithmetic over the file's background colour (white when it has none)
// and cut to the high byte. Answers false when libpng cannot read the file.
struct Composite {
  u32 width = 0;
  u32 height = 0;
  int colorType = 0;
  u16* rgba = nullptr;        // malloc'd: width x height x 4
  u16 background[3] = {0xFFFF, 0xFFFF, 0xFFFF};
};

bool DecodeRGBA16(FILE* file, Composite* out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_bytepp rows = nullptr;
  if (setjmp(png_jmpbuf(png))) {
    std::free(rows);
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  const int bitDepth = png_get_bit_depth(png, info);
  out->colorType = png_get_color_type(png, info);
  out->width = png_get_image_width(png, info);
  out->height = png_get_image_height(png, info);
  png_color_16p bkgd = nullptr;
  if (png_get_bKGD(png, info, &bkgd)) {
    if (out->colorType == PNG_COLOR_TYPE_PALETTE) {
      png_colorp palette = nullptr;
      int count = 0;
      png_get_PLTE(png, info, &palette, &count);
      out->background[0] = u16(palette[bkgd->index].red * 257);
      out->background[1] = u16(palette[bkgd->index].green * 257);
      out->background[2] = u16(palette[bkgd->index].blue * 257);
    } else {
      const u32 scale = 65535 / ((1u << bitDepth) - 1);
      const bool grey = !(out->colorType & PNG_COLOR_MASK_COLOR);
      out->background[0] = u16((grey ? bkgd->gray : bkgd->red) * scale);
      out->background[1] = u16((grey ? bkgd->gray : bkgd->green) * scale);
      out->background[2] = u16((grey ? bkgd->gray : bkgd->blue) * scale);
    }
  }
  png_set_expand(png);
  png_set_expand_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFFFF, PNG_FILLER_AFTER);
  png_set_swap(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  out->rgba = static_cast<u16*>(std::malloc(size_t(out->width) * out->height * 8));
  rows = static_cast<png_bytepp>(std::malloc(sizeof(png_bytep) * out->height));
  for (u32 y = 0; y < out->height; ++y) rows[y] = reinterpret_cast<png_bytep>(out->rgba + size_t(y) * out->width * 4);
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  std::free(rows);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

RGBPixels ReferenceComposite(const std::filesystem::path& path) {
  RGBPixels result;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return result;
  Composite c;
  const bool ok = DecodeRGBA16(file, &c);
  std::fclose(file);
  if (ok) {
    result.width = c.width;
    result.height = c.height;
    for (size_t i = 0; i < size_t(c.width) * c.height; ++i) {
      const u32 a = c.rgba[i * 4 + 3];
      for (int k = 0; k < 3; ++k) {
        const u32 v = (u32(c.rgba[i * 4 + k]) * a + u32(c.background[k]) * (65535 - a) + 32767) / 65535;
        result.rgb.push_back(u8(v >> 8));
      }
    }
  }
  std::free(c.rgba);
  return result;
}

int ColorTypeOf(const std::filesystem::path& path) {
  const std::string bytes = ReadWholeFile(path);
  return bytes.size() > 25 ? u8(bytes[25]) : -1;
}

class QvReadPNGTest : public ReaderTest {};

// The chunk checksum (CRC-32 over type and data).
u32 ChunkCRC(const char* data, size_t size) {
  u32 crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= u8(data[i]);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// A small PNG written by libpng: w x h RGB with pixel (x, y) = (x * 40, y * 40, 99).
std::string SmallPNG(u32 w, u32 h) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = PNG_FORMAT_RGB;
  // Sized first and filled in place: GCC 12 at -O3 misreads growing inserts as overflows.
  std::vector<u8> pixels(size_t(w) * h * 3);
  for (u32 y = 0; y < h; ++y) {
    for (u32 x = 0; x < w; ++x) {
      u8* p = pixels.data() + (size_t(y) * w + x) * 3;
      p[0] = u8(x * 40), p[1] = u8(y * 40), p[2] = 99;
    }
  }
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
  std::string out(size, '\0');
  png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr);
  out.resize(size);
  return out;
}

}  // namespace

TEST_F(QvReadPNGTest, FilterFileReadsTheSignature) {
  const std::string png = SmallPNG(2, 2);
  WriteFile("good", png);
  WriteFile("bad", "\x89PNG\r\n\x1a\x0b" + png.substr(8));
  WriteFile("short", png.substr(0, 7));
  auto filter = [this](const char* name) {
    QvFile file(LocationOfPath(PathOf(name)));
    file.Open(QvFile::kRead, 1, 0);
    file.SetPosition(0, 3);
    long result = -1;
    try {
      result = QvReadPNG::FilterFile(&file) ? 1 : 0;
    } catch (const QvErrorCode& e) {
      result = -long(e.GetErrorCode());
    }
    EXPECT_TRUE(file.IsOpen());
    file.Close();
    return result;
  };
  EXPECT_EQ(filter("good"), 1);
  EXPECT_EQ(filter("bad"), 0);
  // Too short for the signature: the end of file comes through.
  EXPECT_EQ(filter("short"), -long(kQvErrEndOfFile));
}

TEST_F(QvReadPNGTest, HeaderAloneAndPixels) {
  const std::string png = SmallPNG(3, 2);
  WriteFile("in", png);
  QvReadPNG info;
  info.SetLocation(LocationOfPath(PathOf("in")));
  info.ReadInfo();
  EXPECT_FALSE(info.IsOpen());
  EXPECT_EQ(info.GetWidth(), 3u);
  EXPECT_EQ(info.GetHeight(), 2u);
  EXPECT_EQ(info.GetBitDepth(), 8u);
  EXPECT_EQ(info.GetColorType(), u32(PNG_COLOR_TYPE_RGB));

  const Outcome out = Read<QvReadPNG>(png);
  ASSERT_TRUE(out.image) << out.code;
  const RGBPixels px = Flatten(*out.image);
  EXPECT_EQ(std::vector<u8>(px.At(2, 1), px.At(2, 1) + 3), (std::vector<u8>{80, 40, 99}));
}

TEST_F(QvReadPNGTest, TruncatedFilesEndEarly) {
  // Every cut, inside a chunk or between two, is an early end of the file, never libpng's own error.
  const std::string png = SmallPNG(5, 4);
  const std::string path = PathOf("cut");
  for (size_t n = 0; n < png.size(); ++n) {
    WriteFile("cut", png.substr(0, n));
    EXPECT_EQ(ReadWith<QvReadPNG>(path).code, long(kQvErrEndOfFile)) << n;
  }
}

TEST_F(QvReadPNGTest, DamagedDataIsLibpngsError) {
  std::string png = SmallPNG(5, 4);
  // A checksum of the image data.
  const size_t idat = png.find("IDAT");
  ASSERT_NE(idat, std::string::npos);
  png[idat + 6] = char(png[idat + 6] ^ 0x55);
  EXPECT_EQ(CodeOf<QvReadPNG>(png), long(kQvErrUnknown));
  // 16000 x 16000 from a file of a few dozen bytes: refused before the image is allocated.
  std::string big = SmallPNG(5, 4);
  big[16] = 0;
  big[17] = 0;
  big[18] = 0x3E;
  big[19] = 0x80;
  big[20] = 0;
  big[21] = 0;
  big[22] = 0x3E;
  big[23] = 0x80;
  const u32 crc = ChunkCRC(big.data() + 12, 17);
  for (int i = 0; i < 4; ++i) big[29 + i] = char(crc >> (24 - 8 * i));
  EXPECT_EQ(CodeOf<QvReadPNG>(big), long(kQvErrEndOfFile));
}

// Sizes past what the program reads, up to the largest a PNG can claim (2^31 - 1 a side): refused as
// too large, not as an unknown error.
TEST_F(QvReadPNGTest, AClaimOfAnImageTooLargeIsRefusedAsTooLarge) {
  for (const u32 side : {u32(0x7FFFFFFF), u32(2000000)}) {
    for (const bool wide : {true, false}) {
      std::string big = SmallPNG(5, 4);
      const u32 width = wide ? side : 4;
      const u32 height = wide ? 4 : side;
      for (int i = 0; i < 4; ++i) {
        big[16 + i] = char(width >> (24 - 8 * i));
        big[20 + i] = char(height >> (24 - 8 * i));
      }
      const u32 crc = ChunkCRC(big.data() + 12, 17);
      for (int i = 0; i < 4; ++i) big[29 + i] = char(crc >> (24 - 8 * i));
      EXPECT_EQ(CodeOf<QvReadPNG>(big), long(kQvErrTooLarge)) << width << " x " << height;
    }
  }
}

TEST_F(QvReadPNGTest, PngSuiteMatchesTheComposite) {
  KINO_REQUIRE_CORPUS("png/pngsuite");
  size_t decoded = 0;
  size_t refused = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus::Folder("png/pngsuite"))) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".png") continue;
    const Outcome out = ReadWith<QvReadPNG>(entry.path().string());
    if (name[0] == 'x') {
      // The corrupt files.
      EXPECT_FALSE(out.image) << name;
      EXPECT_GT(out.code, 0) << name;
      ++refused;
      continue;
    }
    ASSERT_TRUE(out.image) << name << " raised " << out.code;
    ++decoded;
    // The class follows the colour type.
    switch (ColorTypeOf(entry.path())) {
      case 0:
      case 4: EXPECT_NE(dynamic_cast<QvGrayscaleImage*>(out.image.get()), nullptr) << name; break;
      case 3: EXPECT_NE(dynamic_cast<QvIndexedImage*>(out.image.get()), nullptr) << name; break;
      default: EXPECT_NE(dynamic_cast<QvRGBImage*>(out.image.get()), nullptr) << name; break;
    }
    const RGBPixels reference = ReferenceComposite(entry.path());
    ASSERT_FALSE(reference.rgb.empty()) << name;
    EXPECT_LE(MeanDifference(Flatten(*out.image), reference), 1.0) << name;
  }
  EXPECT_EQ(refused, 14u);
  EXPECT_GT(decoded, 150u);
}

TEST_F(QvReadPNGTest, BackgroundsAndDepths) {
  KINO_REQUIRE_CORPUS("png/pngsuite");
  const auto folder = corpus::Folder("png/pngsuite");
  auto corner = [&](const char* name) {
    const Outcome out = ReadWith<QvReadPNG>((folder / name).string());
    EXPECT_TRUE(out.image) << name << " raised " << out.code;
    if (!out.image) return std::vector<u8>();
    const RGBPixels px = Flatten(*out.image);
    return std::vector<u8>(px.At(0, 0), px.At(0, 0) + 3);
  };
  // Fully transparent corners: white without a background chunk, the chunk's colour with one.
  EXPECT_EQ(corner("basn6a08.png"), (std::vector<u8>{255, 255, 255}));
  EXPECT_EQ(corner("bgai4a08.png"), (std::vector<u8>{255, 255, 255}));
  EXPECT_EQ(corner("bgyn6a16.png"), (std::vector<u8>{255, 255, 0}));
  EXPECT_EQ(corner("bgbn4a08.png"), (std::vector<u8>{0, 0, 0}));
  // A palette with transparent entries and a background.
  EXPECT_EQ(corner("tbrn2c08.png"), (std::vector<u8>{255, 0, 0}));

  // 2-bit grey widened to 8 bits; 4-bit palette to one byte per pixel with the file's palette.
  {
    const Outcome out = ReadWith<QvReadPNG>((folder / "basn0g02.png").string());
    ASSERT_TRUE(out.image);
    std::set<u8> levels;
    const RGBPixels px = Flatten(*out.image);
    for (size_t i = 0; i < px.rgb.size(); i += 3) levels.insert(px.rgb[i]);
    EXPECT_EQ(levels, (std::set<u8>{0, 85, 170, 255}));
  }
  {
    const Outcome out = ReadWith<QvReadPNG>((folder / "basn3p04.png").string());
    ASSERT_TRUE(out.image);
    const auto& indexed = static_cast<QvIndexedImage&>(*out.image);
    EXPECT_EQ(indexed.GetColorTablePtr()->GetTableSize(), 16u);
    for (u32 x = 0; x < 32; ++x) EXPECT_LT(indexed.GetPixel(x, 31), 16) << x;
  }
  // Interlaced files give the same pixels as their twins.
  for (const char* kind : {"0g01", "0g16", "2c08", "3p02", "4a16", "6a08"}) {
    const Outcome plain = ReadWith<QvReadPNG>((folder / (std::string("basn") + kind + ".png")).string());
    const Outcome interlaced = ReadWith<QvReadPNG>((folder / (std::string("basi") + kind + ".png")).string());
    ASSERT_TRUE(plain.image && interlaced.image) << kind;
    EXPECT_EQ(Flatten(*plain.image).rgb, Flatten(*interlaced.image).rgb) << kind;
  }
}

TEST_F(QvReadPNGTest, PillowCornerCases) {
  KINO_REQUIRE_CORPUS("png/pillow");
  const auto folder = corpus::Folder("png/pillow");
  struct Case {
    const char* file;
    long code;  // -1: decodes
  } const cases[] = {
      {"broken.png", kQvErrUnknown},
      {"truncated_image.png", kQvErrEndOfFile},
      {"broken_data_stream.png", kQvErrUnknown},
      {"truncated_end_chunk.png", kQvErrEndOfFile},
      {"hopper_idat_after_image_end.png", -1},
      // A damaged colour profile is an ancillary chunk this reader never uses; libpng only warns.
      {"unknown_compression_method.png", -1},
      {"png_decompression_dos.png", -1},
      {"tRNS_null_1x1.png", -1},
      {"1_trns.png", -1},
      {"l_trns.png", -1},
      {"i_trns.png", -1},
      {"rgb_trns.png", -1},
      {"p_trns_single.png", -1},
      {"pil123p.png", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadWith<QvReadPNG>((folder / c.file).string()).code, c.code) << c.file;

  // Stored without its first byte.
  WriteFile("bad.png", "\x89" + ReadWholeFile(folder / "pngtest_bad.png.bin"));
  EXPECT_GT(ReadWith<QvReadPNG>(PathOf("bad.png")).code, 0);

  // Two spare bytes after the image data.
  const Outcome padded = ReadWith<QvReadPNG>((folder / "padded_idat.png").string());
  ASSERT_TRUE(padded.image) << padded.code;
  EXPECT_LE(MeanDifference(Flatten(*padded.image), ReadPNG(folder / "reference" / "bw_gradient.png")), 0.0);
}
