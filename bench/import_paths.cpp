// The readers' paths for files of the usual tools, each beside the path that read before: BMP with the
// 40-byte header at 8 and 24 bits against V5 headers, 16 and 32-bit pixels and bit fields (with and
// without alpha); Photoshop layers stored raw against ZIP and ZIP with prediction; TIFF palettes of 8
// and 4 bits against 2 and 1. And the import's colour step: the octree against keeping colours that
// fit. Every file is made here from harvesters.png (1165 x 859) in a temporary folder.
//
// Counters: bytes_per_second of the picture's RGB bytes; peak_B_per_px, the growth of the process's
// peak resident memory during one read over its pixels (the image itself is 3 bytes a pixel in RGB, 1
// indexed); psnr_dB for the colour rows.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <tiffio.h>
#include <unistd.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qvcode2/files/QvMacSpecToFileLoc.h"
#include "qvcode2/files/QvFile.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/image/QvRGBImage.h"
#include "qvcode2/quant/QvExactColours.h"
#include "qvcode2/quant/QvQuant.h"
#include "qvcode2/readers/QvPSD.h"
#include "qvcode2/readers/QvReadBMP.h"
#include "qvcode2/readers/QvReadPNG.h"
#include "qvcode2/readers/QvReadTIFF.h"

namespace fs = std::filesystem;

