// The document's state kept in step with its window and canvas: current frame, slider range,
// onion skin, title extra, background colour and the modified flag.

#include <iterator>
#include <string>

#include "application/controls/CQvFrameView.h"
#include "application/document/CGIFDoc.h"
#include "application/windows/CDocWindow.h"
#include "application/windows/CFramesWindow.h"
#include "platform/framework/LControl.h"
#include "platform/framework/LString.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"

namespace {

const char* const kMagnificationLabels[] = {"1:16", "1:8", "1:4", "1:2", "1:1", "2:1", "4:1", "8:1", "16:1"};

}  // namespace

u32 CGIFDoc::GetCurrentFrame() { return GetFrameViewPtr()->GetCurrentFrame(); }

void CGIFDoc::BroadcastCurrentFrame() {
  u32 frame = GetCurrentFrame();
  KLSetFrameRecord record{FourCC("CGfD"), &frame};
  BroadcastMessage(msg_KLSetFrame, &record);
}

void CGIFDoc::RecalcNumberFrames() {
  LControl* slider = GetDocWindow().GetFrameSlider();
  if (slider == nullptr) throw err_NilPointer;
  const u32 count = GetAnimPtr()->GetCount();
  slider->SetMaxValue(count > 0 ? static_cast<SInt32>(count - 1) : 0);
  slider->Draw(nullptr);
}

void CGIFDoc::GlobalSizeChanged() {
  CQvFrameView* canvas = GetFrameViewPtr();
  // A screen grown past what the canvas can address at its zoom lowers the zoom the title shows.
  const u8 step = canvas->GetMagnification();
  canvas->SetAnimation(mAnimation);
  if (canvas->GetMagnification() != step) RecalcTitleExtra();
}

void CGIFDoc::SetOnionSkinningMode(u8 mode) {
  CQvFrameView* canvas = GetFrameViewPtr();
  const u8 current = canvas->GetOnionSkinningMode();
  if (current == mode) return;
  CDocWindow& window = GetDocWindow();
  LControl* button = window.GetOnionButton(mode);
  if (button == nullptr) throw err_NilPointer;
  if (LControl* old = window.GetOnionButton(current)) old->SetValue(0);
  canvas->SetOnionSkinningMode(mode);
  if (button->GetValue() == 0) button->SetValue(1);
}

void CGIFDoc::RecalcTitleExtra() {
  CQvFrameView* canvas = GetFrameViewPtr();
  const u32 count = GetAnimPtr()->GetCount();
  const u32 current = canvas->GetCurrentFrame();
  std::string extra = " " + std::to_string(count > 0 ? current + 1 : current) + " of " + std::to_string(count) + " (";
  const u8 step = canvas->GetMagnification();
  if (step < std::size(kMagnificationLabels)) extra += kMagnificationLabels[step];
  extra += ")";
  LStr255 text(extra.c_str());  // cut at 255 characters
  auto* window = dynamic_cast<CDocWindow*>(GetWindowPtr());
  if (window == nullptr) throw err_NilPointer;
  window->SetTitleExtra(text.ConstTextPtr());
}

void CGIFDoc::SetBackgroundColor(const QvRGBColor& color) {
  mBackgroundColor = color;
  JustifyBackgroundColor();
  GetFrameViewPtr()->SetBackgroundColor(color);
}

void CGIFDoc::JustifyBackgroundColor() {
  if (mAnimation == nullptr) return;
  for (u32 i = 0, n = mAnimation->GetCount(); i < n; ++i) {
    if (auto* frame = dynamic_cast<QvGIFFrame*>(mAnimation->GetFrame(i))) frame->SetBackgroundColor(mBackgroundColor);
  }
}

void CGIFDoc::ResolveBackgroundToIndex(QvAnimation* animation) {
  auto* global = dynamic_cast<QvGIFGlobalInfo*>(animation->GetFormatInfoPtr());
  QV_THROW_IF_NULL(global, 27);
  ResolveBackgroundToIndex(*global);
}

void CGIFDoc::ResolveBackgroundToIndex(QvGIFGlobalInfo& global) {
  u32 index = 0;
  if (global.mGlobalCTFlag == 0) {
    global.mGlobalCT.SetTableSize(2);
    global.mGlobalCTSizeRead = 2;
    global.mGlobalCTFlag = 1;
    global.mGlobalCT.SetTableColor(0, mBackgroundColor);
    global.mGlobalCT.SetTableColor(1, mBackgroundColor);
  } else {
    const u8 wanted[3] = {mBackgroundColor.red, mBackgroundColor.green, mBackgroundColor.blue};
    u32 best = ~u32(0);
    for (u32 i = 0, n = global.mGlobalCT.GetTableSize(); i < n; ++i) {
      const u32 distance = QvColorTable::ColorDistance(wanted, global.mGlobalCT.GetTablePtr() + 3 * i);
      if (distance < best) {
        best = distance;
        index = i;
      }
    }
  }
  global.mBackgroundIndex = static_cast<u8>(index);
}

u8 CGIFDoc::GetBackgroundIndex() {
  auto* global = dynamic_cast<QvGIFGlobalInfo*>(GetAnimPtr()->GetFormatInfoPtr());
  QV_THROW_IF_NULL(global, 27);
  return global->mBackgroundIndex;
}

bool CGIFDoc::GlobalIsUsed() {
  if (mAnimation == nullptr) return true;
  for (u32 i = 0, n = mAnimation->GetCount(); i < n; ++i) {
    QvImage* frame = mAnimation->GetFrame(i);
    auto* record = frame != nullptr ? dynamic_cast<QvGIFFrameInfo*>(frame->GetFormatInfo()) : nullptr;
    if (record != nullptr && record->mLocalCTFlag == 0) return true;
  }
  return false;
}

void CGIFDoc::SetModified(Boolean modified) {
  // The flag is stored first, so a missing canvas cannot lose it.
  CQvDoc::SetModified(modified);
  mObservers.ForEach([&](KLDocObserver& observer) { observer.ModifiedChanged(*this); });
}

void CGIFDoc::SetDefaultBackgroundColor(const QvRGBColor& color) {
  sDefaultBackground = color;
  CQvFrameView::SetDefaultBackgroundColor(color);
}

namespace {

// Walks the selection for a frame whose record says it uses a palette of its own (local) or the
// global one; frames without a record count for neither.
bool AnySelectedWithLocalFlag(QvAnimation& animation, bool local) {
  u32 index = 0;
  QvImage* frame = nullptr;
  for (bool found = animation.GetFirstSelectedFrame(index, &frame); found;
       found = animation.GetNextSelectedFrame(index, index, &frame)) {
    const auto* record = frame == nullptr ? nullptr : dynamic_cast<const QvGIFFrameInfo*>(frame->GetFormatInfo());
    if (record != nullptr && (record->mLocalCTFlag != 0) == local) return true;
  }
  return false;
}

}  // namespace

bool CGIFDoc::AnySelectedUseGlobal() { return AnySelectedWithLocalFlag(*GetAnimPtr(), false); }

bool CGIFDoc::AnySelectedUseLocal() { return AnySelectedWithLocalFlag(*GetAnimPtr(), true); }
