// Small files that claim huge images: how long each takes to be refused (or read) and the most
// memory it makes the program hold. Each run happens in a child process of its own, so that
// peak_rss_MB is that run's peak resident memory (with the benchmark program's own footprint, given
// by the small baseline rows); code is the error the read ended with, 0 for success.
//
// Readers: the small files the fuzzers found (tests/data/fuzz/*/finds-*), each through its own
// reader as the fuzz targets run it (the GIF frames through the dispatcher), the 36-byte GIF of one 14358 x 65337 frame and a 1,080-byte
// run-length BMP claiming 30000 x 30000 pixels, both through the dispatcher as Import reads them.
// Documents: opening a GIF as a document, headless, for muybridge.gif from the benchmark folder as it
// is (the baseline), the same file with its logical screen patched to 16384 x 32752, the 39-byte find
// whose screen is 14338 x 24889, and GIFs of 20,000 and 300,000 frames of one pixel each (made here).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "HeadlessApp.h"
#include "application/document/CGIFDoc.h"
#include "lattice_lib/ReadJPEGImage.h"
#include "lattice_lib/VFile.h"
#include "platform/toolbox/MacDialogs.h"
#include "platform/toolbox/MacFiles.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/files/QvFile.h"
#include "qvcode2/files/QvMacSpecToFileLoc.h"
#include "qvcode2/image/QvImage.h"
#include "qvcode2/image/QvImgFmtGlobalInfo.h"
#include "qvcode2/readers/QvPSD.h"
#include "qvcode2/readers/QvReadBMP.h"
#include "qvcode2/readers/QvReadPSD.h"
#include "qvcode2/readers/QvReadTIFF.h"

namespace {

const std::string kFinds = std::string(KINO_BENCH_SOURCE) + "/../tests/data/fuzz";

QvFileLocation LocationOf(const std::string& path) {
  FSSpec spec{};
  FSSpecFromPath(path.c_str(), &spec);
  return QvMacSpecToFileLoc(spec, FourCC("????"), FourCC("????"), -1).GetLocation();
}

// Runs work in a child process; answers its exit code (the error code, 0 for success) and its peak
// resident memory in MB.
struct ChildRun {
  int code = -1;
  double peakMB = 0;
};
ChildRun InChild(const std::function<u32()>& work) {
  const pid_t pid = fork();
  if (pid == 0) {
    u32 code = 0;
    try {
      code = work();
    } catch (const QvErrorCode& e) {
      code = e.GetErrorCode();
    } catch (...) {
      code = 255;
    }
    std::_Exit(int(code & 0xFF));
  }
  ChildRun run;
  if (pid < 0) return run;
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) return run;
  }
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.peakMB = double(usage.ru_maxrss) / 1024.0;
  return run;
}

void Measure(benchmark::State& state, const std::function<u32()>& work) {
  ChildRun last;
  for (auto _ : state) last = InChild(work);
  state.counters["peak_rss_MB"] = last.peakMB;
  state.counters["code"] = last.code;
}

template <class Reader>
u32 ReadWith(const std::string& path) {
  Reader reader;
  reader.SetLocation(LocationOf(path));
  std::unique_ptr<QvImage> image(reader.ReadSingleImageFile());
  return 0;
}

u32 ReadLayers(const std::string& path) {
  QvFile file(LocationOf(path));
  file.Open(QvFile::kRead, 1, 0);
  QvPSD psd;
  psd.ReadFile(&file);
  for (u16 i = 0; i < psd.GetLayerCount(); ++i) {
    QvPSDLayerReturn_struct layer;
    std::unique_ptr<QvImage> color, alpha, mask;
    psd.ReadLayer(i, layer);
    color.reset(layer.colorImage);
    alpha.reset(layer.transparencyImage);
    mask.reset(layer.layerMaskImage);
  }
  delete psd.ReadMergedImage();
  file.Close();
  return 0;
}

void BM_ReaderFind(benchmark::State& state, const char* file, u32 (*read)(const std::string&)) {
  const std::string path = kFinds + "/" + file;
  if (!std::filesystem::exists(path)) {
    state.SkipWithError("the fuzz finds are missing");
    return;
  }
  Measure(state, [&] { return read(path); });
}

BENCHMARK_CAPTURE(BM_ReaderFind, jpeg, "jpeg_reader/finds-jpeg_reader-oom.jpg",
                  [](const std::string& p) -> u32 { delete ReadJPEGImage(LocationOf(p), nullptr); return 0; })
    ->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_ReaderFind, psd_composite, "psd_reader/finds-psd_reader-oom.psd", ReadWith<QvReadPSD>)
    ->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_ReaderFind, psd_layers, "psd_layers/finds-psd_layers-oom.psd", ReadLayers)
    ->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_ReaderFind, tiff, "tiff_reader/finds-tiff_reader-slow.tif", ReadWith<QvReadTIFF>)
    ->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
// Its signature is not "BM" (the format test refuses it): read by the reader as its fuzz target does.
BENCHMARK_CAPTURE(BM_ReaderFind, bmp, "bmp_reader/finds-bmp_reader-slow.bmp", ReadWith<QvReadBMP>)
    ->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_ReaderFind, gif_first_frame, "gif_reader/finds-gif_reader-slow.gif",
                  [](const std::string& p) -> u32 {
                    QvImgFmtGlobalInfo* global = nullptr;
                    delete ReadImage(LocationOf(p), &global);
                    delete global;
                    return 0;
                  })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// Read as Import reads a file: the format found by the dispatcher, the first image read.
