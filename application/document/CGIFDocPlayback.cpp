// Playback of the document in its own window: the frames step at their delays, or slower at a
// simulated transfer rate, with the canvas compositing them by their disposal methods.

#include "application/document/CGIFDoc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "application/controls/CQvFrameView.h"
#include "application/controls/KLCanvasTools.h"
#include "application/windows/CDocWindow.h"
#include "application/windows/CFramesWindow.h"
#include "platform/framework/LButton.h"
#include "platform/framework/LControl.h"
#include "platform/toolbox/MacMenus.h"
#include "platform/toolbox/MacTicks.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"

namespace {

// Bits per second of the pop-up's items 1 to 9.
constexpr u32 kPresetRates[] = {0, 1614807, 262144, 131072, 57344, 28800, 19200, 14400, 9600};

constexpr ResIDT kPlayNormalID = 165, kPlayPushedID = 155;
constexpr ResIDT kPausedNormalID = 161, kPausedPushedID = 151;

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

void CGIFDoc::SetPlayButtonGraphics(bool playing) {
  LButton* button = GetDocWindow().GetPlayButton();
  if (button == nullptr) throw err_NilPointer;
  if (playing) {
    button->SetGraphics(kPlayNormalID, kPlayPushedID);
  } else {
    button->SetGraphics(kPausedNormalID, kPausedPushedID);
  }
  button->Draw(nullptr);
}

void CGIFDoc::StartPlayingSelf() {
  // The compositing buffer first: when it cannot be made, nothing shows the document as playing.
  mTools->GetDisposalAttachment().Start(GetAnimPtr());
  try {
    mPlayStartFrame = GetCurrentFrame();
    ScheduleStepAfter(mPlayStartFrame);
    SetPlayButtonGraphics(true);
  } catch (...) {
    mTools->GetDisposalAttachment().Stop();
    throw;
  }
  CQvFrameView* canvas = GetFrameViewPtr();
  canvas->RegenGWorld();
  canvas->Draw(nullptr);
}

void CGIFDoc::StopPlayingSelf() {
  mTools->GetDisposalAttachment().Stop();
  CQvFrameView* canvas = GetFrameViewPtr();
  // The offscreen holds the composite: the editing view is rendered afresh either way.
  canvas->RegenGWorld();
  if (mPlayStartFrame == GetCurrentFrame() || mPlayStartFrame >= GetAnimPtr()->GetCount()) {
    canvas->Draw(nullptr);
  } else {
    SetFrameFromPlayback(mPlayStartFrame);
  }
  SetPlayButtonGraphics(false);
}

void CGIFDoc::PauseSelf() { SetPlayButtonGraphics(mPaused != 0); }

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
  CQvFrameView* canvas = GetFrameViewPtr();
  for (u32 passed = 0; passed < kMostPassedOver && static_cast<i32>(mDeadline - now) <= 0; ++passed) {
    canvas->PassOverFrame(long(next));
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
  CDocWindow& window = GetDocWindow();
  LControl* popup = window.GetRatePopup();
  LPane* caption = window.GetRateCaption();
  if (popup == nullptr || caption == nullptr) throw err_NilPointer;

  if (item == kSimRateCustom) {
    mSimTransferRate = customRate;
    const u32* preset = std::find(std::begin(kPresetRates), std::end(kPresetRates), customRate);
    if (preset != std::end(kPresetRates)) item = QvSimTransferRate(kSimRateUnlimited + (preset - kPresetRates));
  } else {
    mSimTransferRate = kPresetRates[item - kSimRateUnlimited];
  }
  // Quietly: the pop-up's own message would run the custom rate's dialog again.
  const Boolean broadcasting = popup->IsBroadcasting();
  popup->StopBroadcasting();
  popup->SetValue(item);
  if (broadcasting) popup->StartBroadcasting();

  std::string text = " ";
  if (item == kSimRateCustom) {
    text += std::to_string(mSimTransferRate) + " bps";
  } else if (MenuHandle menu = GetMenu(kTransferRateMenuID)) {
    Str255 itemText{};
    GetMenuItemText(menu, item, itemText);
    DisposeMenu(menu);
    text.append(reinterpret_cast<const char*>(itemText + 1), itemText[0]);
  }
  if (text.size() > 255) text.resize(255);
  Str255 present{};
  caption->GetDescriptor(present);
  if (std::string(reinterpret_cast<const char*>(present + 1), present[0]) != text) {
    Str255 wanted{};
    wanted[0] = u8(text.size());
    std::memcpy(wanted + 1, text.data(), text.size());
    caption->SetDescriptor(wanted);
  }

  if (mPlaying) ScheduleStepAfter(GetCurrentFrame());
}