namespace {

QvFileLocation LocationOf(const fs::path& path) {
  FSSpec spec{};
  FSSpecFromPath(path.c_str(), &spec);
  return QvMacSpecToFileLoc(spec, FourCC("????"), FourCC("????"), -1).GetLocation();
}

// The source picture as packed R, G, B rows.
struct Picture {
  u32 width = 0, height = 0;
  std::vector<u8> rgb;
  const u8* At(u32 x, u32 y) const { return rgb.data() + (size_t(y) * width + x) * 3; }
};

const Picture& Source() {
  // A function-local static, so the PNG is decoded once, on first use, and every writer and
  // counter shares that one copy.
  static const Picture picture = [] {
    Picture p;
    QvReadPNG reader;
    reader.SetLocation(LocationOf(fs::path(KINO_BENCH_DATA) / "harvesters.png"));
    std::unique_ptr<QvImage> image(reader.ReadSingleImageFile());
    p.width = image->GetWidth();
    p.height = image->GetHeight();
    p.rgb.resize(size_t(p.width) * p.height * 3);
    // Rect as top, left, bottom, right; then row bytes of width*3, 3-byte pixels, and R, G, B at
    // offsets 0, 1, 2, which is the packed layout At reads.
    image->DrawAsRGB(QvUnsRect32{0, 0, p.height, p.width}, QvUnsPoint32{0, 0}, p.width * 3, 3, 0, 1, 2, p.rgb.data());
    return p;
  }();
  return picture;
}

const fs::path& Folder() {
  static const fs::path folder = [] {
    // mkdtemp replaces the trailing XXXXXX in place, so it is given the string's own writable
    // buffer.
    std::string pattern = (fs::temp_directory_path() / "kinoloop-bench-XXXXXX").string();
    const char* made = ::mkdtemp(pattern.data());
    return fs::path(made ? made : ".");
  }();
  return folder;
}

void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Byte writers: LE puts the low byte first, BE the high byte; 32-bit values are split into two
// 16-bit halves in the same order.
void LE16(std::string& s, u32 v) { s += char(v & 0xFF), s += char(v >> 8 & 0xFF); }
void LE32(std::string& s, u32 v) { LE16(s, v & 0xFFFF), LE16(s, v >> 16); }
void BE16(std::string& s, u32 v) { s += char(v >> 8 & 0xFF), s += char(v & 0xFF); }
void BE32(std::string& s, u32 v) { BE16(s, v >> 16), BE16(s, v & 0xFFFF); }

// ---- BMP

enum class BmpKind { k8Bit40, k24Bit40, k24BitV5, k32Bit40, k32BitAlphaV5, k16Bit565 };

// Builds the whole BMP in memory: file header, info header (40 or 124 bytes), optional masks and
// palette, then padded rows.
std::string MakeBMP(BmpKind kind) {
  const Picture& p = Source();
  const bool v5 = kind == BmpKind::k24BitV5 || kind == BmpKind::k32BitAlphaV5;
  const u32 header = v5 ? 124 : 40;
  // k8Bit40 gives 8, k16Bit565 gives 16, the two 24-bit kinds 24, and k32Bit40 and k32BitAlphaV5
  // 32.
  const u32 bits = kind == BmpKind::k8Bit40 ? 8 : kind == BmpKind::k16Bit565 ? 16 : (kind == BmpKind::k24Bit40 || kind == BmpKind::k24BitV5) ? 24 : 32;
  const bool fields = kind == BmpKind::k16Bit565 || kind == BmpKind::k32BitAlphaV5;
  const u32 masks[4] = {kind == BmpKind::k16Bit565 ? 0xF800u : 0xFF0000u, kind == BmpKind::k16Bit565 ? 0x07E0u : 0xFF00u,
                        kind == BmpKind::k16Bit565 ? 0x001Fu : 0xFFu, kind == BmpKind::k32BitAlphaV5 ? 0xFF000000u : 0};
  const u32 paletteBytes = bits == 8 ? 1024 : 0;
  // Only k16Bit565 gets three mask words after a 40-byte header; a V5 header holds its masks
  // inside itself.
  const u32 afterHeader = fields && !v5 ? 12 : 0;
  // Rows are padded to 4 bytes: for the 1165-pixel width, 24 bits gives (27960+31)/32*4 = 3496
  // bytes against 3495 used, 8 bits gives 1168, and 16 bits gives 2332.
  const u32 stride = (p.width * bits + 31) / 32 * 4;
  // Pixel data offset: 14+40+1024 = 1078 for 8 bits, 14+124 = 138 for V5, 14+40+12 = 66 for 565.
  const u32 offset = 14 + header + afterHeader + paletteBytes;
  std::string s = "BM";
  LE32(s, offset + stride * p.height), LE32(s, 0), LE32(s, offset);
  // A positive height marks bottom-up rows, which is why the row loop below runs from the last
  // picture row.
  LE32(s, header), LE32(s, p.width), LE32(s, p.height), LE16(s, 1), LE16(s, bits);
  // Compression 3 (bit fields) or 0, image size 0, 2835 pixels per metre both ways, 256 colours
  // used only for 8 bits.
  LE32(s, fields ? 3 : 0), LE32(s, 0), LE32(s, 2835), LE32(s, 2835), LE32(s, bits == 8 ? 256 : 0), LE32(s, 0);
  if (v5) {
    // In V5 order: red, green, blue and alpha masks, then the colour-space tag, 48 zero bytes of
    // endpoints and gamma, intent 4 and three zero profile and reserved words, bringing the header
    // to 124 bytes.
    for (u32 m : masks) LE32(s, m);
    s += "BGRs", s.append(48, '\0');
    LE32(s, 4), LE32(s, 0), LE32(s, 0), LE32(s, 0);
  } else if (afterHeader) {
    for (int i = 0; i < 3; ++i) LE32(s, masks[i]);
  }
  // 8 bits: a 6-7-6 level cube (252 entries) and the nearest entry of each pixel.
  for (u32 i = 0; i < paletteBytes / 4; ++i) {
    if (i >= 252) {
      s.append(4, '\0');
      continue;
    }
    // Index i splits as r = i/42, g = i/6%7, b = i%6; i = 100 gives r 2, g 2, b 4, written B, G,
    // R, 0 as 204, 84, 102, 0.
    const u32 r = i / 42, g = i / 6 % 7, b = i % 6;
    s += char(b * 51), s += char(g * 42), s += char(r * 51), s += '\0';
  }
  std::string row(stride, '\0');
  for (u32 y = p.height; y-- > 0;) {
    for (u32 x = 0; x < p.width; ++x) {
      const u8* c = p.At(x, y);
      switch (bits) {
        // Each channel is rounded to its nearest level and clamped: (200,100,50) gives 4, 2, 1 and
        // index 4*42+2*6+1 = 181, which the palette loop maps back to r 4, g 2, b 1.
        case 8: row[x] = char(std::min(5, (c[0] + 25) / 51) * 42 + std::min(6, (c[1] + 21) / 42) * 6 + std::min(5, (c[2] + 25) / 51)); break;
        case 16: {
          // Top 5, 6 and 5 bits of R, G and B; white gives 0xFFFF, stored low byte first.
          const u32 v = u32(c[0] >> 3) << 11 | u32(c[1] >> 2) << 5 | u32(c[2] >> 3);
          row[2 * x] = char(v & 0xFF), row[2 * x + 1] = char(v >> 8);
          break;
        }
        case 24: row[3 * x] = char(c[2]), row[3 * x + 1] = char(c[1]), row[3 * x + 2] = char(c[0]); break;
        default:
          row[4 * x] = char(c[2]), row[4 * x + 1] = char(c[1]), row[4 * x + 2] = char(c[0]);
          // k32BitAlphaV5 gets an alpha ramp from 0 at the left edge toward 255 at the right;
          // k32Bit40 stores 0 in that byte.
          row[4 * x + 3] = char(kind == BmpKind::k32BitAlphaV5 ? u8(x * 255 / p.width) : 0);
      }
    }
    s += row;
  }
  return s;
}

// ---- Photoshop layers: one RGB layer the size of the picture

std::string MakePSD(u16 compression) {
  const Picture& p = Source();
  std::vector<std::string> channels(3);
  for (u32 c = 0; c < 3; ++c) {
    std::string plane(size_t(p.width) * p.height, '\0');
    for (u32 y = 0; y < p.height; ++y)
      for (u32 x = 0; x < p.width; ++x) {
        u8 v = p.At(x, y)[c];
        // Prediction (compression 3) stores each byte minus its left neighbour, wrapping mod 256;
        // column 0 keeps its value.
        if (compression == 3 && x > 0) v = u8(v - p.At(x - 1, y)[c]);
        plane[size_t(y) * p.width + x] = char(v);
      }
    // Both 2 and 3 are zlib streams at level 6; the buffer is trimmed to the size compress2
    // reports.
    if (compression != 0) {
      uLongf size = compressBound(uLong(plane.size()));
      std::string packed(size, '\0');
      compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(plane.data()),
                uLong(plane.size()), 6);
      packed.resize(size);
      plane = packed;
    }
    channels[c] = plane;
  }
  std::string record;
  // Layer bounds top, left, bottom, right, then 3 channels.
  BE32(record, 0), BE32(record, 0), BE32(record, p.height), BE32(record, p.width), BE16(record, 3);
  // Channel ids 0 to 2, each length 2 more than its data to count the compression word written
  // before it.
  for (u32 c = 0; c < 3; ++c) BE16(record, c), BE32(record, u32(channels[c].size() + 2));
  record += "8BIMnorm";
  // Opacity 255, then clipping, flags and filler bytes.
  record += char(255), record += '\0', record += '\0', record += '\0';
  std::string extra;
  // Empty mask and blending-range blocks, then a 3-character Pascal name, 4 bytes in all.
  BE32(extra, 0), BE32(extra, 0), extra += char(3), extra += "Lay";
  BE32(record, u32(extra.size())), record += extra;
  std::string info;
  BE16(info, 1), info += record;
  for (u32 c = 0; c < 3; ++c) BE16(info, compression), info += channels[c];
  std::string section;
  // Layer info length and body, then a zero-length global mask block.
  BE32(section, u32(info.size())), section += info, BE32(section, 0);
  std::string s = "8BPS";
  // Version 1, 6 reserved bytes, 3 channels, height, width, 8 bits a channel, colour mode 3 (RGB).
  BE16(s, 1), s.append(6, '\0'), BE16(s, 3), BE32(s, p.height), BE32(s, p.width), BE16(s, 8), BE16(s, 3);
  BE32(s, 0), BE32(s, 0), BE32(s, u32(section.size())), s += section;
  // Composite image marked raw and left all zero; only the layer is read back.
  BE16(s, 0), s.append(size_t(p.width) * p.height * 3, '\0');  // raw composite
  return s;
}