u32 Dispatch(const std::string& p) {
  QvImgFmtGlobalInfo* global = nullptr;
  delete ReadImage(LocationOf(p), &global);
  delete global;
  return 0;
}

BENCHMARK_CAPTURE(BM_ReaderFind, gif_giant_frame, "image_dispatch/finds-oom-giant-gif-frame.gif", Dispatch)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
// Frames of 16.5 and 14.7 million pixels (65283 x 252, 57573 x 256) backed by 7 and 8 bytes of data.
BENCHMARK_CAPTURE(BM_ReaderFind, gif_unbacked_frame, "gif_reader/finds-gif_reader-slow-unbacked-frame.gif", Dispatch)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ReaderFind, gif_unbacked_frame_import, "image_dispatch/finds-oom-unbacked-gif-frame.gif",
                  Dispatch)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// A file made here, in the temporary folder; its path.
std::string Made(const char* name, const std::string& bytes) {
  const std::string path = (std::filesystem::temp_directory_path() / name).string();
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

void PutLE(std::string& out, u32 value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += char((value >> (8 * i)) & 0xFF);
}

// 1,080 bytes: a run-length bitmap claiming 30000 x 30000 pixels, 256 colours, whose data is an end
// of bitmap.
std::string RunLengthBMP30000() {
  std::string b = "BM";
  PutLE(b, 1080, 4);
  PutLE(b, 0, 4);
  PutLE(b, 14 + 40 + 1024, 4);
  PutLE(b, 40, 4);
  PutLE(b, 30000, 4);
  PutLE(b, 30000, 4);
  PutLE(b, 1, 2);
  PutLE(b, 8, 2);
  PutLE(b, 1, 4);  // RLE8
  for (int i = 0; i < 5; ++i) PutLE(b, 0, 4);
  b += std::string(1024, '\0');
  b += std::string("\0\1", 2);
  return Made("kinoloop-bench-rle-30000.bmp", b);
}

void BM_MadeFile(benchmark::State& state, std::string path, u32 (*read)(const std::string&)) {
  Measure(state, [&] { return read(path); });
}

BENCHMARK_CAPTURE(BM_MadeFile, bmp_rle_30000x30000_1080_bytes, RunLengthBMP30000(), Dispatch)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// A GIF of `frames` frames of one pixel each (7.5 MB for 300,000), every one with its graphic control.
std::string OnePixelFrames(u32 frames) {
  std::string b = "GIF89a";
  PutLE(b, 1, 2);
  PutLE(b, 1, 2);
  b += std::string("\xF7\0\0", 3) + std::string(768, '\0');
  // Clear (256), 0, end (257) in 9-bit codes.
  const std::string frame = std::string("\x21\xF9\x04\0\x01\0\0\0", 8) + std::string("\x2C\0\0\0\0\x01\0\x01\0\0", 10) +
                            std::string("\x08\x04\x00\x01\x04\x04\x00", 7);
  b.reserve(b.size() + frame.size() * frames + 1);
  for (u32 i = 0; i < frames; ++i) b += frame;
  b += ';';
  return Made(("kinoloop-bench-" + std::to_string(frames) + "-frames.gif").c_str(), b);
}

// The benchmark folder's muybridge.gif, or a copy of it with the logical screen given.
std::string Muybridge(u16 width, u16 height) {
  const std::string source = std::string(KINO_BENCH_DATA) + "/muybridge.gif";
  std::ifstream in(source, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  if (bytes.size() < 10 || width == 0) return bytes.empty() ? std::string() : source;
  bytes[6] = char(width & 0xFF);
  bytes[7] = char(width >> 8);
  bytes[8] = char(height & 0xFF);
  bytes[9] = char(height >> 8);
  const std::string path = (std::filesystem::temp_directory_path() / "kinoloop-bench-muybridge-tall.gif").string();
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

void BM_OpenDocument(benchmark::State& state, std::string path) {
  if (path.empty() || !std::filesystem::exists(path)) {
    state.SkipWithError("input missing");
    return;
  }
  CKinoloopApp* app = bench::App().App();
  Measure(state, [&]() -> u32 {
    FSSpec spec{};
    FSSpecFromPath(path.c_str(), &spec);
    // The document reports its own failure (the alert ends by itself on the headless desktop) and
    // throws the quiet code: 2 when what it reported was the memory or too-large alert, 1 for any other.
    ClearShownAlerts();
    try {
      new CGIFDoc(app, &spec);
    } catch (const QvErrorCode&) {
      for (const ShownAlert& alert : ShownAlerts())
        for (const std::string& text : alert.texts)
          if (text.find("not enough memory") != std::string::npos || text.find("too large") != std::string::npos)
            return 2;
      return 1;
    }
    return 0;
  });
}

BENCHMARK_CAPTURE(BM_OpenDocument, muybridge, Muybridge(0, 0))
    ->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_OpenDocument, muybridge_16384x32752, Muybridge(16384, 32752))
    ->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_OpenDocument, gif_find_14338x24889, kFinds + "/gif_reader/finds-gif_reader-slow.gif")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_OpenDocument, one_pixel_frames_20000, OnePixelFrames(20000))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_OpenDocument, one_pixel_frames_300000, OnePixelFrames(300000))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
