// Playback of an animation in a document window's canvas on the headless desktop at 1:1: each step
// composites the next frame by the disposal of the one before and draws it, as the playback
// repeater does. The goal is a step in at most a quarter of the frames' mean delay (the headroom
// counter, mean delay over time per step, at least 4).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BenchDesktop.h"
#include "application/app/CKinoloopApp.h"
#include "application/controls/CGIFDisposalAttachment.h"
#include "application/controls/CQvFrameView.h"
#include "application/windows/CDocWindow.h"
#include "platform/framework/LWindow.h"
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

}  // namespace

BENCHMARK_MAIN();
