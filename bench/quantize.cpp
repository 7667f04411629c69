// Colour reduction of photographs: building a 256-colour octree palette, and remapping onto it with
// and without error diffusion. The undithered run also reports the PSNR of the result against the
// source (counter psnr_dB).
#include <benchmark/benchmark.h>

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

namespace {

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
