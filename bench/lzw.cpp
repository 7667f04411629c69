// LZW throughput on the frames of the benchmark GIF files, ours side by side with the reference GIF
// library in the same run: decoding from the file into frame buffers, and encoding frames into a
// byte count. Encoding also reports the image data's size for both, so the ratio can be read off.
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/files/QvFileLocator.h"
#include "qvcode2/gif/QvGIFFile.h"
#include "platform/toolbox/MacFiles.h"

namespace {

// The GIF file with its format steps left inert: only its LZW coding is measured.
class CoderFile : public QvGIFFile {
 public:
  using QvGIFFile::QvGIFFile;
  // Each format step is overridden to do nothing, and frame info and images read as null, so only
  // the LZW coding the class inherits from QvGIFFile does work here.
  void ScanForFrames() override {}
  void ReadGlobalHeader() override {}
  void WriteGlobalHeader() override {}
  void WriteFrame(QvImage*, QvImgFmtFrameInfo*) override {}
  void WriteGlobalTrailer() override {}
  QvImgFmtFrameInfo* ReadFrameInfo() override { return nullptr; }
  QvImage* ReadFrameImage() override { return nullptr; }
  void PositionAtFrame(u32) override {}
};

struct Frame {
  // Offset of the LZW minimum code size byte that starts the frame's image data.
  u32 dataOffset;  // the code size byte
  u32 width, height;
  bool interlaced;
  u8 bits;  // of the frame's colour table
  std::vector<u8> pixels;
};

struct GifData {
  std::string path;
  std::vector<u8> bytes;
  std::vector<Frame> frames;
  // Sum of width*height over all frames, the item count each benchmark reports per iteration.
  u64 pixels = 0;
};

u16 Word(const std::vector<u8>& b, size_t at) { return u16(b[at] | b[at + 1] << 8); }

// Each sub-block is a length byte and that many bytes; returns the offset just after the
// zero-length terminator.
size_t SkipSubBlocks(const std::vector<u8>& b, size_t at) {
  while (at < b.size() && b[at] != 0) at += b[at] + 1u;
  return at + 1;
}

struct Pass {
  u32 start, count, step;
};
// Interlaced rows come in four passes: 0 step 8, 4 step 8, 2 step 4, 1 step 2. Height 10 gives 2,
// 1, 2 and 5 rows, 10 in all.
std::vector<Pass> Passes(u32 height, bool interlaced) {
  if (!interlaced) return {{0, height, 1}};
  std::vector<Pass> passes{{0, (height + 7) / 8, 8}};
  if (height > 4) passes.push_back({4, (height - 4 + 7) / 8, 8});
  if (height > 2) passes.push_back({2, (height - 2 + 3) / 4, 4});
  if (height > 1) passes.push_back({1, height / 2, 2});
  return passes;
}

// Walks the blocks for each frame's place and size; the pixels come from the reference library so
// that our decoder's output can be checked against them.
GifData Load(const std::string& path) {
  GifData g;
  g.path = path;
  std::ifstream in(path, std::ios::binary);
  g.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  const std::vector<u8>& b = g.bytes;
  const u8 screenPacked = b[10];
  const u8 globalBits = (screenPacked & 0x80) ? u8((screenPacked & 7) + 1) : 0;
  // 6-byte signature plus 7-byte screen descriptor, then the global table of 3*2^bits bytes.
  size_t at = 13 + (globalBits ? 3u << globalBits : 0u);
  while (at < b.size() && b[at] != 0x3B) {
    // An extension is 0x21 and a label byte, then sub-blocks.
    if (b[at] == 0x21) {
      at = SkipSubBlocks(b, at + 2);
    } else if (b[at] == 0x2C) {
      Frame f;
      // In the 10-byte image descriptor the width sits at 5, the height at 7 and the flags at 9.
      f.width = Word(b, at + 5);
      f.height = Word(b, at + 7);
      const u8 packed = b[at + 9];
      f.interlaced = (packed & 0x40) != 0;
      f.bits = (packed & 0x80) ? u8((packed & 7) + 1) : globalBits;
      at += 10 + ((packed & 0x80) ? 3u << ((packed & 7) + 1) : 0u);
      f.dataOffset = u32(at);
      // Steps over the code size byte, then the frame's data sub-blocks.
      at = SkipSubBlocks(b, at + 1);
      g.frames.push_back(std::move(f));
    } else {
      ++at;
    }
  }
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  // Reference pixels are filled only when giflib finds the same frame count; otherwise they stay
  // empty and the decode check skips them.
  if (gif && DGifSlurp(gif) == GIF_OK && size_t(gif->ImageCount) == g.frames.size()) {
    for (int i = 0; i < gif->ImageCount; ++i) {
      const SavedImage& s = gif->SavedImages[i];
      g.frames[i].pixels.assign(s.RasterBits, s.RasterBits + size_t(s.ImageDesc.Width) * s.ImageDesc.Height);
    }
  }
  if (gif) DGifCloseFile(gif, &error);
  for (const Frame& f : g.frames) g.pixels += u64(f.width) * f.height;
  return g;
}

std::vector<GifData>& Files() {
  static std::vector<GifData> files = [] {
    std::vector<GifData> out;
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::directory_iterator(KINO_BENCH_DATA))
      if (entry.path().extension() == ".gif") paths.push_back(entry.path().string());
    // Sorted so each Arg index names the same file from run to run.
    std::sort(paths.begin(), paths.end());
    for (const std::string& p : paths) out.push_back(Load(p));
    return out;
  }();
  return files;
}

