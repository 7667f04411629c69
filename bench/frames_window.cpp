// The frames window on a long document: showing a 2,000-frame document (every row, thumbnail and
// button made and the list drawn), and scrolling the list from its top to its end one row at a time
// with the window drawn after every step. The goal is each scroll step well inside one frame time
// (16 ms); the per-step time is the "step_ms" counter.
//
// open_cost_per_frame: the 380-frame animation and the same four times over (1,520 frames, made with
// gifsicle --merge) opened as documents in turns, round by round (KINO_BENCH_ROUNDS, 9 by default),
// in the process's processor time: the open (the document read, its window made and the floating
// windows shown it, as the program does when the document comes to the front), then the frames
// window's thumbnails made as idle time makes them. The counters are per frame, the slope from 380
// to 1,520 frames (what a frame more costs, without what any open costs): medians over the rounds
// with the first and third quartiles of the round-by-round slopes. Run it pinned to one core.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "HeadlessApp.h"
#include "application/app/CKinoloopApp.h"
#include "application/controls/CQvFrameList.h"
#include "application/controls/CQvFrameView.h"
#include "application/document/CGIFDoc.h"
#include "application/windows/CFramesWindow.h"
#include "platform/toolbox/MacFiles.h"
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

double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double Quartile(std::vector<double> v, int which) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[(v.size() - 1) * size_t(which) / 4];
}

struct OpenCost {
  double openMs = 0;
  double thumbnailsMs = 0;
  u32 rows = 0;        // rows of the frames window after the open
  u32 thumbnails = 0;  // thumbnails made after it
  bool read = false;   // false when the document could not be opened
};

// Opens the file as a document and makes its thumbnails; the processor time of each part.
OpenCost OpenAndShow(const std::string& path) {
  CKinoloopApp* app = bench::App().App();
  FSSpec spec{};
  FSSpecFromPath(path.c_str(), &spec);
  OpenCost cost;
  const double start = ProcessCpuMs();
  // As the program opens a chosen file, and then shows the front document in the floating windows.
  const size_t documents = LDocument::GetDocumentList().size();
  app->OpenDocument(&spec);
  if (LDocument::GetDocumentList().size() == documents) return cost;
  auto* doc = dynamic_cast<CGIFDoc*>(LDocument::GetDocumentList().back());
  if (doc == nullptr) return cost;
  cost.read = true;
  if (CKinoloopApp::GetCurrentDocPtr() != doc) doc->BroadcastMessage(msg_KLSetDocument, doc);
  const double opened = ProcessCpuMs();
  cost.rows = u32(FrameList()->CountSubPanes());
  CQvImageIconGenerator* thumbnails = FrameList()->GetIconGenerator();
  const EventRecord idle{};
  for (; thumbnails->FirstNeedRegen() != nullptr; ++cost.thumbnails) thumbnails->SpendTime(idle);
  cost.openMs = opened - start;
  cost.thumbnailsMs = ProcessCpuMs() - opened;
  delete doc;
  return cost;
}

void OpenCostPerFrame(benchmark::State& state) {
  namespace fs = std::filesystem;
  const std::string once = std::string(KINO_BENCH_DATA) + "/gifplayer-muybridge.gif";
  const std::string fourTimes = (fs::temp_directory_path() / "kinoloop-bench-muybridge-four-times.gif").string();
  if (!fs::exists(once) || !bench::Run({"/usr/bin/gifsicle", "--merge", once, once, once, once, "-o", fourTimes})) {
    state.SkipWithError("needs the benchmark animation and gifsicle");
    return;
  }
  const char* roundsText = std::getenv("KINO_BENCH_ROUNDS");
  const int rounds = roundsText ? std::max(1, std::atoi(roundsText)) : 9;
  bench::App();
  CKinoloopApp::GetFramesWindow()->Show();
  // The first open pays for what any first open does once (fonts, pictures, caches).
  bool read = OpenAndShow(once).read;
  constexpr double kMoreFrames = 1520 - 380;
  std::vector<double> open[2], thumbnails[2], openSlopes, thumbnailSlopes;
  OpenCost cost1520;
  for (auto _ : state) {
    for (int r = 0; r < rounds && read; ++r) {
      OpenCost cost[2];
      for (int k = 0; k < 2; ++k) {
        const int which = (k + r) % 2;
        cost[which] = OpenAndShow(which == 0 ? once : fourTimes);
        read = read && cost[which].read;
        open[which].push_back(cost[which].openMs);
        thumbnails[which].push_back(cost[which].thumbnailsMs);
      }
      cost1520 = cost[1];
      openSlopes.push_back((cost[1].openMs - cost[0].openMs) / kMoreFrames);
      thumbnailSlopes.push_back((cost[1].thumbnailsMs - cost[0].thumbnailsMs) / kMoreFrames);
    }
  }
  fs::remove(fourTimes);
  if (!read) {
    state.SkipWithError("a document could not be opened");
    return;
  }
  // What was made, to read the costs by.
  state.counters["rows_1520"] = cost1520.rows;
  state.counters["thumbnails_1520"] = cost1520.thumbnails;
  state.counters["open_380_cpu_ms"] = Quartile(open[0], 2);
  state.counters["open_1520_cpu_ms"] = Quartile(open[1], 2);
  state.counters["open_cpu_ms_per_frame"] = (Quartile(open[1], 2) - Quartile(open[0], 2)) / kMoreFrames;
  state.counters["open_per_frame_q1"] = Quartile(openSlopes, 1);
  state.counters["open_per_frame_q3"] = Quartile(openSlopes, 3);
  state.counters["thumbnails_cpu_ms_per_frame"] = (Quartile(thumbnails[1], 2) - Quartile(thumbnails[0], 2)) / kMoreFrames;
  state.counters["thumbnails_per_frame_q1"] = Quartile(thumbnailSlopes, 1);
  state.counters["thumbnails_per_frame_q3"] = Quartile(thumbnailSlopes, 3);
}
BENCHMARK(OpenCostPerFrame)->Name("open_cost_per_frame")->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