// ---- TIFF palettes, uncompressed strips

void MakeTIFF(const fs::path& path, u16 bits) {
  const Picture& p = Source();
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, p.width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, p.height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16);
  // A grey ramp of 2^bits entries: bits 2 gives 0, 21845, 43690, 65535 in each of the three maps.
  const u32 entries = 1u << bits;
  std::vector<uint16_t> map(entries * 3);
  for (u32 i = 0; i < entries; ++i) map[i] = map[entries + i] = map[2 * entries + i] = uint16_t(i * 65535 / (entries - 1));
  TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data() + entries, map.data() + 2 * entries);
  std::vector<u8> row((p.width * bits + 7) / 8);
  for (u32 y = 0; y < p.height; ++y) {
    std::fill(row.begin(), row.end(), 0);
    for (u32 x = 0; x < p.width; ++x) {
      // The green channel scaled to a level: green 200 with 2 bits gives 600/255 = 2.
      const u32 level = p.At(x, y)[1] * (entries - 1) / 255;
      // Packs levels from the high bit down; with 2 bits, pixel 5 goes in byte 1 shifted left by
      // 8-2-2 = 4.
      row[x * bits / 8] |= u8(level << (8 - bits - (x * bits) % 8));
    }
    TIFFWriteScanline(tif, row.data(), y, 0);
  }
  TIFFClose(tif);
}

