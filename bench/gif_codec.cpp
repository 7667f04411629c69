// Whole GIF files read and written, ours side by side with the reference GIF library in the same run:
// open, every frame decoded into its own image and kept, close, free; and every frame written back
// into a file. Decoding is also set beside Wuffs' GIF decoder (built from the released single C file
// in the shared benchmark folder, for the benchmarks only), used the way it is meant to be: the file
// read into memory and every frame decoded, as 8-bit indices, onto one screen-sized buffer.
// Figures are in pixels per second (items), so Mpixel/s can be read off directly. Each row also
// gives the process's processor time per iteration (cpu_ms), which a loaded machine disturbs least.
// DecodeSideBySide runs the decoders in turns on each file and gives the ratios with their spread: the
// rows to read the comparisons from, as separate rows run minutes apart under whatever load there was.
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/toolbox/MacFiles.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/files/QvMacSpecToFileLoc.h"
#include "qvcode2/gif/QvGIFFile.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/gif/QvGIFGlobalInfo.h"
#include "qvcode2/image/QvIndexedImage.h"
#if defined(KINO_WUFFS_SOURCE)
#include "WuffsGIF.h"
#endif

namespace {

namespace fs = std::filesystem;

QvFileLocation LocationOf(const std::string& path) {
  FSSpec spec{};
  FSSpecFromPath(path.c_str(), &spec);
  return QvMacSpecToFileLoc(spec, FourCC("vUda"), FourCC("GIFf"), -1).GetLocation();
}

struct Animation {
  std::string path;
  // Resolved once, as the application resolves a chosen file once and opens it by its location.
  QvFileLocation location;
  u32 width = 0, height = 0;
  std::unique_ptr<QvGIFGlobalInfo> global;
  std::vector<std::unique_ptr<QvIndexedImage>> frames;
  u64 pixels = 0;
};

Animation ReadOurs(const std::string& path) {
  Animation a;
  a.path = path;
  a.location = LocationOf(path);
  QvGIFFile file(a.location);
  file.Open(QvFile::kRead, 1, 0);
  a.width = file.GetGlobalWidth();
  a.height = file.GetGlobalHeight();
  a.global.reset(static_cast<QvGIFGlobalInfo*>(file.GetGlobalInfo()));
  for (u32 i = 0, n = file.GetNumberOfFrames(); i < n; ++i) {
    a.frames.emplace_back(static_cast<QvIndexedImage*>(file.ReadNextFrame()));
    a.pixels += u64(a.frames.back()->GetWidth()) * a.frames.back()->GetHeight();
  }
  file.Close();
  return a;
}

std::vector<Animation>& Files() {
  static std::vector<Animation> files = [] {
    std::vector<std::string> paths;
    for (const auto& entry : fs::directory_iterator(KINO_BENCH_DATA))
      if (entry.path().extension() == ".gif") paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());
    std::vector<Animation> out;
    for (const std::string& p : paths) out.push_back(ReadOurs(p));
    return out;
  }();
  return files;
}

// Written files go to memory where there is such a folder, so the disk is not what is measured.
std::string OutputPath(const char* who) {
  const fs::path folder = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  return (folder / ("kinoloop-bench-" + std::to_string(getpid()) + "-" + who + ".gif")).string();
}

void Label(benchmark::State& state, const Animation& a) { state.SetLabel(fs::path(a.path).filename().string()); }

double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Process processor time per iteration beside the wall time Google Benchmark reports.
class CpuClock {
 public:
  explicit CpuClock(benchmark::State& state) : mState(state), mStart(ProcessCpuMs()) {}
  ~CpuClock() {
    if (mState.iterations() > 0) mState.counters["cpu_ms"] = (ProcessCpuMs() - mStart) / double(mState.iterations());
  }

 private:
  benchmark::State& mState;
  double mStart;
};

