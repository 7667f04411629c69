// QuickDraw on the headless desktop: the calls every frame of the canvas goes through.
#include <benchmark/benchmark.h>

#include "platform/host/HeadlessHost.h"
#include "platform/toolbox/QDOffscreen.h"

namespace {

// Sets up the host and two 32-bit offscreen worlds, then makes the target the current port, so
// drawing calls with no explicit destination (EraseRect, FrameRect, DrawString) draw into the
// target; the destructor disposes both worlds before stopping the host.
struct Worlds {
  GWorldPtr source = nullptr;
  GWorldPtr target = nullptr;
  Worlds(SInt16 sw, SInt16 sh, SInt16 tw, SInt16 th) {
    host::StartHeadless();
    // Rect fields run top, left, bottom, right, so the height comes third and the width fourth.
    Rect s = {0, 0, sh, sw}, t = {0, 0, th, tw};
    NewGWorld(&source, 32, &s, nullptr, nullptr, 0);
    NewGWorld(&target, 32, &t, nullptr, nullptr, 0);
    SetGWorld(target, nullptr);
  }
  ~Worlds() {
    DisposeGWorld(source);
    DisposeGWorld(target);
    host::StopHost();
  }
};

// A 320 × 200 image magnified to the canvas at the zoom factor given.
void BM_CopyBitsMagnified(benchmark::State& state) {
  const SInt16 zoom = SInt16(state.range(0));
  // Zoom 4 gives a 1280 × 800 target.
  Worlds w(320, 200, SInt16(320 * zoom), SInt16(200 * zoom));
  Rect s = {0, 0, 200, 320}, t = {0, 0, SInt16(200 * zoom), SInt16(320 * zoom)};
  for (auto _ : state) {
    CopyBits(GetPortBitMapForCopyBits(w.source), GetPortBitMapForCopyBits(w.target), &s, &t, srcCopy, nullptr);
  }
  // Counts destination pixels: 320 × 200 × zoom², e.g. 1,024,000 per copy at zoom 4.
  state.SetItemsProcessed(state.iterations() * 320 * 200 * zoom * zoom);
}
BENCHMARK(BM_CopyBitsMagnified)->Arg(1)->Arg(4);

void BM_EraseDesktop(benchmark::State& state) {
  // The 1 × 1 source goes unused; only the current 1280 × 800 target is erased.
  Worlds w(1, 1, 1280, 800);
  Rect all = {0, 0, 800, 1280};
  for (auto _ : state) EraseRect(&all);
  state.SetItemsProcessed(state.iterations() * 1280 * 800);
}
BENCHMARK(BM_EraseDesktop);

void BM_XorMarquee(benchmark::State& state) {
  Worlds w(1, 1, 1280, 800);
  Rect frame = {50, 50, 750, 1230};
  // With the gray pattern in XOR mode, each FrameRect inverts the outline, so consecutive
  // iterations alternately draw and undo it.
  PenPat(&qd.gray);
  PenMode(patXor);
  for (auto _ : state) FrameRect(&frame);
}
BENCHMARK(BM_XorMarquee);

void BM_DrawString(benchmark::State& state) {
  Worlds w(1, 1, 400, 40);
  // A Pascal string whose first byte is its length: 0x1d is 29, the count of characters that
  // follow.
  static const unsigned char text[] = "\x1d" "Frame 12 of 240 - 0.05 s each";
  for (auto _ : state) {
    // Moving the pen back on each pass keeps every call at the same spot, because DrawString
    // advances the pen.
    MoveTo(2, 20);
    DrawString(text);
  }
}
BENCHMARK(BM_DrawString);

}  // namespace

BENCHMARK_MAIN();