// ---- measuring

// The process's resident memory now and its peak, in bytes; the peak can be reset to now.
u64 StatusBytes(const char* field) {
  // Finds the line starting with field and converts its kB figure to bytes; 0 when no line
  // matches.
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::strtoull(line.c_str() + std::string(field).size(), nullptr, 10) * 1024;
  return 0;
}
// Writing 5 to clear_refs resets the peak resident size VmHWM to the current size.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Runs read once to learn its peak, then times it.
void Measure(benchmark::State& state, const std::function<QvImage*()>& read) {
  const Picture& p = Source();
  ResetPeak();
  const u64 before = StatusBytes("VmRSS:");
  { std::unique_ptr<QvImage> image(read()); }
  const u64 peak = StatusBytes("VmHWM:");
  for (auto _ : state) {
    std::unique_ptr<QvImage> image(read());
    benchmark::DoNotOptimize(image.get());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(p.width) * p.height * 3);
  // Growth over 1165*859 = 1000735 pixels; 0 when the peak did not rise above the starting size.
  state.counters["peak_B_per_px"] = double(peak > before ? peak - before : 0) / (double(p.width) * p.height);
}

void ReadBMP(benchmark::State& state, BmpKind kind, const char* name) {
  const fs::path path = Folder() / name;
  // The file is written once, before Measure, so its making is never timed.
  Write(path, MakeBMP(kind));
  Measure(state, [&] {
    QvReadBMP reader;
    reader.SetLocation(LocationOf(path));
    return reader.ReadSingleImageFile();
  });
}

void ReadPSDLayer(benchmark::State& state, u16 compression) {
  const fs::path path = Folder() / ("layer-" + std::to_string(compression) + ".psd");
  Write(path, MakePSD(compression));
  Measure(state, [&]() -> QvImage* {
    QvFile file(LocationOf(path));
    file.Open(QvFile::kRead, 1, 0);
    QvPSD psd;
    psd.ReadFile(&file);
    QvPSDLayerReturn_struct layer;
    psd.ReadLayer(0, layer);
    file.Close();
    delete layer.transparencyImage;
    delete layer.layerMaskImage;
    // Only the colour image is returned for Measure to free; the transparency and layer-mask
    // images are deleted here.
    return layer.colorImage;
  });
}

void ReadTIFFPalette(benchmark::State& state, u16 bits) {
  const fs::path path = Folder() / ("palette-" + std::to_string(bits) + ".tif");
  MakeTIFF(path, bits);
  Measure(state, [&] {
    QvReadTIFF reader;
    reader.SetLocation(LocationOf(path));
    return reader.ReadSingleImageFile();
  });
}