// Every frame is kept until the file is closed, as the reference library's whole-file read keeps them:
// both sides pay for holding the decoded animation.
void DecodeFileOurs(const Animation& a) {
  std::vector<std::unique_ptr<QvImage>> frames;
  QvGIFFile file(a.location);
  file.Open(QvFile::kRead, 1, 0);
  for (u32 i = 0, n = file.GetNumberOfFrames(); i < n; ++i) frames.emplace_back(file.ReadNextFrame());
  file.Close();
  benchmark::DoNotOptimize(frames.data());
}

// False when the reference library cannot read the file.
bool DecodeFileGiflib(const Animation& a) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(a.path.c_str(), &error);
  const bool read = gif && DGifSlurp(gif) == GIF_OK;
  benchmark::DoNotOptimize(gif);
  if (gif) DGifCloseFile(gif, &error);
  return read;
}

void DecodeOurs(benchmark::State& state) {
  const Animation& a = Files()[size_t(state.range(0))];
  Label(state, a);
  const CpuClock cpu(state);
  for (auto _ : state) DecodeFileOurs(a);
  state.SetItemsProcessed(i64(state.iterations() * a.pixels));
}

void DecodeGiflib(benchmark::State& state) {
  const Animation& a = Files()[size_t(state.range(0))];
  Label(state, a);
  const CpuClock cpu(state);
  for (auto _ : state)
    if (!DecodeFileGiflib(a)) state.SkipWithError("the reference library cannot read the file");
  state.SetItemsProcessed(i64(state.iterations() * a.pixels));
}

#if defined(KINO_WUFFS_SOURCE)
std::vector<u8> ReadWhole(const std::string& path) {
  std::vector<u8> bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fseek(f, 0, SEEK_END);
    bytes.resize(size_t(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) bytes.clear();
    std::fclose(f);
  }
  return bytes;
}

// Every frame of the file onto one buffer of the logical screen, 8-bit indices with their palette;
// Wuffs' message when it refuses the file, null when all went well.
const char* DecodeWuffs(const std::string& path, wuffs_gif__decoder& decoder, std::vector<u8>& screen,
                        std::vector<u8>& work) {
  std::vector<u8> bytes = ReadWhole(path);
  if (bytes.empty()) return "the file cannot be read";
  wuffs_base__status status = wuffs_gif__decoder__initialize(&decoder, sizeof__wuffs_gif__decoder(), WUFFS_VERSION, 0);
  if (!wuffs_base__status__is_ok(&status)) return wuffs_base__status__message(&status);
  wuffs_base__io_buffer source = wuffs_base__ptr_u8__reader(bytes.data(), bytes.size(), true);
  wuffs_base__image_config config{};
  status = wuffs_gif__decoder__decode_image_config(&decoder, &config, &source);
  if (!wuffs_base__status__is_ok(&status)) return wuffs_base__status__message(&status);
  const u32 w = wuffs_base__pixel_config__width(&config.pixcfg), h = wuffs_base__pixel_config__height(&config.pixcfg);
  wuffs_base__pixel_config indexed{};
  wuffs_base__pixel_config__set(&indexed, WUFFS_BASE__PIXEL_FORMAT__INDEXED__BGRA_BINARY,
                                WUFFS_BASE__PIXEL_SUBSAMPLING__NONE, w, h);
  // The palette (256 entries of 4 bytes) comes first, then the indices.
  screen.resize(size_t(wuffs_base__pixel_config__pixbuf_len(&indexed)));
  wuffs_base__pixel_buffer pixels{};
  status = wuffs_base__pixel_buffer__set_from_slice(&pixels, &indexed,
                                                     wuffs_base__make_slice_u8(screen.data(), screen.size()));
  if (!wuffs_base__status__is_ok(&status)) return wuffs_base__status__message(&status);
  work.resize(size_t(wuffs_gif__decoder__workbuf_len(&decoder).max_incl));
  for (;;) {
    wuffs_base__frame_config frame{};
    status = wuffs_gif__decoder__decode_frame_config(&decoder, &frame, &source);
    if (status.repr == wuffs_base__note__end_of_data) return nullptr;
    if (!wuffs_base__status__is_ok(&status)) return wuffs_base__status__message(&status);
    status = wuffs_gif__decoder__decode_frame(&decoder, &pixels, &source, WUFFS_BASE__PIXEL_BLEND__SRC,
                                              wuffs_base__make_slice_u8(work.data(), work.size()), nullptr);
    if (!wuffs_base__status__is_ok(&status)) return wuffs_base__status__message(&status);
  }
}

