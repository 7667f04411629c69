#pragma once
// Documents whose frames are built in memory for the playback and document message tests, and the
// canvas's offscreen read back as packed colours.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunningAppTest.h"
#include "application/app/CKinoloopApp.h"
#include "application/controls/CQvFrameView.h"
#include "application/document/CGIFDoc.h"
#include "application/windows/CDocWindow.h"
#include "application/windows/CFramesWindow.h"
#include "application/windows/CPaletteWindow.h"
#include "platform/framework/LGWorld.h"
#include "platform/toolbox/QDOffscreen.h"
#include "qvcode2/gif/GIFPlayback.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"

namespace playtest {

// One frame: its place, size, pixel indices (row by row; `transparent` marks the transparent index,
// -1 for none), delay, disposal and whether it has a graphic control extension.
struct FrameSpec {
  u16 left, top;
  u32 w, h;
  std::vector<u8> pixels;
  int transparent = -1;
  u16 delay = 10;
  u8 disposal = 0;
  bool control = true;
};

// Eight distinct colours, index i at (30 i, 255 - 30 i, 7 i).
inline QvColorTable Palette() {
  QvColorTable table(8);
  for (u32 i = 0; i < 8; ++i) table.SetTableColor(i, u8(30 * i), u8(255 - 30 * i), u8(7 * i));
  return table;
}

inline std::vector<u8> Filled(u32 w, u32 h, u8 index) { return std::vector<u8>(size_t(w) * h, index); }

inline QvGIFFrame* MakeFrame(const FrameSpec& spec) {
  auto image = MakeIndexed(spec.w, spec.h, spec.pixels, Palette());
  QvGIFFrame::SetupFormatInfo(image.get());
  auto* frame = new QvGIFFrame(image.get());
  QvGIFFrameInfo* record = Record(*frame);
  record->mLeft = spec.left;
  record->mTop = spec.top;
  record->mDelay = spec.delay;
  record->mDisposal = QvGIFDisposal(spec.disposal);
  record->mHasGraphicControl = spec.control ? 1 : 0;
  if (spec.transparent >= 0) frame->AddIndexToTransparency(u8(spec.transparent));
  return frame;
}

class PlaybackDocTest : public RunningAppTest {
 protected:
  void SetUp() override {
    RunningAppTest::SetUp();
    // One tick per idle pass: a step comes exactly at its deadline.
    mApp->SetSleepTime(1);
  }

  // A document on a width x height screen with the frames given, shown by the floating windows;
  // every frame's background colour is the document's.
  CGIFDoc* MakeDoc(u32 width, u32 height, const std::vector<FrameSpec>& frames) {
    auto* doc = new CGIFDoc(mApp.get(), nullptr);
    doc->AddListener(CKinoloopApp::GetFramesWindow());
    doc->AddListener(CKinoloopApp::GetPaletteWindow());
    QvAnimation* animation = doc->GetAnimPtr();
    animation->SetGlobalSize(width, height);
    for (const FrameSpec& f : frames) animation->Append(MakeFrame(f), 0);
    MatchBackgrounds(doc);
    doc->GetFrameViewPtr()->SetAnimation(animation);
    CDocWindow::Of(*doc).FrameCountChanged(*doc);
    CKinoloopApp::GetFramesWindow()->ListenToMessage(msg_KLSetDocument, doc);
    return doc;
  }

  static void MatchBackgrounds(CGIFDoc* doc) {
    QvAnimation* animation = doc->GetAnimPtr();
    for (u32 i = 0; i < animation->GetCount(); ++i) {
      static_cast<QvGIFFrame*>(animation->GetFrame(i))->GetBackgroundColor() = *doc->GetBackgroundColor();
    }
  }

  static int Background(CGIFDoc* doc) { return Pack(*doc->GetBackgroundColor()); }

  // The logical screen as the canvas's offscreen holds it.
  static Screen Offscreen(CGIFDoc* doc) {
    CQvFrameView* canvas = doc->GetFrameViewPtr();
    QvAnimation* animation = doc->GetAnimPtr();
    PixMapHandle map = GetGWorldPixMap(canvas->GetGWorldPtr()->GetMacGWorld());
    EXPECT_TRUE(LockPixels(map));
    const auto* base = reinterpret_cast<const u8*>(GetPixBaseAddr(map));
    const size_t rowBytes = size_t(GetPixRowBytes(map));
    const u32 w = animation->GetGlobalWidth(), h = animation->GetGlobalHeight();
    Screen screen(size_t(w) * h);
    for (u32 y = 0; y < h; ++y)
      for (u32 x = 0; x < w; ++x) screen[size_t(y) * w + x] = Pack(base + y * rowBytes + x * 4 + 1);
    UnlockPixels(map);
    return screen;
  }

  // Event passes until the current frame changes; false after `limit` passes without a change.
  bool PassUntilFrameChanges(CGIFDoc* doc, int limit = 10000) {
    const u32 from = doc->GetCurrentFrame();
    for (int i = 0; i < limit; ++i) {
      Pass();
      if (doc->GetCurrentFrame() != from) return true;
    }
    return false;
  }

  void Send(CGIFDoc* doc, MessageT message, void* param = nullptr) { doc->ListenToMessage(message, param); }
};

}  // namespace playtest
