// The frames window on a long document: showing a 2,000-frame document (every row, thumbnail and
// button made and the list drawn), and scrolling the list from its top to its end one row at a time
// with the window drawn after every step. The goal is each scroll step well inside one frame time
// (16 ms); the per-step time is the "step_ms" counter.
#include <benchmark/benchmark.h>

#include <chrono>

#include "HeadlessApp.h"
#include "application/app/CKinoloopApp.h"
#include "application/controls/CQvFrameList.h"
#include "application/controls/CQvFrameView.h"
#include "application/document/CGIFDoc.h"
#include "application/windows/CFramesWindow.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"

namespace {

using bench::App;

CGIFDoc* MakeDocument(u32 count) {
  auto* doc = new CGIFDoc(App().App(), nullptr);
  QvAnimation* animation = doc->GetAnimPtr();
  animation->SetGlobalSize(64, 64);
  for (u32 i = 0; i < count; ++i) animation->Append(new QvGIFFrame(32, 32), 0);
  doc->GetFrameViewPtr()->SetAnimation(animation);
  return doc;
}

CQvFrameList* FrameList() {
  CFramesWindow* window = CKinoloopApp::GetFramesWindow();
  return dynamic_cast<CQvFrameList*>(window->FindPaneByID(CFramesWindow::kScrollerID)->FindPaneByID(2));
}

void OpenFramesWindow(benchmark::State& state) {
  CGIFDoc* doc = MakeDocument(u32(state.range(0)));
  CFramesWindow* window = CKinoloopApp::GetFramesWindow();
  window->Show();
  for (auto _ : state) {
    window->ListenToMessage(msg_KLSetDocument, doc);
    window->ListenToMessage(msg_KLSetDocument, nullptr);
  }
  delete doc;
}
BENCHMARK(OpenFramesWindow)->Arg(40)->Arg(2000)->Unit(benchmark::kMillisecond);

void ScrollEndToEnd(benchmark::State& state) {
  const u32 count = u32(state.range(0));
  CGIFDoc* doc = MakeDocument(count);
  CFramesWindow* window = CKinoloopApp::GetFramesWindow();
  window->Show();
  window->ListenToMessage(msg_KLSetDocument, doc);
  CQvFrameList* list = FrameList();
  double worstMs = 0, totalMs = 0;
  u64 steps = 0;
  for (auto _ : state) {
    list->ScrollImageTo(0, 0, false);
    while (true) {
      const auto start = std::chrono::steady_clock::now();
      const Boolean moved = list->ScrollPinnedImageBy(0, CQvFrameList::kRowStep, false);
      window->Draw(nullptr);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      if (!moved) break;
      worstMs = std::max(worstMs, ms);
      totalMs += ms;
      ++steps;
    }
  }
  state.counters["steps"] = double(steps);
  state.counters["step_ms"] = steps ? totalMs / double(steps) : 0;
  state.counters["worst_step_ms"] = worstMs;
  window->ListenToMessage(msg_KLSetDocument, nullptr);
  delete doc;
}
BENCHMARK(ScrollEndToEnd)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
