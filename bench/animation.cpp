// Building and walking long animations of one-pixel frames: appending, visiting every frame by
// index, walking the selection and tearing down. Each should grow linearly with the frame count;
// compare the per-frame times across the counts.
#include <benchmark/benchmark.h>

#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"

namespace {

void Fill(QvAnimation& anim, u32 count) {
  for (u32 i = 0; i < count; ++i) anim.Append(new QvGIFFrame(1, 1), i & 1);
}

void AppendFrames(benchmark::State& state) {
  const u32 count = u32(state.range(0));
  for (auto _ : state) {
    QvAnimation anim;
    Fill(anim, count);
    benchmark::DoNotOptimize(anim.GetCount());
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(AppendFrames)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void VisitByIndex(benchmark::State& state) {
  const u32 count = u32(state.range(0));
  QvAnimation anim;
  Fill(anim, count);
  for (auto _ : state) {
    u64 pixels = 0;
    for (u32 i = 0; i < anim.GetCount(); ++i) pixels += anim.GetFrame(i)->GetWidth();
    benchmark::DoNotOptimize(pixels);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(VisitByIndex)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void WalkSelection(benchmark::State& state) {
  const u32 count = u32(state.range(0));
  QvAnimation anim;
  Fill(anim, count);
  for (auto _ : state) {
    u32 index = 0, visited = 0;
    QvImage* image = nullptr;
    for (bool found = anim.GetFirstSelectedFrame(index, &image); found;
         found = anim.GetNextSelectedFrame(index, index, &image))
      ++visited;
    benchmark::DoNotOptimize(visited);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(WalkSelection)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