QvFileLocation LocationOf(const std::string& path) {
  const std::filesystem::path p(path);
  SInt32 dirID = 0;
  DirIDFromPath(p.parent_path().c_str(), &dirID);
  FSSpec spec{};
  Str255 name{};
  const std::string leaf = p.filename().string();
  // A Pascal string: length byte, then the name's bytes.
  name[0] = u8(leaf.size());
  std::memcpy(name + 1, leaf.data(), leaf.size());
  FSMakeFSSpec(kRootVolume, dirID, name, &spec);
  QvFileLocator locator;
  locator.Set(spec, FourCC("????"), FourCC("GIFf"), 0);
  return locator.GetLocation();
}

void DecodeFrames(CoderFile& file, const GifData& g, std::vector<u8>& buffer) {
  for (const Frame& f : g.frames) {
    // Each frame is decoded from its own data offset with a fresh QvGIFDecode state.
    file.SetPosition(0, i32(f.dataOffset));
    QvGIFDecode d;
    file.DecodeInit(&d);
    for (const Pass& p : Passes(f.height, f.interlaced))
      file.Decode(&d, buffer.data() + size_t(p.start) * f.width, f.width, p.count, p.step * f.width);
    file.DecodeEnd(&d);
  }
}

void DecodeOurs(benchmark::State& state) {
  const GifData& g = Files()[state.range(0)];
  state.SetLabel(std::filesystem::path(g.path).filename().string());
  CoderFile file(LocationOf(g.path));
  // Opens through QvFile directly; the file is opened once and stays open across iterations.
  file.QvFile::Open(QvFile::kRead, 1, 0);
  size_t largest = 0;
  for (const Frame& f : g.frames) largest = std::max(largest, size_t(f.width) * f.height);
  std::vector<u8> buffer(largest);
  // Every frame once, checked against the reference library's pixels.
  for (const Frame& f : g.frames) {
    file.SetPosition(0, i32(f.dataOffset));
    QvGIFDecode d;
    file.DecodeInit(&d);
    for (const Pass& p : Passes(f.height, f.interlaced))
      file.Decode(&d, buffer.data() + size_t(p.start) * f.width, f.width, p.count, p.step * f.width);
    file.DecodeEnd(&d);
    // Compares only as many bytes as the reference frame holds.
    if (!f.pixels.empty() && std::memcmp(buffer.data(), f.pixels.data(), f.pixels.size()) != 0) {
      state.SkipWithError("decoded pixels differ from the reference library's");
      file.Close();
      return;
    }
  }
  for (auto _ : state) {
    DecodeFrames(file, g, buffer);
    benchmark::DoNotOptimize(buffer.data());
  }
  file.Close();
  state.SetItemsProcessed(i64(state.iterations() * g.pixels));
}

