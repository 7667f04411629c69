// The document's state: current frame, onion skin, background colour and the modified flag. Each
// change is stored first and then told to the observers, which show it.

#include "application/document/CGIFDoc.h"

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"

// Returns the stored index clamped to the last frame, since the stored one may lie past the end of
// the animation: with 3 frames and a stored 5 it answers 2. With no animation, or an empty one,
// the stored index comes back as it is.
u32 CGIFDoc::GetCurrentFrame() const {
  const u32 count = mAnimation != nullptr ? mAnimation->GetCount() : 0;
  return count > 0 && mCurrentFrame >= count ? count - 1 : mCurrentFrame;
}

// Refuses, and answers false, when there is no animation, the index is out of range, or it is
// already the current frame as clamped. A real move bumps mFrameVisit and tells no observer:
// callers such as AskForFrame do the telling.
bool CGIFDoc::MoveCurrentFrame(u32 index) {
  if (mAnimation == nullptr || index >= mAnimation->GetCount() || index == GetCurrentFrame()) return false;
  mCurrentFrame = index;
  ++mFrameVisit;
  return true;
}

void CGIFDoc::NotifyFrameSet(u32 index, u32 sender, bool bySlider) {
  KLSetFrameRecord record{sender, &index};
  mObservers.ForEach([&](KLDocObserver& observer) { observer.CurrentFrameSet(*this, record, bySlider); });
}

// Observers hear the asked-for index even when MoveCurrentFrame refused it, so they get the
// request and not the clamped current frame.
void CGIFDoc::AskForFrame(u32 index, u32 sender, bool bySlider) {
  MoveCurrentFrame(index);
  NotifyFrameSet(index, sender, bySlider);
}

// Broadcasts the clamped frame with the same sender code that playback's SetFrameFromPlayback
// uses.
void CGIFDoc::BroadcastCurrentFrame() {
  u32 frame = GetCurrentFrame();
  KLSetFrameRecord record{FourCC("CGfD"), &frame};
  BroadcastMessage(msg_KLSetFrame, &record);
}

void CGIFDoc::SetOnionSkinningMode(u8 mode) {
  // An unchanged mode returns early, so observers hear only real changes.
  if (mOnionMode == mode) return;
  mOnionMode = mode;
  mObservers.ForEach([&](KLDocObserver& observer) { observer.OnionSkinningChanged(*this); });
}

void CGIFDoc::NotifyScaleChanged() {
  mObservers.ForEach([&](KLDocObserver& observer) { observer.ScaleChanged(*this); });
}

void CGIFDoc::SetBackgroundColor(const QvRGBColor& color) {
  mBackgroundColor = color;
  // Every GIF frame is given the new colour before the observers hear of it, so they redraw with
  // it.
  JustifyBackgroundColor();
  mObservers.ForEach([&](KLDocObserver& observer) { observer.BackgroundColourSet(*this); });
}

void CGIFDoc::JustifyBackgroundColor() {
  if (mAnimation == nullptr) return;
  for (u32 i = 0, n = mAnimation->GetCount(); i < n; ++i) {
    // Frames that are not GIF frames are skipped.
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
  // With no global table, a two-entry table filled with the background colour is made, so index 0
  // points at that colour.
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
      // The strict comparison keeps the first of equally close entries. A flagged table of size 0
      // leaves index 0.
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
  // With no animation the global table counts as used. An empty animation answers false, and
  // frames without a GIF record never count as using it.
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

void CGIFDoc::SetDefaultBackgroundColor(const QvRGBColor& color) { sDefaultBackground = color; }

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

// Also false when nothing is selected.
bool CGIFDoc::AnySelectedUseGlobal() { return AnySelectedWithLocalFlag(*GetAnimPtr(), false); }

bool CGIFDoc::AnySelectedUseLocal() { return AnySelectedWithLocalFlag(*GetAnimPtr(), true); }
