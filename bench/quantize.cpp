// Colour reduction of photographs: building a 256-colour octree palette, and remapping onto it with
// and without error diffusion. The undithered run also reports the PSNR of the result against the
// source (counter psnr_dB).
//
// Quantize256 sets the whole reduction (palette and remap, undithered) beside Pillow's fast octree,
// which does both in one call: Pillow runs in a python3 child process in turn with ours, each round
// one quantisation on each side, each side's time taken around its quantisation only (not the start
// of Python or the reading of the image). Its counters give both medians, ours over Pillow's, and
// both PSNRs. Without python3 and Pillow the row gives ours alone.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/HostPng.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/image/QvRGBImage.h"
#include "qvcode2/quant/QvQuantOctree.h"
#include "qvcode2/quant/QvQuantRemap.h"

extern char** environ;

namespace {

#ifndef KINO_PYTHON
#define KINO_PYTHON "/usr/bin/python3"
#endif
constexpr const char* kPython = KINO_PYTHON;
constexpr const char* kPillowScript = KINO_BENCH_SOURCE "/pillow_quantize.py";

std::unique_ptr<QvRGBImage> Load(const std::string& path) {
  host::Image png;
  if (!host::ReadPng(path, png)) return nullptr;
  auto image = std::make_unique<QvRGBImage>(u32(png.width), u32(png.height), QvDefaultRowBytesProc, nullptr, 0);
  QvImageLock lock(*image);
  for (int32_t y = 0; y < png.height; ++y) {
    const u8* src = png.Row(y);
    u8* dst = lock.Pixels() + u64(y) * image->GetRowBytes();
    for (int32_t x = 0; x < png.width; ++x)
      for (int c = 0; c < 3; ++c) dst[x * 3 + c] = src[x * 4 + 1 + c];
  }
  return image;
}

std::unique_ptr<QvColorTable> Palette(QvRGBImage* image) {
  QvQuantOctree octree;
  octree.AddImage(image);
  return std::unique_ptr<QvColorTable>(octree.GetCustomTable(256));
}

std::unique_ptr<QvIndexedImage> Remap(QvRGBImage* image, const QvColorTable* palette, u8 dither) {
  QvQuantRemap remap;
  remap.SetTargetTable(palette);
  remap.SetInputImage(image);
  remap.SetDitherFlag(dither);
  remap.SetDitherMagnitude(3);
  return std::unique_ptr<QvIndexedImage>(remap.CreateOutputImage(nullptr));
}

double Psnr(const QvRGBImage& source, const QvIndexedImage& result) {
  const QvColorTable& palette = *result.GetColorTablePtr();
  QvImageLock src(source), dst(result);
  double sum = 0;
  for (u32 y = 0; y < source.GetHeight(); ++y)
    for (u32 x = 0; x < source.GetWidth(); ++x) {
      const u8* s = src.Pixels() + u64(y) * source.GetRowBytes() + x * 3;
      const QvRGBColor c = palette.GetTableColor(dst.Pixels()[u64(y) * result.GetRowBytes() + x]);
      const double d[3] = {double(s[0]) - c.red, double(s[1]) - c.green, double(s[2]) - c.blue};
      sum += d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    }
  const double mse = sum / (3.0 * source.GetWidth() * source.GetHeight());
  return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

struct Input {
  std::string name;
  std::shared_ptr<QvRGBImage> image;
  std::shared_ptr<QvColorTable> palette;
};

void BuildPalette(benchmark::State& state, Input input) {
  for (auto _ : state) benchmark::DoNotOptimize(Palette(input.image.get()));
  state.SetItemsProcessed(state.iterations() * input.image->GetWidth() * input.image->GetHeight());
}

void RemapOnto(benchmark::State& state, Input input, u8 dither) {
  for (auto _ : state) benchmark::DoNotOptimize(Remap(input.image.get(), input.palette.get(), dither));
  state.SetItemsProcessed(state.iterations() * input.image->GetWidth() * input.image->GetHeight());
  if (!dither) state.counters["psnr_dB"] = Psnr(*input.image, *Remap(input.image.get(), input.palette.get(), 0));
}

// Pillow's side, one child process: its median milliseconds over runs and its PSNR, or false when it
// cannot run (no python3, no Pillow).
bool Pillow(const std::string& image, int runs, double& ms, double& psnr) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  const std::string count = std::to_string(runs);
  const char* argv[] = {kPython, kPillowScript, image.c_str(), count.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int err = posix_spawn(&pid, kPython, &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string out;
  if (err == 0) {
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) != 0;) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      out.append(buffer, size_t(n));
    }
  }
  close(fds[0]);
  if (err != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && std::sscanf(out.c_str(), "%lf %lf", &ms, &psnr) == 2;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Rounds in turn: one quantisation of ours, then one of Pillow's (the order swapped every round).
void Quantize256(benchmark::State& state, Input input, std::string path) {
  std::vector<double> ours, pillow;
  double pillowPsnr = 0;
  bool withPillow = true;
  std::unique_ptr<QvIndexedImage> result;
  size_t round = 0;
  for (auto _ : state) {
    auto runOurs = [&] {
      const auto start = std::chrono::steady_clock::now();
      std::unique_ptr<QvColorTable> palette(Palette(input.image.get()));
      result = Remap(input.image.get(), palette.get(), 0);
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      ours.push_back(seconds * 1000);
      state.SetIterationTime(seconds);
    };
    auto runPillow = [&] {
      double ms = 0;
      if (withPillow && Pillow(path, 1, ms, pillowPsnr))
        pillow.push_back(ms);
      else
        withPillow = false;
    };
    if (round++ % 2) {
      runPillow();
      runOurs();
    } else {
      runOurs();
      runPillow();
    }
  }
  state.counters["ours ms"] = Median(ours);
  state.counters["ours dB"] = Psnr(*input.image, *result);
  if (!withPillow) {
    std::fprintf(stderr, "Pillow's side did not run (%s with PIL)\n", kPython);
    return;
  }
  state.counters["pillow ms"] = Median(pillow);
  state.counters["pillow dB"] = pillowPsnr;
  state.counters["x pillow"] = Median(ours) / Median(pillow);
}

}  // namespace

int main(int argc, char** argv) {
  for (const char* name : {"harvesters", "hibiscus.regular", "hat", "bricks-color"}) {
    const std::string path = std::string(KINO_BENCH_DATA) + "/" + name + ".png";
    Input input{name, Load(path), nullptr};
    if (!input.image) {
      std::fprintf(stderr, "skipped %s: cannot read it\n", path.c_str());
      continue;
    }
    input.palette = Palette(input.image.get());
    benchmark::RegisterBenchmark((std::string("Quantize256/") + name).c_str(), Quantize256, input, path)
        ->UseManualTime()
        ->Iterations(9)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("BuildPalette256/") + name).c_str(), BuildPalette, input)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("Remap/") + name).c_str(), RemapOnto, input, u8(0))
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("RemapDithered/") + name).c_str(), RemapOnto, input, u8(1))
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
