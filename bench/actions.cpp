// The undo state that a resize and a crop keep: the bytes of the frames the action holds after its
// run, beside the bytes of the frame it changed and of the whole document. The action should hold
// one frame's worth (the frame it replaced), whatever the number of frames. Counters, not times, are
// the result; the time is that of one run and its undo.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "HeadlessApp.h"
#include "application/actions/CCropAction.h"
#include "application/actions/CResizeAction.h"
#include "application/app/CKinoloopApp.h"
#include "application/controls/CQvFrameView.h"
#include "application/document/CGIFDoc.h"
#include "application/windows/CFramesWindow.h"
#include "platform/framework/LDocument.h"
#include "platform/framework/LPeriodical.h"
#include "platform/framework/UDesktop.h"
#include "platform/host/Host.h"
#include "platform/toolbox/MacFolders.h"
#include "platform/toolbox/MacResources.h"
#include "platform/toolbox/MacWindows.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/image/QvBitmapImage.h"
#include "qvcode2/image/QvIndexedImage.h"

namespace {

constexpr u32 kSide = 200;

using bench::App;

u64 FrameBytes(const QvImage* image) {
  const auto* frame = dynamic_cast<const QvGIFFrame*>(image);
  if (frame == nullptr) return 0;
  return u64(frame->GetImagePtr()->GetRowBytes()) * frame->GetHeight() +
         u64(frame->GetMaskPtr()->GetRowBytes()) * frame->GetHeight();
}

// A document of `count` frames of kSide x kSide on a screen of twice that.
CGIFDoc* MakeDocument(u32 count) {
  auto* doc = new CGIFDoc(App().App(), nullptr);
  QvAnimation* animation = doc->GetAnimPtr();
  animation->SetGlobalSize(2 * kSide, 2 * kSide);
  for (u32 i = 0; i < count; ++i) animation->Append(new QvGIFFrame(kSide, kSide), 0);
  doc->GetFrameViewPtr()->SetAnimation(animation);
  doc->AskForFrame(count / 2);
  CKinoloopApp::GetFramesWindow()->ListenToMessage(msg_KLSetDocument, doc);
  return doc;
}

template <class MakeAction>
void UndoState(benchmark::State& state, MakeAction make) {
  const u32 count = u32(state.range(0));
  CGIFDoc* doc = MakeDocument(count);
  QvAnimation* animation = doc->GetAnimPtr();
  u64 document = 0;
  for (u32 i = 0; i < count; ++i) document += FrameBytes(animation->GetFrame(i));
  const u64 changed = FrameBytes(animation->GetFrame(count / 2));
  u64 held = 0;
  for (auto _ : state) {
    CQvKLAction* action = make(doc);
    doc->PostAction(action);
    held = 0;
    for (u32 k = 0; k < action->GetSaveCount(); ++k) held += FrameBytes(action->GetSaved<QvImage>(k));
    doc->ProcessCommand(cmd_Undo);
  }
  doc->PostAction(nullptr);
  state.counters["undo_bytes"] = double(held);
  state.counters["changed_frame_bytes"] = double(changed);
  state.counters["document_bytes"] = double(document);
  delete doc;
}

void ResizeUndoState(benchmark::State& state) {
  UndoState(state, [](CGIFDoc* doc) { return new CResizeAction(0, doc, kSide + 40, kSide / 2); });
}
BENCHMARK(ResizeUndoState)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void CropUndoState(benchmark::State& state) {
  UndoState(state, [](CGIFDoc* doc) { return new CCropAction(0, doc, QvUnsRect32{10, 10, kSide - 10, kSide - 10}); });
}
BENCHMARK(CropUndoState)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
