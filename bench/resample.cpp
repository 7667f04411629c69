// Resamplers and the inverse colour map on synthetic buffers: a frame-sized reduction (the
// fixed-point spread and the exact gather), a thumbnail, an enlargement, and building a map.
#include <benchmark/benchmark.h>

#include <vector>

#include "qvcode2/image/QvColorTable.h"
#include "qvcode2/image/QvResample.h"
#include "qvcode2/quant/Qv15BitColor.h"

namespace {

// A linear congruential sequence with a fixed seed, so every run sees the same bytes, keeping the
// bits from 16 up of each step.
std::vector<u8> Noise(size_t n) {
  std::vector<u8> b(n);
  u32 x = 12345;
  for (auto& v : b) v = u8((x = x * 1103515245 + 12345) >> 16);
  return b;
}

void Resize8Bit(benchmark::State& state) {
  // The source is always 640 × 480 RGB; the arguments give the destination: 400 × 300 reduces, 64
  // × 48 makes a thumbnail, 1280 × 960 enlarges.
  const u32 sw = 640, sh = 480, dw = u32(state.range(0)), dh = u32(state.range(1));
  const std::vector<u8> src = Noise(size_t(sw) * sh * 3);
  std::vector<u8> dst(size_t(dw) * dh * 3);
  for (auto _ : state) {
    // Clearing inside the timed loop starts every call from the same zeroed destination and adds
    // its cost to the time.
    std::fill(dst.begin(), dst.end(), 0);
    QvResize8Bit(src.data(), dst.data(), 3, 3, 3, sw * 3, dw * 3, sw, sh, dw, dh, 0);
    benchmark::DoNotOptimize(dst.data());
  }
  // Items are source pixels, 307,200 per call whatever the destination size.
  state.SetItemsProcessed(state.iterations() * sw * sh);
}
BENCHMARK(Resize8Bit)->Args({400, 300})->Args({64, 48})->Args({1280, 960});

void InvResizeRGB(benchmark::State& state) {
  const u32 sw = 640, sh = 480, dw = u32(state.range(0)), dh = u32(state.range(1));
  const std::vector<u8> src = Noise(size_t(sw) * sh * 3);
  std::vector<u8> dst(size_t(dw) * dh * 3);
  for (auto _ : state) {
    QvInvResizeRGB(src.data(), dst.data(), 3, 3, sw * 3, dw * 3, sw, sh, dw, dh, 1);
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetItemsProcessed(state.iterations() * sw * sh);
}
BENCHMARK(InvResizeRGB)->Args({400, 300})->Args({64, 48})->Args({1280, 960});

void MakeInvColorMap(benchmark::State& state) {
  QvColorTable table;
  table.BecomeSystemPalette();
  // One entry for each 15-bit colour, rebuilt from the same system palette on every iteration.
  std::vector<u8> map(kQv15BitColors);
  for (auto _ : state) {
    QvMakeInvColorMap(&table, map.data());
    benchmark::DoNotOptimize(map.data());
  }
}
BENCHMARK(MakeInvColorMap);

}  // namespace

BENCHMARK_MAIN();
