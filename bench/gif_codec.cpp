// Whole GIF files read and written, ours side by side with the reference GIF library in the same run:
// open, every frame decoded into its own image and kept, close, free; and every frame written back
// into a file.
// Figures are in pixels per second (items), so Mpixel/s can be read off directly.
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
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

void DecodeOurs(benchmark::State& state) {
  const Animation& a = Files()[size_t(state.range(0))];
  Label(state, a);
  for (auto _ : state) {
    // Every frame is kept until the file is closed, as the reference library's whole-file read keeps
    // them: both sides pay for holding the decoded animation.
    std::vector<std::unique_ptr<QvImage>> frames;
    QvGIFFile file(a.location);
    file.Open(QvFile::kRead, 1, 0);
    for (u32 i = 0, n = file.GetNumberOfFrames(); i < n; ++i) frames.emplace_back(file.ReadNextFrame());
    file.Close();
    benchmark::DoNotOptimize(frames.data());
  }
  state.SetItemsProcessed(i64(state.iterations() * a.pixels));
}

void DecodeGiflib(benchmark::State& state) {
  const Animation& a = Files()[size_t(state.range(0))];
  Label(state, a);
  for (auto _ : state) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(a.path.c_str(), &error);
    if (!gif || DGifSlurp(gif) != GIF_OK) state.SkipWithError("the reference library cannot read the file");
    benchmark::DoNotOptimize(gif);
    if (gif) DGifCloseFile(gif, &error);
  }
  state.SetItemsProcessed(i64(state.iterations() * a.pixels));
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
BENCHMARK(EncodeOurs)->Apply(EachFile)->Unit(benchmark::kMillisecond);
BENCHMARK(EncodeGiflib)->Apply(EachFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