using WuffsDecoder = std::unique_ptr<wuffs_gif__decoder, decltype(&std::free)>;

WuffsDecoder NewWuffsDecoder() { return WuffsDecoder(wuffs_gif__decoder__alloc(), &std::free); }

// Wuffs' message when it refuses the file, null when all went well.
const char* DecodeFileWuffs(const Animation& a, wuffs_gif__decoder& decoder) {
  std::vector<u8> screen, work;
  const char* refused = DecodeWuffs(a.path, decoder, screen, work);
  benchmark::DoNotOptimize(screen.data());
  return refused;
}

void DecodeWuffs(benchmark::State& state) {
  const Animation& a = Files()[size_t(state.range(0))];
  Label(state, a);
  const WuffsDecoder decoder = NewWuffsDecoder();
  const CpuClock cpu(state);
  for (auto _ : state) {
    if (const char* refused = DecodeFileWuffs(a, *decoder)) {
      state.SkipWithError(refused);
      break;
    }
  }
  state.SetItemsProcessed(i64(state.iterations() * a.pixels));
}
#endif

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Quartile(std::vector<double> v, int which) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[(v.size() - 1) * size_t(which) / 4];
}

// The decoders side by side on one file, taking turns decode by decode (the order turning from round
// to round), so that a machine whose load changes weighs on each alike. Counters: the median process
// processor time of a whole-file decode on each side (ms), giflib's over ours and ours over Wuffs' from
// those medians, and the first and third quartiles of the same ratios taken round by round (their
// spread). Rounds: KINO_BENCH_ROUNDS (31 by default); each turn decodes the file as many times as
// makes about a millisecond of ours, so that small files are not lost in the clock's reading.
void DecodeSideBySide(benchmark::State& state) {
  const Animation& a = Files()[size_t(state.range(0))];
  Label(state, a);
  const char* roundsText = std::getenv("KINO_BENCH_ROUNDS");
  const int rounds = roundsText ? std::max(1, std::atoi(roundsText)) : 31;
#if defined(KINO_WUFFS_SOURCE)
  const WuffsDecoder decoder = NewWuffsDecoder();
  constexpr int kSides = 3;
#else
  constexpr int kSides = 2;
#endif
  double once = ProcessCpuMs();
  DecodeFileOurs(a);
  once = ProcessCpuMs() - once;
  const int repeats = once >= 1 ? 1 : int(std::min(1000.0, 1 / std::max(once, 1e-3)));
  std::vector<double> times[3], giflibOverOurs, oursOverWuffs;
  bool failed = false;
  for (auto _ : state) {
    for (int r = 0; r < rounds && !failed; ++r) {
      double t[3] = {};
      for (int k = 0; k < kSides; ++k) {
        const int side = (k + r) % kSides;
        const double start = ProcessCpuMs();
        for (int i = 0; i < repeats && !failed; ++i) {
          if (side == 0) {
            DecodeFileOurs(a);
          } else if (side == 1) {
            failed = !DecodeFileGiflib(a);
          } else {
#if defined(KINO_WUFFS_SOURCE)
            failed = DecodeFileWuffs(a, *decoder) != nullptr;
#endif
          }
        }
        t[side] = (ProcessCpuMs() - start) / repeats;
        times[side].push_back(t[side]);
      }
      giflibOverOurs.push_back(t[1] / t[0]);
      if (kSides == 3) oursOverWuffs.push_back(t[0] / t[2]);
    }
  }
  if (failed) {
    state.SkipWithError("a reference decoder cannot read the file");
    return;
  }
  state.counters["ours_cpu_ms"] = Median(times[0]);
  state.counters["giflib_cpu_ms"] = Median(times[1]);
  state.counters["giflib_over_ours"] = Median(times[1]) / Median(times[0]);
  state.counters["giflib_over_ours_q1"] = Quartile(giflibOverOurs, 1);
  state.counters["giflib_over_ours_q3"] = Quartile(giflibOverOurs, 3);
  if (kSides == 3) {
    state.counters["wuffs_cpu_ms"] = Median(times[2]);
    state.counters["ours_over_wuffs"] = Median(times[0]) / Median(times[2]);
    state.counters["ours_over_wuffs_q1"] = Quartile(oursOverWuffs, 1);
    state.counters["ours_over_wuffs_q3"] = Quartile(oursOverWuffs, 3);
  }
}

