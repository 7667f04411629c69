// The pixel-owning images on synthetic frames: drawing a frame through its transparency mask to the
// display layout, onion-skin blending, shrinking the mask for a thumbnail, and the histogram.
#include <benchmark/benchmark.h>

#include <vector>

#include "qvcode2/image/QvBitmapImage.h"
#include "qvcode2/image/QvIndexedImage.h"

namespace {

constexpr u32 kWidth = 640, kHeight = 480;

// Writes every byte of the image's rows, row padding included (GetRowBytes times height), from the
// top bits of a linear congruential generator seeded at 12345, so each run draws the same pixels;
// the lock is held across the whole loop.
void FillNoise(const QvRealImage& image) {
  QvImageLock lock(image);
  u32 x = 12345;
  for (u64 i = 0; i < u64(image.GetRowBytes()) * image.GetHeight(); ++i)
    lock.Pixels()[i] = u8((x = x * 1103515245 + 12345) >> 16);
}

// One noisy indexed frame, its noisy bitmap mask and a 4-byte-per-pixel target; palette comes
// first because members are built in declaration order and image is given its address.
struct Frame {
  QvColorTable palette{256};
  QvIndexedImage image{kWidth, kHeight, &palette, QvDefaultRowBytesProc, nullptr, 1};
  QvBitmapImage mask{kWidth, kHeight, QvDefaultRowBytesProc, nullptr, 1};
  std::vector<u8> screen = std::vector<u8>(size_t(kWidth) * kHeight * 4);
  Frame() {
    palette.BecomeSystemPalette();
    *image.GetColorTablePtr() = palette;
    FillNoise(image);
    FillNoise(mask);
  }
};

void DrawThroughMask(benchmark::State& state) {
  Frame frame;
  for (auto _ : state) {
    // The whole frame into rows of kWidth*4 bytes: 4-byte pixels with the colour bytes at offsets
    // 1, 2 and 3, matching how the other RGB draws here pass row bytes, pixel bytes and three
    // offsets.
    frame.image.DrawAsRGBMasked(&frame.mask, {0, 0, kHeight, kWidth}, {0, 0}, kWidth * 4, 4, 1, 2, 3,
                                frame.screen.data());
    benchmark::DoNotOptimize(frame.screen.data());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(DrawThroughMask);

void OnionSkinBlend(benchmark::State& state) {
  Frame frame;
  for (auto _ : state) {
    frame.image.BlendAsRGBAtRatio(0.3f, &frame.mask, {0, 0, kHeight, kWidth}, {0, 0}, kWidth * 4, 4, 1, 2, 3,
                                  frame.screen.data());
    benchmark::DoNotOptimize(frame.screen.data());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(OnionSkinBlend);

void MaskResize(benchmark::State& state) {
  Frame frame;
  // 0 or 1 from the Arg list, passed as Resize's quick flag, so each setting gets its own row.
  const u8 quick = u8(state.range(0));
  for (auto _ : state) {
    // The thumbnail is deleted inside the loop, so its allocation is timed along with the shrink.
    QvBitmapImage* thumbnail = frame.mask.Resize(quick, 64, 48);
    benchmark::DoNotOptimize(thumbnail);
    delete thumbnail;
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(MaskResize)->Arg(0)->Arg(1);

void Histogram(benchmark::State& state) {
  Frame frame;
  std::vector<u32> hist(kQvIndexCount);
  for (auto _ : state) {
    frame.image.CalcHistogram(hist.data());
    benchmark::DoNotOptimize(hist.data());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(Histogram);

}  // namespace

BENCHMARK_MAIN();
