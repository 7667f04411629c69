// Redrawing the editing canvas of a document window on the headless desktop, for a 640 × 480
// logical screen holding one full-screen frame with transparent pixels, at 1:1 and 4:1. Every redraw
// renders the whole logical screen into the canvas's offscreen and copies, scaled, what the canvas
// shows; the goal is at least 60 redraws a second at 1:1 (the redraws_per_second counter).
#include <benchmark/benchmark.h>

#include <string>

#include "BenchDesktop.h"
#include "application/app/CKinoloopApp.h"
#include "application/controls/CQvFrameView.h"
#include "application/windows/CDocWindow.h"
#include "platform/framework/LWindow.h"
#include "platform/toolbox/MacWindows.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/image/QvIndexedImage.h"

namespace {

constexpr u32 kWidth = 640, kHeight = 480;

QvGIFFrame* MakeFrame() {
  QvColorTable table(256);
  for (u32 i = 0; i < 256; ++i) table.SetTableColor(i, u8(i), u8(255 - i), u8(i * 7));
  QvIndexedImage image(kWidth, kHeight, &table, QvDefaultRowBytesProc, nullptr, 1);
  {
    QvImageLock lock(image);
    for (u32 y = 0; y < kHeight; ++y)
      for (u32 x = 0; x < kWidth; ++x) lock.Pixels()[y * image.GetRowBytes() + x] = u8((x / 3 + y * 5) % 256);
  }
  QvGIFFrame::SetupFormatInfo(&image);
  auto* frame = new QvGIFFrame(&image);
  frame->SetTransparencyToIndex(0);
  return frame;
}

void BM_CanvasRedraw(benchmark::State& state) {
  const u8 step = u8(state.range(0));
  BenchDesktop desktop(1280, 1024);
  if (!desktop.Ready()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  {
    CKinoloopApp app;
    QvAnimation animation;
    animation.SetGlobalSize(kWidth, kHeight);
    animation.Append(MakeFrame(), 0);
    LWindow* window = LWindow::CreateWindow(1, &app);
    auto* docWindow = dynamic_cast<CDocWindow*>(window);
    CQvFrameView* canvas = docWindow != nullptr ? docWindow->GetCanvas() : nullptr;
    if (canvas == nullptr) {
      state.SkipWithError("no document window");
    } else {
      // The canvas is bound to the window's edges: a window 176 × 152 larger than the layout's shows
      // the whole 640 × 480 screen at 1:1.
      Rect bounds;
      window->GetGlobalBounds(bounds);
      bounds.right = SInt16(bounds.right + 176);
      bounds.bottom = SInt16(bounds.bottom + 152);
      window->DoSetBounds(bounds);
      canvas->SetBackgroundColor({255, 255, 255});
      canvas->SetAnimation(&animation);
      window->Show();
      canvas->SetMagnification(step, false);
      for (auto _ : state) canvas->Draw(nullptr);
      state.counters["redraws_per_second"] =
          benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
      SDimension16 shown;
      canvas->GetFrameSize(shown);
      state.counters["canvas_width"] = shown.width;
      state.counters["canvas_height"] = shown.height;
      canvas->SetAnimation(nullptr);
    }
    delete window;
  }
}
// Steps 4 (1:1) and 6 (4:1).
BENCHMARK(BM_CanvasRedraw)->Arg(4)->Arg(6)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