// Opens and parses the file each iteration, so giflib's header and extension handling is inside
// its time.
void DecodeGiflib(benchmark::State& state) {
  const GifData& g = Files()[state.range(0)];
  state.SetLabel(std::filesystem::path(g.path).filename().string());
  size_t largest = 0;
  for (const Frame& f : g.frames) largest = std::max(largest, size_t(f.width) * f.height);
  std::vector<u8> buffer(largest);
  for (auto _ : state) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(g.path.c_str(), &error);
    GifRecordType type;
    do {
      if (DGifGetRecordType(gif, &type) != GIF_OK) break;
      if (type == IMAGE_DESC_RECORD_TYPE) {
        DGifGetImageDesc(gif);
        const u32 w = u32(gif->Image.Width), h = u32(gif->Image.Height);
        for (const Pass& p : Passes(h, gif->Image.Interlace))
          for (u32 r = 0; r < p.count; ++r) DGifGetLine(gif, buffer.data() + size_t(p.start + r * p.step) * w, int(w));
      } else if (type == EXTENSION_RECORD_TYPE) {
        int code = 0;
        GifByteType* ext = nullptr;
        DGifGetExtension(gif, &code, &ext);
        while (ext) DGifGetExtensionNext(gif, &ext);
      }
    } while (type != TERMINATE_RECORD_TYPE);
    DGifCloseFile(gif, &error);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetItemsProcessed(i64(state.iterations() * g.pixels));
}

void EncodeOurs(benchmark::State& state) {
  const GifData& g = Files()[state.range(0)];
  state.SetLabel(std::filesystem::path(g.path).filename().string());
  u64 bytes = 0;
  for (auto _ : state) {
    // A counting file built each iteration; after every frame is encoded, GetLength gives the
    // bytes written.
    CoderFile counter;
    counter.QvFile::Open(QvFile::kCount, 1, 0);
    for (const Frame& f : g.frames) {
      QvGIFEncode e;
      // The code size comes from the frame's colour table bits.
      counter.EncodeInit(&e, f.bits);
      counter.Encode(&e, f.pixels.data(), f.width, f.height, f.width);
      counter.EncodeEnd(&e);
    }
    bytes = counter.GetLength();
    counter.Close();
  }
  state.counters["image data bytes"] = double(bytes);
  state.SetItemsProcessed(i64(state.iterations() * g.pixels));
}

// giflib's output callback: it adds each write's length to the u64 that EGifOpen set as UserData.
int CountBytes(GifFileType* gif, const GifByteType*, int n) {
  *static_cast<u64*>(gif->UserData) += u64(n);
  return n;
}

void EncodeGiflib(benchmark::State& state) {
  const GifData& g = Files()[state.range(0)];
  state.SetLabel(std::filesystem::path(g.path).filename().string());
  u64 bytes = 0;
  u64 overhead = 0;
  for (auto _ : state) {
    bytes = 0;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, CountBytes, &error);
    // A 65535 by 65535 screen, so every frame fits at 0, 0, and no global table.
    EGifPutScreenDesc(gif, 65535, 65535, 8, 0, nullptr);
    // Header, screen, each frame's descriptor and table, trailer: what is not image data.
    overhead = 6 + 7 + 1;
    for (const Frame& f : g.frames) {
      ColorMapObject* map = GifMakeMapObject(1 << f.bits, nullptr);
      // A local table of 2^bits entries, from which giflib takes the frame's code size, as
      // EncodeOurs does.
      EGifPutImageDesc(gif, 0, 0, int(f.width), int(f.height), false, map);
      for (u32 r = 0; r < f.height; ++r)
        EGifPutLine(gif, const_cast<GifPixelType*>(f.pixels.data()) + size_t(r) * f.width, int(f.width));
      GifFreeMapObject(map);
      overhead += 10 + 3u * (1u << f.bits);
    }
    EGifCloseFile(gif, &error);
  }
  state.counters["image data bytes"] = double(bytes - overhead);
  state.SetItemsProcessed(i64(state.iterations() * g.pixels));
}

void EachFile(benchmark::internal::Benchmark* b) {
  // Registration calls this, so every GIF is loaded before any benchmark runs.
  for (size_t i = 0; i < Files().size(); ++i) b->Arg(i64(i));
}

BENCHMARK(DecodeOurs)->Apply(EachFile)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeGiflib)->Apply(EachFile)->Unit(benchmark::kMillisecond);
BENCHMARK(EncodeOurs)->Apply(EachFile)->Unit(benchmark::kMillisecond);
BENCHMARK(EncodeGiflib)->Apply(EachFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