std::unique_ptr<QvRGBImage> SourceImage(u32 colours) {
  const Picture& p = Source();
  auto image = std::make_unique<QvRGBImage>(p.width, p.height, QvDefaultRowBytesProc, nullptr, 1);
  QvImageLock lock(*image);
  for (u32 y = 0; y < p.height; ++y)
    for (u32 x = 0; x < p.width; ++x) {
      u8* d = lock.Pixels() + u64(y) * image->GetRowBytes() + 3 * x;
      const u8* c = p.At(x, y);
      // colours 0: the picture as it is; else its levels cut to a cube of that many colours or fewer
      const u32 levels = colours == 0 ? 256 : u32(std::cbrt(double(colours)) + 1e-9);
      for (int k = 0; k < 3; ++k) d[k] = levels == 256 ? c[k] : u8(c[k] * levels / 256 * 255 / (levels - 1));
    }
  return image;
}

double Psnr(const QvRGBImage& a, const QvImage& b) {
  std::vector<u8> x(size_t(a.GetWidth()) * a.GetHeight() * 3), y(x.size());
  const QvUnsRect32 all{0, 0, a.GetHeight(), a.GetWidth()};
  a.DrawAsRGB(all, {0, 0}, a.GetWidth() * 3, 3, 0, 1, 2, x.data());
  b.DrawAsRGB(all, {0, 0}, a.GetWidth() * 3, 3, 0, 1, 2, y.data());
  double sum = 0;
  for (size_t i = 0; i < x.size(); ++i) sum += double(int(x[i]) - int(y[i])) * (int(x[i]) - int(y[i]));
  // PSNR over every R, G and B byte; identical images give 99; b is drawn with a's rectangle.
  return sum == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 * double(x.size()) / sum);
}

// colours 0: the whole picture (its colours do not fit); else a picture of that many colours.
void Reduce(benchmark::State& state, bool keep, u32 colours) {
  const std::unique_ptr<QvRGBImage> image = SourceImage(colours);
  std::unique_ptr<QvImage> result;
  Measure(state, [&] {
    // Times the reduction to 256 colours; its result is freed inside Measure.
    return keep ? QvKeepOrCustomQuant(image.get(), 256, 1, 0) : QvQuant::CustomQuant(image.get(), 256, 1, 0);
  });
  // One more reduction outside the timing, kept only for the PSNR counter.
  result.reset(keep ? QvKeepOrCustomQuant(image.get(), 256, 1, 0) : QvQuant::CustomQuant(image.get(), 256, 1, 0));
  state.counters["psnr_dB"] = Psnr(*image, *result);
}

}  // namespace

BENCHMARK_CAPTURE(ReadBMP, before_8bit_40, BmpKind::k8Bit40, "p8.bmp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadBMP, before_24bit_40, BmpKind::k24Bit40, "rgb24.bmp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadBMP, new_24bit_v5, BmpKind::k24BitV5, "rgb24v5.bmp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadBMP, new_32bit_40, BmpKind::k32Bit40, "rgb32.bmp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadBMP, new_32bit_alpha_v5, BmpKind::k32BitAlphaV5, "rgba32v5.bmp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadBMP, new_16bit_565, BmpKind::k16Bit565, "rgb565.bmp")->Unit(benchmark::kMillisecond);
// The argument is the Photoshop channel compression code: 0 raw, 2 ZIP, 3 ZIP with prediction.
BENCHMARK_CAPTURE(ReadPSDLayer, before_raw, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadPSDLayer, new_zip, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadPSDLayer, new_zip_predicted, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadTIFFPalette, before_8bit, 8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadTIFFPalette, before_4bit, 4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadTIFFPalette, new_2bit, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadTIFFPalette, new_1bit, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Reduce, before_octree_216_colours, false, 216)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Reduce, new_kept_216_colours, true, 216)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Reduce, before_octree_photo, false, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Reduce, new_kept_or_octree_photo, true, 0)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // Large blocks are mapped and given back when freed (a fixed threshold, not glibc's sliding one), so
  // the growth of the peak during a read is that read's own.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  // Free memory at the heap's top is returned past 128 KiB, so one read's leftovers do not raise
  // the next read's starting size.
  mallopt(M_TRIM_THRESHOLD, 128 * 1024);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  fs::remove_all(Folder(), ignored);
  return 0;
}
