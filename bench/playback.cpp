// Playback of an animation in a document window's canvas on the headless desktop at 1:1: each step
// composites the next frame by the disposal of the one before and draws it, as the playback
// repeater does. The goal is a step in at most a quarter of the frames' mean delay (the headroom
// counter, mean delay over time per step, at least 4).
//
// BM_PlaybackTick is a whole tick of a playback in the running application at 2/100 s delays: the
// document, opened from the file and in front, shown in the frames and palette windows, makes the
// next frame current as the playback repeater does (canvas, frames list, palette window and the
// rest of its observers), and the desktop is presented. `cpu_percent_at_2_100s` is the process's
// processor time per tick over 20 ms (goal: 5 or less). Run it pinned to one core.
#include <benchmark/benchmark.h>

#include <time.h>

#include <memory>
#include <string>

#include "BenchDesktop.h"
#include "HeadlessApp.h"
#include "application/app/CKinoloopApp.h"
#include "application/controls/CGIFDisposalAttachment.h"
#include "application/controls/CQvFrameView.h"
#include "application/document/CGIFDoc.h"
#include "application/windows/CFramesWindow.h"
#include "application/windows/CPaletteWindow.h"
#include "application/windows/CDocWindow.h"
#include "platform/framework/LWindow.h"
#include "platform/framework/LDocument.h"
#include "platform/toolbox/EventsInternal.h"
#include "platform/toolbox/MacFiles.h"
#include "platform/toolbox/MacWindows.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/files/QvMacSpecToFileLoc.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFile.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/image/QvIndexedImage.h"

namespace {

// The animation of a GIF file as a document holds it; null when it cannot be read.
std::unique_ptr<QvAnimation> ReadAnimation(const std::string& path) {
  FSSpec spec{};
  if (FSSpecFromPath(path.c_str(), &spec) != noErr) return nullptr;
  QvGIFFile file(QvMacSpecToFileLoc(spec, FourCC("????"), FourCC("????"), -1).GetLocation());
  auto animation = std::make_unique<QvAnimation>();
  try {
    file.Open(QvFile::kRead, 1, 0);
    animation->SetGlobalSize(file.GetGlobalWidth(), file.GetGlobalHeight());
    for (u32 i = 0, n = file.GetNumberOfFrames(); i < n; ++i) {
      std::unique_ptr<QvImage> image(file.ReadNextFrame());
      auto* indexed = dynamic_cast<QvIndexedImage*>(image.get());
      if (indexed == nullptr) return nullptr;
      animation->Append(new QvGIFFrame(indexed), 0);
    }
    file.Close();
  } catch (const QvErrorCode&) {
    if (file.IsOpen()) file.Close();
    return nullptr;
  }
  return animation;
}

void BM_PlaybackStep(benchmark::State& state) {
  BenchDesktop desktop(1280, 1024);
  if (!desktop.Ready()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  {
    CKinoloopApp app;
    std::unique_ptr<QvAnimation> animation = ReadAnimation(std::string(KINO_BENCH_DATA) + "/gifplayer-muybridge.gif");
    LWindow* window = animation ? LWindow::CreateWindow(1, &app) : nullptr;
    auto* docWindow = dynamic_cast<CDocWindow*>(window);
    CQvFrameView* canvas = docWindow != nullptr ? docWindow->GetCanvas() : nullptr;
    if (canvas == nullptr) {
      state.SkipWithError(animation ? "no document window" : "the animation cannot be read");
    } else {
      CGIFDisposalAttachment disposal;
      canvas->AddAttachment(&disposal, nullptr, false);
      canvas->SetAnimation(animation.get());
      window->Show();
      disposal.Start(animation.get());
      const u32 count = animation->GetCount();
      double delays = 0;
      for (u32 i = 0; i < count; ++i) {
        delays += static_cast<QvGIFFrameInfo*>(animation->GetFrame(i)->GetFormatInfo())->mDelay / 100.0;
      }
      const double meanDelay = count > 0 ? delays / count : 0;
      u32 next = 0;
      for (auto _ : state) {
        next = next + 1 >= count ? 0 : next + 1;
        canvas->SetCurrentFrame(long(next));
      }
      disposal.Stop();
      canvas->RemoveAttachment(&disposal);
      state.counters["steps_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
      // Mean delay times steps per second: how many times faster than the animation needs.
      state.counters["headroom"] =
          benchmark::Counter(meanDelay * double(state.iterations()), benchmark::Counter::kIsRate);
      state.counters["mean_delay_ms"] = meanDelay * 1000;
      state.counters["frames"] = count;
      canvas->SetAnimation(nullptr);
    }
    delete window;
  }
}
BENCHMARK(BM_PlaybackStep)->Unit(benchmark::kMillisecond);

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void BM_PlaybackTick(benchmark::State& state) {
  CKinoloopApp* app = bench::App().App();
  FSSpec spec{};
  const std::string path = std::string(KINO_BENCH_DATA) + "/gifplayer-muybridge.gif";
  const size_t documents = LDocument::GetDocumentList().size();
  if (FSSpecFromPath(path.c_str(), &spec) == noErr) app->OpenDocument(&spec);
  auto* doc = LDocument::GetDocumentList().size() > documents
                  ? dynamic_cast<CGIFDoc*>(LDocument::GetDocumentList().back())
                  : nullptr;
  if (doc == nullptr) {
    state.SkipWithError("the animation cannot be opened");
    return;
  }
  CKinoloopApp::GetFramesWindow()->Show();
  CKinoloopApp::GetPaletteWindow()->Show();
  if (CKinoloopApp::GetCurrentDocPtr() != doc) doc->BroadcastMessage(msg_KLSetDocument, doc);
  desk::Present();
  const u32 count = doc->GetAnimPtr()->GetCount();
  u32 next = doc->GetCurrentFrame();
  const double start = ProcessCpuSeconds();
  for (auto _ : state) {
    next = next + 1 >= count ? 0 : next + 1;
    KLSetFrameRecord record{FourCC("CGfD"), &next};
    doc->ListenToMessage(msg_KLSetFrame, &record);
    desk::Present();
  }
  const double cpu = ProcessCpuSeconds() - start;
  if (CKinoloopApp::GetPaletteWindow()->GetCurrentFrameIndex() != next) {
    state.SkipWithError("the palette window did not follow the current frame");
  }
  state.counters["cpu_ms_per_tick"] = state.iterations() ? cpu * 1e3 / double(state.iterations()) : 0;
  state.counters["cpu_percent_at_2_100s"] = state.iterations() ? cpu / double(state.iterations()) / 0.02 * 100 : 0;
  state.counters["frames"] = count;
  delete doc;
}
BENCHMARK(BM_PlaybackTick)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