void EncodeOurs(benchmark::State& state) {
  const Animation& a = Files()[size_t(state.range(0))];
  Label(state, a);
  const std::string path = OutputPath("ours");
  QvGIFFile file(LocationOf(path));
  u64 bytes = 0;
  for (auto _ : state) {
    if (fs::exists(path)) file.Delete();
    file.Create();
    file.SetGlobalSize(a.width, a.height);
    file.SetGlobalInfo(a.global->Duplicate());
    file.SetNumberOfFrames(u32(a.frames.size()));
    file.Open(QvFile::kWrite, 1, 0);
    for (const auto& frame : a.frames) file.WriteNextFrame(frame.get(), frame->GetFormatInfo());
    bytes = file.GetLength();
    file.Close();
  }
  fs::remove(path);
  state.counters["file bytes"] = double(bytes);
  state.SetItemsProcessed(i64(state.iterations() * a.pixels));
}

// The same frames through the reference library's writer: screen, each frame's control extension,
// descriptor, table and rows.
void EncodeGiflib(benchmark::State& state) {
  const Animation& a = Files()[size_t(state.range(0))];
  Label(state, a);
  const std::string path = OutputPath("giflib");
  int error = 0;
  GifFileType* source = DGifOpenFileName(a.path.c_str(), &error);
  if (!source || DGifSlurp(source) != GIF_OK) {
    state.SkipWithError("the reference library cannot read the file");
    if (source) DGifCloseFile(source, &error);
    return;
  }
  for (auto _ : state) {
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, source->SWidth, source->SHeight, source->SColorResolution, source->SBackGroundColor,
                      source->SColorMap);
    for (int i = 0; i < source->ImageCount; ++i) {
      const SavedImage& s = source->SavedImages[i];
      GraphicsControlBlock gcb;
      if (DGifSavedExtensionToGCB(source, i, &gcb) == GIF_OK) {
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
      }
      const GifImageDesc& d = s.ImageDesc;
      EGifPutImageDesc(gif, d.Left, d.Top, d.Width, d.Height, d.Interlace, d.ColorMap);
      EGifPutLine(gif, s.RasterBits, d.Width * d.Height);
    }
    EGifCloseFile(gif, &error);
  }
  DGifCloseFile(source, &error);
  state.counters["file bytes"] = double(fs::file_size(path));
  fs::remove(path);
  state.SetItemsProcessed(i64(state.iterations() * a.pixels));
}

void EachFile(benchmark::internal::Benchmark* b) {
  for (size_t i = 0; i < Files().size(); ++i) b->Arg(i64(i));
}

BENCHMARK(DecodeOurs)->Apply(EachFile)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeGiflib)->Apply(EachFile)->Unit(benchmark::kMillisecond);
#if defined(KINO_WUFFS_SOURCE)
BENCHMARK(DecodeWuffs)->Apply(EachFile)->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(DecodeSideBySide)->Apply(EachFile)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(EncodeOurs)->Apply(EachFile)->Unit(benchmark::kMillisecond);
BENCHMARK(EncodeGiflib)->Apply(EachFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
