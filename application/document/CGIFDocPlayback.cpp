// Playback: the frames step at their delays, or slower at a simulated transfer rate. The window
// composites them by their disposal methods as it hears of each step (CDocWindowPlayback.cpp).

#include "application/document/CGIFDoc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/toolbox/MacTicks.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"

namespace {

// Bits per second of the pop-up's items 1 to 9.
constexpr u32 kPresetRates[] = {0, 1614807, 262144, 131072, 57344, 28800, 19200, 14400, 9600};

u32 Wrapped(u32 index, u32 count) { return index + 1 >= count ? 0 : index + 1; }

// Frames one step may pass over: a pass kResyncTicks late at the shortest delays, a hundredth of a
// second, meets 100; the bound only keeps a step finite whatever the timing.
constexpr u32 kMostPassedOver = 1000;

}  // namespace

u32 CGIFDoc::WaitTicksForFrame(QvGIFFrame* shown, QvGIFFrame* next) { return u32(WaitFifthsForFrame(shown, next) / 5); }

u64 CGIFDoc::WaitFifthsForFrame(QvGIFFrame* shown, QvGIFFrame* next) {
  QV_THROW_IF_NULL(shown, 27);
  const auto* record = dynamic_cast<const QvGIFFrameInfo*>(shown->GetFormatInfo());
  QV_THROW_IF_NULL(record, 27);
  // A hundredth of a second is exactly three fifths of a tick.
  const u64 delay = u64(record->mDelay) * 3;
  // Deadlines compare as signed tick differences: no wait may reach half the tick range.
  constexpr u64 kLongest = u64(INT32_MAX) * 5;
  if (mSimTransferRate == kTransferUnlimitedBPS || next == nullptr) return delay;

  // In 64 bits: a large frame at a slow rate overflows 32-bit arithmetic and would play too fast.
  double bits = double(u64(next->GetWidth()) * next->GetHeight() * 8);
  const float entropy = next->GetPreviewEntropy();
  if (entropy > 0) bits = std::floor(bits * double(entropy));
  const u64 transfer = u64(bits) * 300 / mSimTransferRate;
  return std::min(std::max(transfer, delay), kLongest);
}

void CGIFDoc::ScheduleStepAfter(u32 shown) {
  QvAnimation* animation = GetAnimPtr();
  const u32 count = animation->GetCount();
  if (count < 2 || shown >= count) return;
  auto* frame = dynamic_cast<QvGIFFrame*>(animation->GetFrame(shown));
  auto* following = dynamic_cast<QvGIFFrame*>(animation->GetFrame(Wrapped(shown, count)));
  // A frame of delay 0 shows for a tick: the whole animation would otherwise be due at once, and
  // steps due at once would spin the event loop without ever letting it wait. Any other wait keeps
  // its fifths, so the steps keep to the delays' sum however short the delays are (UpdateSelf
  // passes over the frames that come due within one tick).
  const u64 wait = WaitFifthsForFrame(frame, following);
  const u64 due = mLastTickLag + (wait == 0 ? 5 : wait);
  const u64 ticks = due / 5;
  mDeadline = mLastTick + u32(ticks);
  mDeadlineLag = u8(due - ticks * 5);
}

void CGIFDoc::NotifyPlayingShown(bool playing) {
  mObservers.ForEach([&](KLDocObserver& observer) { observer.PlayingShown(*this, playing); });
}

void CGIFDoc::StartPlayingSelf() {
  mPlayStartFrame = GetCurrentFrame();
  ScheduleStepAfter(mPlayStartFrame);
  // The window's compositing buffer first: when it cannot be made, nothing shows the document as
  // playing.
  mObservers.ForEach([&](KLDocObserver& observer) { observer.PlaybackStarted(*this); });
}

void CGIFDoc::StopPlayingSelf() {
  mObservers.ForEach([&](KLDocObserver& observer) { observer.PlaybackStopped(*this); });
  if (mPlayStartFrame != GetCurrentFrame() && mPlayStartFrame < GetAnimPtr()->GetCount()) {
    SetFrameFromPlayback(mPlayStartFrame);
  }
  NotifyPlayingShown(false);
}

void CGIFDoc::PauseSelf() { NotifyPlayingShown(mPaused != 0); }

void CGIFDoc::UpdateSelf() {
  const u32 count = GetAnimPtr()->GetCount();
  if (count < 2) return;
  u32 next = Wrapped(GetCurrentFrame(), count);
  ScheduleStepAfter(next);
  // When the frame after is due by now too (delays shorter than a tick, or a late pass), the frame
  // is passed over: composited into the canvas by its disposal but not shown. The latest frame due
  // shows, and the animation keeps its timeline. The steps are timed from when each was due; a pass
  // more than kResyncTicks late was timed afresh by Update, so the frames passed over are few.
  const u32 now = TickCount();
  for (u32 passed = 0; passed < kMostPassedOver && static_cast<i32>(mDeadline - now) <= 0; ++passed) {
    MoveCurrentFrame(next);
    mObservers.ForEach([&](KLDocObserver& observer) { observer.FramePassedOver(*this, next); });
    mLastTick = mDeadline;
    mLastTickLag = mDeadlineLag;
    next = Wrapped(next, count);
    ScheduleStepAfter(next);
  }
  SetFrameFromPlayback(next);
}

void CGIFDoc::SetFrameFromPlayback(u32 index) {
  KLSetFrameRecord record{FourCC("CGfD"), &index};
  ListenToMessage(msg_KLSetFrame, &record);
}

void CGIFDoc::SetSimTransferRate(QvSimTransferRate item, u32 customRate) {
  if (item < kSimRateUnlimited || item > kSimRateCustom) return;
  if (item == kSimRateCustom) {
    mSimTransferRate = customRate;
    const u32* preset = std::find(std::begin(kPresetRates), std::end(kPresetRates), customRate);
    if (preset != std::end(kPresetRates)) item = QvSimTransferRate(kSimRateUnlimited + (preset - kPresetRates));
  } else {
    mSimTransferRate = kPresetRates[item - kSimRateUnlimited];
  }
  mObservers.ForEach([&](KLDocObserver& observer) { observer.TransferRateChanged(*this, u8(item)); });
  if (mPlaying) ScheduleStepAfter(GetCurrentFrame());
}
